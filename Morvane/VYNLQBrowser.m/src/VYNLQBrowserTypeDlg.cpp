/*
 * Wraps the type browser frame in a dialog under the application's main window and passes the
 * frame's selected type out to the caller.
 */
#include "VYNLQBrowserTypeDlg.h"

#include "VYNApplicationFrame.h"
#include "VYNLQBrowserTypeFrm.h"

VYNLQBrowserTypeDlg::VYNLQBrowserTypeDlg(VYNILQBrowserDescription_var iDescription)
    : VYNFrmDialog(VYNApplicationFrame::GetFrame()->GetMainWindow(), "VYNLQBrowserTypeDlg", 0x1000c01),
      _description(std::move(iDescription)) {}

VYNLQBrowserTypeDlg::~VYNLQBrowserTypeDlg() {
  // The frame is a child control: the toolkit deletes it with the dialog.
  _browserFrame = nullptr;
  _description = nullptr;
}

void VYNLQBrowserTypeDlg::Build() {
  _browserFrame = new VYNLQBrowserTypeFrm(this, "BrowserFrm", _description);
  _browserFrame->SetGridConstraints(0, 0, 1, 1, 30);
  _browserFrame->SetGridColumnResizable(0);
  // This is the dialog's own grid, apart from the frame's grid above; both columns must stretch
  // for the contents to follow the window's width.
  SetGridColumnResizable(0);
  _browserFrame->Build();
}

void VYNLQBrowserTypeDlg::GetTypeSelected(VYNUnicodeString& oTypeSelected) {
  // Without a frame the caller's string stays as it was, so it should be initialised beforehand,
  // as ActionOK does.
  if (_browserFrame != nullptr) _browserFrame->GetTypeSelected(oTypeSelected);
}

const char* VYNLQBrowserTypeDlg::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "VYNLQBrowserTypeDlg";
  return VYNFrmDialog::GetResourceFilename(iLevel - 1);
}
