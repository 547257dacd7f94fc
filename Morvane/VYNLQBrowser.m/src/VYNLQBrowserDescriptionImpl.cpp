#include "VYNLQBrowserDescriptionImpl.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>

#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNKnowledgeBase.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserFeatureTypeReference.h"
#include "VYNLQBrowserLoadTask.h"
#include "VYNLQBrowserRepositoryVisitor.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNMsgCatalog.h"
#include "VYNPymEquationContext.h"
#include "VYNTrace.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserDescriptionImpl, VYNBaseUnknown, "VYNnull")

namespace {

// -1 until the first attribute is examined, then 0 or 1 for the rest of the process.
int typeDebugModeValue = -1;

VYNUnicodeString catalogText(const char* catalogName, const char* key) {
  VYNMsgCatalog catalog;
  catalog.LoadMsgCatalog(catalogName);
  return catalog.GetCatalogMsg(key).BuildMessage();
}

// Loads the catalog named after a package. The service takes a C string, so a name that holds a
// NUL would be cut short and name another catalog: such a name names none.
int loadPackageCatalog(VYNMsgCatalog& catalog, const VYNUnicodeString& name) {
  const std::string narrow = name.ConvertToChar();
  if (narrow.find('\0') != std::string::npos) return 0;
  return catalog.LoadMsgCatalog(narrow.c_str());
}

// Keeps the names of the candidate list that are installed, in order.
void keepInstalled(VYNListValVYNUnicodeString& ioCandidates, const std::vector<VYNUnicodeString>& iInstalled) {
  const std::unordered_set<VYNUnicodeString> installed(iInstalled.begin(), iInstalled.end());
  VYNListValVYNUnicodeString kept;
  for (const VYNUnicodeString& candidate : ioCandidates)
    if (installed.contains(candidate)) kept.Append(candidate);
  ioCandidates = kept;
}

VYNLQBrowserCompositeType_var entryOf(VYNLQBrowserDictionnary* iDictionary, const VYNUnicodeString& iKey) {
  VYNLQBrowserCompositeType_var entry;
  iDictionary->getTypeForKey(entry, iKey);
  return entry;
}

}  // namespace

VYNLQBrowserDescriptionImpl::VYNLQBrowserDescriptionImpl(int iMode) : _mode(iMode) {}

VYNLQBrowserDescriptionImpl::~VYNLQBrowserDescriptionImpl() = default;

HRESULT VYNLQBrowserDescriptionImpl::ReservedOperation() { return E_FAIL; }

VYNUnicodeString VYNLQBrowserDescriptionImpl::GetPackageNLSName(VYNUnicodeString iPackageName) {
  VYNUnicodeString result;
  VYNMsgCatalog catalog;
  // Catalog names come from package names: the catalog service refuses any name that could
  // leave its folders, so such a package simply has no catalog.
  if (loadPackageCatalog(catalog, iPackageName) || loadPackageCatalog(catalog, "VYNPackage" + iPackageName))
    result = catalog.GetCatalogMsg("PackageName").BuildMessage();
  if (result.IsEmpty()) result = iPackageName;
  return result;
}

int VYNLQBrowserDescriptionImpl::typeDebugMode() {
  if (typeDebugModeValue == -1) {
    typeDebugModeValue = 0;
    if (const char* value = VYNGetEnv("PYM_TYPE_DEBUG"); value != nullptr && VYNPymContext::AtoI(value) != 0)
      typeDebugModeValue = 1;
  }
  return typeDebugModeValue;
}


// --- What the loaders read once per knowledge base --------------------------------------------

VYNLQBrowserKnowledgeIndex& VYNLQBrowserDescriptionImpl::knowledgeOf(VYNITypeDictionary_var& ioTypeDictionary) {
  // The host's answers do not change while its knowledge base stays open; every open one has
  // a number of its own, so a new knowledge base can never be mistaken for the one indexed.
  const std::uint64_t generation = VYNKnowledgeBase::Generation();
  if (_knowledge != nullptr && _knowledgeGeneration == generation) return *_knowledge;
  _knowledgeGeneration = generation;
  auto knowledge = std::make_unique<VYNLQBrowserKnowledgeIndex>();
  knowledge->typeDictionary = ioTypeDictionary;
  ioTypeDictionary->ListPackages(knowledge->packages);
  knowledge->displayNames.reserve(static_cast<std::size_t>(knowledge->packages.Size()));
  for (const VYNUnicodeString& package : knowledge->packages) {
    const std::size_t position = knowledge->displayNames.size();
    knowledge->packagePositions.emplace(package, position);
    knowledge->displayNames.push_back(GetPackageNLSName(package));
    knowledge->packagesByDisplayName[knowledge->displayNames.back()].push_back(position);
  }
  _knowledge = std::move(knowledge);
  return *_knowledge;
}

VYNUnicodeString VYNLQBrowserDescriptionImpl::displayNameOf(const VYNLQBrowserKnowledgeIndex& iKnowledge,
                                                           const VYNUnicodeString& iPackage) {
  const auto found = iKnowledge.packagePositions.find(iPackage);
  if (found == iKnowledge.packagePositions.end()) return GetPackageNLSName(iPackage);
  return iKnowledge.displayNames[found->second];
}

std::vector<VYNUnicodeString> VYNLQBrowserDescriptionImpl::packagesSharingDisplayName(
    const VYNLQBrowserKnowledgeIndex& iKnowledge, const VYNUnicodeString& iPackage) {
  std::vector<VYNUnicodeString> others;
  const auto found = iKnowledge.packagePositions.find(iPackage);
  if (found == iKnowledge.packagePositions.end()) return others;
  for (std::size_t position : iKnowledge.packagesByDisplayName.at(iKnowledge.displayNames[found->second]))
    if (position != found->second) others.push_back(iKnowledge.packages[static_cast<int>(position) + 1]);
  return others;
}

const std::vector<VYNIPymSignature_var>& VYNLQBrowserDescriptionImpl::methodsOfObjectType(
    VYNLQBrowserKnowledgeIndex& ioKnowledge, const VYNIType_var& iHostType) {
  static const std::vector<VYNIPymSignature_var> none;
  if (!ioKnowledge.typeDictionary || !iHostType) return none;
  indexMethods(ioKnowledge);
  auto found = ioKnowledge.methodsByObjectType.find(iHostType->GetImpl(0));
  return found == ioKnowledge.methodsByObjectType.end() ? none : found->second;
}

