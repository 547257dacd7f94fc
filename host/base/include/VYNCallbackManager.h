#ifndef VYNCallbackManager_H
#define VYNCallbackManager_H

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VYNBaseUnknown.h"

class VYNNotification;
class VYNCallbackManager;

/// Identifies one registered callback. Identifiers are unique across the process (command
/// callbacks and event callbacks draw from the same counter) and never 0; 0 answers a
/// registration that was refused.
using VYNCallbackId = long;

/// A callback scope: the toolkit is "inside a callback" while at least one scope lives.
///
/// Every notification delivery, event dispatch and simulated user action opens one. Objects
/// whose delayed destruction is requested inside a scope are deleted when the outermost
/// scope ends, in request order (see VYNCommand::RequestDelayedDestruction).
class VYNCallbackScope {
 public:
  VYNCallbackScope();
  ~VYNCallbackScope();
  VYNCallbackScope(const VYNCallbackScope&) = delete;
  VYNCallbackScope& operator=(const VYNCallbackScope&) = delete;

  /// Scopes alive right now; 0 outside every callback.
  static int Depth();
};

/// An object that subscribes to events of others and publishes its own.
///
/// A publisher dispatches through its callback manager (made on first use); a subscriber
/// registers its callbacks in the publisher's manager with `AddCallback`. Destroying a
/// subscriber removes its callbacks from every publisher still alive; destroying a
/// publisher destroys its manager and every callback registered there.
class VYNEventSubscriber : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
 public:
  /// `event` and `publisher` as dispatched, `clientData` as registered, `id` the callback's own.
  using VYNEventCallback = std::function<void(const char* event, void* publisher, VYNNotification* notification,
                                              void* clientData, VYNCallbackId id)>;

  VYNEventSubscriber();
  VYNEventSubscriber(const VYNEventSubscriber&) = delete;
  VYNEventSubscriber& operator=(const VYNEventSubscriber&) = delete;

  /// This object's own manager, made on first use and destroyed with the object.
  VYNCallbackManager* GetCallbackManager();

  /// Registers, in `publisher`'s manager, a callback of this subscriber for `event`.
  /// Answers its identifier, or 0 (nothing registered) for a null publisher, event or callback.
  VYNCallbackId AddCallback(VYNEventSubscriber* publisher, const char* event, VYNEventCallback callback,
                            void* clientData = nullptr);

  /// The same with a member function of this subscriber, called on `static_cast<C*>(this)`
  /// (virtual methods dispatch virtually).
  template <class C>
  VYNCallbackId AddCallback(VYNEventSubscriber* publisher, const char* event,
                            void (C::*method)(const char*, void*, VYNNotification*, void*, VYNCallbackId),
                            void* clientData = nullptr) {
    if (method == nullptr) return 0;
    C* self = static_cast<C*>(this);
    return AddCallback(publisher, event,
                       VYNEventCallback([self, method](const char* e, void* p, VYNNotification* n, void* d,
                                                       VYNCallbackId id) { (self->*method)(e, p, n, d, id); }),
                       clientData);
  }

  /// Removes this subscriber's callbacks on `publisher` for `event`; a null event removes
  /// them for every event. A publisher that is gone already is harmless.
  void RemoveCallbacksOn(VYNEventSubscriber* publisher, const char* event);

 protected:
  ~VYNEventSubscriber() override;

 private:
  friend class VYNCallbackManager;
  std::unique_ptr<VYNCallbackManager> _manager;
  // Managers that hold callbacks of this subscriber; kept exact by both sides, so neither
  // ever reaches a dead one.
  std::set<VYNCallbackManager*> _subscribedTo;
};

/// The callbacks registered on one publisher, by event name (compared as strings).
class VYNCallbackManager {
 public:
  using VYNEventCallback = VYNEventSubscriber::VYNEventCallback;

  /// `owner` is the publisher this manager dispatches for (null for a free-standing manager).
  explicit VYNCallbackManager(VYNEventSubscriber* owner = nullptr);
  ~VYNCallbackManager();
  VYNCallbackManager(const VYNCallbackManager&) = delete;
  VYNCallbackManager& operator=(const VYNCallbackManager&) = delete;

  VYNEventSubscriber* GetOwner() const { return _owner; }

  /// Registers a callback of `subscriber` (may be null: a callback nobody owns, removed only
  /// by its identifier or with the manager). Answers its identifier, or 0 for a null event
  /// or callback.
  VYNCallbackId AddCallback(VYNEventSubscriber* subscriber, const char* event, VYNEventCallback callback,
                            void* clientData = nullptr);
  /// Removes one callback; an unknown identifier is harmless.
  void RemoveCallback(VYNCallbackId id);
  /// Removes every callback of `subscriber`.
  void RemoveSubscriberCallbacks(VYNEventSubscriber* subscriber);
  /// Removes the callbacks of `subscriber` for `event` (null: every event).
  void RemoveSubscriberCallbacks(VYNEventSubscriber* subscriber, const char* event);

  /// Runs, in registration order and inside one callback scope, every callback registered
  /// for `event`. Each receives `data` as its publisher argument, or this manager's owner
  /// when `data` is null (publishers usually pass themselves). Callbacks removed by an
  /// earlier one are not run, callbacks added meanwhile wait for the next dispatch, and a
  /// callback may destroy the publisher: the dispatch then stops.
  void DispatchCallbacks(const char* event, VYNNotification* notification, void* data);

  int CallbackCount() const { return static_cast<int>(_entries.size()); }

  /// A fresh callback identifier.
  static VYNCallbackId NewCallbackId();

 private:
  struct Entry {
    VYNCallbackId id;
    VYNEventSubscriber* subscriber;
    std::string event;
    VYNEventCallback callback;
    void* clientData;
  };
  void ForgetSubscriberIfDone(VYNEventSubscriber* subscriber);

  VYNEventSubscriber* _owner;
  std::vector<Entry> _entries;
  std::shared_ptr<bool> _alive;
};

#endif
