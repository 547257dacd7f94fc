#ifndef VYNITypeDictionary_H
#define VYNITypeDictionary_H

#include <memory>
#include <string>
#include <unordered_set>

#include "VYNBaseUnknown.h"
#include "VYNHandle.h"
#include "VYNIType.h"
#include "VYNListTypes.h"

extern const IID IID_VYNITypeDictionary;
extern const IID IID_VYNITypeDictionaryInternal;
extern const IID IID_VYNIBrowseTypeDictionary;

/// The `flags` argument of the listing operations (`ListTypes`, `ListAttributes`): reserved,
/// always this value.
constexpr int VYNPymListFlagsNone = 0;

/// Kinds of the elements of the dictionary index.
namespace VYNPymIndexKind {
/// An element whose repositories hold types.
constexpr int Types = 1;
/// An element whose repositories hold functions.
constexpr int Functions = 2;
}  // namespace VYNPymIndexKind

/// The types and signatures of the open knowledge base, by package.
///
/// Once the knowledge base is closed, a dictionary that someone still holds answers E_FAIL
/// to every operation and lists nothing.
class VYNITypeDictionary : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  /// Appends the package names in declaration order.
  virtual HRESULT ListPackages(VYNListValVYNUnicodeString& names) = 0;
  /// Appends the types declared by `package` in declaration order; a name that is no package
  /// appends nothing and still succeeds. `flags` is reserved.
  virtual HRESULT ListTypes(const VYNUnicodeString& package, VYNListValVYNIType_var& types, int flags) = 0;
  /// S_OK when `package` is a package, E_FAIL otherwise; every package is ready at once.
  virtual HRESULT PreparePackage(const VYNUnicodeString& package) = 0;
  /// Any type by name, the standard ones included; `type` is null and the answer E_FAIL when
  /// there is none.
  virtual HRESULT FindType(const VYNUnicodeString& name, VYNIType_var& type) = 0;
  /// Only a type that `package` declares; standard types belong to no package. The last
  /// argument is ignored.
  virtual HRESULT FindTypeInPackage(const VYNUnicodeString& name, const VYNUnicodeString& package,
                                    VYNIType_var& type, bool unused) = 0;
  /// Appends the signatures that `package` declares, in declaration order, each offering
  /// `VYNIPymSignature`; a name that is no package appends nothing and still succeeds.
  virtual HRESULT ListMethods(const VYNUnicodeString& package, VYNListValVYNBaseUnknown_var& signatures) = 0;
};

using VYNITypeDictionary_var = VYNInterfaceVar<VYNITypeDictionary>;

/// One element of the knowledge-base index: a kind and the repositories it names.
class VYNPymDictionaryIndexElement {
 public:
  /// `installed` holds the installed names; null means that every name is installed.
  VYNPymDictionaryIndexElement(int kind, VYNListValVYNString repositories,
                               std::shared_ptr<const std::unordered_set<std::string>> installed);

  int getKind() const { return _kind; }
  /// Every repository of the element, installed or not, as narrow UTF-8.
  const VYNListValVYNString& getRepositories() const { return _repositories; }
  /// Whether the knowledge base lists `name` as installed; when it lists none, the names of
  /// its packages are the installed ones.
  bool isInstalled(const VYNString& name) const;

 private:
  int _kind;
  VYNListValVYNString _repositories;
  std::shared_ptr<const std::unordered_set<std::string>> _installed;
};

/// Walker of the index, handed to `VYNITypeDictionaryInternal::VisitIndex`.
class VYNPymDictionaryIndexVisitor {
 public:
  virtual ~VYNPymDictionaryIndexVisitor();
  /// Called for each element whose kind `acceptKind` accepts.
  virtual void visit(const VYNPymDictionaryIndexElement& element) = 0;
  /// Asked before each element; true stops the walk.
  virtual bool isEndOfVisit() const { return false; }
  virtual bool acceptKind(int kind) const = 0;
  virtual void visitNotInstalledElement(const VYNPymDictionaryIndexElement&) {}
};

/// Gathers the installed repositories of every element into a list of names, each once.
class VYNPymDictionaryIndexVisitorInstalledPackages : public VYNPymDictionaryIndexVisitor {
 public:
  /// Names that `names` holds when the visitor is made, or that it appended itself, are not
  /// appended again. The list must outlive the visitor.
  explicit VYNPymDictionaryIndexVisitorInstalledPackages(VYNListValVYNUnicodeString& names);

  void visit(const VYNPymDictionaryIndexElement& element) override;
  bool acceptKind(int) const override { return true; }

 private:
  VYNListValVYNUnicodeString& _names;
  std::unordered_set<std::string> _seen;
};

/// The index of the knowledge base, offered by the type dictionary.
class VYNITypeDictionaryInternal : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  /// Walks the index elements in declaration order: before each one, stops when
  /// `visitor.isEndOfVisit()`; visits the element when `visitor.acceptKind` accepts its kind.
  virtual HRESULT VisitIndex(VYNPymDictionaryIndexVisitor& visitor) = 0;
};

using VYNITypeDictionaryInternal_var = VYNInterfaceVar<VYNITypeDictionaryInternal>;

/// The types that a browser shows, offered by the type dictionary.
class VYNIBrowseTypeDictionary : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  /// As `VYNITypeDictionary::ListTypes`; with `instantiableOnly`, only the types that offer
  /// `VYNIInstanciation`.
  virtual HRESULT ListBrowsableTypes(const VYNUnicodeString& package, VYNListValVYNIType_var& types,
                                     bool instantiableOnly) = 0;
};

using VYNIBrowseTypeDictionary_var = VYNInterfaceVar<VYNIBrowseTypeDictionary>;

/// Entry points of the knowledge services.
class VYNGlobalFunctions {
 public:
  /// The type dictionary of the open knowledge base; null when none is open.
  static VYNITypeDictionary_var GetTypeDictionary();
};

#endif