void VYNLQBrowserDescriptionImpl::indexMethods(VYNLQBrowserKnowledgeIndex& ioKnowledge) {
  if (!ioKnowledge.typeDictionary) return;
  if (!ioKnowledge.methodsIndexed) {
    ioKnowledge.methodsIndexed = true;
    for (const VYNUnicodeString& package : ioKnowledge.packages) {
      VYNListValVYNBaseUnknown_var signatures;
      if (FAILED(ioKnowledge.typeDictionary->ListMethods(package, signatures))) continue;
      for (const VYNBaseUnknown_var& element : signatures) {
        VYNIPymSignature_var signature = element.Get();
        if (!signaturePassesFlagTests(signature) || signature->Kind() != VYNPymSignatureKind::Method || signature->ArgumentCount() < 1) continue;
        VYNListValVYNBaseUnknown_var arguments;
        signature->Arguments(arguments);
        if (arguments.Size() < 1) continue;
        VYNIPymArg_var first = arguments[1].Get();
        if (!first) continue;
        VYNIType_var objectType = first->Type();
        if (!objectType) continue;
        // The host keeps its types alive while its type dictionary lives, and the index keeps
        // that dictionary: the address names the type for as long as the index is used.
        ioKnowledge.methodsByObjectType[objectType->GetImpl(0)].push_back(signature);
      }
    }
  }
}

void VYNLQBrowserDescriptionImpl::askWholeMethodList(VYNLQBrowserKnowledgeIndex& ioKnowledge) {
  if (ioKnowledge.wholeMethodListAsked) return;
  ioKnowledge.wholeMethodListAsked = true;
  if (VYNPymMethodDictionary* methods = VYNPymMethodDictionary::GetMethodDictionary()) {
    VYNListValVYNBaseUnknown_var unused;
    methods->Methods(unused);
  }
}

// --- Loads that a dictionary or a feature type asks for ---------------------------------------

bool VYNLQBrowserDescriptionImpl::isThisDescription(const VYNILQBrowserDescription_var& iDescription) const {
  VYNILQBrowserDescription* description = iDescription.Get();
  return description != nullptr && description->GetImpl(0) == static_cast<const VYNBaseUnknown*>(this);
}

bool VYNLQBrowserDescriptionImpl::waitsForLoad(const VYNLQBrowserDictionnary* iDictionary) {
  return iDictionary != nullptr && !iDictionary->_loaded;
}

bool VYNLQBrowserDescriptionImpl::waitsForLoad(const VYNLQBrowserFeatureType* iFeatureType) const {
  if (iFeatureType == nullptr) return false;
  return !iFeatureType->_loaded || (!_pendingFillOf.empty() && _pendingFillOf.contains(iFeatureType));
}

// As the dictionary's own first-use load: the flag is set first, then the description fills it.
VYNLQBrowserDescriptionImpl::StepTask VYNLQBrowserDescriptionImpl::ensureLoaded(
    const VYNLQBrowserDictionnary_var& iDictionary) {
  VYNLQBrowserDictionnary* dictionary = iDictionary;
  if (dictionary == nullptr || dictionary->_loaded) co_return;
  if (!isThisDescription(dictionary->_description)) {
    dictionary->ifNotLoaded();
    co_return;
  }
  dictionary->_loaded = 1;
  co_await loadDictionary(iDictionary);
}

VYNLQBrowserDescriptionImpl::StepTask VYNLQBrowserDescriptionImpl::ensureLoaded(
    const VYNLQBrowserFeatureType_var& iFeatureType) {
  VYNLQBrowserFeatureType* featureType = iFeatureType;
  // A type whose own members still wait gets them first, as if it had been filled when made.
  PendingFill fill;
  if (takePendingFill(featureType, fill)) co_await fillFeatureType(std::move(fill));
  if (featureType == nullptr || featureType->_loaded) co_return;
  if (!isThisDescription(featureType->_description)) {
    featureType->ifNotLoaded();
    co_return;
  }
  featureType->_loaded = 1;
  co_await loadFeatureType(iFeatureType);
}

// --- The list of dictionaries ---------------------------------------------------------------

HRESULT VYNLQBrowserDescriptionImpl::LoadDictionaries() {
  VYNListValVYNUnicodeString installedList;
  VYNPymDictionaryIndexVisitorInstalledPackages installedVisitor(installedList);
  VYNITypeDictionary_var typeDictionary = VYNGlobalFunctions::GetTypeDictionary();
  if (!typeDictionary) return E_FAIL;
  VYNListValVYNUnicodeString packages;
  if (FAILED(typeDictionary->ListPackages(packages))) return E_FAIL;
  VYNITypeDictionaryInternal_var index = typeDictionary;
  if (!index) return E_FAIL;
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) return E_FAIL;
  if (FAILED(index->VisitIndex(installedVisitor))) return E_FAIL;
  const std::vector<VYNUnicodeString> installed(installedList.begin(), installedList.end());

  if (FAILED(addPackageDictionaries(typeDictionary, index, factory, installed))) return E_FAIL;
  if (FAILED(addFunctionsDictionary(typeDictionary, index, factory, installed))) return E_FAIL;
  if (_mode == 1) return S_OK;
  addUnitsAndConstantsDictionaries(factory);
  return S_OK;
}

// Installed type repositories, then every package that has types, one dictionary each.
HRESULT VYNLQBrowserDescriptionImpl::addPackageDictionaries(VYNITypeDictionary_var& ioTypeDictionary,
                                                            VYNITypeDictionaryInternal_var& ioIndex,
                                                            VYNLQBrowserTypeFactory* iFactory,
                                                            const std::vector<VYNUnicodeString>& iInstalled) {
  VYNListValVYNUnicodeString candidates;
  VYNLQBrowserTypeRepositoryVisitor typeVisitor(&candidates);
  if (FAILED(ioIndex->VisitIndex(typeVisitor))) return E_FAIL;
  keepInstalled(candidates, iInstalled);
  VYNLQBrowserKnowledgeIndex& knowledge = knowledgeOf(ioTypeDictionary);
  for (const VYNUnicodeString& package : knowledge.packages) {
    VYNListValVYNIType_var types;
    if (SUCCEEDED(ioTypeDictionary->ListTypes(package, types, VYNPymListFlagsNone)) && types.Size() > 0) candidates.Append(package);
  }
  const VYNILQBrowserDescription_var self = this;
  for (const VYNUnicodeString& package : candidates)
    VYNLQBrowserDictionnary_var::Adopt(iFactory->getVYNLQBrowserDictionnary(self, displayNameOf(knowledge, package), package));
  return S_OK;
}

