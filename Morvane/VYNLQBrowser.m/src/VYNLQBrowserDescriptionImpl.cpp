#include "VYNLQBrowserDescriptionImpl.h"

#include "VYNLQBrowserTypeFactory.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserDescriptionImpl, VYNBaseUnknown, "VYNnull")

VYNLQBrowserDescriptionImpl::VYNLQBrowserDescriptionImpl(int iMode) : _mode(iMode) {}

VYNLQBrowserDescriptionImpl::~VYNLQBrowserDescriptionImpl() = default;

HRESULT VYNLQBrowserDescriptionImpl::ReservedOperation() { return E_FAIL; }

HRESULT VYNLQBrowserDescriptionImpl::LoadDictionaries() { return E_FAIL; }

HRESULT VYNLQBrowserDescriptionImpl::LoadDictionary(const VYNLQBrowserDictionnary_var& iDictionary) {
  if (VYNLQBrowserTypeFactory::getFactory() == nullptr || !iDictionary) return E_FAIL;
  return E_FAIL;
}

HRESULT VYNLQBrowserDescriptionImpl::LoadFeatureType(const VYNLQBrowserFeatureType_var& iFeatureType) {
  if (_loadingDictionary != 0 || _mode == 1) return S_OK;
  if (VYNLQBrowserTypeFactory::getFactory() == nullptr || !iFeatureType) return E_FAIL;
  return E_FAIL;
}
