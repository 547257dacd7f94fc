#include "VYNILQBrowserDescription.h"
#include "VYNLQBrowserDescriptionImpl.h"

namespace {

// Offers the description interface on behalf of a default description: each operation calls
// the implementation's operation of the same rank, and the adapter keeps it alive.
class TIEVYNILQBrowserDescriptionVYNLQBrowserDescriptionImpl : public VYNAdapter<VYNILQBrowserDescription> {
 public:
  explicit TIEVYNILQBrowserDescriptionVYNLQBrowserDescriptionImpl(VYNLQBrowserDescriptionImpl* implementation)
      : VYNAdapter<VYNILQBrowserDescription>(implementation) {}

  HRESULT ReservedOperation() override { return impl()->ReservedOperation(); }
  HRESULT LoadDictionaries() override { return impl()->LoadDictionaries(); }
  HRESULT LoadDictionary(const VYNLQBrowserDictionnary_var& iDictionary) override {
    return impl()->LoadDictionary(iDictionary);
  }
  HRESULT LoadFeatureType(const VYNLQBrowserFeatureType_var& iFeatureType) override {
    return impl()->LoadFeatureType(iFeatureType);
  }

 private:
  VYNLQBrowserDescriptionImpl* impl() const { return static_cast<VYNLQBrowserDescriptionImpl*>(_impl); }
};

}  // namespace

VYNBaseUnknown* CreateTIEVYNILQBrowserDescriptionVYNLQBrowserDescriptionImpl(VYNBaseUnknown* implementation) {
  auto* description = dynamic_cast<VYNLQBrowserDescriptionImpl*>(implementation);
  if (description == nullptr) return nullptr;
  return new TIEVYNILQBrowserDescriptionVYNLQBrowserDescriptionImpl(description);
}
