#ifndef VYNLQBrowserDlgClosedNotification_H
#define VYNLQBrowserDlgClosedNotification_H

#include "VYNLQBrowserExport.h"
#include "VYNNotification.h"

/// Sent by a browser dialog to its parent command when it closes; receivers recognise it by
/// its class name.
class ExportedByVYNLQBrowser VYNLQBrowserDlgClosedNotification : public VYNNotification {
  VYN_DECLARE_CLASS

 public:
  VYNLQBrowserDlgClosedNotification();

 protected:
  ~VYNLQBrowserDlgClosedNotification() override;
};

#endif