// Installed function repositories, then every package that has signatures: one page each of
// the functions dictionary.
HRESULT VYNLQBrowserDescriptionImpl::addFunctionsDictionary(VYNITypeDictionary_var& ioTypeDictionary,
                                                            VYNITypeDictionaryInternal_var& ioIndex,
                                                            VYNLQBrowserTypeFactory* iFactory,
                                                            const std::vector<VYNUnicodeString>& iInstalled) {
  VYNListValVYNUnicodeString candidates;
  VYNLQBrowserFunctionRepositoryVisitor functionVisitor(&candidates);
  if (FAILED(ioIndex->VisitIndex(functionVisitor))) return E_FAIL;
  keepInstalled(candidates, iInstalled);
  VYNLQBrowserKnowledgeIndex& knowledge = knowledgeOf(ioTypeDictionary);
  for (const VYNUnicodeString& package : knowledge.packages) {
    VYNListValVYNBaseUnknown_var signatures;
    if (SUCCEEDED(ioTypeDictionary->ListMethods(package, signatures)) && signatures.Size() > 0)
      candidates.Append(package);
  }
  if (candidates.Size() == 0) return S_OK;
  VYNUnicodeString functionsName = catalogText("VYNLQEWizardDescription", "Functions");
  if (functionsName.IsEmpty()) functionsName = "Functions";
  const VYNILQBrowserDescription_var self = this;
  auto functions =
      VYNLQBrowserDictionnary_var::Adopt(iFactory->getVYNLQBrowserDictionnary(self, functionsName, "Functions"));
  if (!functions) return S_OK;
  for (const VYNUnicodeString& package : candidates) {
    VYNLQBrowserFeatureType_var::Adopt(iFactory->getVYNLQBrowserFeatureTypeInDictionnary(
        self, displayNameOf(knowledge, package), VYNLQBrowserFeatureType_var(), functions, "", package));
  }
  return S_OK;
}

// Units: one feature type per magnitude that has units, one leaf per named unit. Constants:
// one feature type each.
void VYNLQBrowserDescriptionImpl::addUnitsAndConstantsDictionaries(VYNLQBrowserTypeFactory* iFactory) {
  const VYNILQBrowserDescription_var self = this;
  VYNMsgCatalog wizardCatalog;
  wizardCatalog.LoadMsgCatalog("VYNLQEWizardDescription");
  auto units = VYNLQBrowserDictionnary_var::Adopt(
      iFactory->getVYNLQBrowserDictionnary(self, wizardCatalog.GetCatalogMsg("Units").BuildMessage(), "Units"));
  if (!!units) {
    VYNListValVYNBaseUnknown_var magnitudes;
    if (VYNPymEquationDictionary* equations = VYNPymEquationContext::GetDictionary()) equations->Magnitudes(magnitudes);
    for (const VYNBaseUnknown_var& element : magnitudes) {
      VYNIPymMagnitude_var magnitude = element.Get();
      if (!magnitude) continue;
      VYNListValVYNBaseUnknown_var unitList;
      magnitude->Units(unitList);
      if (unitList.Size() < 1) continue;
      auto magnitudeType = VYNLQBrowserFeatureType_var::Adopt(iFactory->getVYNLQBrowserFeatureTypeInDictionnary(
          self, magnitude->Name(), VYNLQBrowserFeatureType_var(), units, "", ""));
      VYNLQBrowserFeatureType* target = magnitudeType;
      if (target == nullptr) continue;
      for (const VYNBaseUnknown_var& unitElement : unitList) {
        VYNIPymUnit_var unit = unitElement.Get();
        if (!unit) continue;
        const VYNUnicodeString unitName = unit->Name();
        if (unitName.IsEmpty()) continue;
        auto leaf = VYNLQBrowserSimpleType_var::Adopt(
            iFactory->getVYNLQBrowserSimpleType(self, unitName, VYNLQBrowserSimpleType::Unit, "", ""));
        if (!!leaf) target->addAttributeTypeForKey(leaf, unitName);
      }
    }
  }

  auto constants = VYNLQBrowserDictionnary_var::Adopt(
      iFactory->getVYNLQBrowserDictionnary(self, wizardCatalog.GetCatalogMsg("Constants").BuildMessage(), "Constants"));
  if (!constants) return;
  VYNListValVYNBaseUnknown_var constantList;
  if (VYNPymMethodDictionary* methods = VYNPymMethodDictionary::GetMethodDictionary()) methods->Constants(constantList);
  for (const VYNBaseUnknown_var& element : constantList) {
    VYNIPymParm_var constant = element.Get();
    if (!constant) continue;
    VYNLQBrowserFeatureType_var::Adopt(iFactory->getVYNLQBrowserFeatureTypeInDictionnary(
        self, constant->Name(), VYNLQBrowserFeatureType_var(), constants, "", ""));
  }
}

// --- The content of one dictionary ----------------------------------------------------------

HRESULT VYNLQBrowserDescriptionImpl::LoadDictionary(const VYNLQBrowserDictionnary_var& iDictionary) {
  const HRESULT status = loadDictionary(iDictionary).Run();
  runPendingFills();
  return status;
}

VYNLQBrowserDescriptionImpl::StatusTask VYNLQBrowserDescriptionImpl::loadDictionary(
    VYNLQBrowserDictionnary_var iDictionary) {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) co_return E_FAIL;
  VYNLQBrowserDictionnary* dictionary = iDictionary;
  if (dictionary == nullptr) co_return E_FAIL;
  VYNUnicodeString package;
  if (FAILED(dictionary->getInternalName(package))) co_return E_FAIL;
  VYNITypeDictionary_var typeDictionary = VYNGlobalFunctions::GetTypeDictionary();
  if (!typeDictionary) co_return E_FAIL;
  typeDictionary->PreparePackage(package);
  VYNLQBrowserKnowledgeIndex& knowledge = knowledgeOf(typeDictionary);

  const HRESULT status = co_await loadPackageIntoDictionary(iDictionary, package, typeDictionary, factory, knowledge);
  // Packages that share the display name share the dictionary: the others' types and
  // functions go into it too, after the package that it was registered for.
  for (const VYNUnicodeString& other : packagesSharingDisplayName(knowledge, package))
    co_await loadPackageIntoDictionary(iDictionary, other, typeDictionary, factory, knowledge);
  co_return status;
}

