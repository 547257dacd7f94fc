/*
 * Answers questions about the types of the open knowledge base: their names, super types,
 * attributes and packages, and which types a package holds. Small adapters carry the extra
 * interfaces and forward to the type or dictionary behind them. The model must have set a type's
 * super type, chain place and attributes before callers ask, and it calls Detach before dropping
 * its references. From then on a type that is still held knows just its own name and package, and
 * the dictionary's methods return E_FAIL.
 */
#include <span>
#include <utility>

#include "VYNKnowledgeObjects.h"

namespace {

class VYNKnowledgeTypeAttributes final : public VYNAdapter<VYNIAttributesDescription> {
 public:
  explicit VYNKnowledgeTypeAttributes(VYNKnowledgeType* type) : VYNAdapter(type), _type(type) {}
  HRESULT ListAttributes(VYNListValVYNAttributeInfos& list, int) override { return _type->ListAttributes(list); }

 private:
  VYNKnowledgeType* _type;
};

// The answer can be a constant because QueryInterface makes this adapter for instantiable types
// alone; for other types the query itself fails.
class VYNKnowledgeTypeInstanciation final : public VYNAdapter<VYNIInstanciation> {
 public:
  explicit VYNKnowledgeTypeInstanciation(VYNKnowledgeType* type) : VYNAdapter(type) {}
  int IsInstanciable() const override { return 1; }
};

class VYNKnowledgeDictionaryIndex final : public VYNAdapter<VYNITypeDictionaryInternal> {
 public:
  explicit VYNKnowledgeDictionaryIndex(VYNKnowledgeTypeDictionary* dictionary)
      : VYNAdapter(dictionary), _dictionary(dictionary) {}
  HRESULT VisitIndex(VYNPymDictionaryIndexVisitor& visitor) override { return _dictionary->VisitIndex(visitor); }

 private:
  VYNKnowledgeTypeDictionary* _dictionary;
};

class VYNKnowledgeDictionaryBrowse final : public VYNAdapter<VYNIBrowseTypeDictionary> {
 public:
  explicit VYNKnowledgeDictionaryBrowse(VYNKnowledgeTypeDictionary* dictionary)
      : VYNAdapter(dictionary), _dictionary(dictionary) {}
  HRESULT ListBrowsableTypes(const VYNUnicodeString& package, VYNListValVYNIType_var& types,
                             bool instantiableOnly) override {
    return _dictionary->ListBrowsableTypes(package, types, instantiableOnly);
  }

