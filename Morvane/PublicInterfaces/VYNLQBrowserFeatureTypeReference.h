#ifndef VYNLQBrowserFeatureTypeReference_H
#define VYNLQBrowserFeatureTypeReference_H

#include "VYNLQBrowserCompositeType.h"
#include "VYNLQBrowserFeatureType.h"

/// An attribute whose type is a feature type: named after that type, it answers the
/// attribute questions with the designated feature type's answers.
class ExportedByVYNLQBrowser VYNLQBrowserFeatureTypeReference : public VYNLQBrowserCompositeType {
  VYN_DECLARE_CLASS

 public:
  ~VYNLQBrowserFeatureTypeReference() override;

  /// Drops the target.
  HRESULT CleanObject() override;
  virtual HRESULT getBaseType(VYNLQBrowserFeatureType_var& oBaseType) const;
  virtual HRESULT getAttributeTypeForKey(VYNLQBrowserCompositeType_var& oType, const VYNUnicodeString& iKey) const;
  virtual HRESULT getAttributes(VYNHashDicVYNLQBrowserCompositeType*& ioAttributes, unsigned char iInherited);
  /// 1 without a target, else the target's.
  int isLoaded() const;

 protected:
  friend class VYNLQBrowserTypeFactory;
  VYNLQBrowserFeatureTypeReference(const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iTypeName,
                                   const VYNLQBrowserFeatureType_var& iTarget);

 private:
  VYNLQBrowserFeatureType_var _target;
};

#endif
