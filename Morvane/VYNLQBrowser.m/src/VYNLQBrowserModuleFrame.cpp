#include "VYNLQBrowserExport.h"

/// Tags the module as an internal component of the host's development kit.
extern "C" ExportedByVYNLQBrowser int VYNLQBrowserIsInternalComponent() { return 1; }
