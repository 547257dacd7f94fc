/*
 * Defines a notification that adds no state to VYNNotification, built with 0.
 */
#include "VYNLQBrowserTypeFrm.h"

VYN_IMPLEMENT_CLASS(TypeSelectedNotification, VYNNotification, "VYNNull")

TypeSelectedNotification::TypeSelectedNotification() : VYNNotification(0) {}

TypeSelectedNotification::~TypeSelectedNotification() = default;
