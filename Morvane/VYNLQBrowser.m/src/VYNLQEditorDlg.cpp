#include "VYNLQEditorDlg.h"

#include "VYNLQBrowserDlg.h"

// Placeholder bodies: the editor's behaviour is being written.
VYN_IMPLEMENT_CLASS(VYNLqeUndoRedoAvailabilityChanged, VYNNotification, "VYNNull")
VYNLqeUndoRedoAvailabilityChanged::VYNLqeUndoRedoAvailabilityChanged() : VYNNotification(0) {}
VYNLqeUndoRedoAvailabilityChanged::~VYNLqeUndoRedoAvailabilityChanged() = default;

VYNLQEditorDlg::VYNLQEditorDlg(VYNDialog* iParent, const VYNString& iName, unsigned long long iStyle)
    : VYNDlgEditor(iParent, iName, iStyle) {}
VYNLQEditorDlg::~VYNLQEditorDlg() {
  if (_browser != nullptr) _browser->SetInsertionEditor(nullptr);
}
void VYNLQEditorDlg::SetInternalText(const VYNUnicodeString& iText, unsigned char, unsigned char, unsigned char) {
  _internalText = iText;
}
VYNUnicodeString VYNLQEditorDlg::GetInternalText() const { return _internalText.IsEmpty() ? GetText() : _internalText; }
unsigned char VYNLQEditorDlg::ContainsChanges() const { return 0; }
void VYNLQEditorDlg::Undo() {}
void VYNLQEditorDlg::Redo() {}
void VYNLQEditorDlg::FlushRedoLog() {}
void VYNLQEditorDlg::SetUndoRedoMode(unsigned char) {}
void VYNLQEditorDlg::AddText(const VYNUnicodeString&) {}
void VYNLQEditorDlg::ReplaceTextAsEdit(const VYNUnicodeString& iNewText) { SetText(iNewText, 0); }
void VYNLQEditorDlg::SetCurseur(int) {}
void VYNLQEditorDlg::SetBrowser(VYNLQBrowserDlg* iBrowser, int iFromBrowser) {
  if (_browser != nullptr && _browser != iBrowser && iFromBrowser == 0) _browser->SetInsertionEditor(nullptr);
  _browser = iBrowser;
}
void VYNLQEditorDlg::LogModificationForUndoRedo(const VYNUnicodeString&) {}
const char* VYNLQEditorDlg::EditorModify() { return "VYNLQEditorDlgEditorModifyEvt"; }
const char* VYNLQEditorDlg::SelectionChange() { return "VYNLQEditorDlgSelectionChangeEvt"; }
void VYNLQEditorDlg::GetTokenBelowCursor(VYNUnicodeString& oToken, int) { oToken = ""; }
int EditorVerifyCallback(const VYNUnicodeString&, void*) { return 1; }
