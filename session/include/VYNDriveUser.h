#ifndef VYNDriveUser_H
#define VYNDriveUser_H

#include <vector>

#include "VYNUnicodeString.h"

class VYNDialog;
class VYNDlgCheckButton;
class VYNDlgEditor;
class VYNDlgPushButton;
class VYNDlgSelectorList;
class VYNDlgWindow;
class VYNFormulaDialog;
class VYNFrmDialog;

/// How a scripted session's user acts on the controls, and how the session reads what they
/// show. This one acts through the toolkit's user actions (VYNUser) and reads the controls;
/// a front-end overrides it to act on its widgets and read them, so that one script runs
/// through either. Each action answers false where the user could not do it.
class VYNDriveUser {
 public:
  virtual ~VYNDriveUser();

  /// The session made its embedding dialog.
  virtual void Attach(VYNFormulaDialog* formula);
  /// Called after each line of the script.
  virtual void Settle();

  virtual bool Press(VYNDlgPushButton* button);
  virtual bool Toggle(VYNDlgCheckButton* button);
  virtual bool Pick(VYNDlgSelectorList* list, int row);
  virtual bool Activate(VYNDlgSelectorList* list, int row);
  virtual bool MoveCaret(VYNDlgEditor* editor, int position);
  virtual bool Select(VYNDlgEditor* editor, int start, int end);
  virtual bool Type(VYNDlgEditor* editor, const VYNUnicodeString& text);
  /// Puts `text` in place of the selection as one edit, as a paste does.
  virtual bool Paste(VYNDlgEditor* editor, const VYNUnicodeString& text);
  virtual bool Close(VYNDlgWindow* window);
  virtual bool PressOK(VYNFrmDialog* dialog);
  virtual bool PressCancel(VYNFrmDialog* dialog);
  virtual void Undo(VYNFormulaDialog* formula);
  virtual void Redo(VYNFormulaDialog* formula);

  /// The lines shown and the selected row (-1 for none).
  virtual std::vector<VYNUnicodeString> Lines(VYNDlgSelectorList* list, int& selected);
  virtual VYNUnicodeString Title(VYNDialog* control);
  virtual VYNUnicodeString Text(VYNDlgEditor* editor);
  virtual void Selection(VYNDlgEditor* editor, int& start, int& end);
  /// The control's own settings, not those it takes from its ancestors.
  virtual bool Sensitive(VYNDialog* control);
  virtual bool Shown(VYNDialog* control);
  virtual bool Checked(VYNDlgCheckButton* button);
  virtual bool UndoAvailable(VYNFormulaDialog* formula);
  virtual bool RedoAvailable(VYNFormulaDialog* formula);
  /// The help identifier of the active command.
  virtual VYNUnicodeString HelpId();
};

#endif
