/*
 * Extends the browser type with a reference name, which the constructor stores and GetRefName
 * copies out.
 */
#include "VYNLQBrowserCompositeType.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserCompositeType, VYNBaseUnknown, "VYNLQBrowserType")

VYNLQBrowserCompositeType::VYNLQBrowserCompositeType(const VYNILQBrowserDescription_var& iDescription,
                                                     const VYNUnicodeString& iTypeName,
                                                     const VYNUnicodeString& iPastableText,
                                                     const VYNUnicodeString& iRefName)
    : VYNLQBrowserType(iDescription, iTypeName, iPastableText), _refName(iRefName) {}

VYNLQBrowserCompositeType::~VYNLQBrowserCompositeType() = default;

// Answers S_OK even when the stored name is empty, so success alone does not mean there is one.
HRESULT VYNLQBrowserCompositeType::GetRefName(VYNUnicodeString& oRefName) const {
  oRefName = _refName;
  return S_OK;
}

// Changes nothing and always reports failure.
HRESULT VYNLQBrowserCompositeType::CleanObject() { return E_FAIL; }
