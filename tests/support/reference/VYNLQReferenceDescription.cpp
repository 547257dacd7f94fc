/*
 * Fills the browser's dictionaries from the open type dictionary: first the list of packages,
 * functions, units and constants, then, on request, the feature types, attributes, methods and
 * functions of one package. Building a type is recursive: it looks up or builds its super type and
 * the feature types of its attributes, each in the dictionary of the package that declares it. Two
 * pieces of state keep this in hand, the list of types still waiting for their base and the flag
 * that holds back LoadFeatureType while types are read. Methods come from an index by object type
 * that is kept between calls. Packages with the same display name are merged.
 */
#include "VYNLQReferenceDescription.h"

#include <algorithm>
#include <functional>
#include <string>

#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserFeatureTypeReference.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNMsgCatalog.h"
#include "VYNPymEquationContext.h"
#include "VYNTrace.h"
#include "VYNLQReferenceRepositoryVisitor.h"

VYN_IMPLEMENT_CLASS_IN(VYNLQReferenceDescription, VYNBaseUnknown, "VYNNull", "Tests")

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
  // The narrow text is searched as a std::string, which knows its length and so sees a NUL inside;
  // after c_str() it could no longer be noticed. 0 tells the caller that no catalog was loaded.
  const std::string narrow = name.ConvertToChar();
  if (narrow.find('\0') != std::string::npos) return 0;
  return catalog.LoadMsgCatalog(narrow.c_str());
}

// The whole method list, asked for before a package's signatures are read (once per package turn of
// LoadDictionary, once per call of LoadFeatureType); the answer is not used.
void askWholeMethodList() {
  if (VYNPymMethodDictionary* methods = VYNPymMethodDictionary::GetMethodDictionary()) {
    VYNListValVYNBaseUnknown_var unused;
    methods->Methods(unused);
  }
}

// Drops every name of the candidate list that is not installed, in place.
void keepInstalled(VYNListValVYNUnicodeString& candidates, const VYNListValVYNUnicodeString& installed) {
  // Positions count from 1, and Locate answers 0 for a name that is absent. After a removal the
  // next name slides into the same position, so the position must not advance: from {A, B, C} with
  // only A and C installed, B goes at position 2 and C is then tested at position 2.
  for (int position = 1; position <= candidates.Size();) {
    if (installed.Locate(candidates[position]) == 0) {
      candidates.RemovePosition(position);
      continue;
    }
    ++position;
  }
}

}  // namespace

// Mode 1 gives a narrower view. LoadDictionaries stops before units and constants,
// loadPackageIntoDictionary keeps only types that answer VYNIInstanciation and reads no
// signatures, and LoadFeatureType does nothing.
VYNLQReferenceDescription::VYNLQReferenceDescription(int iMode) : _mode(iMode) {}

// The handle takes its own reference, so the one held since creation is released afterwards and
// the returned handle is left as owner. Releasing first would destroy the object before the handle
// had it.
VYNILQBrowserDescription_var VYNLQReferenceDescription::Create(int iMode) {
  auto* description = new VYNLQReferenceDescription(iMode);
  VYNILQBrowserDescription_var handle = description;
  description->Release();
  return handle;
}

VYNLQReferenceDescription::~VYNLQReferenceDescription() = default;

HRESULT VYNLQReferenceDescription::ReservedOperation() { return E_FAIL; }

// Tries the catalog with the package's own name, then the one with "VYNPackage" in front; the
// second is not tried when the first loads. Without a catalog, or with an empty message, the
// package name itself is the answer, so "Gears" is shown as "Gears". Packages are merged by this
// result, so a change here also changes which of them share a dictionary.
VYNUnicodeString VYNLQReferenceDescription::GetPackageNLSName(VYNUnicodeString iPackageName) {
  VYNUnicodeString result;
  VYNMsgCatalog catalog;
  // Catalog names come from package names: the catalog service refuses any name that could
  // leave its folders, so such a package simply has no catalog.
  if (loadPackageCatalog(catalog, iPackageName) || loadPackageCatalog(catalog, "VYNPackage" + iPackageName))
    result = catalog.GetCatalogMsg("PackageName").BuildMessage();
  if (result.IsEmpty()) result = iPackageName;
  return result;
}

// A value of PYM_TYPE_DEBUG that AtoI reads as non-zero makes BuildFeatureType list hidden
// attributes as well. The variable is read once; changing it later in the process has no effect.
int VYNLQReferenceDescription::typeDebugMode() {
  if (typeDebugModeValue == -1) {
    typeDebugModeValue = 0;
    if (const char* value = VYNGetEnv("PYM_TYPE_DEBUG"); value != nullptr && VYNPymContext::AtoI(value) != 0)
      typeDebugModeValue = 1;
  }
  return typeDebugModeValue;
}

