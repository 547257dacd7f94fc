#ifndef VYNLQBrowserDescriptionImpl_H
#define VYNLQBrowserDescriptionImpl_H

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "VYNBaseUnknown.h"
#include "VYNILQBrowserDescription.h"
#include "VYNIType.h"
#include "VYNITypeDictionary.h"
#include "VYNLQBrowserTypeHandles.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNLQBrowserTypeLookups.h"
#include "VYNMsgCatalog.h"
#include "VYNPymMethodDictionary.h"

class VYNLQBrowserTypeFactory;
template <class T>
class VYNLQBrowserLoadTask;

/// What the loaders read once per opened knowledge base: the package list, each package's
/// display name and the packages of each display name, the methods by object type.
struct VYNLQBrowserKnowledgeIndex {
  VYNITypeDictionary_var typeDictionary;
  VYNListValVYNUnicodeString packages;
  std::unordered_map<VYNUnicodeString, std::size_t> packagePositions;
  std::vector<VYNUnicodeString> displayNames;
  std::unordered_map<VYNUnicodeString, std::vector<std::size_t>> packagesByDisplayName;
  /// Whether the model comes out the same whatever order its types are built in (see
  /// `buildOrderIsFree`), found once.
  int buildOrderFree = -1;
  /// The position of the package that declares each host type met (by the type's name), or
  /// -1 when it is none of the packages.
  std::unordered_map<VYNBaseUnknown*, int> packageOfType;
  bool methodsIndexed = false;
  std::unordered_map<VYNBaseUnknown*, std::vector<VYNIPymSignature_var>> methodsByObjectType;
  bool wholeMethodListAsked = false;

  bool IsPackage(const VYNUnicodeString& iName) const { return packagePositions.contains(iName); }
};

/// What the procedures that build feature types share for one call.
struct FeatureTypeLoadContext {
  VYNITypeDictionary_var* typeDictionary = nullptr;
  VYNLQBrowserTypeFactory* factory = nullptr;
  VYNLQBrowserKnowledgeIndex* knowledge = nullptr;
  VYNILQBrowserDescription_var* description = nullptr;
  VYNIType_var hostType;
  VYNLQBrowserType_var dictionary;
  int createInDictionary = 0;
};

/// The default browser description: it reads the host's knowledge type system.
/// Mode 0 serves the dictionary browser, mode 1 type choosers (instantiable types; no units or
/// constants; the functions dictionary's pages stay empty and packages list no functions; no
/// lazily added methods). Offered through its adapter only.
///
/// Its loaders call each other as deep as the knowledge base (a type builds its base type,
/// which loads its dictionary, which builds its types): they are coroutines run in one loop
/// (see VYNLQBrowserLoadTask), and the loads that a dictionary or a feature type of this
/// description would ask of it run in that loop too, so no depth of knowledge base reaches
/// the thread's stack. Where the model cannot depend on the order of building, a type's
/// members are added after all that its load asked for is made, so that types no longer wait
/// inside each other (see `PendingFill`).
class VYNLQBrowserDescriptionImpl : public VYNBaseUnknown {
  VYN_DECLARE_CLASS

 public:
  explicit VYNLQBrowserDescriptionImpl(int iMode);

  virtual HRESULT ReservedOperation();
  virtual HRESULT LoadDictionaries();
  virtual HRESULT LoadDictionary(const VYNLQBrowserDictionnary_var& iDictionary);
  virtual HRESULT LoadFeatureType(const VYNLQBrowserFeatureType_var& iFeatureType);

  /// The display name of a package: the "PackageName" message of the catalog named after the
  /// package, or else of "VYNPackage" + the package; the package name itself when empty.
  static VYNUnicodeString GetPackageNLSName(VYNUnicodeString iPackageName);

 protected:
  ~VYNLQBrowserDescriptionImpl() override;

 private:
  using TypeTask = VYNLQBrowserLoadTask<VYNLQBrowserType_var>;
  using FeatureTypeTask = VYNLQBrowserLoadTask<VYNLQBrowserFeatureType_var>;
  using StatusTask = VYNLQBrowserLoadTask<HRESULT>;
  using StepTask = VYNLQBrowserLoadTask<void>;

  // LoadDictionaries, step by step.
  HRESULT addPackageDictionaries(VYNITypeDictionary_var& ioTypeDictionary, VYNITypeDictionaryInternal_var& ioIndex,
                                 VYNLQBrowserTypeFactory* iFactory, const std::vector<VYNUnicodeString>& iInstalled);
  HRESULT addFunctionsDictionary(VYNITypeDictionary_var& ioTypeDictionary, VYNITypeDictionaryInternal_var& ioIndex,
                                 VYNLQBrowserTypeFactory* iFactory, const std::vector<VYNUnicodeString>& iInstalled);
  void addUnitsAndConstantsDictionaries(VYNLQBrowserTypeFactory* iFactory);

