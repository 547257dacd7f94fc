/*
 * Describes a type by its value type: a fixed word, its own type name, the text stored in the base
 * class, or a phrase built from the name. The value type set at construction also decides which
 * text is offered for pasting.
 */
#include "VYNLQBrowserSimpleType.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserSimpleType, VYNBaseUnknown, "VYNLQBrowserCompositeType")

VYNLQBrowserSimpleType::VYNLQBrowserSimpleType(const VYNILQBrowserDescription_var& iDescription,
                                               const VYNUnicodeString& iTypeName, VYNValueType iValueType,
                                               const VYNUnicodeString& iPastableText, const VYNUnicodeString& iRefName)
    : VYNLQBrowserCompositeType(iDescription, iTypeName, iPastableText, iRefName), _valueType(iValueType) {}

VYNLQBrowserSimpleType::~VYNLQBrowserSimpleType() = default;

HRESULT VYNLQBrowserSimpleType::getDescription(VYNUnicodeString& oDescription) const {
  switch (_valueType) {
    case Boolean:
      oDescription = "Boolean";
      return S_OK;
    case Integer:
      oDescription = "Integer";
      return S_OK;
    case Double:
      oDescription = "Double";
      return S_OK;
    case String:
      oDescription = "String";
      return S_OK;
    case Enum:
      oDescription = "Enum";
      return S_OK;
    case Unit:
      return GetTypeName(oDescription);
    case Described:
      return VYNLQBrowserType::getDescription(oDescription);
    case List:
      // The name is fetched first and the prefix then put before it, so a type named Point reads
      // "List of Point".
      GetTypeName(oDescription);
      oDescription.Insert(0, "List of ");
      return S_OK;
  }
  // Reached only for a value type without a case above; oDescription is then left untouched.
  return E_FAIL;
}

HRESULT VYNLQBrowserSimpleType::getPastableText(VYNUnicodeString& oPastableText) const {
  // A list pastes its bare type name, without the "List of " prefix, and ignores any text given to
  // setPastableText.
  if (_valueType == List) return GetTypeName(oPastableText);
  return VYNLQBrowserType::getPastableText(oPastableText);
}

HRESULT VYNLQBrowserSimpleType::getValueType(VYNValueType& oValueType) {
  oValueType = _valueType;
  return S_OK;
}