// --- The list of dictionaries ---------------------------------------------------------------

HRESULT VYNLQReferenceDescription::LoadDictionaries() {
  // The visitors are handed these lists and fill them during VisitIndex, so the lists are declared
  // before them and live longer. The type and function visitors both write to `candidates`, which
  // is why the function visitor runs only after the type pass is finished and the list emptied.
  VYNListValVYNUnicodeString installed;
  VYNListValVYNUnicodeString packages;
  VYNListValVYNUnicodeString candidates;
  VYNPymDictionaryIndexVisitorInstalledPackages installedVisitor(installed);
  VYNLQReferenceTypeRepositoryVisitor typeVisitor(&candidates);
  VYNLQReferenceFunctionRepositoryVisitor functionVisitor(&candidates);

  VYNITypeDictionary_var typeDictionary = VYNGlobalFunctions::GetTypeDictionary();
  if (!typeDictionary) return E_FAIL;
  if (FAILED(typeDictionary->ListPackages(packages))) return E_FAIL;
  // Assigning between handles of different interfaces asks the object for the other interface, and
  // the result is null when it has none. The same pattern is used for types, magnitudes, units and
  // signatures below, each time followed by a null test.
  VYNITypeDictionaryInternal_var index = typeDictionary;
  if (!index) return E_FAIL;
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) return E_FAIL;
  // These visits come before the first dictionary is asked for, so a failure here leaves the
  // browser without a half-made list.
  if (FAILED(index->VisitIndex(installedVisitor)) || FAILED(index->VisitIndex(typeVisitor))) return E_FAIL;

  const VYNILQBrowserDescription_var self = this;

  // Type pass: installed type repositories, then every package that has types.
  keepInstalled(candidates, installed);
  // The index and the package list are two sources: a package can hold types without being named
  // by the type visitor. Packages with no types are left out, so that they do not show as empty
  // dictionaries.
  for (const VYNUnicodeString& package : packages) {
    VYNListValVYNIType_var types;
    if (SUCCEEDED(typeDictionary->ListTypes(package, types, VYNPymListFlagsNone)) && types.Size() > 0)
      candidates.Append(package);
  }
  for (const VYNUnicodeString& package : candidates) {
    VYNLQBrowserDictionnary_var::Adopt(factory->getVYNLQBrowserDictionnary(self, GetPackageNLSName(package), package));
  }

  // Function pass: installed function repositories, then every package that has signatures.
  candidates.RemoveAll();
  if (FAILED(index->VisitIndex(functionVisitor))) return E_FAIL;
  keepInstalled(candidates, installed);
  for (const VYNUnicodeString& package : packages) {
    VYNListValVYNBaseUnknown_var signatures;
    if (SUCCEEDED(typeDictionary->ListMethods(package, signatures)) && signatures.Size() > 0)
      candidates.Append(package);
  }
  // With no package that has functions, the Functions dictionary is not made at all. Otherwise
  // each package gets one page in it, empty for now: LoadFeatureType adds the functions to a page
  // later. The shown name comes from the catalog, while the internal name stays "Functions" in any
  // language.
  if (candidates.Size() > 0) {
    VYNUnicodeString functionsName = catalogText("VYNLQEWizardDescription", "Functions");
    if (functionsName.IsEmpty()) functionsName = "Functions";
    auto functions =
        VYNLQBrowserDictionnary_var::Adopt(factory->getVYNLQBrowserDictionnary(self, functionsName, "Functions"));
    if (!!functions) {
      for (const VYNUnicodeString& package : candidates) {
        VYNLQBrowserFeatureType_var::Adopt(factory->getVYNLQBrowserFeatureTypeInDictionnary(
            self, GetPackageNLSName(package), VYNLQBrowserFeatureType_var(), functions, "", package));
      }
    }
  }

  if (_mode == 1) return S_OK;

  // Units: one feature type per magnitude that has units, one leaf per named unit.
  VYNMsgCatalog wizardCatalog;
  wizardCatalog.LoadMsgCatalog("VYNLQEWizardDescription");
  auto units = VYNLQBrowserDictionnary_var::Adopt(
      factory->getVYNLQBrowserDictionnary(self, wizardCatalog.GetCatalogMsg("Units").BuildMessage(), "Units"));
  if (!!units) {
    // Stays empty when there is no equation dictionary; the loop then does nothing and the
    // constants still follow.
    VYNListValVYNBaseUnknown_var magnitudes;
    if (VYNPymEquationDictionary* equations = VYNPymEquationContext::GetDictionary())
      equations->Magnitudes(magnitudes);
    for (const VYNBaseUnknown_var& element : magnitudes) {
      VYNIPymMagnitude_var magnitude = element.Get();
      if (!magnitude) continue;
      VYNListValVYNBaseUnknown_var unitList;
      magnitude->Units(unitList);
      // A magnitude without units would be an entry with nothing below it.
      if (unitList.Size() < 1) continue;
      auto magnitudeType = VYNLQBrowserFeatureType_var::Adopt(factory->getVYNLQBrowserFeatureTypeInDictionnary(
          self, magnitude->Name(), VYNLQBrowserFeatureType_var(), units, "", ""));
      VYNLQBrowserFeatureType* target = magnitudeType;
      if (target == nullptr) continue;
      for (const VYNBaseUnknown_var& unitElement : unitList) {
        VYNIPymUnit_var unit = unitElement.Get();
        if (!unit) continue;
        const VYNUnicodeString unitName = unit->Name();
        // The name is both the label and the key of the leaf, so a unit without one has no place.
        // A magnitude with "mm" and one unnamed unit shows the single leaf "mm".
        if (unitName.IsEmpty()) continue;
        auto leaf = VYNLQBrowserSimpleType_var::Adopt(
            factory->getVYNLQBrowserSimpleType(self, unitName, VYNLQBrowserSimpleType::Unit, "", ""));
        if (!!leaf) target->addAttributeTypeForKey(leaf, unitName);
      }
    }
  }

  // Constants: one feature type each.
  auto constants = VYNLQBrowserDictionnary_var::Adopt(
      factory->getVYNLQBrowserDictionnary(self, wizardCatalog.GetCatalogMsg("Constants").BuildMessage(), "Constants"));
  if (!!constants) {
    VYNListValVYNBaseUnknown_var constantList;
    if (VYNPymMethodDictionary* methods = VYNPymMethodDictionary::GetMethodDictionary()) methods->Constants(constantList);
    for (const VYNBaseUnknown_var& element : constantList) {
      VYNIPymParm_var constant = element.Get();
      if (!constant) continue;
      VYNLQBrowserFeatureType_var::Adopt(factory->getVYNLQBrowserFeatureTypeInDictionnary(
          self, constant->Name(), VYNLQBrowserFeatureType_var(), constants, "", ""));
    }
  }
  return S_OK;
}

