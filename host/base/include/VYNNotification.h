#ifndef VYNNotification_H
#define VYNNotification_H

#include "VYNBaseUnknown.h"

/// A notification: what commands send each other and what event publishers dispatch.
///
/// Receivers recognise a notification by its class kind, so every kind of notification is
/// a class registered with this class (or one of its kinds) as base meta object:
///
///   class MyChangeNotification : public VYNNotification { VYN_DECLARE_CLASS };
///   VYN_IMPLEMENT_CLASS(MyChangeNotification, VYNNotification, "VYNNotification")
///
/// Notifications are reference counted. Sending one neither takes nor drops the sender's
/// reference: a sender keeps the objects it sends again and again and releases one-shot
/// ones after sending.
class VYNNotification : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
 public:
  explicit VYNNotification(int unused = 0);

 protected:
  ~VYNNotification() override;
};

#endif
