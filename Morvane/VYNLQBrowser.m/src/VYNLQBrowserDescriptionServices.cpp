#include "VYNLQBrowserDescriptionServices.h"

#include "VYNLQBrowserDescriptionImpl.h"

namespace {
VYNILQBrowserDescription_var createDescription(int mode) {
  auto* implementation = new VYNLQBrowserDescriptionImpl(mode);
  // The handle queries the interface (and so references the adapter); the creation
  // reference goes, leaving the handle the only owner.
  VYNILQBrowserDescription_var description = implementation;
  implementation->Release();
  return description;
}
}  // namespace

VYNILQBrowserDescription_var VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription() {
  return createDescription(0);
}

VYNILQBrowserDescription_var VYNLQBrowserDescriptionServices::CreateDefaultGLQBrowserDescription() {
  return createDescription(1);
}

VYNILQBrowserDescription_var VYNLQBrowserDescriptionServices::CreateDefaultORLABrowserDescription() {
  return CreateDefaultLQBrowserDescription();
}
