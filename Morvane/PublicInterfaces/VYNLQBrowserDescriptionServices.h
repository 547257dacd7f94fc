#ifndef VYNLQBrowserDescriptionServices_H
#define VYNLQBrowserDescriptionServices_H

#include "VYNILQBrowserDescription.h"
#include "VYNLQBrowserExport.h"

/// Creation of default browser descriptions. Every call makes a new description; the
/// handle answered is its only owner.
class ExportedByVYNLQBrowser VYNLQBrowserDescriptionServices {
 public:
  /// The description of the dictionary browser: packages, functions, units and constants.
  static VYNILQBrowserDescription_var CreateDefaultLQBrowserDescription();
  /// The description of type choosers: packages (instantiable types only) and functions.
  static VYNILQBrowserDescription_var CreateDefaultGLQBrowserDescription();
  /// The same as CreateDefaultLQBrowserDescription, under a second name.
  static VYNILQBrowserDescription_var CreateDefaultORLABrowserDescription();
};

#endif
