/*
 * Forwards base type, attribute and load queries to a target feature type held since construction.
 * Nothing is copied from the target, so each answer reflects its current content. CleanObject
 * drops the target, after which the queries still succeed but leave their out parameters
 * untouched.
 */
#include "VYNLQBrowserFeatureTypeReference.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserFeatureTypeReference, VYNBaseUnknown, "VYNLQBrowserCompositeType")

VYNLQBrowserFeatureTypeReference::VYNLQBrowserFeatureTypeReference(const VYNILQBrowserDescription_var& iDescription,
                                                                   const VYNUnicodeString& iTypeName,
                                                                   const VYNLQBrowserFeatureType_var& iTarget)
    : VYNLQBrowserCompositeType(iDescription, iTypeName, "", ""), _target(iTarget) {}

VYNLQBrowserFeatureTypeReference::~VYNLQBrowserFeatureTypeReference() = default;

HRESULT VYNLQBrowserFeatureTypeReference::CleanObject() {
  _target = nullptr;
  return S_OK;
}

HRESULT VYNLQBrowserFeatureTypeReference::getBaseType(VYNLQBrowserFeatureType_var& oBaseType) const {
  VYNLQBrowserFeatureType* target = _target;
  if (target == nullptr) return S_OK;
  return target->getBaseType(oBaseType);
}

HRESULT VYNLQBrowserFeatureTypeReference::getAttributeTypeForKey(VYNLQBrowserCompositeType_var& oType,
                                                                 const VYNUnicodeString& iKey) const {
  VYNLQBrowserFeatureType* target = _target;
  // S_OK alone does not mean an attribute was found: without a target oType keeps what the caller
  // put there, whereas the target's own lookup sets it to null on a miss.
  if (target == nullptr) return S_OK;
  return target->getAttributeTypeForKey(oType, iKey);
}

HRESULT VYNLQBrowserFeatureTypeReference::getAttributes(VYNHashDicVYNLQBrowserCompositeType*& ioAttributes,
                                                        unsigned char iInherited) {
  VYNLQBrowserFeatureType* target = _target;
  if (target == nullptr) return S_OK;
  return target->getAttributes(ioAttributes, iInherited);
}

int VYNLQBrowserFeatureTypeReference::isLoaded() const {
  VYNLQBrowserFeatureType* target = _target;
  // Without a target nothing remains to be loaded, so the answer is 1.
  return target == nullptr ? 1 : target->isLoaded();
}