 private:
  VYNKnowledgeTypeDictionary* _dictionary;
};

// The model is reached through const pointers while handles need a mutable object. The cast is
// well defined because the model stores its types as non-const.
VYNIType_var Handle(const VYNKnowledgeType* type) {
  return VYNIType_var(const_cast<VYNKnowledgeType*>(type));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Types

VYN_IMPLEMENT_CLASS_IN(VYNKnowledgeType, VYNIType, "VYNNull", "Host")

VYNKnowledgeType::VYNKnowledgeType(VYNUnicodeString name, const VYNUnicodeString* package, bool instantiable, int ordinal)
    : _name(std::move(name)), _package(package), _ordinal(ordinal), _instantiable(instantiable) {}

// Written out rather than with the table macros: which tear-offs a type offers depends on the
// type, not only on its class.
HRESULT VYNKnowledgeType::QueryInterface(const IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (iid == VYNIType::ClassId()) {
    // Here the caller gets the type itself, so its count must go up. The adapters below are new
    // objects made for each query and are handed over without a further AddRef.
    AddRef();
    *out = static_cast<VYNIType*>(this);
    return S_OK;
  }
  if (iid == VYNIAttributesDescription::ClassId()) {
    // False until SetChain has run, so a type whose chain is not yet resolved offers no
    // attributes. Detach leaves the flag alone: a detached feature type still gives out the
    // adapter, whose list is then empty.
    if (!_featureKind) return E_NOINTERFACE;
    *out = static_cast<VYNIAttributesDescription*>(new VYNKnowledgeTypeAttributes(this));
    return S_OK;
  }
  if (iid == VYNIInstanciation::ClassId()) {
    if (!_instantiable) return E_NOINTERFACE;
    *out = static_cast<VYNIInstanciation*>(new VYNKnowledgeTypeInstanciation(this));
    return S_OK;
  }
  return VYNIType::QueryInterface(iid, out);
}

HRESULT VYNKnowledgeType::GetName(VYNUnicodeString& oName) const {
  oName = _name;
  return S_OK;
}

// Answers from the numbers in ChainPlace without walking the super types, so the cost does not
// grow with the chain and a loop in it cannot trap the call.
bool VYNKnowledgeType::IsaKindOf(const VYNIType_var& type) const {
  VYNIType* other = type.Get();
  if (other == nullptr) return false;
  const VYNBaseUnknown* target = other->GetImpl(0);
  // Tested before the owners are compared, so that a detached type, whose owner is null, still
  // counts as a kind of itself.
  if (target == static_cast<const VYNBaseUnknown*>(this)) return true;
  // Only a type of the same open model can stand on this type's chain.
  const auto* candidate = dynamic_cast<const VYNKnowledgeType*>(target);
  if (candidate == nullptr || _place.owner == nullptr || candidate->_place.owner != _place.owner) return false;
  // A loop member is on every chain that ends in its loop; any other type is on the chains of
  // the types below it, which a walk down the chains visits between entering and leaving it.
  if (candidate->_place.loop >= 0) return _place.terminalLoop == candidate->_place.loop;
  // The upper bound is exclusive. If a type spans 0 to 3 and two types below it span 1 to 2 and 2
  // to 3, the first of these is a kind of the top one (0 <= 1 < 3), but the second is not a kind
  // of the first, since 2 < 2 fails.
  return candidate->_place.enter <= _place.enter && _place.enter < candidate->_place.leave;
}

// The caller receives a reference of its own and has to release it. Null means a type without
// super type, or a detached one.
VYNIType* VYNKnowledgeType::GetSuperType() const {
  if (_super == nullptr) return nullptr;
  _super->AddRef();
  return _super;
}

VYNUnicodeString VYNKnowledgeType::GetPackageName() const { return *_package; }

HRESULT VYNKnowledgeType::ListAttributes(VYNListValVYNAttributeInfos& list) const {
  // A detached type has a null block and a count of 0, which makes an empty span: nothing is
  // appended and the result is still S_OK.
  for (const Attribute& attribute : std::span(_attributes, _attributeCount)) {
    const vynkb::AttributeData& data = *attribute.data;
    list.Append(VYNAttributeInfos(VYNUnicodeString(data.name), Handle(attribute.type), data.visible, data.writable));
  }
  return S_OK;
}

void VYNKnowledgeType::Detach() {
  // The model's reference is the last one unless a caller holds the type: only then does the
  // type outlive the package's name, and it keeps a copy.
  if (GetRefCount() > 1) {
    // Copy first, then redirect: in the other order the name would be read from the still empty
    // member.
    _keptPackage = *_package;
    _package = &_keptPackage;
  }
  _super = nullptr;
  _chainLength = 1;
  // Clears the owner too, so this type no longer matches others in IsaKindOf, on either side of
  // the question. The owner is a bare address, which a later model could come to occupy.
  _place = ChainPlace{};
  _attributes = nullptr;
  _attributeCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Type dictionary

VYN_IMPLEMENT_CLASS_IN(VYNKnowledgeTypeDictionary, VYNITypeDictionary, "VYNNull", "Host")

VYN_INTERFACE_MAP_BEGIN(VYNKnowledgeTypeDictionary)
VYN_INTERFACE_ENTRY(VYNITypeDictionary)
VYN_INTERFACE_TEAROFF(VYNITypeDictionaryInternal, VYNKnowledgeDictionaryIndex)
VYN_INTERFACE_TEAROFF(VYNIBrowseTypeDictionary, VYNKnowledgeDictionaryBrowse)
VYN_INTERFACE_MAP_END(VYNITypeDictionary)

HRESULT VYNKnowledgeTypeDictionary::ListPackages(VYNListValVYNUnicodeString& names) {
  if (_model == nullptr) return E_FAIL;
  for (const VYNKnowledgePackage& package : _model->packages) names.Append(package.name);
  return S_OK;
}

// Ignores the flags and lists instantiable and other types alike; an unknown package gives S_OK
// and no types.
HRESULT VYNKnowledgeTypeDictionary::ListTypes(const VYNUnicodeString& package, VYNListValVYNIType_var& types, int) {
  return ListBrowsableTypes(package, types, false);
}

// Loads nothing; it just checks that the model has the package. An unknown name fails here,
// whereas ListTypes and ListMethods accept it and add nothing.
HRESULT VYNKnowledgeTypeDictionary::PreparePackage(const VYNUnicodeString& package) {
  if (_model == nullptr || _model->FindPackage(package) == nullptr) return E_FAIL;
  return S_OK;
}

HRESULT VYNKnowledgeTypeDictionary::FindType(const VYNUnicodeString& name, VYNIType_var& type) {
  // Cleared before any check, so that a failed lookup cannot leave the caller with the handle from
  // an earlier one.
  type = VYNIType_var();
  if (_model == nullptr) return E_FAIL;
  const VYNKnowledgeType* found = _model->FindType(name);
  if (found == nullptr) return E_FAIL;
  type = Handle(found);
  return S_OK;
}

HRESULT VYNKnowledgeTypeDictionary::FindTypeInPackage(const VYNUnicodeString& name, const VYNUnicodeString& package,
                                                      VYNIType_var& type, bool) {
  type = VYNIType_var();
  if (_model == nullptr) return E_FAIL;
  const VYNKnowledgeType* found = _model->FindType(name);
  // Package names are never empty, so a standard type (package "") matches no package.
  if (found == nullptr || package.IsEmpty() || !(found->GetPackageName() == package)) return E_FAIL;
  type = Handle(found);
  return S_OK;
}

HRESULT VYNKnowledgeTypeDictionary::ListMethods(const VYNUnicodeString& package,
                                                VYNListValVYNBaseUnknown_var& signatures) {
  if (_model == nullptr) return E_FAIL;
  const VYNKnowledgePackage* found = _model->FindPackage(package);
  if (found == nullptr) return S_OK;
  for (VYNKnowledgeSignature* signature : found->signatures) signatures.Append(VYNBaseUnknown_var(signature));
  return S_OK;
}

HRESULT VYNKnowledgeTypeDictionary::VisitIndex(VYNPymDictionaryIndexVisitor& visitor) {
  if (_model == nullptr) return E_FAIL;
  for (const VYNPymDictionaryIndexElement& element : _model->index) {
    // Asked before each element, the first included, so a visitor can stop the walk at any point;
    // stopping early still returns S_OK.
    if (visitor.isEndOfVisit()) break;
    if (visitor.acceptKind(element.getKind())) visitor.visit(element);
  }
  return S_OK;
}

HRESULT VYNKnowledgeTypeDictionary::ListBrowsableTypes(const VYNUnicodeString& package, VYNListValVYNIType_var& types,
                                                       bool instantiableOnly) {
  if (_model == nullptr) return E_FAIL;
  const VYNKnowledgePackage* found = _model->FindPackage(package);
  if (found == nullptr) return S_OK;
  for (const VYNKnowledgeType* type : found->types) {
    if (instantiableOnly && !type->IsInstantiable()) continue;
    types.Append(Handle(type));
  }
  return S_OK;
}

VYNITypeDictionary_var VYNGlobalFunctions::GetTypeDictionary() {
  const VYNKnowledgeModel* model = VYNKnowledgeCurrentModel();
  if (model == nullptr) return VYNITypeDictionary_var();
  // The handle may outlive the model: Detach nulls the dictionary's pointer, and later calls
  // return E_FAIL instead of reading freed data.
  return VYNITypeDictionary_var(model->typeDictionary);
}

// ---------------------------------------------------------------------------------------------
// Standard types

namespace {

// Positions in vynkb::StandardTypeNames, which the model keeps at the front of its types.
enum StandardType { kReal, kInteger, kString, kBoolean, kLength, kAngle, kEnum, kDimension, kFeature };

// Uses the enumerator as an index, so kReal reads types[0] and kFeature types[8]. The enumerators
// must keep the order of StandardTypeNames, and the model must have put those types first; a name
// inserted there without a matching enumerator would shift the later answers.
VYNIType_var Standard(StandardType which) {
  const VYNKnowledgeModel* model = VYNKnowledgeCurrentModel();
  if (model == nullptr) return VYNIType_var();
  return Handle(model->types[static_cast<std::size_t>(which)]);
}

}  // namespace

// This and the getters below ask the current model on each call and return a null handle when none
// is open. A handle kept from a closed model is not the type returned after another one opens, and
// IsaKindOf does not match the two.
VYNIType_var VYNParmDictionary::RealType() { return Standard(kReal); }
VYNIType_var VYNParmDictionary::IntegerType() { return Standard(kInteger); }
VYNIType_var VYNParmDictionary::StringType() { return Standard(kString); }
VYNIType_var VYNParmDictionary::BooleanType() { return Standard(kBoolean); }
VYNIType_var VYNParmDictionary::LengthType() { return Standard(kLength); }
VYNIType_var VYNParmDictionary::AngleType() { return Standard(kAngle); }
VYNIType_var VYNParmDictionary::EnumType() { return Standard(kEnum); }
VYNIType_var VYNParmDictionary::DimensionType() { return Standard(kDimension); }
VYNIType_var VYNParmDictionary::FeatureType() { return Standard(kFeature); }