// --- The content of one dictionary ----------------------------------------------------------

HRESULT VYNLQReferenceDescription::LoadDictionary(const VYNLQBrowserDictionnary_var& iDictionary) {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) return E_FAIL;
  VYNLQBrowserDictionnary* dictionary = iDictionary;
  if (dictionary == nullptr) return E_FAIL;
  VYNUnicodeString package;
  // The internal name, not the shown one, leads back to the package: several packages may be shown
  // under one name.
  if (FAILED(dictionary->getInternalName(package))) return E_FAIL;
  VYNITypeDictionary_var typeDictionary = VYNGlobalFunctions::GetTypeDictionary();
  if (!typeDictionary) return E_FAIL;
  typeDictionary->PreparePackage(package);
  VYNListValVYNUnicodeString packages;
  typeDictionary->ListPackages(packages);

  const HRESULT status = loadPackageIntoDictionary(iDictionary, package, typeDictionary, factory, packages);
  // Packages that share the display name share the dictionary: the others' types and
  // functions go into it too, after the package that it was registered for.
  for (const VYNUnicodeString& other : packagesSharingDisplayName(package, packages))
    loadPackageIntoDictionary(iDictionary, other, typeDictionary, factory, packages);
  // Only the package that the dictionary was registered for decides the result. If a package
  // merged into it cannot be read, the call still succeeds with what the others gave.
  return status;
}

