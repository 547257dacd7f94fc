#ifndef VYNLQReferenceDescription_H
#define VYNLQReferenceDescription_H

// The default browser description as it was written before its loaders were made iterative
// and linear, kept word for word (only renamed, and offering the interface itself) so that
// tests can compare the model that the module builds with the one this recursive form
// builds. It recurses as deep as the knowledge base: use it on small ones only.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "VYNBaseUnknown.h"
#include "VYNILQBrowserDescription.h"
#include "VYNIType.h"
#include "VYNITypeDictionary.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNPymMethodDictionary.h"

class VYNLQBrowserTypeFactory;

/// What the procedures that build feature types share for one call.
struct ReferenceLoadContext {
  VYNITypeDictionary_var* typeDictionary = nullptr;
  VYNLQBrowserTypeFactory* factory = nullptr;
  VYNListValVYNUnicodeString* packageNames = nullptr;
  VYNILQBrowserDescription_var* description = nullptr;
  VYNIType_var hostType;
  VYNLQBrowserType_var dictionary;
  int createInDictionary = 0;
};

/// The default browser description: it reads the host's knowledge type system.
/// Mode 0 serves the dictionary browser, mode 1 type choosers (instantiable types; no units or
/// constants; the functions dictionary's pages stay empty and packages list no functions; no
/// lazily added methods). Offered through its adapter only.
class VYNLQReferenceDescription : public VYNILQBrowserDescription {
  VYN_DECLARE_CLASS

 public:
  /// A new description of mode `iMode`; the handle answered is its only owner.
  static VYNILQBrowserDescription_var Create(int iMode);

  HRESULT ReservedOperation() override;
  HRESULT LoadDictionaries() override;
  HRESULT LoadDictionary(const VYNLQBrowserDictionnary_var& iDictionary) override;
  HRESULT LoadFeatureType(const VYNLQBrowserFeatureType_var& iFeatureType) override;

  /// The display name of a package: the "PackageName" message of the catalog named after the
  /// package, or else of "VYNPackage" + the package; the package name itself when empty.
  static VYNUnicodeString GetPackageNLSName(VYNUnicodeString iPackageName);

 protected:
  explicit VYNLQReferenceDescription(int iMode);
  ~VYNLQReferenceDescription() override;

 private:
  HRESULT loadPackageIntoDictionary(const VYNLQBrowserDictionnary_var& iDictionary, const VYNUnicodeString& iPackage,
                                    VYNITypeDictionary_var& ioTypeDictionary, VYNLQBrowserTypeFactory* iFactory,
                                    VYNListValVYNUnicodeString& ioPackages);
  /// Adds the listed signatures of `iPackage`: each method to the feature type of its object,
  /// each function to what `iFunctionTarget` answers (asked once per function).
  void addPackageSignatures(const VYNUnicodeString& iPackage, VYNITypeDictionary_var& ioTypeDictionary,
                            VYNLQBrowserTypeFactory* iFactory, VYNListValVYNUnicodeString& ioPackages,
                            const std::function<VYNLQBrowserType_var()>& iFunctionTarget);
  /// The other packages of `iPackages`, in order, whose display name is that of `iPackage`
  /// (none when `iPackage` is not one of them).
  static std::vector<VYNUnicodeString> packagesSharingDisplayName(const VYNUnicodeString& iPackage,
                                                                  const VYNListValVYNUnicodeString& iPackages);
  VYNLQBrowserType_var BuildFeatureType(ReferenceLoadContext& ioContext);
  VYNLQBrowserType_var FindFeatureTypeInPackages(ReferenceLoadContext& iContext, const VYNIType_var& iHostType);
  VYNLQBrowserType_var methodTarget(ReferenceLoadContext& iContext, const VYNIPymSignature_var& iSignature);
  static bool SignatureIsListed(const VYNIPymSignature_var& iSignature);
  static bool signaturePassesFlagTests(const VYNIPymSignature_var& iSignature);
  static void AddMethodEntry(VYNLQBrowserTypeFactory* iFactory, const VYNILQBrowserDescription_var& iDescription,
                             const VYNLQBrowserFeatureType_var& iFeatureType, const VYNIPymSignature_var& iSignature);
  static void AddFunctionEntry(VYNLQBrowserTypeFactory* iFactory, const VYNILQBrowserDescription_var& iDescription,
                               const VYNLQBrowserType_var& iTarget, const VYNIPymSignature_var& iSignature);
  static int typeDebugMode();
  /// The methods whose object is exactly `iHostType`, from every package of `iPackages` in
  /// order: the signatures that pass the flag and availability tests, of kind 2, with an object.
  const std::vector<VYNIPymSignature_var>& methodsOfObjectType(VYNITypeDictionary_var& ioTypeDictionary,
                                                               const VYNListValVYNUnicodeString& iPackages,
                                                               const VYNIType_var& iHostType);

  /// Every feature type built asks for the methods of its object type from every package;
  /// the answer is read once per type dictionary and package list, and kept here.
  struct MethodIndex {
    VYNITypeDictionary_var typeDictionary;
    VYNListValVYNUnicodeString packages;
    std::vector<VYNIType_var> objectTypes;
    std::unordered_map<VYNBaseUnknown*, std::vector<VYNIPymSignature_var>> byObjectType;
  };
  std::unique_ptr<MethodIndex> _methodIndex;

  /// Non-zero while LoadDictionary runs its loop over a dictionary's types; LoadFeatureType
  /// then declines, so the feature types built in that loop get no second, lazy fill.
  int _loadingDictionary = 0;
  int _mode;
  /// Host types whose super type is being looked for: a super type already on the way, whose
  /// own chain leads back, would close a cycle of the host's super-type chains.
  std::vector<VYNBaseUnknown*> _superTypesOnTheWay;
};

#endif
