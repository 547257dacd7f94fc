/*
 * Lets the user pick a type in a dialog, as a state command with a single state. BuildGraph makes
 * the dialog, the agents and the transitions: selecting an instance loops back to the same state,
 * while OK and Cancel both lead to a null target state. Activate shows the dialog and resets the
 * answer, ActionOK copies the dialog's choice into _typeSelected, and GetTypeSelected hands that
 * copy out, so the answer can still be read once the dialog is hidden.
 */
#include "VYNLQBrowserTypeCmd.h"

#include "VYNDialog.h"
#include "VYNIInstance.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserTypeDlg.h"

VYNLQBrowserTypeCmd::VYNLQBrowserTypeCmd(VYNILQBrowserDescription_var iDescription)
    : VYNStateCommand("VYNLQBrowserTypeCmd", 64, 3), _description(std::move(iDescription)) {
  // A null description is replaced here, before BuildGraph hands the member on to the dialog.
  if (!_description) _description = VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription();
}

VYNLQBrowserTypeCmd::~VYNLQBrowserTypeCmd() {
  _typeSelected = "";
  VYNCommandDeletion(_okAgent);
  VYNCommandDeletion(_cancelAgent);
  // The dialog lives under the main window, which may have taken it along already.
  if (VYNCommand::IsAlive(_typeDialog)) _typeDialog->RequestDelayedDestruction();
  _typeDialog = nullptr;
  if (_instanceAgent != nullptr) _instanceAgent->RequestDelayedDestruction();
  _instanceAgent = nullptr;
  _selectionState = nullptr;
  _description = nullptr;
}

void VYNLQBrowserTypeCmd::BuildGraph() {
  _typeDialog = new VYNLQBrowserTypeDlg(_description);
  _typeDialog->Build();

  _selectionState = GetInitialState("StateDialogInstanceSelection");

  _instanceAgent = new VYNPathElementAgent("InstanceAgent", nullptr, 0);
  _instanceAgent->SetBehavior(0x800810);
  _instanceAgent->SetElementType(VYNIInstance::ClassName());

  _okAgent = new VYNDialogAgent("OKAgent", 4, 3);
  _cancelAgent = new VYNDialogAgent("CancelAgent", 4, 3);
  _okAgent->AcceptOnNotify(_typeDialog, _typeDialog->GetDiaOKNotification());
  _cancelAgent->AcceptOnNotify(_typeDialog, _typeDialog->GetDiaCANCELNotification());
  // Closing the window feeds the same agent as the Cancel button, so both ways out run
  // ActionCancel and hide the dialog.
  _cancelAgent->AcceptOnNotify(_typeDialog, _typeDialog->GetWindCloseNotification());

  _selectionState->AddDialogAgent(_instanceAgent);
  _selectionState->AddDialogAgent(_okAgent);
  _selectionState->AddDialogAgent(_cancelAgent);

  VYNAction* instanceSelection = Action(&VYNLQBrowserTypeCmd::ActionInstanceSelection, nullptr, nullptr, nullptr);
  VYNAction* ok = Action(&VYNLQBrowserTypeCmd::ActionOK, nullptr, nullptr, nullptr);
  VYNAction* cancel = Action(&VYNLQBrowserTypeCmd::ActionCancel, nullptr, nullptr, nullptr);

  // The target is the state itself, so picking an instance neither ends the selection nor hides
  // the dialog.
  AddTransition(_selectionState, _selectionState, IsOutputSetCondition(_instanceAgent), instanceSelection);
  AddTransition(_selectionState, nullptr, IsOutputSetCondition(_okAgent), ok);
  AddTransition(_selectionState, nullptr, IsOutputSetCondition(_cancelAgent), cancel);
}

HRESULT VYNLQBrowserTypeCmd::Activate(VYNCommand*, VYNNotification*) {
  if (VYNCommand::IsAlive(_typeDialog)) _typeDialog->SetVisibility(VYNDlgShow);
  // ActionCancel does not touch the member, so without this reset a cancelled run would still hand
  // out the choice of an earlier one.
  _typeSelected = "";
  return S_OK;
}

VYNUnicodeString VYNLQBrowserTypeCmd::GetTypeSelected() { return _typeSelected; }

const char* VYNLQBrowserTypeCmd::GetResourceFilename(int iLevel) const {
  // Level 0 or below answers this class's own name; a higher level goes to the base class less
  // one, so 2 reaches VYNStateCommand as 1.
  if (iLevel <= 0) return "VYNLQBrowserTypeCmd";
  return VYNStateCommand::GetResourceFilename(iLevel - 1);
}

unsigned char VYNLQBrowserTypeCmd::ActionInstanceSelection(void*) {
  // The selected object is not read: selecting only keeps the agent ready for the next one.
  if (_instanceAgent != nullptr) _instanceAgent->InitializeAcquisition();
  return 1;
}

unsigned char VYNLQBrowserTypeCmd::ActionOK(void*) {
  VYNUnicodeString typeSelected = "";
  // If the dialog is already gone, the local keeps its starting value, and that still replaces
  // _typeSelected below.
  if (VYNCommand::IsAlive(_typeDialog)) {
    _typeDialog->GetTypeSelected(typeSelected);
    _typeDialog->SetVisibility(VYNDlgHide);
  }
  _typeSelected = typeSelected;
  return 1;
}

unsigned char VYNLQBrowserTypeCmd::ActionCancel(void*) {
  if (_cancelAgent != nullptr) _cancelAgent->InitializeAcquisition();
  if (VYNCommand::IsAlive(_typeDialog)) _typeDialog->SetVisibility(VYNDlgHide);
  return 1;
}