HRESULT VYNLQReferenceDescription::loadPackageIntoDictionary(const VYNLQBrowserDictionnary_var& iDictionary,
                                                               const VYNUnicodeString& iPackage,
                                                               VYNITypeDictionary_var& ioTypeDictionary,
                                                               VYNLQBrowserTypeFactory* iFactory,
                                                               VYNListValVYNUnicodeString& ioPackages) {
  VYNILQBrowserDescription_var self = this;

  VYNListValVYNIType_var types;
  VYNIBrowseTypeDictionary_var browsable = ioTypeDictionary;
  if (!browsable || FAILED(browsable->ListBrowsableTypes(iPackage, types, _mode == 1))) {
    // The failed call may have left some types in the list; without this they would be mixed with
    // those of the plain listing.
    types.RemoveAll();
    if (const HRESULT listed = ioTypeDictionary->ListTypes(iPackage, types, VYNPymListFlagsNone); FAILED(listed))
      return listed;
  }

  // While the flag is set LoadFeatureType returns at once, so building types does not set off the
  // loading of functions. The former value is put back instead of 0 because loads can nest: an
  // inner load that reset it to 0 would lift the hold for the remaining types of the outer one.
  const int savedLoading = _loadingDictionary;
  _loadingDictionary = 1;
  const VYNIType_var featureKind = VYNParmDictionary::FeatureType();
  for (const VYNIType_var& type : types) {
    if (!type) continue;
    if (_mode == 1 && !VYNIInstanciation_var(type.Get())) continue;
    // Only kinds of Feature become entries of their own; other types appear as the value types of
    // attributes.
    if (!type->IsaKindOf(featureKind)) continue;
    // The context holds plain pointers to the locals and parameters of this call, so it must not
    // be kept beyond it. With createInDictionary at 1 the type goes into the given dictionary,
    // without a search for the package that declares it.
    ReferenceLoadContext context;
    context.typeDictionary = &ioTypeDictionary;
    context.factory = iFactory;
    context.packageNames = &ioPackages;
    context.description = &self;
    context.hostType = type;
    context.dictionary = iDictionary;
    context.createInDictionary = 1;
    BuildFeatureType(context);
  }
  _loadingDictionary = savedLoading;

  if (_mode == 1) return S_OK;

  askWholeMethodList();
  const VYNUnicodeString displayName = GetPackageNLSName(iPackage);
  // Asked for at each listed function and not before, so a package with methods alone requests no
  // dictionary here. The display name is worked out once outside, since each call of
  // GetPackageNLSName loads a catalog.
  addPackageSignatures(iPackage, ioTypeDictionary, iFactory, ioPackages, [&]() -> VYNLQBrowserType_var {
    return VYNLQBrowserDictionnary_var::Adopt(iFactory->getVYNLQBrowserDictionnary(self, displayName, iPackage));
  });
  return S_OK;
}

// --- Feature types ----------------------------------------------------------------------------

