#ifndef VYNFormulaDialog_H
#define VYNFormulaDialog_H

#include "VYNDialog.h"
#include "VYNUnicodeString.h"

class VYNLQEditorDlg;
class VYNLQToolbarDlg;
class VYNNotification;

/// The host's embedding dialog "formula": a formula editor "editor" with a toolbar "toolbar"
/// beside it, attached with every insertion flag and given a browser description of the
/// dictionary browser. It is the active command of the command selector while it lives and
/// offers the host's help interface, with the help identifier "formula" to start with. It
/// follows the editor's undo/redo availability.
class VYNFormulaDialog : public VYNDlgDialog {
  VYN_DECLARE_CLASS
  VYN_DECLARE_INTERFACE_MAP

 public:
  explicit VYNFormulaDialog(VYNDlgWindow* iParent);
  ~VYNFormulaDialog() override;

  VYNLQEditorDlg* Editor() const { return _editor; }
  VYNLQToolbarDlg* Toolbar() const { return _toolbar; }
  const VYNUnicodeString& HelpId() const { return _helpId; }
  void SetHelpId(const VYNUnicodeString& iHelpId) { _helpId = iHelpId; }
  bool UndoAvailable() const { return _undoAvailable; }
  bool RedoAvailable() const { return _redoAvailable; }

 private:
  void onUndoRedoAvailability(VYNCommand* iSender, VYNNotification* iNotification, void* iData);

  VYNLQEditorDlg* _editor = nullptr;
  VYNLQToolbarDlg* _toolbar = nullptr;
  VYNUnicodeString _helpId = "formula";
  bool _undoAvailable = false;
  bool _redoAvailable = false;
};

#endif
