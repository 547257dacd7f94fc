#ifndef VYNIType_H
#define VYNIType_H

#include <utility>

#include "VYNBaseUnknown.h"
#include "VYNHandle.h"
#include "VYNLists.h"
#include "VYNUnicodeString.h"

extern const IID IID_VYNIType;
extern const IID IID_VYNIAttributesDescription;
extern const IID IID_VYNIInstanciation;

/// A type of the knowledge language: a standard type or one declared by a package.
///
/// The same type always answers the same object, so two handles name the same type exactly
/// when `GetImpl(0)` answers the same pointer for both.
class VYNIType : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  /// Writes the type's name.
  virtual HRESULT GetName(VYNUnicodeString& oName) const = 0;
  /// True when `type` is this type or a type on its super-type chain. A chain that loops
  /// back on itself is walked once round.
  virtual bool IsaKindOf(const VYNInterfaceVar<VYNIType>& type) const = 0;
  /// The super-type as the file declares it (possibly the type itself), with one reference
  /// for the caller; null when the type has none.
  virtual VYNIType* GetSuperType() const = 0;
  /// Name of the package that declares the type; empty for a standard type.
  virtual VYNUnicodeString GetPackageName() const = 0;
};

using VYNIType_var = VYNInterfaceVar<VYNIType>;
using VYNListValVYNIType_var = VYNListVal<VYNIType_var>;

/// One attribute of a feature type, as a value.
class VYNAttributeInfos {
 public:
  VYNAttributeInfos() = default;
  VYNAttributeInfos(VYNUnicodeString name, VYNIType_var type, bool visible, bool writable)
      : _name(std::move(name)), _type(std::move(type)), _visible(visible), _writable(writable) {}

  const VYNUnicodeString& Name() const { return _name; }
  /// The attribute's type; null once the knowledge base that declared it is closed.
  VYNIType_var Type() const { return _type; }
  bool IsVisible() const { return _visible; }
  bool IsWritable() const { return _writable; }

  /// Same name, same flags and the same type object.
  friend bool operator==(const VYNAttributeInfos& a, const VYNAttributeInfos& b) {
    return a._name == b._name && a._type == b._type && a._visible == b._visible && a._writable == b._writable;
  }

 private:
  VYNUnicodeString _name;
  VYNIType_var _type;
  bool _visible = true;
  bool _writable = true;
};

using VYNListValVYNAttributeInfos = VYNListVal<VYNAttributeInfos>;

/// Offered by types of the Feature kind: the Feature standard type and every type whose
/// super-type chain reaches it.
class VYNIAttributesDescription : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  /// Appends the type's own attributes (not those of its super-types) in declaration
  /// order. `flags` is reserved.
  virtual HRESULT ListAttributes(VYNListValVYNAttributeInfos& list, int flags) = 0;
};

using VYNIAttributesDescription_var = VYNInterfaceVar<VYNIAttributesDescription>;

/// Offered only by types that the knowledge base marks instantiable.
class VYNIInstanciation : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  /// Answers 1.
  virtual int IsInstanciable() const = 0;
};

using VYNIInstanciation_var = VYNInterfaceVar<VYNIInstanciation>;

/// The nine standard types of the open knowledge base; each answers null when none is open.
/// No standard type is a kind of another.
class VYNParmDictionary {
 public:
  static VYNIType_var RealType();
  static VYNIType_var IntegerType();
  static VYNIType_var StringType();
  static VYNIType_var BooleanType();
  static VYNIType_var LengthType();
  static VYNIType_var AngleType();
  static VYNIType_var EnumType();
  static VYNIType_var DimensionType();
  static VYNIType_var FeatureType();
};

#endif