VYNLQBrowserDescriptionImpl::StatusTask VYNLQBrowserDescriptionImpl::loadPackageIntoDictionary(
    const VYNLQBrowserDictionnary_var& iDictionary, const VYNUnicodeString& iPackage,
    VYNITypeDictionary_var& ioTypeDictionary, VYNLQBrowserTypeFactory* iFactory, VYNLQBrowserKnowledgeIndex& ioKnowledge) {
  VYNILQBrowserDescription_var self = this;

  VYNListValVYNIType_var types;
  VYNIBrowseTypeDictionary_var browsable = ioTypeDictionary;
  if (!browsable || FAILED(browsable->ListBrowsableTypes(iPackage, types, _mode == 1))) {
    types.RemoveAll();
    const HRESULT listed = ioTypeDictionary->ListTypes(iPackage, types, VYNPymListFlagsNone);
    if (FAILED(listed)) co_return listed;
  }

  const int savedLoading = _loadingDictionary;
  _loadingDictionary = 1;
  const VYNIType_var featureKind = VYNParmDictionary::FeatureType();
  for (const VYNIType_var& type : types) {
    if (!type) continue;
    if (_mode == 1 && !VYNIInstanciation_var(type.Get())) continue;
    if (!type->IsaKindOf(featureKind)) continue;
    FeatureTypeLoadContext context;
    context.typeDictionary = &ioTypeDictionary;
    context.factory = iFactory;
    context.knowledge = &ioKnowledge;
    context.description = &self;
    context.hostType = type;
    context.dictionary = iDictionary;
    context.createInDictionary = 1;
    co_await buildFeatureType(context);
  }
  _loadingDictionary = savedLoading;

  if (_mode == 1) co_return S_OK;

  askWholeMethodList(ioKnowledge);
  const VYNUnicodeString displayName = displayNameOf(ioKnowledge, iPackage);
  co_await addPackageSignatures(iPackage, ioTypeDictionary, iFactory, ioKnowledge, [&]() -> VYNLQBrowserType_var {
    return VYNLQBrowserDictionnary_var::Adopt(iFactory->getVYNLQBrowserDictionnary(self, displayName, iPackage));
  });
  co_return S_OK;
}

// --- Feature types ----------------------------------------------------------------------------

VYNLQBrowserDescriptionImpl::TypeTask VYNLQBrowserDescriptionImpl::buildFeatureType(FeatureTypeLoadContext& ioContext) {
  if (ioContext.createInDictionary == 0) co_return co_await findFeatureTypeInPackages(ioContext, ioContext.hostType);
  if (!ioContext.hostType) co_return VYNLQBrowserType_var();
  const VYNLQBrowserDictionnary_var dictionaryHandle = ioContext.dictionary;
  VYNLQBrowserDictionnary* dictionary = dictionaryHandle;
  if (dictionary == nullptr) co_return VYNLQBrowserType_var();
  if (waitsForLoad(dictionary)) co_await ensureLoaded(dictionaryHandle);

  VYNUnicodeString name;
  ioContext.hostType->GetName(name);
  const VYNLQBrowserCompositeType_var existing = entryOf(dictionary, name);
  if (!!existing) co_return existing;

  const VYNLQBrowserFeatureType_var baseType = co_await baseTypeOf(ioContext);
  // A lookup made while this type waited for its base (an attribute that refers back to it)
  // has built it already: that one stands, with its base, and is not filled twice.
  const VYNLQBrowserCompositeType_var builtMeanwhile = entryOf(dictionary, name);
  if (!!builtMeanwhile) {
    if (!builtMeanwhile->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) co_return VYNLQBrowserType_var();
    co_return builtMeanwhile;
  }

  VYNUnicodeString internalName;
  dictionary->getInternalName(internalName);
  const VYNUnicodeString packageCatalog = "VYNPackage" + internalName;
  auto featureType = VYNLQBrowserFeatureType_var::Adopt(ioContext.factory->getVYNLQBrowserFeatureTypeInDictionnary(
      *ioContext.description, name, baseType, ioContext.dictionary, "", packageCatalog));
  VYNLQBrowserFeatureType* built = featureType;
  if (built == nullptr) co_return VYNLQBrowserType_var();

  VYNMsgCatalog comments;
  const int hasComments = loadPackageCatalog(comments, packageCatalog);
  built->setDescription(comments.GetCatalogMsg((name + ".Comment").ConvertToChar()).BuildMessage());
  if (defersFills(*ioContext.knowledge)) {
    deferFill(ioContext, featureType, name, packageCatalog);
    co_return featureType;
  }
  co_await addAttributeEntries(ioContext, featureType, name, hasComments ? &comments : nullptr);
  co_await addMethodEntries(ioContext, featureType);
  co_return featureType;
}

// --- Members added after the type is made -----------------------------------------------------

bool VYNLQBrowserDescriptionImpl::buildOrderIsFree(VYNLQBrowserKnowledgeIndex& ioKnowledge) {
  if (ioKnowledge.buildOrderFree != -1) return ioKnowledge.buildOrderFree == 1;
  ioKnowledge.buildOrderFree = 0;
  VYNITypeDictionary_var& typeDictionary = ioKnowledge.typeDictionary;
  if (!typeDictionary) return false;
  // Each listed type is the one its name finds, in the package that lists it.
  std::vector<VYNIType_var> listed;
  std::unordered_set<VYNUnicodeString> names;
  for (const VYNUnicodeString& package : ioKnowledge.packages) {
    VYNListValVYNIType_var types;
    if (FAILED(typeDictionary->ListTypes(package, types, VYNPymListFlagsNone))) return false;
    for (const VYNIType_var& type : types) {
      if (!type) return false;
      VYNUnicodeString name;
      type->GetName(name);
      if (!names.insert(name).second) return false;
      VYNIType_var found, inPackage;
      if (FAILED(typeDictionary->FindType(name, found)) || !found || found->GetImpl(0) != type->GetImpl(0) ||
          found->GetPackageName() != package ||
          FAILED(typeDictionary->FindTypeInPackage(name, package, inPackage, false)) || !inPackage ||
          inPackage->GetImpl(0) != type->GetImpl(0))
        return false;
      listed.push_back(type);
    }
  }
  // No super-type chain comes back on itself: each chain is walked once, up to a type known
  // to end.
  std::unordered_map<VYNBaseUnknown*, int> walked;  // 1 on the walk under way, 2 ends
  std::vector<VYNBaseUnknown*> walk;
  for (const VYNIType_var& start : listed) {
    walk.clear();
    VYNIType_var type = start;
    while (!!type) {
      VYNBaseUnknown* self = type->GetImpl(0);
      const auto [place, isNew] = walked.emplace(self, 1);
      if (!isNew) {
        if (place->second == 1) return false;
        break;
      }
      walk.push_back(self);
      auto superType = VYNIType_var::Adopt(type->GetSuperType());
      if (!!superType && superType->GetImpl(0) == self) return false;
      type = superType;
    }
    for (VYNBaseUnknown* done : walk) walked[done] = 2;
  }
  // Members of a type are keyed by name: a method's key ("name()") taken twice on one type,
  // or taken by an attribute, would let the first one added win.
  indexMethods(ioKnowledge);
  std::unordered_map<VYNBaseUnknown*, const VYNIType_var*> listedByObject;
  for (const VYNIType_var& type : listed) listedByObject.emplace(type->GetImpl(0), &type);
  for (const auto& [objectType, signatures] : ioKnowledge.methodsByObjectType) {
    std::unordered_set<VYNUnicodeString> keys;
    for (const VYNIPymSignature_var& signature : signatures)
      if (!keys.insert(signature->Name() + "()").second) return false;
    const auto type = listedByObject.find(objectType);
    if (type == listedByObject.end()) continue;
    VYNIAttributesDescription_var attributes = type->second->Get();
    if (!attributes) continue;
    VYNListValVYNAttributeInfos infos;
    attributes->ListAttributes(infos, VYNPymListFlagsNone);
    for (const VYNAttributeInfos& info : infos)
      if (keys.contains(info.Name())) return false;
  }
  ioKnowledge.buildOrderFree = 1;
  return true;
}