VYNLQBrowserType_var VYNLQReferenceDescription::BuildFeatureType(ReferenceLoadContext& ioContext) {
  // 0 means that the caller has a host type but no dictionary. The search finds the dictionary and
  // calls back here with the flag at 1, so this detour is taken once per type.
  if (ioContext.createInDictionary == 0) return FindFeatureTypeInPackages(ioContext, ioContext.hostType);
  if (!ioContext.hostType) return VYNLQBrowserType_var();
  VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(ioContext.dictionary);
  if (dictionary == nullptr) return VYNLQBrowserType_var();

  VYNUnicodeString name;
  ioContext.hostType->GetName(name);
  {
    // A type is built once per dictionary, and this test is also what ends the recursion: types
    // that refer to each other find the entry already made, even if its attributes are still being
    // added.
    VYNLQBrowserCompositeType_var existing;
    dictionary->getTypeForKey(existing, name);
    if (!!existing) return existing;
  }

  // The base type is built first, up the host's super-type chain; a super type already on
  // the way closes a cycle when its own chain leads back here, and the type that would close
  // it gets no base type. Being on the way alone is no cycle: nested loads and attributes
  // also reach types below one that still waits for its base.
  VYNLQBrowserFeatureType_var baseType;
  // Types are compared by their implementation object, because two handles to one type need not be
  // equal as pointers.
  VYNBaseUnknown* self = ioContext.hostType->GetImpl(0);
  auto superType = VYNIType_var::Adopt(ioContext.hostType->GetSuperType());
  if (!!superType) {
    VYNBaseUnknown* super = superType->GetImpl(0);
    // With A's super type B and B's super type A, building A puts A on the list and starts B. A is
    // then on the list and a kind of B, so B gets no base and A gets B. In contrast, let C wait
    // for its base P, and P have an attribute of type D whose super type is C: C is on the list
    // but is no kind of D, so D still gets C as its base.
    const bool closesCycle =
        std::find(_superTypesOnTheWay.begin(), _superTypesOnTheWay.end(), super) != _superTypesOnTheWay.end() &&
        superType->IsaKindOf(ioContext.hostType);
    // A type that is its own super type is caught by the first test and gets no base.
    if (super != self && !closesCycle) {
      // The list holds only types whose base is being looked up. The entry goes as soon as that
      // lookup returns, before this type's own attributes are read, so they do not find it there.
      _superTypesOnTheWay.push_back(self);
      VYNLQBrowserType_var found = FindFeatureTypeInPackages(ioContext, superType);
      _superTypesOnTheWay.pop_back();
      // A super type that cannot be found or built costs only the base: the type itself is still
      // made.
      if (!!found && found->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) baseType = found;
    }
  }

  VYNUnicodeString internalName;
  dictionary->getInternalName(internalName);
  const VYNUnicodeString packageCatalog = "VYNPackage" + internalName;
  // This call has to place the type in the dictionary, since nothing below does. It must come
  // before the attributes and methods: if A has an attribute of type B and B one of type A, the
  // lookup for B's attribute finds A by name and stops there, where otherwise it would start
  // building A again.
  auto featureType = VYNLQBrowserFeatureType_var::Adopt(ioContext.factory->getVYNLQBrowserFeatureTypeInDictionnary(
      *ioContext.description, name, baseType, ioContext.dictionary, "", packageCatalog));
  VYNLQBrowserFeatureType* built = featureType;
  if (built == nullptr) return VYNLQBrowserType_var();

  VYNMsgCatalog comments;
  // Comments are found by key. For type Gear in package Mech the catalog is VYNPackageMech, with
  // Gear.Comment for the type and Gear.Teeth.Comment for its attribute Teeth. The outcome of the
  // load is not tested, so the messages are asked for either way.
  loadPackageCatalog(comments, packageCatalog);
  built->setDescription(comments.GetCatalogMsg((name + ".Comment").ConvertToChar()).BuildMessage());

  if (VYNIAttributesDescription_var attributes = ioContext.hostType.Get(); !!attributes) {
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
    for (const VYNAttributeInfos& info : infos) {
      if (typeDebugMode() == 0 && !info.IsVisible()) continue;
      const VYNIType_var attributeType = info.Type();
      if (!attributeType) continue;
      VYNUnicodeString attributeTypeName;
      attributeType->GetName(attributeTypeName);

      VYNLQBrowserCompositeType_var entry;
      // The first kind that matches wins, and a standard type that is null is passed over.
      // Attributes whose type is neither in the table nor a kind of Feature are shown as String.
      const Kind* kind = std::find_if(std::begin(kinds), std::end(kinds),
                                      [&](const Kind& k) { return !!k.type && attributeType->IsaKindOf(k.type); });
      if (kind != std::end(kinds)) {
        entry = VYNLQBrowserSimpleType_var::Adopt(ioContext.factory->getVYNLQBrowserSimpleType(
            *ioContext.description, attributeTypeName, kind->valueType, "", ""));
      } else if (!!featureKind && attributeType->IsaKindOf(featureKind)) {
        // May build the target, and through it further types, before this loop goes on. The
        // attribute gets a reference entry and not the target itself, so that the description and
        // the read-only mark set below belong to the attribute and leave the type alone.
        VYNLQBrowserFeatureType_var target = FindFeatureTypeInPackages(ioContext, attributeType);
        if (!!target && target->IsAKindOf(VYNLQBrowserFeatureType::ClassName()))
          entry = VYNLQBrowserFeatureTypeReference_var::Adopt(
              ioContext.factory->getVYNLQBrowserFeatureTypeReference(*ioContext.description, attributeTypeName, target));
      } else {
        entry = VYNLQBrowserSimpleType_var::Adopt(ioContext.factory->getVYNLQBrowserSimpleType(
            *ioContext.description, attributeTypeName, VYNLQBrowserSimpleType::String, "", ""));
      }
      // Reached when a feature type could not be found or built, or when the factory gave no
      // entry; the attribute is then left out and the loop goes on.
      if (!entry) continue;
      entry->setDescription(comments.GetCatalogMsg((name + "." + info.Name() + ".Comment").ConvertToChar()).BuildMessage());
      if (!info.IsWritable()) entry->SetWriteable(0);
      built->addAttributeTypeForKey(entry, info.Name());
    }
  }

  // Methods whose object is exactly this host type, from every package. A copy: adding an
  // entry can load other feature types, which may rebuild the index.
  const std::vector<VYNIPymSignature_var> methods =
      methodsOfObjectType(*ioContext.typeDictionary, *ioContext.packageNames, ioContext.hostType);
  for (const VYNIPymSignature_var& signature : methods)
    AddMethodEntry(ioContext.factory, *ioContext.description, featureType, signature);
  return featureType;
}

