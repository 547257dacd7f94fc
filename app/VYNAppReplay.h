#ifndef VYNAppReplay_H
#define VYNAppReplay_H

#include <QString>
#include <istream>
#include <ostream>

#include "VYNDriveUser.h"

class QWidget;
class VYNAppWindow;

/// A scripted session's user who works on the application's windows: each action is the
/// mouse and key events that a person would make on the rendered widgets (a click on the
/// button or the list line, a double click, key presses in the editor, the window's close
/// button, Ctrl+Z and Ctrl+Shift+Z, the clipboard and Ctrl+V), and each query reads what the widgets show; what no
/// widget shows is read from the toolkit.
class VYNAppReplayUser : public VYNDriveUser {
 public:
  explicit VYNAppReplayUser(VYNAppWindow& window) : _window(window) {}

  void Attach(VYNFormulaDialog* formula) override;
  void Settle() override;

  bool Press(VYNDlgPushButton* button) override;
  bool Toggle(VYNDlgCheckButton* button) override;
  bool Pick(VYNDlgSelectorList* list, int row) override;
  bool Activate(VYNDlgSelectorList* list, int row) override;
  bool MoveCaret(VYNDlgEditor* editor, int position) override;
  bool Select(VYNDlgEditor* editor, int start, int end) override;
  bool Type(VYNDlgEditor* editor, const VYNUnicodeString& text) override;
  bool Paste(VYNDlgEditor* editor, const VYNUnicodeString& text) override;
  bool Close(VYNDlgWindow* window) override;
  bool PressOK(VYNFrmDialog* dialog) override;
  bool PressCancel(VYNFrmDialog* dialog) override;
  void Undo(VYNFormulaDialog* formula) override;
  void Redo(VYNFormulaDialog* formula) override;

  std::vector<VYNUnicodeString> Lines(VYNDlgSelectorList* list, int& selected) override;
  VYNUnicodeString Title(VYNDialog* control) override;
  VYNUnicodeString Text(VYNDlgEditor* editor) override;
  void Selection(VYNDlgEditor* editor, int& start, int& end) override;
  bool Sensitive(VYNDialog* control) override;
  bool Shown(VYNDialog* control) override;
  bool Checked(VYNDlgCheckButton* button) override;
  bool UndoAvailable(VYNFormulaDialog* formula) override;
  bool RedoAvailable(VYNFormulaDialog* formula) override;
  VYNUnicodeString HelpId() override;

 private:
  QWidget* widget(const VYNDialog* control);
  QWidget* usable(const VYNDialog* control);
  bool pressDialogButton(VYNFrmDialog* dialog, const char* name);
  void undoKey(bool redo);

  VYNAppWindow& _window;
};

/// Runs the script read from `script` through the application's windows on the open
/// knowledge base; answers the number of lines that failed.
int VYNReplayScript(VYNAppWindow& window, std::istream& script, std::ostream& out, std::ostream& err);

#endif