bool VYNLQBrowserDescriptionImpl::defersFills(VYNLQBrowserKnowledgeIndex& ioKnowledge) const {
  return _mode == 0 && buildOrderIsFree(ioKnowledge);
}

void VYNLQBrowserDescriptionImpl::deferFill(const FeatureTypeLoadContext& iContext,
                                            const VYNLQBrowserFeatureType_var& iFeatureType,
                                            const VYNUnicodeString& iName, const VYNUnicodeString& iCatalog) {
  PendingFill& fill = _pendingFills.emplace_back();
  fill.context = iContext;
  fill.typeDictionary = *iContext.typeDictionary;
  fill.description = *iContext.description;
  fill.featureType = iFeatureType;
  fill.name = iName;
  fill.catalog = iCatalog;
  fill.loadingDictionary = _loadingDictionary;
  _pendingFillOf[static_cast<const VYNLQBrowserFeatureType*>(iFeatureType)] = &fill;
}

bool VYNLQBrowserDescriptionImpl::takePendingFill(const VYNLQBrowserFeatureType* iFeatureType, PendingFill& oFill) {
  if (iFeatureType == nullptr || _pendingFillOf.empty()) return false;
  const auto found = _pendingFillOf.find(iFeatureType);
  if (found == _pendingFillOf.end()) return false;
  oFill = std::move(*found->second);
  found->second->featureType = VYNLQBrowserFeatureType_var();
  _pendingFillOf.erase(found);
  return true;
}

// What building the type would have done right after making it, in the loading state of then.
VYNLQBrowserDescriptionImpl::StepTask VYNLQBrowserDescriptionImpl::fillFeatureType(PendingFill iFill) {
  iFill.context.typeDictionary = &iFill.typeDictionary;
  iFill.context.description = &iFill.description;
  const int savedLoading = _loadingDictionary;
  _loadingDictionary = iFill.loadingDictionary;
  VYNMsgCatalog comments;
  const int hasComments = loadPackageCatalog(comments, iFill.catalog);
  co_await addAttributeEntries(iFill.context, iFill.featureType, iFill.name, hasComments ? &comments : nullptr);
  co_await addMethodEntries(iFill.context, iFill.featureType);
  _loadingDictionary = savedLoading;
}

void VYNLQBrowserDescriptionImpl::runPendingFills() {
  while (!_pendingFills.empty()) {
    if (!!_pendingFills.front().featureType)
      _pendingFillOf.erase(static_cast<const VYNLQBrowserFeatureType*>(_pendingFills.front().featureType));
    PendingFill fill = std::move(_pendingFills.front());
    _pendingFills.pop_front();
    if (!!fill.featureType) fillFeatureType(std::move(fill)).Run();
  }
}

// The base type is built first, up the host's super-type chain; a super type already on the
// way closes a cycle when its own chain leads back here, and the type that would close it gets
// no base type. Being on the way alone is no cycle: nested loads and attributes also reach
// types below one that still waits for its base.
VYNLQBrowserDescriptionImpl::FeatureTypeTask VYNLQBrowserDescriptionImpl::baseTypeOf(FeatureTypeLoadContext& ioContext) {
  auto superType = VYNIType_var::Adopt(ioContext.hostType->GetSuperType());
  if (!superType) co_return VYNLQBrowserFeatureType_var();
  VYNBaseUnknown* self = ioContext.hostType->GetImpl(0);
  VYNBaseUnknown* super = superType->GetImpl(0);
  if (super == self) co_return VYNLQBrowserFeatureType_var();
  if (_superTypesOnTheWay.contains(super) && superType->IsaKindOf(ioContext.hostType))
    co_return VYNLQBrowserFeatureType_var();

  ++_superTypesOnTheWay[self];
  VYNLQBrowserType_var found = co_await findFeatureTypeInPackages(ioContext, superType);
  if (--_superTypesOnTheWay[self] == 0) _superTypesOnTheWay.erase(self);
  VYNLQBrowserFeatureType_var baseType;
  if (!!found && found->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) baseType = found;
  co_return baseType;
}

