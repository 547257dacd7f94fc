#ifndef VYNLQEditorDlgTestAccess_H
#define VYNLQEditorDlgTestAccess_H

// What the editor tests read of the formula editor's private state. One definition for every
// test source of the module, so that it is the same class everywhere.

#include <string>
#include <vector>

#include "VYNLQEditorDlg.h"

class VYNLQEditorDlgTestAccess {
 public:
  static std::vector<std::string> UndoLog(const VYNLQEditorDlg& iEditor) { return texts(*iEditor._undoLog); }
  static std::vector<std::string> RedoLog(const VYNLQEditorDlg& iEditor) { return texts(*iEditor._redoLog); }
  static std::vector<std::string> ModificationLog(const VYNLQEditorDlg& iEditor) {
    std::vector<std::string> out;
    for (void* entry : iEditor._modificationLog) out.push_back(static_cast<VYNUnicodeString*>(entry)->ConvertToChar());
    return out;
  }
  static VYNUnicodeString LineFromPos(const VYNLQEditorDlg& iEditor, const VYNUnicodeString& iText, int& ioPosition) {
    return iEditor.GetLineFromPos(iText, ioPosition);
  }
  static VYNUnicodeString TokenBetweenQuotes(const VYNLQEditorDlg& iEditor, const VYNUnicodeString& iText,
                                             int iPosition) {
    return iEditor.GetTokenBetweenQuotes(iText, iPosition);
  }

 private:
  static std::vector<std::string> texts(const VYNListValVYNUnicodeString& iList) {
    std::vector<std::string> out;
    for (const VYNUnicodeString& text : iList) out.push_back(text.ConvertToChar());
    return out;
  }
};

#endif