// Takes the first package in list order that declares a type of this name, and answers the feature
// type from that package's dictionary, building it there if need be. The match is by name, so when
// two packages declare the same name the order of the list decides. Both super types and attribute
// types come through here.
VYNLQBrowserType_var VYNLQReferenceDescription::FindFeatureTypeInPackages(ReferenceLoadContext& iContext,
                                                                            const VYNIType_var& iHostType) {
  if (!iHostType) return VYNLQBrowserType_var();
  VYNUnicodeString name;
  iHostType->GetName(name);

  VYNLQBrowserDictionnary_var dictionary;
  for (const VYNUnicodeString& package : *iContext.packageNames) {
    VYNIType_var found;
    if (FAILED((*iContext.typeDictionary)->FindTypeInPackage(name, package, found, false)) || !found) continue;
    dictionary = VYNLQBrowserDictionnary_var::Adopt(
        iContext.factory->getVYNLQBrowserDictionnary(*iContext.description, GetPackageNLSName(package), package));
    // If the dictionary could not be had, the search goes on with the next package that declares
    // the name.
    if (!!dictionary) break;
  }
  if (!dictionary) {
    // A type that no package declares still needs a dictionary to be built in; all such types
    // share this one.
    dictionary = VYNLQBrowserDictionnary_var::Adopt(
        iContext.factory->getVYNLQBrowserDictionnary(*iContext.description, "DefaultPackage", "DefaultPackage"));
    if (!dictionary) return VYNLQBrowserType_var();
  }

  VYNLQBrowserCompositeType_var existing;
  dictionary->getTypeForKey(existing, name);
  if (!!existing) {
    // Another kind of entry may already hold this name. The answer is then null, and no feature
    // type is built under a key that is taken.
    if (existing->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) return existing;
    return VYNLQBrowserType_var();
  }
  // A fresh context keeps the caller's host type and dictionary as they are, which
  // BuildFeatureType still needs after looking up a base or an attribute type. The pointers are
  // shared, since all levels work on the same dictionary, factory and packages.
  ReferenceLoadContext inner;
  inner.typeDictionary = iContext.typeDictionary;
  inner.factory = iContext.factory;
  inner.packageNames = iContext.packageNames;
  inner.description = iContext.description;
  inner.hostType = iHostType;
  inner.dictionary = dictionary;
  inner.createInDictionary = 1;
  return BuildFeatureType(inner);
}

// --- Methods and functions --------------------------------------------------------------------

const std::vector<VYNIPymSignature_var>& VYNLQReferenceDescription::methodsOfObjectType(
    VYNITypeDictionary_var& ioTypeDictionary, const VYNListValVYNUnicodeString& iPackages,
    const VYNIType_var& iHostType) {
  // The function answers a reference, so the empty result has to outlive the call.
  static const std::vector<VYNIPymSignature_var> none;
  if (!ioTypeDictionary || !iHostType) return none;
  // The host's answers do not change while its type dictionary lives; the index keeps that
  // dictionary, so a new knowledge base can never be mistaken for the one indexed.
  const bool current = _methodIndex != nullptr &&
                       _methodIndex->typeDictionary.Get()->GetImpl(0) == ioTypeDictionary.Get()->GetImpl(0) &&
                       _methodIndex->packages.Size() == iPackages.Size() &&
                       std::equal(iPackages.begin(), iPackages.end(), _methodIndex->packages.begin());
  // The index answers for all types after one pass over the signatures, where a search per type
  // would list every package's methods again. It is rebuilt when the type dictionary is another
  // object or the packages differ in number, name or order. Their sizes are compared first because
  // std::equal reads as many names from the second list as the first one has.
  if (!current) {
    auto index = std::make_unique<MethodIndex>();
    index->typeDictionary = ioTypeDictionary;
    index->packages = iPackages;
    for (const VYNUnicodeString& package : iPackages) {
      VYNListValVYNBaseUnknown_var signatures;
      if (FAILED(ioTypeDictionary->ListMethods(package, signatures))) continue;
      for (const VYNBaseUnknown_var& element : signatures) {
        VYNIPymSignature_var signature = element.Get();
        // The first argument of a method is the object it works on, so a method with arguments
        // (Gear, Real) is filed under Gear. Functions, and signatures without arguments, have no
        // such object and are skipped.
        if (!signaturePassesFlagTests(signature) || signature->Kind() != VYNPymSignatureKind::Method ||
            signature->ArgumentCount() < 1)
          continue;
        VYNListValVYNBaseUnknown_var arguments;
        signature->Arguments(arguments);
        if (arguments.Size() < 1) continue;
        VYNIPymArg_var first = arguments[1].Get();
        if (!first) continue;
        VYNIType_var objectType = first->Type();
        if (!objectType) continue;
        index->byObjectType[objectType->GetImpl(0)].push_back(signature);
        // The index is keyed by plain addresses. Keeping a handle to each object type keeps those
        // addresses in use; without it a type could be freed and another one made at the same
        // address, which would then be given the wrong methods.
        index->objectTypes.push_back(objectType);
      }
    }
    // Put in place only when complete. This destroys the former index and with it the lists that
    // earlier calls answered by reference, so a caller that may cause another lookup must copy its
    // list first, as BuildFeatureType does.
    _methodIndex = std::move(index);
  }
  auto found = _methodIndex->byObjectType.find(iHostType->GetImpl(0));
  return found == _methodIndex->byObjectType.end() ? none : found->second;
}

