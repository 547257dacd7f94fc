#include "VYNILQBrowserDescription.h"
#include "VYNLQBrowserExport.h"
#include "VYNTrace.h"

namespace {

// What the module registers with the host while it is loaded.
struct ModuleFrame {
  ModuleFrame() : trace("VYNLQBrowser", "Traces for module VYNLQBrowser", 0, "STDERR", 1024) {
    VYNILQBrowserDescription::MetaObject();
    VYNRegisterAdapter(IID_VYNILQBrowserDescription, "VYNLQBrowserDescriptionImpl",
                       &CreateTIEVYNILQBrowserDescriptionVYNLQBrowserDescriptionImpl);
  }
  ~ModuleFrame() { VYNUnregisterAdapter(IID_VYNILQBrowserDescription, "VYNLQBrowserDescriptionImpl"); }
  ModuleFrame(const ModuleFrame&) = delete;
  ModuleFrame& operator=(const ModuleFrame&) = delete;

  VYNTrace trace;
};

const ModuleFrame moduleFrame;

}  // namespace

/// Tags the module as an internal component of the host's development kit.
extern "C" ExportedByVYNLQBrowser int VYNLQBrowserIsInternalComponent() { return 1; }
