#ifndef VYNIInstance_H
#define VYNIInstance_H

#include "VYNBaseUnknown.h"
#include "VYNHandle.h"
#include "VYNIType.h"
#include "VYNUnicodeString.h"

extern const IID IID_VYNIInstance;

/// An object of the design that carries a knowledge type: a feature, a parameter, a
/// product. Selection agents find it in a selected path by this interface's identifier
/// (`VYNPathElement::FindElement(VYNIInstance::ClassId())`).
class VYNIInstance : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  /// The knowledge type of the object, with one reference for the caller; null when the
  /// object carries none (or its type is not in the open knowledge base).
  virtual VYNIType* InstanceType() const = 0;
  /// The object's own type, with one reference for the caller, when that type is `iType` or
  /// has it on its super-type chain; null otherwise, for a null `iType` and for an object
  /// without a type.
  virtual VYNIType* MatchesType(const VYNIType_var& iType) const = 0;
};

using VYNIInstance_var = VYNInterfaceVar<VYNIInstance>;

/// A named object of the design that offers no knowledge interface: a document, a body, a
/// piece of geometry. Paths of selected objects hold them above (or instead of) instances.
class VYNDesignObject : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
 public:
  explicit VYNDesignObject(const VYNUnicodeString& iName);
  const VYNUnicodeString& GetName() const { return _name; }

 protected:
  ~VYNDesignObject() override;

 private:
  VYNUnicodeString _name;
};

/// An object of the design whose knowledge type is named: the type is looked up in the
/// knowledge base open at the time of each question, so the object follows the knowledge
/// base that is open rather than keeping types of one that was closed. An empty type name
/// makes an instance that carries no knowledge type.
///
///   auto* pad = new VYNDesignInstance("Pad.1", "Pad");
///   VYNIType_var type = VYNIType_var::Adopt(pad->InstanceType());
///   pad->Release();
class VYNDesignInstance : public VYNIInstance {
  VYN_DECLARE_CLASS
 public:
  VYNDesignInstance(const VYNUnicodeString& iName, const VYNUnicodeString& iTypeName);
  const VYNUnicodeString& GetName() const { return _name; }
  const VYNUnicodeString& GetTypeName() const { return _typeName; }

  VYNIType* InstanceType() const override;
  VYNIType* MatchesType(const VYNIType_var& iType) const override;

 protected:
  ~VYNDesignInstance() override;

 private:
  VYNUnicodeString _name;
  VYNUnicodeString _typeName;
};

#endif
