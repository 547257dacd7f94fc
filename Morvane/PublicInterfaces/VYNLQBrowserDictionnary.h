#ifndef VYNLQBrowserDictionnary_H
#define VYNLQBrowserDictionnary_H

#include "VYNLQBrowserCompositeType.h"

class VYNHashDicVYNLQBrowserCompositeType;

/// One page of the browser's first list: a package's types and functions, or a built-in
/// dictionary. It fills itself once from its description on the first access to its types.
/// Its type name is its displayed name; its internal name tells the description what to load.
class ExportedByVYNLQBrowser VYNLQBrowserDictionnary : public VYNLQBrowserCompositeType {
  VYN_DECLARE_CLASS

 public:
  /// Stores `iType` under `iKey` with a reference of its own; a present key keeps its first
  /// value. S_OK either way. Loads first.
  virtual HRESULT addTypeForKey(const VYNLQBrowserCompositeType_var& iType, const VYNUnicodeString& iKey);
  /// The entry under the key, or null. Loads first.
  virtual HRESULT getTypeForKey(VYNLQBrowserCompositeType_var& oType, const VYNUnicodeString& iKey) const;
  virtual HRESULT getInternalName(VYNUnicodeString& oInternalName) const;
  /// The dictionary's own table, null when it has no entry; the caller only reads it. Loads first.
  virtual HRESULT getTypes(const VYNHashDicVYNLQBrowserCompositeType*& oTypes) const;

 protected:
  friend class VYNLQBrowserTypeFactory;
  // The default description runs the loads that this type would ask of it in its own loop.
  friend class VYNLQBrowserDescriptionImpl;
  VYNLQBrowserDictionnary(const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iTypeName,
                          const VYNUnicodeString& iInternalName);
  ~VYNLQBrowserDictionnary() override;

 private:
  void ifNotLoaded() const;

  VYNHashDicVYNLQBrowserCompositeType* _types = nullptr;
  VYNUnicodeString _internalName;
};

#endif