VYNLQBrowserDescriptionImpl::StepTask VYNLQBrowserDescriptionImpl::addAttributeEntries(
    FeatureTypeLoadContext& ioContext, const VYNLQBrowserFeatureType_var& iFeatureType, const VYNUnicodeString& iName,
    const VYNMsgCatalog* iComments) {
  VYNIAttributesDescription_var attributes = ioContext.hostType.Get();
  if (!attributes) co_return;
  // Each member's comment is keyed "TYPE.MEMBER.Comment"; without a catalog every one is empty.
  const std::string commentKeyStart = iComments != nullptr ? iName.ConvertToChar() + "." : std::string();
  VYNListValVYNAttributeInfos infos;
  attributes->ListAttributes(infos, VYNPymListFlagsNone);
  // The order decides: a Length is also tested after Real, so a standard type that were a
  // kind of another would take the first kind that answers.
  struct Kind {
    VYNIType_var type;
    VYNLQBrowserSimpleType::VYNValueType valueType;
  };
  const Kind kinds[] = {
      {VYNParmDictionary::RealType(), VYNLQBrowserSimpleType::Double},
      {VYNParmDictionary::IntegerType(), VYNLQBrowserSimpleType::Integer},
      {VYNParmDictionary::StringType(), VYNLQBrowserSimpleType::String},
      {VYNParmDictionary::BooleanType(), VYNLQBrowserSimpleType::Boolean},
      {VYNParmDictionary::LengthType(), VYNLQBrowserSimpleType::String},
      {VYNParmDictionary::AngleType(), VYNLQBrowserSimpleType::String},
      {VYNParmDictionary::EnumType(), VYNLQBrowserSimpleType::Enum},
      {VYNParmDictionary::DimensionType(), VYNLQBrowserSimpleType::String},
  };
  const VYNIType_var featureKind = VYNParmDictionary::FeatureType();
  // One cast for every member; a handle that holds no feature type fails as its `->` would.
  VYNLQBrowserFeatureType* const featureType = iFeatureType;
  // A feature type's members wait only for its first load and for the fill deferred when it
  // was made: once neither waits, neither comes back.
  bool loaded = false;
  for (const VYNAttributeInfos& info : infos) {
    if (typeDebugMode() == 0 && !info.IsVisible()) continue;
    const VYNIType_var attributeType = info.Type();
    if (!attributeType) continue;
    VYNUnicodeString attributeTypeName;
    attributeType->GetName(attributeTypeName);

    // The host's answers do not change while its knowledge base stays open: the kind is kept
    // per host type with what the loaders found for it.
    VYNLQBrowserTypeLookups::Found& known = lookupOf(ioContext, attributeType);
    if (known.kind == VYNLQBrowserTypeLookups::kKindUnknown) {
      known.kind = VYNLQBrowserTypeLookups::kNoKind;
      const Kind* kind = std::find_if(std::begin(kinds), std::end(kinds),
                                      [&](const Kind& k) { return !!k.type && attributeType->IsaKindOf(k.type); });
      if (kind != std::end(kinds))
        known.kind = static_cast<signed char>(kind - std::begin(kinds));
      else if (!!featureKind && attributeType->IsaKindOf(featureKind))
        known.kind = VYNLQBrowserTypeLookups::kFeatureKind;
    }
    const signed char kindIndex = known.kind;
    // The entry made, with its reference, and the same as a browser type.
    VYNLQBrowserCompositeType_var entry;
    VYNLQBrowserCompositeType* made = nullptr;
    if (kindIndex >= 0) {
      VYNLQBrowserSimpleType* simple = ioContext.factory->getVYNLQBrowserSimpleType(
          *ioContext.description, attributeTypeName, kinds[kindIndex].valueType, "", "");
      made = simple;
      entry = VYNLQBrowserSimpleType_var::Adopt(simple);
    } else if (kindIndex == VYNLQBrowserTypeLookups::kFeatureKind) {
      // Most attributes refer to a type already built: that answer needs no loader of its own.
      // Either way a type found is a feature type.
      FeatureTypeLookup lookup;
      VYNLQBrowserType_var found;
      if (findBuiltFeatureType(ioContext, attributeType, lookup, known))
        found = std::move(lookup.found);
      else
        found = co_await buildFeatureTypeInPackages(ioContext, attributeType, std::move(lookup));
      if (!!found) {
        VYNLQBrowserFeatureTypeReference* reference = ioContext.factory->getVYNLQBrowserFeatureTypeReference(
            *ioContext.description, attributeTypeName, VYNLQBrowserFeatureType_var(found));
        made = reference;
        entry = VYNLQBrowserFeatureTypeReference_var::Adopt(reference);
      }
    } else {
      VYNLQBrowserSimpleType* simple = ioContext.factory->getVYNLQBrowserSimpleType(
          *ioContext.description, attributeTypeName, VYNLQBrowserSimpleType::String, "", "");
      made = simple;
      entry = VYNLQBrowserSimpleType_var::Adopt(simple);
    }
    if (made == nullptr) continue;
    if (iComments != nullptr)
      made->setDescription(
          iComments->GetCatalogMsg(commentKeyStart + info.Name().ConvertToChar() + ".Comment").BuildMessage());
    else
      made->setDescription(VYNUnicodeString());
    if (!info.IsWritable()) made->SetWriteable(0);
    if (!loaded) {
      if (waitsForLoad(featureType)) co_await ensureLoaded(iFeatureType);
      loaded = true;
    }
    if (featureType == nullptr) ThrowErrorNullVar();
    featureType->addAttributeTypeForKey(entry, info.Name());
  }
}

// Methods whose object is exactly this host type, from every package. A copy: adding an entry
// can load other feature types.
VYNLQBrowserDescriptionImpl::StepTask VYNLQBrowserDescriptionImpl::addMethodEntries(
    FeatureTypeLoadContext& ioContext, const VYNLQBrowserFeatureType_var& iFeatureType) {
  const std::vector<VYNIPymSignature_var> methods = methodsOfObjectType(*ioContext.knowledge, ioContext.hostType);
  for (const VYNIPymSignature_var& signature : methods)
    co_await addMethodEntry(ioContext.factory, *ioContext.description, iFeatureType, signature);
}

VYNLQBrowserTypeLookups::Found& VYNLQBrowserDescriptionImpl::lookupOf(FeatureTypeLoadContext& iContext,
                                                                       const VYNIType_var& iType) const {
  return iContext.factory->lookups().of(iType->GetImpl(0), _knowledgeGeneration);
}

VYNLQBrowserDictionnary_var VYNLQBrowserDescriptionImpl::dictionaryOfType(FeatureTypeLoadContext& iContext,
                                                                          const VYNIType_var& iType,
                                                                          const VYNUnicodeString& iName,
                                                                          VYNLQBrowserTypeLookups::Found& ioKnown) {
  // The factory keeps the dictionary it answered under its name for as long as it lives.
  if (ioKnown.dictionary != nullptr) return VYNLQBrowserDictionnary_var(ioKnown.dictionary);
  // A type belongs to the one package that declares it, which the host finds by name. The
  // host's answers do not change while the index lives: they are kept per host type.
  VYNLQBrowserKnowledgeIndex& knowledge = *iContext.knowledge;
  const auto [cached, isNew] = knowledge.packageOfType.try_emplace(iType->GetImpl(0), -1);
  if (isNew) {
    VYNITypeDictionary_var& typeDictionary = *iContext.typeDictionary;
    VYNIType_var found;
    if (SUCCEEDED(typeDictionary->FindType(iName, found)) && !!found) {
      const VYNUnicodeString package = found->GetPackageName();
      const auto position = knowledge.packagePositions.find(package);
      VYNIType_var inPackage;
      if (position != knowledge.packagePositions.end() &&
          SUCCEEDED(typeDictionary->FindTypeInPackage(iName, package, inPackage, false)) && !!inPackage)
        cached->second = static_cast<int>(position->second);
    }
  }
  VYNLQBrowserDictionnary_var dictionary;
  if (cached->second >= 0) {
    const std::size_t position = static_cast<std::size_t>(cached->second);
    dictionary = VYNLQBrowserDictionnary_var::Adopt(iContext.factory->getVYNLQBrowserDictionnary(
        *iContext.description, knowledge.displayNames[position], knowledge.packages[cached->second + 1]));
  }
  if (!dictionary)
    dictionary = VYNLQBrowserDictionnary_var::Adopt(
        iContext.factory->getVYNLQBrowserDictionnary(*iContext.description, "DefaultPackage", "DefaultPackage"));
  ioKnown.dictionary = dictionary;
  return dictionary;
}

VYNLQBrowserCompositeType_var VYNLQBrowserDescriptionImpl::knownEntry(VYNLQBrowserDictionnary* iDictionary,
                                                                     const VYNUnicodeString& iName,
                                                                     VYNLQBrowserTypeLookups::Found& ioKnown) {
  // A dictionary keeps the first entry under a key, and has been filled once it has one.
  if (ioKnown.entry != nullptr) return VYNLQBrowserCompositeType_var(ioKnown.entry);
  VYNLQBrowserCompositeType_var entry = entryOf(iDictionary, iName);
  if (!!entry) {
    ioKnown.entry = entry;
    ioKnown.entryIsFeatureType = entry->IsAKindOf(VYNLQBrowserFeatureType::ClassName());
  }
  return entry;
}

