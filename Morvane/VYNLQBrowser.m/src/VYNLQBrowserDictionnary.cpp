/*
 * Keeps a keyed table of types that is filled on first use: the table accessors start with
 * ifNotLoaded, which asks the description to load this dictionary. A loader may call the same
 * accessors on it while it runs. The table holds one reference per entry, given back in the
 * destructor.
 */
#include "VYNLQBrowserDictionnary.h"

#include "VYNHashDicVYNLQBrowserCompositeType.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserDictionnary, VYNBaseUnknown, "VYNNull")

VYNLQBrowserDictionnary::VYNLQBrowserDictionnary(const VYNILQBrowserDescription_var& iDescription,
                                                 const VYNUnicodeString& iTypeName,
                                                 const VYNUnicodeString& iInternalName)
    : VYNLQBrowserCompositeType(iDescription, iTypeName, "", ""), _internalName(iInternalName) {}

VYNLQBrowserDictionnary::~VYNLQBrowserDictionnary() {
  if (_types == nullptr) return;
  // Every entry drops what it holds before the dictionary lets it go: feature types that
  // designate each other are freed only this way.
  VYNHashDicVYNLQBrowserCompositeType* types = _types;
  _types = nullptr;
  for (VYNHashCodeIter position = types->CreateIterator(); !position.IsAtEnd(); ++position) {
    VYNLQBrowserCompositeType* entry = (*types)[position];
    entry->CleanObject();
    entry->Release();
  }
  delete types;
}

void VYNLQBrowserDictionnary::ifNotLoaded() const {
  if (_loaded) return;
  auto* self = const_cast<VYNLQBrowserDictionnary*>(this);
  // Raised before the load, because addTypeForKey and the getters come back here and would
  // otherwise start it again without end. It stays up whatever LoadDictionary returns.
  self->_loaded = 1;
  if (!_description) return;
  VYNLQBrowserDictionnary_var keepAlive(self);
  VYNILQBrowserDescription_var description = _description;
  description->LoadDictionary(keepAlive);
}

HRESULT VYNLQBrowserDictionnary::addTypeForKey(const VYNLQBrowserCompositeType_var& iType, const VYNUnicodeString& iKey) {
  ifNotLoaded();
  VYNLQBrowserCompositeType* type = iType;
  if (type == nullptr) return E_FAIL;
  if (_types == nullptr) _types = new VYNHashDicVYNLQBrowserCompositeType(10);
  // The reference is taken only when Insert reports success; otherwise the count stays as it was
  // and the answer is still S_OK.
  if (_types->Insert(iKey, type)) type->AddRef();
  return S_OK;
}

HRESULT VYNLQBrowserDictionnary::getTypeForKey(VYNLQBrowserCompositeType_var& oType, const VYNUnicodeString& iKey) const {
  ifNotLoaded();
  // With no table the handle comes back null under S_OK, so callers must test the handle.
  oType = _types == nullptr ? nullptr : _types->Locate(iKey);
  return S_OK;
}

HRESULT VYNLQBrowserDictionnary::getInternalName(VYNUnicodeString& oInternalName) const {
  oInternalName = _internalName;
  return S_OK;
}

HRESULT VYNLQBrowserDictionnary::getTypes(const VYNHashDicVYNLQBrowserCompositeType*& oTypes) const {
  ifNotLoaded();
  oTypes = _types;
  return S_OK;
}