// One of the listed flags is enough, but the availability must be non-zero as well. Null is
// answered with false, so callers need no test of their own before they read the kind.
bool VYNLQReferenceDescription::signaturePassesFlagTests(const VYNIPymSignature_var& iSignature) {
  if (!iSignature) return false;
  if ((iSignature->Flags() & VYNPymSignatureListedFlags) == 0) return false;
  return iSignature->Availability().Value() != 0;
}

// Adds the name test to the flag tests, for addPackageSignatures, where the name becomes part of
// the entries.
bool VYNLQReferenceDescription::SignatureIsListed(const VYNIPymSignature_var& iSignature) {
  return signaturePassesFlagTests(iSignature) && !iSignature->Name().IsEmpty();
}

// Overwrites the host type and the flag in the caller's context, so each signature needs a context
// of its own. The dictionary may stay unset: with the flag at 0 the type is looked for in the
// packages and that field is not read. Null is answered when there is no first argument or its
// type cannot be found.
VYNLQBrowserType_var VYNLQReferenceDescription::methodTarget(ReferenceLoadContext& iContext,
                                                               const VYNIPymSignature_var& iSignature) {
  if (iSignature->ArgumentCount() < 1) return VYNLQBrowserType_var();
  VYNListValVYNBaseUnknown_var arguments;
  iSignature->Arguments(arguments);
  if (arguments.Size() < 1) return VYNLQBrowserType_var();
  VYNIPymArg_var first = arguments[1].Get();
  if (!first) return VYNLQBrowserType_var();
  iContext.hostType = first->Type();
  iContext.createInDictionary = 0;
  return BuildFeatureType(iContext);
}

// For the name "Size" and the text "Gear.Size()", the entry is labelled and keyed "Size()", the
// factory is given "->Gear.Size()", and the description reads "Gear->Size()". A method can arrive
// twice, from the index in BuildFeatureType and from addPackageSignatures, and has the same key
// both times.
void VYNLQReferenceDescription::AddMethodEntry(VYNLQBrowserTypeFactory* iFactory,
                                                 const VYNILQBrowserDescription_var& iDescription,
                                                 const VYNLQBrowserFeatureType_var& iFeatureType,
                                                 const VYNIPymSignature_var& iSignature) {
  VYNLQBrowserFeatureType* target = iFeatureType;
  if (target == nullptr || !iSignature) return;
  const VYNUnicodeString name = iSignature->Name();
  const VYNUnicodeString text = iSignature->Text();
  auto entry = VYNLQBrowserSimpleType_var::Adopt(
      iFactory->getVYNLQBrowserSimpleType(iDescription, name + "()", VYNLQBrowserSimpleType::Described, "->" + text, name));
  if (!entry) return;
  VYNUnicodeString description = text;
  description.ReplaceSubString(".", "->");
  entry->setDescription(description);
  target->addAttributeTypeForKey(entry, name + "()");
}

// Keyed by the whole text and not by the name, so functions of one name with different arguments
// get separate keys. The target is a package's dictionary when LoadDictionary runs and a page of
// the Functions dictionary when LoadFeatureType does; the conversion that gives a non-null pointer
// tells which.
void VYNLQReferenceDescription::AddFunctionEntry(VYNLQBrowserTypeFactory* iFactory,
                                                   const VYNILQBrowserDescription_var& iDescription,
                                                   const VYNLQBrowserType_var& iTarget,
                                                   const VYNIPymSignature_var& iSignature) {
  if (!iTarget || !iSignature) return;
  const VYNUnicodeString text = iSignature->Text();
  auto entry = VYNLQBrowserSimpleType_var::Adopt(
      iFactory->getVYNLQBrowserSimpleType(iDescription, text, VYNLQBrowserSimpleType::Described, "", iSignature->Name()));
  if (!entry) return;
  entry->setDescription(text);
  if (VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(iTarget)) {
    dictionary->addTypeForKey(entry, text);
    return;
  }
  if (VYNLQBrowserFeatureType* featureType = VYNLQBrowserFeatureType_var(iTarget)) featureType->addAttributeTypeForKey(entry, text);
}