bool VYNLQBrowserDescriptionImpl::findBuiltFeatureType(FeatureTypeLoadContext& iContext, const VYNIType_var& iHostType,
                                                       FeatureTypeLookup& oLookup) {
  if (!iHostType) {
    oLookup = FeatureTypeLookup();
    return true;
  }
  return findBuiltFeatureType(iContext, iHostType, oLookup, lookupOf(iContext, iHostType));
}

bool VYNLQBrowserDescriptionImpl::findBuiltFeatureType(FeatureTypeLoadContext& iContext, const VYNIType_var& iHostType,
                                                       FeatureTypeLookup& oLookup, VYNLQBrowserTypeLookups::Found& ioKnown) {
  oLookup = FeatureTypeLookup();
  if (ioKnown.entry == nullptr) {
    iHostType->GetName(oLookup.name);
    oLookup.dictionary = dictionaryOfType(iContext, iHostType, oLookup.name, ioKnown);
    if (!oLookup.dictionary) return true;
    if (waitsForLoad(oLookup.dictionary)) return false;
    if (!knownEntry(oLookup.dictionary, oLookup.name, ioKnown)) return false;
  }
  if (ioKnown.entryIsFeatureType) oLookup.found = ioKnown.entry;
  return true;
}

VYNLQBrowserDescriptionImpl::TypeTask VYNLQBrowserDescriptionImpl::findFeatureTypeInPackages(
    FeatureTypeLoadContext& iContext, const VYNIType_var& iHostType) {
  FeatureTypeLookup lookup;
  if (findBuiltFeatureType(iContext, iHostType, lookup)) co_return lookup.found;
  co_return co_await buildFeatureTypeInPackages(iContext, iHostType, std::move(lookup));
}

VYNLQBrowserDescriptionImpl::TypeTask VYNLQBrowserDescriptionImpl::buildFeatureTypeInPackages(
    FeatureTypeLoadContext& iContext, const VYNIType_var& iHostType, FeatureTypeLookup iLookup) {
  const VYNUnicodeString& name = iLookup.name;
  const VYNLQBrowserDictionnary_var& dictionary = iLookup.dictionary;
  if (waitsForLoad(dictionary)) co_await ensureLoaded(dictionary);
  const VYNLQBrowserCompositeType_var existing = entryOf(dictionary, name);
  if (!!existing) {
    if (existing->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) co_return existing;
    co_return VYNLQBrowserType_var();
  }
  FeatureTypeLoadContext inner;
  inner.typeDictionary = iContext.typeDictionary;
  inner.factory = iContext.factory;
  inner.knowledge = iContext.knowledge;
  inner.description = iContext.description;
  inner.hostType = iHostType;
  inner.dictionary = dictionary;
  inner.createInDictionary = 1;
  co_await buildWaitingChain(inner);
  const VYNLQBrowserCompositeType_var built = entryOf(dictionary, name);
  if (!!built && built->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) co_return built;
  co_return VYNLQBrowserType_var();
}

// A type asked for may extend types that still wait for their own base (an attribute that
// refers back down a chain under construction). Each of them is then built at once, from the
// highest down, as if its build had started over here; the builds that wait for them find
// them made. The chain is found without building anything; a part of it that an enclosing
// request was about to build is taken over from that request, so no type is ever visited
// twice on the way.
VYNLQBrowserDescriptionImpl::StepTask VYNLQBrowserDescriptionImpl::buildWaitingChain(FeatureTypeLoadContext& ioContext) {
  WaitingChainSlot slot;
  slot.chain = std::make_unique<WaitingChain>();
  slot.chain->slot = &slot;
  FeatureTypeLoadContext node = ioContext;
  for (;;) {
    VYNBaseUnknown* self = node.hostType->GetImpl(0);
    const auto pending = _waitingChainOf.find(self);
    if (pending != _waitingChainOf.end()) {
      // Taken over with everything above it; the search goes on from the highest.
      WaitingChain& owner = *pending->second.first;
      const std::size_t from = pending->second.second;
      if (from == 0 && slot.chain->nodes.empty()) {
        // The whole of it: the two requests exchange their chains, which keeps every place.
        std::swap(slot.chain, owner.slot->chain);
        std::swap(slot.chain->slot, owner.slot->chain->slot);
      } else {
        WaitingChain& chain = *slot.chain;
        for (std::size_t k = from; k < owner.nodes.size(); ++k) {
          _waitingChainOf[owner.nodes[k].hostType->GetImpl(0)] = {&chain, chain.nodes.size()};
          chain.nodes.push_back(std::move(owner.nodes[k]));
        }
        owner.nodes.resize(from);
      }
      node = slot.chain->nodes.back();
    } else {
      _waitingChainOf[self] = {slot.chain.get(), slot.chain->nodes.size()};
      slot.chain->nodes.push_back(node);
    }
    const FeatureTypeLoadContext& highest = slot.chain->nodes.back();
    auto superType = VYNIType_var::Adopt(highest.hostType->GetSuperType());
    if (!superType || superType->GetImpl(0) == highest.hostType->GetImpl(0)) break;
    // Only a super type that waits for its own base continues the chain: one on the way, not
    // built yet, and not closing a cycle.
    if (!_superTypesOnTheWay.contains(superType->GetImpl(0)) || superType->IsaKindOf(highest.hostType)) break;
    VYNUnicodeString superName;
    superType->GetName(superName);
    VYNLQBrowserTypeLookups::Found& superKnown = lookupOf(node, superType);
    const VYNLQBrowserDictionnary_var superDictionary = dictionaryOfType(node, superType, superName, superKnown);
    if (!superDictionary || !!knownEntry(superDictionary, superName, superKnown)) break;
    node.hostType = superType;
    node.dictionary = superDictionary;
  }
  // The chain may change hands while its types are built: it is read through the slot.
  while (!slot.chain->nodes.empty()) {
    FeatureTypeLoadContext next = std::move(slot.chain->nodes.back());
    slot.chain->nodes.pop_back();
    _waitingChainOf.erase(next.hostType->GetImpl(0));
    co_await buildFeatureType(next);
  }
}

// --- Methods and functions --------------------------------------------------------------------

bool VYNLQBrowserDescriptionImpl::signaturePassesFlagTests(const VYNIPymSignature_var& iSignature) {
  if (!iSignature) return false;
  if ((iSignature->Flags() & VYNPymSignatureListedFlags) == 0) return false;
  return iSignature->Availability().Value() != 0;
}

