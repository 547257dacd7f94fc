/*
 * A notification type with no payload or behaviour of its own, built with base argument -1.
 */
#include "VYNLQBrowserDlgClosedNotification.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserDlgClosedNotification, VYNNotification, "VYNNull")

VYNLQBrowserDlgClosedNotification::VYNLQBrowserDlgClosedNotification() : VYNNotification(-1) {}

VYNLQBrowserDlgClosedNotification::~VYNLQBrowserDlgClosedNotification() = default;
