/*
 * Defines a notification whose constructor only passes 0 to its base class.
 */
#include "VYNLQEditorDlg.h"

VYN_IMPLEMENT_CLASS(VYNLqeUndoRedoAvailabilityChanged, VYNNotification, "VYNNull")

VYNLqeUndoRedoAvailabilityChanged::VYNLqeUndoRedoAvailabilityChanged() : VYNNotification(0) {}

VYNLqeUndoRedoAvailabilityChanged::~VYNLqeUndoRedoAvailabilityChanged() = default;
