#include "VYNLQBrowserFeatureType.h"

#include "VYNFatalError.h"
#include "VYNHashDicVYNLQBrowserCompositeType.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserFeatureType, VYNBaseUnknown, "VYNLQBrowserCompositeType")

VYNLQBrowserFeatureType::VYNLQBrowserFeatureType(const VYNILQBrowserDescription_var& iDescription,
                                                 const VYNUnicodeString& iTypeName,
                                                 const VYNLQBrowserFeatureType_var& iBaseType,
                                                 const VYNUnicodeString& iPastableText,
                                                 const VYNUnicodeString& iRefName)
    : VYNLQBrowserCompositeType(iDescription, iTypeName, iPastableText, iRefName), _baseType(iBaseType) {}

VYNLQBrowserFeatureType::~VYNLQBrowserFeatureType() {
  dropAttributes();
  // Only the Release that drops the last reference may destroy a feature type.
  if (m_cRef != 0) VYNFatalError("AssertionFailed:m_cRef == 0", "Morvane/VYNLQBrowser.m/src/VYNLQBrowserFeatureType", 74);
  _baseType = nullptr;
}

void VYNLQBrowserFeatureType::dropAttributes() {
  if (_attributes == nullptr) return;
  // Detach the table first: releasing an attribute may destroy objects that reach back here.
  VYNHashDicVYNLQBrowserCompositeType* attributes = _attributes;
  _attributes = nullptr;
  for (VYNHashCodeIter position = attributes->CreateIterator(); !position.IsAtEnd(); ++position)
    (*attributes)[position]->Release();
  delete attributes;
}

void VYNLQBrowserFeatureType::ifNotLoaded() const {
  if (_loaded) return;
  // The flag is set before the description is asked, so the additions it makes store
  // directly and nothing can ask a second time, even after a failed load.
  auto* self = const_cast<VYNLQBrowserFeatureType*>(this);
  self->_loaded = 1;
  if (!_description) return;
  VYNLQBrowserFeatureType_var keepAlive(self);
  VYNILQBrowserDescription_var description = _description;
  description->LoadFeatureType(keepAlive);
}

HRESULT VYNLQBrowserFeatureType::CleanObject() {
  dropAttributes();
  _baseType = nullptr;
  return S_OK;
}

HRESULT VYNLQBrowserFeatureType::getBaseType(VYNLQBrowserFeatureType_var& oBaseType) const {
  oBaseType = _baseType;
  return S_OK;
}

HRESULT VYNLQBrowserFeatureType::addAttributeTypeForKey(const VYNLQBrowserCompositeType_var& iType,
                                                        const VYNUnicodeString& iKey) {
  ifNotLoaded();
  VYNLQBrowserCompositeType* type = iType;
  if (type == nullptr) return E_FAIL;
  if (_attributes == nullptr) _attributes = new VYNHashDicVYNLQBrowserCompositeType(10);
  if (_attributes->Insert(iKey, type)) type->AddRef();
  return S_OK;
}

HRESULT VYNLQBrowserFeatureType::getAttributeTypeForKey(VYNLQBrowserCompositeType_var& oType,
                                                        const VYNUnicodeString& iKey) const {
  // Up the base types in a loop: a chain of base types is as long as the knowledge base's.
  for (const VYNLQBrowserFeatureType* type = this; type != nullptr; type = type->_baseType) {
    type->ifNotLoaded();
    if (type->_attributes == nullptr) continue;
    if (VYNLQBrowserCompositeType* own = type->_attributes->Locate(iKey)) {
      oType = own;
      return S_OK;
    }
  }
  oType = nullptr;
  return S_OK;
}

HRESULT VYNLQBrowserFeatureType::getAllAttributeTypeKeys(VYNListValVYNUnicodeString&, unsigned char) const {
  return E_FAIL;
}

HRESULT VYNLQBrowserFeatureType::removeAttributeForKey(const VYNUnicodeString& iKey) {
  ifNotLoaded();
  if (_attributes == nullptr) return E_FAIL;
  if (VYNLQBrowserCompositeType* removed = _attributes->Remove(iKey)) removed->Release();
  return S_OK;
}

HRESULT VYNLQBrowserFeatureType::getAttributes(VYNHashDicVYNLQBrowserCompositeType*& ioAttributes,
                                               unsigned char iInherited) {
  // The own attributes first, then each base type's that no nearer type holds; in a loop, as
  // a chain of base types is as long as the knowledge base's.
  for (VYNLQBrowserFeatureType* type = this; type != nullptr; type = iInherited != 0 ? type->_baseType : nullptr) {
    type->ifNotLoaded();
    if (ioAttributes == nullptr) ioAttributes = new VYNHashDicVYNLQBrowserCompositeType(10);
    if (type->_attributes == nullptr) continue;
    const VYNHashDicVYNLQBrowserCompositeType& own = *type->_attributes;
    for (VYNHashCodeIter position = own.CreateIterator(); !position.IsAtEnd(); ++position) {
      VYNLQBrowserCompositeType* value = own[position];
      if (ioAttributes->Insert(*own.ItemName(position), value)) value->AddRef();
    }
  }
  return S_OK;
}
