#ifndef VYNILQBrowserDescription_H
#define VYNILQBrowserDescription_H

#include "VYNBaseUnknown.h"
#include "VYNLQBrowserExport.h"
#include "VYNLQBrowserTypeHandles.h"

extern ExportedByVYNLQBrowser const IID IID_VYNILQBrowserDescription;

/// Where the browser's content comes from. Dictionaries and feature types ask their
/// description, once each, to fill them; browsers ask it to register the dictionaries.
/// No caller looks at the statuses: a failure shows as missing content.
class ExportedByVYNLQBrowser VYNILQBrowserDescription : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE

 public:
  /// Has no purpose; the default description answers E_FAIL.
  virtual HRESULT ReservedOperation() = 0;
  /// Registers every dictionary that the description offers in the type factory. Calling it
  /// again adds no second copy: the factory answers a dictionary by its name.
  virtual HRESULT LoadDictionaries() = 0;
  /// Fills `iDictionary` (already marked loaded) with `addTypeForKey`.
  virtual HRESULT LoadDictionary(const VYNLQBrowserDictionnary_var& iDictionary) = 0;
  /// Fills `iFeatureType` (already marked loaded) with `addAttributeTypeForKey`.
  virtual HRESULT LoadFeatureType(const VYNLQBrowserFeatureType_var& iFeatureType) = 0;
};

/// Makes the adapter through which a default description offers the interface.
ExportedByVYNLQBrowser VYNBaseUnknown* CreateTIEVYNILQBrowserDescriptionVYNLQBrowserDescriptionImpl(
    VYNBaseUnknown* implementation);

#endif
