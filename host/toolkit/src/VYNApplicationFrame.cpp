/*
 * Makes the frame and its main window on demand, and lets the window's destructor clear the
 * frame's pointer to it, so the window may be deleted through the frame or on its own.
 */
#include "VYNApplicationFrame.h"

#include "VYNDialog.h"

namespace {
VYNApplicationFrame* frame = nullptr;
}  // namespace

VYNApplicationFrame* VYNApplicationFrame::GetFrame() {
  if (frame == nullptr) frame = new VYNApplicationFrame;
  return frame;
}

void VYNApplicationFrame::DestroyFrame() {
  if (frame == nullptr) return;
  delete frame;
  // Cleared only after the delete, because MainWindowDestroyed reaches the dying frame through
  // this pointer.
  frame = nullptr;
}

VYNApplicationFrame::~VYNApplicationFrame() {
  // The main window's destructor clears _mainWindow through MainWindowDestroyed.
  delete _mainWindow;
}

VYNDlgWindow* VYNApplicationFrame::GetMainWindow() {
  if (_mainWindow == nullptr) _mainWindow = new VYNDlgMainWindow("MainWindow");
  return _mainWindow;
}

void VYNApplicationFrame::MainWindowDestroyed(VYNDlgMainWindow* window) {
  if (frame != nullptr && frame->_mainWindow == window) frame->_mainWindow = nullptr;
}
