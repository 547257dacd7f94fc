/*
 * Turns notifications and offered paths into the output of a dialog agent. Accepting a
 * notification registers callbacks on the sender and its father; when one fires, the notification
 * itself becomes the output. Valuate stores an output only while the agent is active, then has the
 * owning command try its transitions. Once valued, an agent refuses further outputs until
 * InitializeAcquisition is called. The path variant first filters what it is offered by element
 * type.
 */
#include <algorithm>
#include <string>

#include "VYNStateCommand.h"

VYN_IMPLEMENT_CLASS_IN(VYNDialogAgent, VYNCommand, "VYNCommand", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNPathElementAgent, VYNDialogAgent, "VYNDialogAgent", "Host")

// ---------------------------------------------------------------------------------------
// VYNDialogAgent

VYNDialogAgent::VYNDialogAgent(const VYNString& iName, int iBehavior, int iMode)
    : VYNCommand(nullptr, iName), _behavior(iBehavior), _mode(iMode) {}

VYNDialogAgent::~VYNDialogAgent() {
  CancelDelayedDestruction();
  for (const Registration& registration : _registrations) {
    // The listened-to command may have been deleted first, taking its registrations with it, so it
    // is looked up before being used.
    if (VYNCommand::IsAlive(registration.on)) registration.on->RemoveAnalyseNotificationCB(registration.id);
  }
  _registrations.clear();
  // Lets the command drop the agent from its states and blank the conditions that watch it.
  if (_command != nullptr) _command->AgentDestroyed(this);
  _output = nullptr;
}

void VYNDialogAgent::AcceptOnNotify(VYNCommand* iSender, VYNNotification* iNotification) {
  if (iNotification == nullptr) return;
  AcceptOnNotify(iSender, iNotification->IsA());
}

void VYNDialogAgent::AcceptOnNotify(VYNCommand* iSender, const char* iNotificationClassName) {
  // An empty class name is refused because the registration would then match every notification.
  if (iSender == nullptr || iNotificationClassName == nullptr || *iNotificationClassName == '\0') return;
  auto listen = [this, iSender, iNotificationClassName](VYNCommand* on) {
    const VYNCallbackId id = on->AddAnalyseNotificationCB(
        iSender, iNotificationClassName,
        VYNCommandCallback([this](VYNCommand* sender, VYNNotification* notification, void*) {
          OnAcceptedNotification(sender, notification);
        }),
        nullptr);
    if (id != 0) _registrations.push_back(Registration{on, id});
  };
  listen(iSender);
  // Covers notifications the sender addresses to itself and those it addresses to its father. One
  // sent to itself is still delivered once, since the search stops at the sender's own
  // registration. The father is the one at the time of this call; a later change is not followed.
  if (VYNCommand* father = iSender->GetFather(); father != nullptr && father != iSender) listen(father);
}

void VYNDialogAgent::OnAcceptedNotification(VYNCommand*, VYNNotification* iNotification) { Valuate(iNotification); }

void VYNDialogAgent::InitializeAcquisition() {
  _outputSet = false;
  _output = nullptr;
}

bool VYNDialogAgent::IsActive() const {
  // An agent that already has an output is inactive, which keeps a second value from replacing the
  // first.
  if (_outputSet || _command == nullptr || !_command->IsRunning()) return false;
  const VYNDialogState* current = _command->GetCurrentState();
  return current != nullptr && current->Holds(this);
}

bool VYNDialogAgent::Valuate(VYNBaseUnknown* iOutput) {
  if (!IsActive()) return false;
  // Offered from outside any callback too (OfferPath is public): an action that lets its
  // command go must not have it deleted while the transitions are still being run.
  VYNCallbackScope scope;
  // Stored before the command is told, because its conditions read the output state during that
  // call.
  _output = iOutput;
  _outputSet = true;
  // The command may end and be deleted by whoever hears of its end: nothing of it, and
  // nothing that it may have deleted, is read afterwards.
  _command->AgentValued();
  return true;
}

// ---------------------------------------------------------------------------------------
// VYNPathElementAgent

VYNPathElementAgent::VYNPathElementAgent(const VYNString& iName, const char* iElementType, int iBehavior)
    : VYNDialogAgent(iName, iBehavior, 0) {
  if (iElementType != nullptr) SetElementType(iElementType);
}

VYNPathElementAgent::~VYNPathElementAgent() = default;

void VYNPathElementAgent::SetElementType(const char* iElementType) { _elementType = iElementType; }

// Returns the whole path with a reference added for the caller, or null when no element fits.
// Without an element type every path is accepted.
VYNPathElement* VYNPathElementAgent::CheckPath(VYNPathElement* iPath, int) {
  if (iPath == nullptr) return nullptr;
  if (_elementType.IsEmpty()) {
    iPath->AddRef();
    return iPath;
  }
  const VYNMetaObject* meta = VYNMetaObject::Find(_elementType);
  if (meta != nullptr && meta->Iid() != nullptr) {
    VYNBaseUnknown* offered = iPath->FindElement(*meta->Iid());
    if (offered == nullptr) return nullptr;
    // Only the existence of the interface matters here, so the reference obtained by the search is
    // given back at once.
    offered->Release();
    iPath->AddRef();
    return iPath;
  }
  // The type is not a known interface, so it is compared as a class name. Positions start at 1: a
  // path of three elements is tried as 3, 2, 1.
  for (int position = iPath->GetSize(); position >= 1; --position) {
    if (iPath->GetElement(position)->IsAKindOf(_elementType) == 0) continue;
    iPath->AddRef();
    return iPath;
  }
  return nullptr;
}

bool VYNPathElementAgent::OfferPath(VYNPathElement* iPath) {
  if (iPath == nullptr || !IsActive()) return false;
  auto taken = VYNPathElement_var::Adopt(CheckPath(iPath, 0));
  if (!taken) return false;
  return Valuate(taken.Get());
}

// Null when the output is not a path, for instance when an accepted notification was the value.
VYNPathElement* VYNPathElementAgent::GetValue() const { return dynamic_cast<VYNPathElement*>(GetOutput()); }