  StatusTask loadDictionary(VYNLQBrowserDictionnary_var iDictionary);
  StatusTask loadFeatureType(VYNLQBrowserFeatureType_var iFeatureType);
  StatusTask loadPackageIntoDictionary(const VYNLQBrowserDictionnary_var& iDictionary, const VYNUnicodeString& iPackage,
                                       VYNITypeDictionary_var& ioTypeDictionary, VYNLQBrowserTypeFactory* iFactory,
                                       VYNLQBrowserKnowledgeIndex& ioKnowledge);
  /// Adds the listed signatures of `iPackage`: each method to the feature type of its object,
  /// each function to what `iFunctionTarget` answers (asked once per function).
  StepTask addPackageSignatures(const VYNUnicodeString& iPackage, VYNITypeDictionary_var& ioTypeDictionary,
                                VYNLQBrowserTypeFactory* iFactory, VYNLQBrowserKnowledgeIndex& ioKnowledge,
                                std::function<VYNLQBrowserType_var()> iFunctionTarget);

  // Building one feature type: its base, the feature type itself, its attributes, its methods.
  TypeTask buildFeatureType(FeatureTypeLoadContext& ioContext);
  FeatureTypeTask baseTypeOf(FeatureTypeLoadContext& ioContext);
  /// `iComments` is the package's catalog, null when the package has none.
  StepTask addAttributeEntries(FeatureTypeLoadContext& ioContext, const VYNLQBrowserFeatureType_var& iFeatureType,
                               const VYNUnicodeString& iName, const VYNMsgCatalog* iComments);
  StepTask addMethodEntries(FeatureTypeLoadContext& ioContext, const VYNLQBrowserFeatureType_var& iFeatureType);

  /// Where a host type's feature type is looked for, and what was found there.
  struct FeatureTypeLookup {
    VYNUnicodeString name;
    VYNLQBrowserDictionnary_var dictionary;
    VYNLQBrowserType_var found;
  };
  TypeTask findFeatureTypeInPackages(FeatureTypeLoadContext& iContext, const VYNIType_var& iHostType);
  /// The answer of `findFeatureTypeInPackages` when nothing has to be loaded or built for it
  /// (in `oLookup.found`, and true); else false, with where to build it.
  bool findBuiltFeatureType(FeatureTypeLoadContext& iContext, const VYNIType_var& iHostType, FeatureTypeLookup& oLookup);
  /// The same for a non-null host type, whose place among the factory's lookups is `ioKnown`.
  bool findBuiltFeatureType(FeatureTypeLoadContext& iContext, const VYNIType_var& iHostType, FeatureTypeLookup& oLookup,
                            VYNLQBrowserTypeLookups::Found& ioKnown);
  TypeTask buildFeatureTypeInPackages(FeatureTypeLoadContext& iContext, const VYNIType_var& iHostType,
                                      FeatureTypeLookup iLookup);
  StepTask buildWaitingChain(FeatureTypeLoadContext& ioContext);
  /// What the factory of `iContext` keeps for `iType` (see VYNLQBrowserTypeLookups).
  VYNLQBrowserTypeLookups::Found& lookupOf(FeatureTypeLoadContext& iContext, const VYNIType_var& iType) const;
  /// The dictionary of the package that declares `iName` (the name of `iType`), or
  /// "DefaultPackage"; `ioKnown` is what the factory keeps for `iType`.
  VYNLQBrowserDictionnary_var dictionaryOfType(FeatureTypeLoadContext& iContext, const VYNIType_var& iType,
                                               const VYNUnicodeString& iName, VYNLQBrowserTypeLookups::Found& ioKnown);
  /// The entry of `iDictionary` under `iName`, kept in `ioKnown` once there is one.
  static VYNLQBrowserCompositeType_var knownEntry(VYNLQBrowserDictionnary* iDictionary, const VYNUnicodeString& iName,
                                                  VYNLQBrowserTypeLookups::Found& ioKnown);
  TypeTask methodTarget(FeatureTypeLoadContext& iContext, const VYNIPymSignature_var& iSignature);
  StepTask addMethodEntry(VYNLQBrowserTypeFactory* iFactory, const VYNILQBrowserDescription_var& iDescription,
                          const VYNLQBrowserFeatureType_var& iFeatureType, const VYNIPymSignature_var& iSignature);
  StepTask addFunctionEntry(VYNLQBrowserTypeFactory* iFactory, const VYNILQBrowserDescription_var& iDescription,
                            const VYNLQBrowserType_var& iTarget, const VYNIPymSignature_var& iSignature);

