/*
 * Registers the notification class under VYNBaseUnknown; the constructor ignores its int.
 */
#include "VYNNotification.h"

VYN_IMPLEMENT_CLASS_IN(VYNNotification, VYNBaseUnknown, "VYNNull", "Host")

VYNNotification::VYNNotification(int) {}

VYNNotification::~VYNNotification() = default;
