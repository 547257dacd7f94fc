#ifndef VYNLQBrowserSimpleType_H
#define VYNLQBrowserSimpleType_H

#include "VYNLQBrowserCompositeType.h"

/// A leaf entry (an attribute of a value type, a unit, a function, a method) whose value
/// kind decides its description and pastable text.
class ExportedByVYNLQBrowser VYNLQBrowserSimpleType : public VYNLQBrowserCompositeType {
  VYN_DECLARE_CLASS

 public:
  enum VYNValueType : int { Boolean = 0, Integer = 1, Double = 2, String = 3, Unit = 4, Described = 5, Enum = 6, List = 7 };

  /// Boolean, Integer, Double, String, Enum: that word; Unit: the type name; Described: the
  /// stored text; List: "List of " and the type name. E_FAIL, output untouched, otherwise.
  HRESULT getDescription(VYNUnicodeString& oDescription) const override;
  /// The type name for List, the stored pastable text otherwise.
  HRESULT getPastableText(VYNUnicodeString& oPastableText) const override;
  virtual HRESULT getValueType(VYNValueType& oValueType);

 protected:
  friend class VYNLQBrowserTypeFactory;
  VYNLQBrowserSimpleType(const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iTypeName,
                         VYNValueType iValueType, const VYNUnicodeString& iPastableText,
                         const VYNUnicodeString& iRefName);
  ~VYNLQBrowserSimpleType() override;

  VYNValueType _valueType;
};

#endif
