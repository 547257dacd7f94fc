#ifndef VYNLQBrowserTypeDlg_H
#define VYNLQBrowserTypeDlg_H

#include "VYNDialog.h"
#include "VYNILQBrowserDescription.h"
#include "VYNLQBrowserExport.h"
#include "VYNLQBrowserTypeHandles.h"
#include "VYNUnicodeString.h"

class VYNLQBrowserTypeFrm;

/// The dialog of the type selection: a type-browser frame ("BrowserFrm") with OK and Cancel,
/// under the main window. It does nothing with its own OK, Cancel and close notifications:
/// the command that shows it listens to them.
class ExportedByVYNLQBrowser VYNLQBrowserTypeDlg : public VYNFrmDialog {
 public:
  explicit VYNLQBrowserTypeDlg(VYNILQBrowserDescription_var iDescription);
  ~VYNLQBrowserTypeDlg() override;

  /// Makes and builds the frame, which chooses its first entry.
  void Build() override;
  /// The frame's choice; the argument is left as it was before `Build` or while the frame's
  /// entry list has no selection.
  void GetTypeSelected(VYNUnicodeString& oTypeSelected);
  const char* GetResourceFilename(int iLevel) const override;

 private:
  VYNILQBrowserDescription_var _description;
  VYNLQBrowserTypeFrm* _browserFrame = nullptr;
};

#endif