bool VYNLQBrowserDescriptionImpl::SignatureIsListed(const VYNIPymSignature_var& iSignature) {
  return signaturePassesFlagTests(iSignature) && !iSignature->Name().IsEmpty();
}

VYNLQBrowserDescriptionImpl::TypeTask VYNLQBrowserDescriptionImpl::methodTarget(FeatureTypeLoadContext& iContext,
                                                                                const VYNIPymSignature_var& iSignature) {
  if (iSignature->ArgumentCount() < 1) co_return VYNLQBrowserType_var();
  VYNListValVYNBaseUnknown_var arguments;
  iSignature->Arguments(arguments);
  if (arguments.Size() < 1) co_return VYNLQBrowserType_var();
  VYNIPymArg_var first = arguments[1].Get();
  if (!first) co_return VYNLQBrowserType_var();
  iContext.hostType = first->Type();
  iContext.createInDictionary = 0;
  co_return co_await buildFeatureType(iContext);
}

VYNLQBrowserDescriptionImpl::StepTask VYNLQBrowserDescriptionImpl::addMethodEntry(
    VYNLQBrowserTypeFactory* iFactory, const VYNILQBrowserDescription_var& iDescription,
    const VYNLQBrowserFeatureType_var& iFeatureType, const VYNIPymSignature_var& iSignature) {
  VYNLQBrowserFeatureType* target = iFeatureType;
  if (target == nullptr || !iSignature) co_return;
  const VYNUnicodeString name = iSignature->Name();
  const VYNUnicodeString text = iSignature->Text();
  auto entry = VYNLQBrowserSimpleType_var::Adopt(
      iFactory->getVYNLQBrowserSimpleType(iDescription, name + "()", VYNLQBrowserSimpleType::Described, "->" + text, name));
  if (!entry) co_return;
  VYNUnicodeString description = text;
  description.ReplaceSubString(".", "->");
  entry->setDescription(description);
  if (waitsForLoad(target)) co_await ensureLoaded(iFeatureType);
  target->addAttributeTypeForKey(entry, name + "()");
}

VYNLQBrowserDescriptionImpl::StepTask VYNLQBrowserDescriptionImpl::addFunctionEntry(
    VYNLQBrowserTypeFactory* iFactory, const VYNILQBrowserDescription_var& iDescription,
    const VYNLQBrowserType_var& iTarget, const VYNIPymSignature_var& iSignature) {
  if (!iTarget || !iSignature) co_return;
  const VYNUnicodeString text = iSignature->Text();
  auto entry = VYNLQBrowserSimpleType_var::Adopt(
      iFactory->getVYNLQBrowserSimpleType(iDescription, text, VYNLQBrowserSimpleType::Described, "", iSignature->Name()));
  if (!entry) co_return;
  entry->setDescription(text);
  // Coroutines keep no variable declared in a condition across a suspension (GCC 12).
  VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(iTarget);
  if (dictionary != nullptr) {
    if (waitsForLoad(dictionary)) co_await ensureLoaded(VYNLQBrowserDictionnary_var(dictionary));
    dictionary->addTypeForKey(entry, text);
    co_return;
  }
  VYNLQBrowserFeatureType* featureType = VYNLQBrowserFeatureType_var(iTarget);
  if (featureType != nullptr) {
    if (waitsForLoad(featureType)) co_await ensureLoaded(VYNLQBrowserFeatureType_var(featureType));
    featureType->addAttributeTypeForKey(entry, text);
  }
}

HRESULT VYNLQBrowserDescriptionImpl::LoadFeatureType(const VYNLQBrowserFeatureType_var& iFeatureType) {
  PendingFill fill;
  if (takePendingFill(iFeatureType, fill)) fillFeatureType(std::move(fill)).Run();
  const HRESULT status = loadFeatureType(iFeatureType).Run();
  runPendingFills();
  return status;
}

VYNLQBrowserDescriptionImpl::StatusTask VYNLQBrowserDescriptionImpl::loadFeatureType(
    VYNLQBrowserFeatureType_var iFeatureType) {
  if (_loadingDictionary != 0 || _mode == 1) co_return S_OK;
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) co_return E_FAIL;
  VYNLQBrowserFeatureType* featureType = iFeatureType;
  if (featureType == nullptr) co_return E_FAIL;
  VYNUnicodeString package;
  if (FAILED(featureType->GetRefName(package))) co_return E_FAIL;
  VYNITypeDictionary_var typeDictionary = VYNGlobalFunctions::GetTypeDictionary();
  if (!typeDictionary) co_return E_FAIL;
  typeDictionary->PreparePackage(package);
  VYNLQBrowserKnowledgeIndex& knowledge = knowledgeOf(typeDictionary);

  askWholeMethodList(knowledge);
  // A package's page of functions shows the functions of every package of that display name;
  // the other packages' turns only read their signatures.
  const VYNLQBrowserType_var page = iFeatureType;
  co_await addPackageSignatures(package, typeDictionary, factory, knowledge, [&] { return page; });
  for (const VYNUnicodeString& other : packagesSharingDisplayName(knowledge, package))
    co_await addPackageSignatures(other, typeDictionary, factory, knowledge, [&] { return page; });
  co_return S_OK;
}

VYNLQBrowserDescriptionImpl::StepTask VYNLQBrowserDescriptionImpl::addPackageSignatures(
    const VYNUnicodeString& iPackage, VYNITypeDictionary_var& ioTypeDictionary, VYNLQBrowserTypeFactory* iFactory,
    VYNLQBrowserKnowledgeIndex& ioKnowledge, std::function<VYNLQBrowserType_var()> iFunctionTarget) {
  VYNListValVYNBaseUnknown_var signatures;
  if (FAILED(ioTypeDictionary->ListMethods(iPackage, signatures))) co_return;
  VYNILQBrowserDescription_var self = this;
  for (const VYNBaseUnknown_var& element : signatures) {
    VYNIPymSignature_var signature = element.Get();
    if (!SignatureIsListed(signature)) continue;
    const int kind = signature->Kind();
    if (kind == VYNPymSignatureKind::Method) {
      FeatureTypeLoadContext context;
      context.typeDictionary = &ioTypeDictionary;
      context.factory = iFactory;
      context.knowledge = &ioKnowledge;
      context.description = &self;
      VYNLQBrowserFeatureType_var target = co_await methodTarget(context, signature);
      if (!!target && target->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) co_await addMethodEntry(iFactory, self, target, signature);
      continue;
    }
    if (kind != VYNPymSignatureKind::Function && kind != VYNPymSignatureKind::OtherFunction) continue;
    VYNLQBrowserType_var target = iFunctionTarget();
    if (!!target) co_await addFunctionEntry(iFactory, self, target, signature);
  }
}
