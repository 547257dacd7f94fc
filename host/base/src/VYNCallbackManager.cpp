/*
 * Delivers a publisher's events to the callbacks registered on it, and keeps both ends consistent
 * when either is destroyed. The publisher's manager, made on first use, holds the entries, while a
 * subscriber keeps the set of managers that hold entries for it. Adding an entry updates both
 * sides, and the set loses a manager once its last entry for that subscriber is removed. Dispatch
 * runs from a copy but checks the live list before each call, since a callback may remove entries
 * or destroy the manager.
 */
#include "VYNCallbackManager.h"

#include <algorithm>
#include <utility>

#include "VYNNotification.h"

VYN_IMPLEMENT_CLASS_IN(VYNEventSubscriber, VYNBaseUnknown, "VYNNull", "Host")

namespace {
VYNCallbackId lastCallbackId = 0;
}  // namespace

// Counting up before returning makes the first id 1, which leaves 0 for AddCallback to report that
// nothing was registered. All managers share the counter.
VYNCallbackId VYNCallbackManager::NewCallbackId() { return ++lastCallbackId; }

// ---------------------------------------------------------------------------------------
// VYNEventSubscriber

VYNEventSubscriber::VYNEventSubscriber() = default;

VYNEventSubscriber::~VYNEventSubscriber() {
  // Copy: each removal erases the manager from the set.
  const std::set<VYNCallbackManager*> managers = _subscribedTo;
  for (VYNCallbackManager* manager : managers) manager->RemoveSubscriberCallbacks(this);
  // Entries this object held on its own manager are gone by now, so the manager's destructor does
  // not reach back into this object's set.
  _manager.reset();
}

VYNCallbackManager* VYNEventSubscriber::GetCallbackManager() {
  if (!_manager) _manager = std::make_unique<VYNCallbackManager>(this);
  return _manager.get();
}

VYNCallbackId VYNEventSubscriber::AddCallback(VYNEventSubscriber* publisher, const char* event,
                                              VYNEventCallback callback, void* clientData) {
  if (publisher == nullptr) return 0;
  return publisher->GetCallbackManager()->AddCallback(this, event, std::move(callback), clientData);
}

void VYNEventSubscriber::RemoveCallbacksOn(VYNEventSubscriber* publisher, const char* event) {
  if (publisher == nullptr) return;
  // Found through the managers this subscriber knows, so a publisher that died already is
  // never dereferenced.
  const std::set<VYNCallbackManager*> managers = _subscribedTo;
  for (VYNCallbackManager* manager : managers) {
    if (manager->GetOwner() == publisher) manager->RemoveSubscriberCallbacks(this, event);
  }
}

// ---------------------------------------------------------------------------------------
// VYNCallbackManager

VYNCallbackManager::VYNCallbackManager(VYNEventSubscriber* owner)
    : _owner(owner), _alive(std::make_shared<bool>(true)) {}

VYNCallbackManager::~VYNCallbackManager() {
  *_alive = false;
  // A subscriber can outlive the publisher; a manager left in its set would be called after its
  // death.
  for (const Entry& entry : _entries) {
    if (entry.subscriber != nullptr) entry.subscriber->_subscribedTo.erase(this);
  }
}

VYNCallbackId VYNCallbackManager::AddCallback(VYNEventSubscriber* subscriber, const char* event,
                                              VYNEventCallback callback, void* clientData) {
  if (event == nullptr || !callback) return 0;
  const VYNCallbackId id = NewCallbackId();
  _entries.push_back(Entry{id, subscriber, event, std::move(callback), clientData});
  if (subscriber != nullptr) subscriber->_subscribedTo.insert(this);
  return id;
}

void VYNCallbackManager::ForgetSubscriberIfDone(VYNEventSubscriber* subscriber) {
  if (subscriber == nullptr) return;
  // With entries 4 and 5 for one subscriber, removing 4 keeps the manager in the set, and removing
  // 5 takes it out.
  const bool holdsMore = std::any_of(_entries.begin(), _entries.end(),
                                     [subscriber](const Entry& entry) { return entry.subscriber == subscriber; });
  if (!holdsMore) subscriber->_subscribedTo.erase(this);
}

void VYNCallbackManager::RemoveCallback(VYNCallbackId id) {
  auto found = std::find_if(_entries.begin(), _entries.end(), [id](const Entry& entry) { return entry.id == id; });
  if (found == _entries.end()) return;
  VYNEventSubscriber* subscriber = found->subscriber;
  _entries.erase(found);
  ForgetSubscriberIfDone(subscriber);
}

void VYNCallbackManager::RemoveSubscriberCallbacks(VYNEventSubscriber* subscriber) {
  RemoveSubscriberCallbacks(subscriber, nullptr);
}

void VYNCallbackManager::RemoveSubscriberCallbacks(VYNEventSubscriber* subscriber, const char* event) {
  std::erase_if(_entries, [subscriber, event](const Entry& entry) {
    return entry.subscriber == subscriber && (event == nullptr || entry.event == event);
  });
  ForgetSubscriberIfDone(subscriber);
}

void VYNCallbackManager::DispatchCallbacks(const char* event, VYNNotification* notification, void* data) {
  if (event == nullptr) return;
  VYNCallbackScope scope;
  // The callbacks are copied: a running one may remove itself, which would destroy the
  // function object that is executing.
  std::vector<Entry> matching;
  for (const Entry& entry : _entries) {
    if (entry.event == event) matching.push_back(entry);
  }
  if (matching.empty()) return;
  // This shared flag outlives the manager: if a callback destroys it, the destructor sets the flag
  // to false and the loop stops before reading _entries again.
  const std::shared_ptr<bool> alive = _alive;
  void* publisher = data != nullptr ? data : static_cast<void*>(_owner);
  if (notification != nullptr) notification->AddRef();
  for (const Entry& entry : matching) {
    if (!*alive) break;
    // If callback 1 removes entry 2 from a copied 1, 2, 3, then 2 is skipped and 3 still runs. An
    // entry added meanwhile is not in the copy and waits for a later dispatch.
    const bool stillRegistered = std::any_of(_entries.begin(), _entries.end(),
                                             [&entry](const Entry& current) { return current.id == entry.id; });
    if (!stillRegistered) continue;
    entry.callback(event, publisher, notification, entry.clientData, entry.id);
  }
  if (notification != nullptr) notification->Release();
}
