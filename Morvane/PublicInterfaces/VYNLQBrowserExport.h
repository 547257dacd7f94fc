#ifndef VYNLQBrowserExport_H
#define VYNLQBrowserExport_H

/// Marks what the module exports; everything else stays inside the library.
#if defined(VYNLQBROWSER_BUILDING)
#define ExportedByVYNLQBrowser __attribute__((visibility("default")))
#else
#define ExportedByVYNLQBrowser
#endif

#endif
