#include "VYNILQBrowserDescription.h"
#include "VYNLQBrowserExport.h"
#include "VYNTrace.h"

namespace {

// The interface's class kind and its adapter.
struct DescriptionRegistration {
  DescriptionRegistration() {
    VYNILQBrowserDescription::MetaObject();
    VYNRegisterAdapter(IID_VYNILQBrowserDescription, "VYNLQBrowserDescriptionImpl",
                       &CreateTIEVYNILQBrowserDescriptionVYNLQBrowserDescriptionImpl);
  }
  ~DescriptionRegistration() { VYNUnregisterAdapter(IID_VYNILQBrowserDescription, "VYNLQBrowserDescriptionImpl"); }
  DescriptionRegistration(const DescriptionRegistration&) = delete;
  DescriptionRegistration& operator=(const DescriptionRegistration&) = delete;
};

// What the module registers with the host while it is loaded; members are made in the order
// of declaration, so the trace channel comes last.
struct ModuleFrame {
  DescriptionRegistration description;
  VYNTrace trace{"VYNLQBrowser", "Traces for module VYNLQBrowser", 0, "STDERR", 1024};
};

const ModuleFrame moduleFrame;

}  // namespace

/// Tags the module as an internal component of the host's development kit.
extern "C" ExportedByVYNLQBrowser int VYNLQBrowserIsInternalComponent() { return 1; }
