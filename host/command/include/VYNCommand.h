#ifndef VYNCommand_H
#define VYNCommand_H

#include <functional>
#include <string>
#include <vector>

#include "VYNCallbackManager.h"
#include "VYNNotification.h"
#include "VYNUnicodeString.h"

class VYNCommand;

/// What a command runs when a notification it analyses arrives: the sender, the notification
/// and the data given at registration.
using VYNCommandCallback = std::function<void(VYNCommand* sender, VYNNotification* notification, void* data)>;

/// A command: a node of the father chain along which notifications travel.
///
/// A command registers callbacks on itself for notifications sent by a source (any sender
/// when the source is null). `SendNotification(to, n)` delivers from `to` up its father
/// chain: at each command, the callbacks registered on it that match run in registration
/// order, and the walk stops at the first command that had a match. With no match anywhere
/// the notification is dropped.
///
/// Commands are deleted, not released. Destroying one removes its callbacks, every callback
/// that other commands registered with it as source, its place as father of other commands
/// and as the active command of the command selector.
class VYNCommand : public VYNEventSubscriber {
  VYN_DECLARE_CLASS
 public:
  explicit VYNCommand(VYNCommand* father = nullptr, const VYNString& name = "");
  ~VYNCommand() override;

  void SetFather(VYNCommand* father) { _father = father; }
  VYNCommand* GetFather() const { return _father; }
  const VYNString& GetName() const { return _name; }

  /// Registers on this command a callback for notifications sent by `source` (null: any
  /// sender) that are of the class kind of `notification` (null: any notification). The
  /// class is read at registration; the object itself is not kept.
  VYNCallbackId AddAnalyseNotificationCB(VYNCommand* source, VYNNotification* notification, VYNCommandCallback callback,
                                         void* data);
  /// The same with the notification's class name (null or "": any notification).
  VYNCallbackId AddAnalyseNotificationCB(VYNCommand* source, const char* notificationClassName,
                                         VYNCommandCallback callback, void* data);

  /// Member-function forms, called on `static_cast<C*>(this)`: a subclass that overrides a
  /// virtual handler receives the call.
  template <class C>
  VYNCallbackId AddAnalyseNotificationCB(VYNCommand* source, VYNNotification* notification,
                                         void (C::*method)(VYNCommand*, VYNNotification*, void*), void* data) {
    return AddAnalyseNotificationCB(source, notification, Bind(method), data);
  }
  template <class C>
  VYNCallbackId AddAnalyseNotificationCB(VYNCommand* source, const char* notificationClassName,
                                         void (C::*method)(VYNCommand*, VYNNotification*, void*), void* data) {
    return AddAnalyseNotificationCB(source, notificationClassName, Bind(method), data);
  }

  /// Removes one callback of this command; an identifier it does not hold is harmless.
  void RemoveAnalyseNotificationCB(VYNCallbackId id);
  /// Removes every callback of this command on `source` for that notification class name
  /// (as registered: the name itself, not its kinds; null: whatever the notification).
  void RemoveAnalyseNotificationCB(VYNCommand* source, const char* notificationClassName);

  /// Delivers `notification` from `to` up its father chain with this command as sender,
  /// inside one callback scope. A null `to` or notification does nothing. The notification
  /// is kept alive while it is delivered; the caller's reference is neither taken nor dropped.
  void SendNotification(VYNCommand* to, VYNNotification* notification);

  /// Deletes this command once the current callback returns, never inside it: inside a
  /// callback scope the command is queued and deleted when the outermost scope ends (in
  /// request order); outside any scope it is deleted at once. A second request is harmless,
  /// and a queued command deleted meanwhile leaves the queue.
  void RequestDelayedDestruction();

  /// Whether `command` is alive: made and not destroyed yet.
  static bool IsAlive(const VYNCommand* command);

 protected:
  /// Takes this command out of the delayed-destruction queue. Destructors that delete other
  /// objects call it first, so that nothing they trigger deletes this one a second time.
  void CancelDelayedDestruction();

 private:
  template <class C>
  VYNCommandCallback Bind(void (C::*method)(VYNCommand*, VYNNotification*, void*)) {
    if (method == nullptr) return {};
    C* self = static_cast<C*>(this);
    return [self, method](VYNCommand* sender, VYNNotification* notification, void* data) {
      (self->*method)(sender, notification, data);
    };
  }

  struct Analyse {
    VYNCallbackId id;
    VYNCommand* source;
    std::string notificationClass;
    VYNCommandCallback callback;
    void* data;
  };
  friend struct VYNCommandRegistry;

  VYNCommand* _father;
  VYNString _name;
  std::vector<Analyse> _analyses;
};

#endif