  /// What a dictionary or a feature type does before its table is first touched: it asks its
  /// description to fill it, here in the loaders' loop when that description is this one.
  StepTask ensureLoaded(const VYNLQBrowserDictionnary_var& iDictionary);
  StepTask ensureLoaded(const VYNLQBrowserFeatureType_var& iFeatureType);
  bool isThisDescription(const VYNILQBrowserDescription_var& iDescription) const;
  /// Whether the table is still to be filled on first use (or, for a feature type, waits for
  /// its attributes and methods).
  static bool waitsForLoad(const VYNLQBrowserDictionnary* iDictionary);
  bool waitsForLoad(const VYNLQBrowserFeatureType* iFeatureType) const;

  // Where the model does not depend on the order of building, a feature type is made with its
  // base at once and its attributes and methods are added later, in one queue drained before
  // the load that asked returns: a type then never waits on the thread's loop while the types
  // its attributes name are built, one inside the other.
  struct PendingFill {
    FeatureTypeLoadContext context;
    VYNITypeDictionary_var typeDictionary;
    VYNILQBrowserDescription_var description;
    VYNLQBrowserFeatureType_var featureType;
    VYNUnicodeString name;
    VYNUnicodeString catalog;
    int loadingDictionary = 0;
  };
  /// True when, in this knowledge base, every type name names one type of the package that
  /// lists it, no super-type chain loops, and no two members of a type that has methods can
  /// take the same key: the model is then the same whatever order its types are built in.
  static bool buildOrderIsFree(VYNLQBrowserKnowledgeIndex& ioKnowledge);
  bool defersFills(VYNLQBrowserKnowledgeIndex& ioKnowledge) const;
  void deferFill(const FeatureTypeLoadContext& iContext, const VYNLQBrowserFeatureType_var& iFeatureType,
                 const VYNUnicodeString& iName, const VYNUnicodeString& iCatalog);
  /// Takes the waiting fill of `iFeatureType` out of the queue; false when none waits.
  bool takePendingFill(const VYNLQBrowserFeatureType* iFeatureType, PendingFill& oFill);
  StepTask fillFeatureType(PendingFill iFill);
  /// Runs every waiting fill, and those they add, to the end.
  void runPendingFills();

  /// The index of the knowledge base that `ioTypeDictionary` serves, made on first use.
  VYNLQBrowserKnowledgeIndex& knowledgeOf(VYNITypeDictionary_var& ioTypeDictionary);
  /// The display name of a package, from the index when it is one.
  static VYNUnicodeString displayNameOf(const VYNLQBrowserKnowledgeIndex& iKnowledge, const VYNUnicodeString& iPackage);
  /// The other packages, in order, whose display name is that of `iPackage` (none when
  /// `iPackage` is no package).
  static std::vector<VYNUnicodeString> packagesSharingDisplayName(const VYNLQBrowserKnowledgeIndex& iKnowledge,
                                                                  const VYNUnicodeString& iPackage);
  /// The methods whose object is exactly `iHostType`, from every package in order: the
  /// signatures that pass the flag and availability tests, of kind 2, with an object.
  static const std::vector<VYNIPymSignature_var>& methodsOfObjectType(VYNLQBrowserKnowledgeIndex& ioKnowledge,
                                                                      const VYNIType_var& iHostType);
  /// Indexes the methods of every package by object type, once.
  static void indexMethods(VYNLQBrowserKnowledgeIndex& ioKnowledge);
  /// The host's whole method list, asked for before a package's signatures are read; the
  /// answer is not used, and asked once per opened knowledge base.
  static void askWholeMethodList(VYNLQBrowserKnowledgeIndex& ioKnowledge);

  static bool SignatureIsListed(const VYNIPymSignature_var& iSignature);
  static bool signaturePassesFlagTests(const VYNIPymSignature_var& iSignature);
  static int typeDebugMode();

  std::unique_ptr<VYNLQBrowserKnowledgeIndex> _knowledge;
  /// The host's number of the knowledge base that `_knowledge` indexes.
  std::uint64_t _knowledgeGeneration = 0;

  /// Non-zero while LoadDictionary runs its loop over a dictionary's types; LoadFeatureType
  /// then declines, so the feature types built in that loop get no second, lazy fill.
  int _loadingDictionary = 0;
  int _mode;
  /// Host types whose super type is being looked for, each with the number of lookups under
  /// way: a super type among them, whose own chain leads back, would close a cycle of the
  /// host's super-type chains.
  std::unordered_map<VYNBaseUnknown*, int> _superTypesOnTheWay;
  /// The types that a request is about to build, lowest first, in the slot of the request
  /// that holds them; and where each type stands.
  struct WaitingChainSlot;
  struct WaitingChain {
    std::vector<FeatureTypeLoadContext> nodes;
    WaitingChainSlot* slot = nullptr;
  };
  struct WaitingChainSlot {
    std::unique_ptr<WaitingChain> chain;
  };
  std::unordered_map<VYNBaseUnknown*, std::pair<WaitingChain*, std::size_t>> _waitingChainOf;
  std::deque<PendingFill> _pendingFills;
  std::unordered_map<const VYNLQBrowserFeatureType*, PendingFill*> _pendingFillOf;
};

#endif
