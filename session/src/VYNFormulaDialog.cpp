/*
 * Builds the formula dialog: an editor and a toolbar that works on it, with the dialog itself
 * registered as the activated command. The editor announces changes in what can be undone or
 * redone, and the dialog keeps the latest answer in two flags. Help requests reach the dialog
 * through an adapter, which passes them on to its own help id.
 */
#include "VYNFormulaDialog.h"

#include "VYNCommandSelector.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQToolbarDlg.h"

VYN_IMPLEMENT_CLASS_IN(VYNFormulaDialog, VYNDlgDialog, "VYNDlgDialog", "Shell")

namespace {

// Offers the help interface on behalf of the embedding dialog.
class VYNFormulaHelp : public VYNAdapter<VYNICCHelp> {
 public:
  explicit VYNFormulaHelp(VYNBaseUnknown* iDialog) : VYNAdapter<VYNICCHelp>(iDialog) {}
  VYNUnicodeString GetHelpId() override { return dialog()->HelpId(); }
  void SetHelpId(VYNUnicodeString iId) override { dialog()->SetHelpId(iId); }

 private:
  // The cast is unchecked: it holds because the interface map below ties this adapter to
  // VYNFormulaDialog alone. Don't reuse the adapter for another class.
  VYNFormulaDialog* dialog() const { return static_cast<VYNFormulaDialog*>(_impl); }
};

}  // namespace

VYN_INTERFACE_MAP_BEGIN(VYNFormulaDialog)
VYN_INTERFACE_TEAROFF(VYNICCHelp, VYNFormulaHelp)
VYN_INTERFACE_MAP_END(VYNDlgDialog)

VYNFormulaDialog::VYNFormulaDialog(VYNDlgWindow* iParent) : VYNDlgDialog(iParent, "formula", 0) {
  // The editor must exist before the toolbar is given it and before its notification is subscribed
  // to.
  _editor = new VYNLQEditorDlg(this, "editor", 0);
  _editor->SetGridConstraints(0, 0, 1, 1, 30);
  // Row 0 and column 0 take up the extra space when the dialog grows; the editor sits where they
  // cross.
  SetGridRowResizable(0);
  SetGridColumnResizable(0);
  _toolbar = new VYNLQToolbarDlg(this, "toolbar", VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription(), 0);
  _toolbar->SetGridConstraints(0, 1, 1, 1, 30);
  const unsigned long everyInsertion = 7;
  _toolbar->SetEditor(_editor, everyInsertion);
  AddAnalyseNotificationCB(_editor, "VYNLqeUndoRedoAvailabilityChanged", &VYNFormulaDialog::onUndoRedoAvailability,
                           nullptr);
  // Done last, so that the dialog is fully built by the time it is the activated command.
  VYNCommandSelector::GetDefaultCommandSelectorInstance()->SetActivatedCommand(this);
}

VYNFormulaDialog::~VYNFormulaDialog() {
  VYNCommandSelector* selector = VYNCommandSelector::GetDefaultCommandSelectorInstance();
  // Another command may have been activated since; only this dialog's own registration is
  // withdrawn, so no pointer to a destroyed dialog stays behind.
  if (selector->GetActivatedCommand() == this) selector->SetActivatedCommand(nullptr);
  _editor = nullptr;
  _toolbar = nullptr;
}

void VYNFormulaDialog::onUndoRedoAvailability(VYNCommand*, VYNNotification* iNotification, void*) {
  auto* availability = dynamic_cast<VYNLqeUndoRedoAvailabilityChanged*>(iNotification);
  // A notification of another type, or a null one, leaves both flags as they were.
  if (availability == nullptr) return;
  _undoAvailable = availability->_undoAvailable != 0;
  _redoAvailable = availability->_redoAvailable != 0;
}
