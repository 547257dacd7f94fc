/*
 * Plays the part of a user at the dialogs and reads back what that user would see. The actions
 * hand a control, and a row, text or position where needed, to the matching VYNUser call and
 * return its answer. Undo and Redo go to the formula's editor instead, each inside a callback
 * scope. The queries take their answers from the controls themselves, so nothing is remembered
 * between calls.
 */
#include "VYNDriveUser.h"

#include "VYNCallbackManager.h"
#include "VYNCommandSelector.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNFormulaDialog.h"
#include "VYNLQEditorDlg.h"

VYNDriveUser::~VYNDriveUser() = default;

// Does nothing here, like Settle below: each action is handed the control it works on, so no
// dialog has to be known beforehand.
void VYNDriveUser::Attach(VYNFormulaDialog*) {}
void VYNDriveUser::Settle() {}

bool VYNDriveUser::Press(VYNDlgPushButton* button) { return VYNUser::Press(button); }
bool VYNDriveUser::Toggle(VYNDlgCheckButton* button) { return VYNUser::Toggle(button); }
bool VYNDriveUser::Pick(VYNDlgSelectorList* list, int row) { return VYNUser::Pick(list, row); }
// Activating a row means double-clicking it; Pick is the plain selection.
bool VYNDriveUser::Activate(VYNDlgSelectorList* list, int row) { return VYNUser::DoubleClick(list, row); }
bool VYNDriveUser::MoveCaret(VYNDlgEditor* editor, int position) { return VYNUser::MoveCaret(editor, position); }
bool VYNDriveUser::Select(VYNDlgEditor* editor, int start, int end) { return VYNUser::Select(editor, start, end); }
bool VYNDriveUser::Type(VYNDlgEditor* editor, const VYNUnicodeString& text) { return VYNUser::Type(editor, text); }
bool VYNDriveUser::Paste(VYNDlgEditor* editor, const VYNUnicodeString& text) { return VYNUser::Paste(editor, text); }
bool VYNDriveUser::Close(VYNDlgWindow* window) { return VYNUser::Close(window); }
bool VYNDriveUser::PressOK(VYNFrmDialog* dialog) { return VYNUser::PressOK(dialog); }
bool VYNDriveUser::PressCancel(VYNFrmDialog* dialog) { return VYNUser::PressCancel(dialog); }

void VYNDriveUser::Undo(VYNFormulaDialog* formula) {
  // The scope lives until the method returns, so the whole undo runs inside it.
  VYNCallbackScope scope;
  formula->Editor()->Undo();
}

void VYNDriveUser::Redo(VYNFormulaDialog* formula) {
  VYNCallbackScope scope;
  formula->Editor()->Redo();
}

std::vector<VYNUnicodeString> VYNDriveUser::Lines(VYNDlgSelectorList* list, int& selected) {
  // Stays -1 when GetSelect writes no row, so callers can tell "nothing selected" from row 0.
  // Otherwise the value is an index into the returned lines, which keep the list's order.
  selected = -1;
  list->GetSelect(&selected, 1);
  std::vector<VYNUnicodeString> lines;
  for (int row = 0; row < list->GetLineCount(); ++row) {
    VYNUnicodeString line;
    list->GetLine(line, row);
    lines.push_back(line);
  }
  return lines;
}

VYNUnicodeString VYNDriveUser::Title(VYNDialog* control) { return control->GetTitle(); }
VYNUnicodeString VYNDriveUser::Text(VYNDlgEditor* editor) { return editor->GetText(); }
void VYNDriveUser::Selection(VYNDlgEditor* editor, int& start, int& end) { editor->GetSelection(start, end); }
// Any state other than VYNDlgDisable counts as sensitive.
bool VYNDriveUser::Sensitive(VYNDialog* control) { return control->GetSensitivity() != VYNDlgDisable; }
bool VYNDriveUser::Shown(VYNDialog* control) { return control->GetVisibility() != VYNDlgHide; }
bool VYNDriveUser::Checked(VYNDlgCheckButton* button) { return button->GetState() == VYNDlgCheck; }
bool VYNDriveUser::UndoAvailable(VYNFormulaDialog* formula) { return formula->UndoAvailable(); }
bool VYNDriveUser::RedoAvailable(VYNFormulaDialog* formula) { return formula->RedoAvailable(); }

VYNUnicodeString VYNDriveUser::HelpId() {
  // With no help interface from the active command the answer is an empty string, the same as for
  // a command whose help id is empty.
  VYNICCHelp_var help = VYNActiveCommandHelp();
  return !help ? VYNUnicodeString() : help->GetHelpId();
}
