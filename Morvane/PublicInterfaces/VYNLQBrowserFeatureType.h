#ifndef VYNLQBrowserFeatureType_H
#define VYNLQBrowserFeatureType_H

#include "VYNLQBrowserCompositeType.h"
#include "VYNListTypes.h"

class VYNHashDicVYNLQBrowserCompositeType;

/// An entry with attributes: a type of a package, a magnitude with its units, a package's
/// page of functions, a constant. It fills itself once from its description the first time
/// its attributes are read or added, and reaches inherited attributes through its base type.
///
/// Feature types refer to each other (base types, references held as attributes), so the
/// counts alone never free them: the dictionary that holds a feature type calls its
/// `CleanObject` before releasing it, which drops the attributes and the base type.
class ExportedByVYNLQBrowser VYNLQBrowserFeatureType : public VYNLQBrowserCompositeType {
  VYN_DECLARE_CLASS

 public:
  /// Drops every attribute and the base type; the type stays loaded and is not filled again.
  HRESULT CleanObject() override;
  /// Never loads.
  virtual HRESULT getBaseType(VYNLQBrowserFeatureType_var& oBaseType) const;
  /// Stores `iType` under `iKey` with a reference of its own; a present key keeps its first
  /// value. S_OK either way.
  virtual HRESULT addAttributeTypeForKey(const VYNLQBrowserCompositeType_var& iType, const VYNUnicodeString& iKey);
  /// The own attribute under the key, else the base chain's; null when none.
  virtual HRESULT getAttributeTypeForKey(VYNLQBrowserCompositeType_var& oType, const VYNUnicodeString& iKey) const;
  /// Not provided: E_FAIL.
  virtual HRESULT getAllAttributeTypeKeys(VYNListValVYNUnicodeString& oKeys, unsigned char iInherited) const;
  /// Removes an own attribute. E_FAIL when the type has no attribute table.
  virtual HRESULT removeAttributeForKey(const VYNUnicodeString& iKey);
  /// Adds the attributes to `ioAttributes` (made when null), each under its key with one
  /// reference for the caller; keys already there are kept. With `iInherited`, the base chain's
  /// attributes follow, nearest first. The caller releases every value and deletes the table.
  virtual HRESULT getAttributes(VYNHashDicVYNLQBrowserCompositeType*& ioAttributes, unsigned char iInherited);
  /// Never loads.
  virtual int isLoaded() const { return _loaded; }

 protected:
  friend class VYNLQBrowserTypeFactory;
  // The default description runs the loads that this type would ask of it in its own loop.
  friend class VYNLQBrowserDescriptionImpl;
  VYNLQBrowserFeatureType(const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iTypeName,
                          const VYNLQBrowserFeatureType_var& iBaseType, const VYNUnicodeString& iPastableText,
                          const VYNUnicodeString& iRefName);
  ~VYNLQBrowserFeatureType() override;

 private:
  void ifNotLoaded() const;
  void dropAttributes();

  VYNLQBrowserFeatureType_var _baseType;
  VYNHashDicVYNLQBrowserCompositeType* _attributes = nullptr;
};

#endif