HRESULT VYNLQReferenceDescription::LoadFeatureType(const VYNLQBrowserFeatureType_var& iFeatureType) {
  // Held back while types are being read, and not used in mode 1. Neither is a failure, hence
  // S_OK.
  if (_loadingDictionary != 0 || _mode == 1) return S_OK;
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) return E_FAIL;
  VYNLQBrowserFeatureType* featureType = iFeatureType;
  if (featureType == nullptr) return E_FAIL;
  VYNUnicodeString package;
  if (FAILED(featureType->GetRefName(package))) return E_FAIL;
  VYNITypeDictionary_var typeDictionary = VYNGlobalFunctions::GetTypeDictionary();
  if (!typeDictionary) return E_FAIL;
  typeDictionary->PreparePackage(package);
  VYNListValVYNUnicodeString packages;
  typeDictionary->ListPackages(packages);

  askWholeMethodList();
  // A package's page of functions shows the functions of every package of that display name;
  // the other packages' turns only read their signatures.
  const VYNLQBrowserType_var page = iFeatureType;
  // The page is captured once and answered for each function, so functions of the merged packages
  // land on the same page as those of its own package.
  addPackageSignatures(package, typeDictionary, factory, packages, [&] { return page; });
  for (const VYNUnicodeString& other : packagesSharingDisplayName(package, packages))
    addPackageSignatures(other, typeDictionary, factory, packages, [&] { return page; });
  return S_OK;
}

// Sends each listed signature to its place: a method to the type of its first argument, whichever
// package declares that type, and a function to the target that the caller supplies. Loading a
// page of functions can therefore also build types and add methods to them. A package whose
// signatures cannot be listed adds nothing, and the caller is not told.
void VYNLQReferenceDescription::addPackageSignatures(const VYNUnicodeString& iPackage,
                                                       VYNITypeDictionary_var& ioTypeDictionary,
                                                       VYNLQBrowserTypeFactory* iFactory,
                                                       VYNListValVYNUnicodeString& ioPackages,
                                                       const std::function<VYNLQBrowserType_var()>& iFunctionTarget) {
  VYNListValVYNBaseUnknown_var signatures;
  if (FAILED(ioTypeDictionary->ListMethods(iPackage, signatures))) return;
  VYNILQBrowserDescription_var self = this;
  for (const VYNBaseUnknown_var& element : signatures) {
    VYNIPymSignature_var signature = element.Get();
    if (!SignatureIsListed(signature)) continue;
    const int kind = signature->Kind();
    if (kind == VYNPymSignatureKind::Method) {
      ReferenceLoadContext context;
      context.typeDictionary = &ioTypeDictionary;
      context.factory = iFactory;
      context.packageNames = &ioPackages;
      context.description = &self;
      VYNLQBrowserFeatureType_var target = methodTarget(context, signature);
      if (!!target && target->IsAKindOf(VYNLQBrowserFeatureType::ClassName()))
        AddMethodEntry(iFactory, self, target, signature);
      continue;
    }
    // Signatures of any kind other than these are dropped here.
    if (kind != VYNPymSignatureKind::Function && kind != VYNPymSignatureKind::OtherFunction) continue;
    VYNLQBrowserType_var target = iFunctionTarget();
    if (!!target) AddFunctionEntry(iFactory, self, target, signature);
  }
}

// With A and B both shown as "Gears" and C as "Bolts", the answer for A is {B}, in the order of
// the package list. A name that is not a package gives an empty answer even if some package is
// shown under it, so a dictionary such as Units takes in no package by its label. Each call loads
// catalogs for the whole list.
std::vector<VYNUnicodeString> VYNLQReferenceDescription::packagesSharingDisplayName(
    const VYNUnicodeString& iPackage, const VYNListValVYNUnicodeString& iPackages) {
  std::vector<VYNUnicodeString> others;
  if (iPackages.Locate(iPackage) == 0) return others;
  const VYNUnicodeString displayName = GetPackageNLSName(iPackage);
  for (const VYNUnicodeString& other : iPackages)
    if (other != iPackage && GetPackageNLSName(other) == displayName) others.push_back(other);
  return others;
}
