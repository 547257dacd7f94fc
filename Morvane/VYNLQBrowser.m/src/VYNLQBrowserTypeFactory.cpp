/*
 * Creates the browser's type objects and shares those that have a name to be found by, through one
 * global factory made on first use. Dictionaries are kept by name in the factory's table and
 * feature types in their dictionary, so asking again answers the existing object; simple types and
 * feature type references are made anew on each call. A non-null object from these getters comes
 * with a reference that the caller must release.
 */
#include "VYNLQBrowserTypeFactory.h"

#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserFeatureTypeReference.h"
#include "VYNLQBrowserTypeLookups.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserTypeFactory, VYNBaseUnknown, "VYNNull")

VYNLQBrowserTypeFactory* VYNLQBrowserTypeFactory::_globalFactory = nullptr;

VYNLQBrowserTypeFactory::VYNLQBrowserTypeFactory() : _dictionaries(new VYNHashDicVYNLQBrowserCompositeType(10)) {}

VYNLQBrowserTypeFactory::~VYNLQBrowserTypeFactory() {
  // The lookups name the types about to go: they go first.
  delete _lookups;
  _lookups = nullptr;
  VYNHashDicVYNLQBrowserCompositeType* dictionaries = _dictionaries;
  // Detached from the member before the loop, so that nothing reached through a Release sees the
  // table while it is being emptied.
  _dictionaries = nullptr;
  for (VYNHashCodeIter position = dictionaries->CreateIterator(); !position.IsAtEnd(); ++position)
    (*dictionaries)[position]->Release();
  delete dictionaries;
}

VYNLQBrowserTypeLookups& VYNLQBrowserTypeFactory::lookups() {
  // Made on first use and deleted by the destructor, so the returned reference must not be kept
  // beyond the factory's life.
  if (_lookups == nullptr) _lookups = new VYNLQBrowserTypeLookups;
  return *_lookups;
}

VYNLQBrowserTypeFactory* VYNLQBrowserTypeFactory::getFactory() {
  // After deleteFactory this makes a fresh factory whose table holds no dictionaries; pointers to
  // the former one must not be reused.
  if (_globalFactory == nullptr) _globalFactory = new VYNLQBrowserTypeFactory;
  return _globalFactory;
}

HRESULT VYNLQBrowserTypeFactory::deleteFactory() {
  if (_globalFactory == nullptr) return E_FAIL;
  // Cleared first: destroying the dictionaries must not find a half-destroyed instance.
  VYNLQBrowserTypeFactory* factory = _globalFactory;
  _globalFactory = nullptr;
  // Gives up the reference that came with creation; the object is destroyed here only if nobody
  // else holds one.
  factory->Release();
  return S_OK;
}

VYNLQBrowserDictionnary* VYNLQBrowserTypeFactory::getVYNLQBrowserDictionnary(
    const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iName,
    const VYNUnicodeString& iInternalName) {
  // The name alone decides: on a hit iDescription and iInternalName are ignored, and the
  // dictionary keeps the ones it was made with.
  if (VYNLQBrowserCompositeType* found = _dictionaries->Locate(iName)) {
    found->AddRef();
    return static_cast<VYNLQBrowserDictionnary*>(found);
  }
  auto* dictionary = new VYNLQBrowserDictionnary(iDescription, iName, iInternalName);
  if (FAILED(dictionary->InitObject())) {
    dictionary->Release();
    return nullptr;
  }
  // The table takes a reference of its own, beside the one from new that goes to the caller. An
  // empty name is refused there, so the new dictionary is released and the caller gets null.
  if (FAILED(addDictionnaryForKey(dictionary, iName))) {
    dictionary->Release();
    return nullptr;
  }
  return dictionary;
}

VYNLQBrowserFeatureType* VYNLQBrowserTypeFactory::getVYNLQBrowserFeatureTypeInDictionnary(
    const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iName,
    const VYNLQBrowserFeatureType_var& iBaseType, const VYNLQBrowserDictionnary_var& iDictionary,
    const VYNUnicodeString& iPastableText, const VYNUnicodeString& iRefName) {
  VYNLQBrowserDictionnary* dictionary = iDictionary;
  if (dictionary == nullptr) return nullptr;
  VYNLQBrowserCompositeType_var existing;
  dictionary->getTypeForKey(existing, iName);
  if (!!existing) {
    // A name already taken by another kind of type answers null; the existing entry is not
    // replaced.
    if (!existing->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) return nullptr;
    auto* featureType = static_cast<VYNLQBrowserFeatureType*>(existing.Get());
    // The smart pointer gives up its reference on return, so the caller needs one of its own.
    featureType->AddRef();
    return featureType;
  }
  auto* featureType = new VYNLQBrowserFeatureType(iDescription, iName, iBaseType, iPastableText, iRefName);
  // The order matters: a type whose InitObject fails is not offered to the dictionary, which would
  // otherwise hold a half-made entry.
  if (FAILED(featureType->InitObject()) || FAILED(dictionary->addTypeForKey(featureType, iName))) {
    featureType->Release();
    return nullptr;
  }
  return featureType;
}

VYNLQBrowserFeatureTypeReference* VYNLQBrowserTypeFactory::getVYNLQBrowserFeatureTypeReference(
    const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iName,
    const VYNLQBrowserFeatureType_var& iFeatureType) {
  return new VYNLQBrowserFeatureTypeReference(iDescription, iName, iFeatureType);
}

VYNLQBrowserSimpleType* VYNLQBrowserTypeFactory::getVYNLQBrowserSimpleType(
    const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iName,
    VYNLQBrowserSimpleType::VYNValueType iValueType, const VYNUnicodeString& iPastableText,
    const VYNUnicodeString& iRefName) {
  auto* simpleType = new VYNLQBrowserSimpleType(iDescription, iName, iValueType, iPastableText, iRefName);
  if (FAILED(simpleType->InitObject())) {
    simpleType->Release();
    return nullptr;
  }
  return simpleType;
}

HRESULT VYNLQBrowserTypeFactory::getDictionnaries(const VYNHashDicVYNLQBrowserCompositeType*& oDictionaries) const {
  // This is the factory's own table, not a copy, and no references are added: it must not be used
  // after the factory is gone.
  oDictionaries = _dictionaries;
  return S_OK;
}

HRESULT VYNLQBrowserTypeFactory::addDictionnaryForKey(const VYNLQBrowserDictionnary_var& iDictionary,
                                                      const VYNUnicodeString& iKey) {
  VYNLQBrowserDictionnary* dictionary = iDictionary;
  if (dictionary == nullptr || iKey.IsEmpty()) return E_FAIL;
  // The reference is added after the insertion has succeeded, so a refused key leaves the
  // dictionary's count unchanged.
  if (!_dictionaries->Insert(iKey, dictionary)) return E_FAIL;
  dictionary->AddRef();
  return S_OK;
}
