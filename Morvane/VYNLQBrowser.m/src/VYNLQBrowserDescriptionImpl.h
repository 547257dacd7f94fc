#ifndef VYNLQBrowserDescriptionImpl_H
#define VYNLQBrowserDescriptionImpl_H

#include "VYNBaseUnknown.h"
#include "VYNILQBrowserDescription.h"

/// The default browser description: it reads the host's knowledge type system.
/// Mode 0 serves the dictionary browser, mode 1 type choosers (instantiable types, no units,
/// constants, functions or lazily added methods). Offered through its adapter only.
class VYNLQBrowserDescriptionImpl : public VYNBaseUnknown {
  VYN_DECLARE_CLASS

 public:
  explicit VYNLQBrowserDescriptionImpl(int iMode);

  virtual HRESULT ReservedOperation();
  virtual HRESULT LoadDictionaries();
  virtual HRESULT LoadDictionary(const VYNLQBrowserDictionnary_var& iDictionary);
  virtual HRESULT LoadFeatureType(const VYNLQBrowserFeatureType_var& iFeatureType);

  int GetMode() const { return _mode; }

 protected:
  ~VYNLQBrowserDescriptionImpl() override;

 private:
  /// Non-zero while LoadDictionary runs its loop over a dictionary's types; LoadFeatureType
  /// then declines, so the feature types built in that loop get no second, lazy fill.
  int _loadingDictionary = 0;
  int _mode;
};

#endif
