/*
 * Stores what browser types have in common: a name fixed at construction, a replaceable pastable
 * text and description text, and the shown and writeable flags. The accessors copy values in and
 * out and answer S_OK; only InitObject can fail.
 */
#include "VYNLQBrowserType.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserType, VYNBaseUnknown, "VYNNull")

VYNLQBrowserType::VYNLQBrowserType(const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iTypeName,
                                   const VYNUnicodeString& iPastableText)
    : _description(iDescription), _typeName(iTypeName), _pastableText(iPastableText) {}

VYNLQBrowserType::~VYNLQBrowserType() = default;

// A constructor cannot return a result, so an empty type name is reported here.
HRESULT VYNLQBrowserType::InitObject() const { return _typeName.IsEmpty() ? E_FAIL : S_OK; }

HRESULT VYNLQBrowserType::GetTypeName(VYNUnicodeString& oTypeName) const {
  oTypeName = _typeName;
  return S_OK;
}

HRESULT VYNLQBrowserType::setPastableText(const VYNUnicodeString& iPastableText) {
  _pastableText = iPastableText;
  return S_OK;
}

HRESULT VYNLQBrowserType::getPastableText(VYNUnicodeString& oPastableText) const {
  oPastableText = _pastableText;
  return S_OK;
}

HRESULT VYNLQBrowserType::getDescription(VYNUnicodeString& oDescription) const {
  // This is the text given to setDescription, not the _description handle received by the
  // constructor.
  oDescription = _descriptionText;
  return S_OK;
}

HRESULT VYNLQBrowserType::setDescription(const VYNUnicodeString& iDescription) {
  _descriptionText = iDescription;
  return S_OK;
}

// Both flags are kept as plain ints exactly as given, so callers should compare with 0 and not
// with 1.
int VYNLQBrowserType::IsShown() const { return _shown; }
void VYNLQBrowserType::Show(int iShown) { _shown = iShown; }
int VYNLQBrowserType::IsWriteable() const { return _writeable; }
void VYNLQBrowserType::SetWriteable(int iWriteable) { _writeable = iWriteable; }
