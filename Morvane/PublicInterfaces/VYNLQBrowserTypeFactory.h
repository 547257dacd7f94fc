#ifndef VYNLQBrowserTypeFactory_H
#define VYNLQBrowserTypeFactory_H

#include "VYNBaseUnknown.h"
#include "VYNLQBrowserExport.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNLQBrowserTypeHandles.h"

class VYNHashDicVYNLQBrowserCompositeType;
class VYNLQBrowserFeatureTypeReference;
struct VYNLQBrowserTypeLookups;

/// The one place where browser types are made, and the process-wide cache of dictionaries
/// (by displayed name). Feature types are cached inside their dictionary; simple types and
/// references are made anew on every request.
///
/// Each `get...` operation that answers a browser type hands the caller one reference:
///
///   VYNLQBrowserDictionnary_var dictionary =
///       VYNLQBrowserDictionnary_var::Adopt(factory->getVYNLQBrowserDictionnary(description, name, internalName));
class ExportedByVYNLQBrowser VYNLQBrowserTypeFactory : public VYNBaseUnknown {
  VYN_DECLARE_CLASS

 public:
  /// The instance, made on the first call; no reference for the caller.
  static VYNLQBrowserTypeFactory* getFactory();
  /// Drops the instance (E_FAIL when there is none); the next getFactory makes an empty one.
  static HRESULT deleteFactory();

  /// The dictionary registered under `iName`, or a new one registered now; null for an empty
  /// name. A registered name keeps its first description and internal name.
  VYNLQBrowserDictionnary* getVYNLQBrowserDictionnary(const VYNILQBrowserDescription_var& iDescription,
                                                      const VYNUnicodeString& iName,
                                                      const VYNUnicodeString& iInternalName);
  /// The feature type under `iName` in the dictionary, or a new one stored there; null for
  /// a null dictionary, an empty name, or a key held by an entry of another class.
  VYNLQBrowserFeatureType* getVYNLQBrowserFeatureTypeInDictionnary(
      const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iName,
      const VYNLQBrowserFeatureType_var& iBaseType, const VYNLQBrowserDictionnary_var& iDictionary,
      const VYNUnicodeString& iPastableText, const VYNUnicodeString& iRefName);
  /// A new reference to `iFeatureType` (the name may be empty).
  VYNLQBrowserFeatureTypeReference* getVYNLQBrowserFeatureTypeReference(
      const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iName,
      const VYNLQBrowserFeatureType_var& iFeatureType);
  /// A new simple type; null for an empty name.
  VYNLQBrowserSimpleType* getVYNLQBrowserSimpleType(const VYNILQBrowserDescription_var& iDescription,
                                                    const VYNUnicodeString& iName,
                                                    VYNLQBrowserSimpleType::VYNValueType iValueType,
                                                    const VYNUnicodeString& iPastableText,
                                                    const VYNUnicodeString& iRefName);
  /// The factory's own table of dictionaries; no copy, no references.
  HRESULT getDictionnaries(const VYNHashDicVYNLQBrowserCompositeType*& oDictionaries) const;

 private:
  VYNLQBrowserTypeFactory();
  ~VYNLQBrowserTypeFactory() override;
  HRESULT addDictionnaryForKey(const VYNLQBrowserDictionnary_var& iDictionary, const VYNUnicodeString& iKey);

  // The default description keeps what it finds per host type here, for as long as the
  // types it found live.
  friend class VYNLQBrowserDescriptionImpl;
  VYNLQBrowserTypeLookups& lookups();

  static VYNLQBrowserTypeFactory* _globalFactory;
  VYNHashDicVYNLQBrowserCompositeType* _dictionaries;
  VYNLQBrowserTypeLookups* _lookups = nullptr;
};

#endif
