#ifndef VYNLQBrowserCompositeType_H
#define VYNLQBrowserCompositeType_H

#include "VYNLQBrowserType.h"

/// A browser type with a reference name: the name under which the knowledge type system
/// knows the entry.
class ExportedByVYNLQBrowser VYNLQBrowserCompositeType : public VYNLQBrowserType {
  VYN_DECLARE_CLASS

 public:
  virtual HRESULT GetRefName(VYNUnicodeString& oRefName) const;
  /// Drops the browser types that this one holds, which cuts reference cycles. A composite
  /// type holds none and answers E_FAIL.
  virtual HRESULT CleanObject();

 protected:
  VYNLQBrowserCompositeType(const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iTypeName,
                            const VYNUnicodeString& iPastableText, const VYNUnicodeString& iRefName);
  ~VYNLQBrowserCompositeType() override;

  VYNUnicodeString _refName;
};

#endif
