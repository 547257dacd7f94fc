#include "VYNKnowledgeBase.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>

#include "VYNKnowledgeObjects.h"
#include "VYNMsgCatalog.h"

namespace {

// Not a smart pointer: a knowledge base left open at exit is not torn down during static
// destruction, when the catalog and class registries may already be gone.
VYNKnowledgeModel* currentModel = nullptr;
std::uint64_t currentGeneration = 0;
std::uint64_t lastGeneration = 0;

template <class Object>
void ReleaseAll(std::vector<Object*>& objects) {
  for (Object* object : objects) object->Release();
  objects.clear();
}

}  // namespace

namespace {

// A knowledge base that is already open refuses another; `errors` says so.
bool refusedAsOneIsOpen(std::vector<std::string>& errors) {
  errors.clear();
  if (currentModel == nullptr) return false;
  errors.emplace_back("a knowledge base is already open");
  return true;
}

}  // namespace

const VYNKnowledgeModel* VYNKnowledgeCurrentModel() { return currentModel; }

// ---------------------------------------------------------------------------------------------
// Model

VYNKnowledgeModel::VYNKnowledgeModel(vynkb::KnowledgeBaseData loaded) : data(std::move(loaded)) {
  const bool linked = LinksFit();
  BuildTypes(!linked);
  if (linked) {
    LinkTypesByPosition();
  } else {
    LinkTypes();
  }
  ResolveChains();
  BuildSignatures(linked);
  std::unordered_map<std::string_view, VYNKnowledgeType*>().swap(typesByUtf8Name);
  // What is kept fits the data, for those who read it (the checker's warnings walk the links).
  if (!linked) data.links = vynkb::KnowledgeLinks{};

  constants.reserve(data.constants.size());
  for (const std::string& name : data.constants) constants.push_back(new VYNKnowledgeConstant(name));
  magnitudes.reserve(data.magnitudes.size());
  for (const vynkb::MagnitudeData& magnitude : data.magnitudes) magnitudes.push_back(new VYNKnowledgeMagnitude(magnitude));

  // Without an installed list every package is installed, and no other name: an index
  // repository that is no package stays uninstalled.
  auto names = std::make_shared<std::unordered_set<std::string>>(data.installed.begin(), data.installed.end());
  if (!data.hasInstalled)
    for (const vynkb::PackageData& package : data.packages) names->insert(package.name);
  std::shared_ptr<const std::unordered_set<std::string>> installed = std::move(names);
  index.reserve(data.index.size());
  for (const vynkb::IndexElementData& element : data.index) {
    VYNListValVYNString repositories;
    for (const std::string& repository : element.repositories) repositories.Append(VYNString(repository));
    index.emplace_back(element.kind, std::move(repositories), installed);
  }

  typeDictionary = new VYNKnowledgeTypeDictionary(this);
  methodDictionary = new VYNKnowledgeMethodDictionary(this);
  equationDictionary = new VYNKnowledgeEquationDictionary(this);
}

VYNKnowledgeModel::~VYNKnowledgeModel() {
  // Every plain pointer between objects is cut before any reference is dropped: an object that
  // a caller still holds must not reach one that is gone.
  for (VYNKnowledgeType* type : types) type->Detach();
  for (VYNKnowledgeSignature* signature : signatures) signature->Detach();
  typeDictionary->Detach();
  methodDictionary->Detach();
  equationDictionary->Detach();

  typeDictionary->Release();
  methodDictionary->Release();
  equationDictionary->Release();
  ReleaseAll(magnitudes);
  ReleaseAll(constants);
  ReleaseAll(signatures);
  ReleaseAll(types);
}

void VYNKnowledgeTypeIndex::Reserve(std::size_t count) {
  std::size_t size = 16;
  while (size < 2 * count) size *= 2;
  std::vector<Slot>(size).swap(_slots);
  _mask = size - 1;
  _count = 0;
}

void VYNKnowledgeTypeIndex::Insert(VYNKnowledgeType* type) {
  if (2 * (_count + 1) > _slots.size()) {
    std::vector<Slot> slots;
    slots.swap(_slots);
    Reserve(slots.size());
    for (const Slot& slot : slots)
      if (slot.type != nullptr) Insert(slot.type);
  }
  const std::size_t hash = std::hash<VYNUnicodeString>()(type->Name());
  std::size_t at = hash & _mask;
  for (; _slots[at].type != nullptr; at = (at + 1) & _mask)
    if (_slots[at].hash == hash && _slots[at].type->Name() == type->Name()) return;
  _slots[at] = {hash, type};
  ++_count;
}

VYNKnowledgeType* VYNKnowledgeTypeIndex::Find(const VYNUnicodeString& name) const {
  if (_slots.empty()) return nullptr;
  const std::size_t hash = std::hash<VYNUnicodeString>()(name);
  for (std::size_t at = hash & _mask; _slots[at].type != nullptr; at = (at + 1) & _mask)
    if (_slots[at].hash == hash && _slots[at].type->Name() == name) return _slots[at].type;
  return nullptr;
}

const VYNKnowledgeType* VYNKnowledgeModel::FindType(const VYNUnicodeString& name) const {
  return typesByName.Find(name);
}

const VYNKnowledgePackage* VYNKnowledgeModel::FindPackage(const VYNUnicodeString& name) const {
  const auto found = packagesByName.find(name);
  return found == packagesByName.end() ? nullptr : &packages[found->second];
}

// The loader's links are used only when they fit the data: as many as its references, each
// naming a type of the model.
bool VYNKnowledgeModel::LinksFit() const {
  const vynkb::KnowledgeLinks& links = data.links;
  if (!links.made) return false;
  std::size_t typeCount = vynkb::StandardTypeNames().size(), references = 0, arguments = 0;
  for (const vynkb::PackageData& package : data.packages) {
    typeCount += package.types.size();
    for (const vynkb::TypeData& type : package.types) references += (type.hasSuper ? 1 : 0) + type.attributes.size();
    for (const vynkb::SignatureData& signature : package.signatures) arguments += signature.arguments.size();
  }
  if (links.types.size() != references || links.arguments.size() != arguments) return false;
  const auto inside = [typeCount](std::uint32_t position) { return position < typeCount; };
  return std::all_of(links.types.begin(), links.types.end(), inside) &&
         std::all_of(links.arguments.begin(), links.arguments.end(), inside);
}

void VYNKnowledgeModel::BuildTypes(bool byUtf8Name) {
  std::size_t declared = 0;
  for (const vynkb::PackageData& package : data.packages) declared += package.types.size();
  const auto& standardNames = vynkb::StandardTypeNames();
  types.reserve(standardNames.size() + declared);
  typesByName.Reserve(standardNames.size() + declared);

  if (byUtf8Name) typesByUtf8Name.reserve(standardNames.size() + declared);
  auto add = [this, byUtf8Name](const std::string& name, const VYNUnicodeString& package, bool instantiable) {
    auto* type = new VYNKnowledgeType(name, &package, instantiable, static_cast<int>(types.size()));
    types.push_back(type);
    typesByName.Insert(type);
    if (byUtf8Name) typesByUtf8Name.emplace(name, type);
    return type;
  };

  for (const std::string& name : standardNames) add(name, noPackage, false);

  packages.reserve(data.packages.size());
  packagesByName.reserve(data.packages.size());
  for (const vynkb::PackageData& packageData : data.packages) {
    VYNKnowledgePackage& package = packages.emplace_back();
    package.name = VYNUnicodeString(packageData.name);
    packagesByName.emplace(package.name, packages.size() - 1);
    package.types.reserve(packageData.types.size());
    for (const vynkb::TypeData& typeData : packageData.types) {
      package.types.push_back(add(typeData.name, package.name, typeData.instantiable));
    }
  }
}

// The loader has checked every name, so a lookup that fails here would be a loader fault; it
// is answered as "no type" rather than trusted blindly.
VYNKnowledgeType* VYNKnowledgeModel::FindTypeWhileBuilding(const std::string& name) const {
  // The names as read, without a decoded copy each; the decoded table answers the rest.
  if (const auto found = typesByUtf8Name.find(name); found != typesByUtf8Name.end()) return found->second;
  return typesByName.Find(VYNUnicodeString(name));
}

void VYNKnowledgeModel::ReserveAttributes() {
  std::size_t count = 0;
  for (const vynkb::PackageData& package : data.packages)
    for (const vynkb::TypeData& type : package.types) count += type.attributes.size();
  attributes.reserve(count);
}

void VYNKnowledgeModel::LinkTypes() {
  ReserveAttributes();
  auto lookup = [this](const std::string& name) { return FindTypeWhileBuilding(name); };
  for (std::size_t p = 0; p < data.packages.size(); ++p) {
    const vynkb::PackageData& packageData = data.packages[p];
    for (std::size_t t = 0; t < packageData.types.size(); ++t) {
      const vynkb::TypeData& typeData = packageData.types[t];
      VYNKnowledgeType* type = packages[p].types[t];
      if (typeData.hasSuper) type->SetSuper(lookup(typeData.super));
      const std::size_t first = attributes.size();
      for (const vynkb::AttributeData& attribute : typeData.attributes) {
        VYNKnowledgeType* attributeType = lookup(attribute.type);
        if (attributeType == nullptr) continue;
        attributes.push_back({&attribute, attributeType});
      }
      type->SetAttributes(attributes.data() + first, attributes.size() - first);
    }
  }
}

// The same links, taken from the loader's positions in the order LinkTypes meets the names.
void VYNKnowledgeModel::LinkTypesByPosition() {
  ReserveAttributes();
  const std::uint32_t* link = data.links.types.data();
  for (std::size_t p = 0; p < data.packages.size(); ++p) {
    const vynkb::PackageData& packageData = data.packages[p];
    for (std::size_t t = 0; t < packageData.types.size(); ++t) {
      const vynkb::TypeData& typeData = packageData.types[t];
      VYNKnowledgeType* type = packages[p].types[t];
      if (typeData.hasSuper) type->SetSuper(types[*link++]);
      const std::size_t first = attributes.size();
      for (const vynkb::AttributeData& attribute : typeData.attributes) attributes.push_back({&attribute, types[*link++]});
      type->SetAttributes(attributes.data() + first, typeData.attributes.size());
    }
  }
}

// Works out, for every type at once, how many distinct types its super-type chain holds and
// whether it reaches Feature. Each chain is followed once, without recursion, so deep chains
// and loops cost linear time.
void VYNKnowledgeModel::ResolveChains() {
  const std::size_t count = types.size();
  const int feature = FindType(VYNUnicodeString("Feature"))->Ordinal();
  std::vector<int> length(count, 0);
  std::vector<char> featureKind(count, 0);
  std::vector<int> pathPosition(count, -1);
  std::vector<int> path;
  std::vector<int> loopOf(count, -1);
  int loops = 0;
  // Each type's super-type by its ordinal (-1: none), read off the types once.
  std::vector<int> supers(count, -1);
  for (std::size_t i = 0; i < count; ++i)
    if (const VYNKnowledgeType* super = types[i]->Super(); super != nullptr) supers[i] = super->Ordinal();

  for (std::size_t start = 0; start < count; ++start) {
    if (length[start] != 0) continue;
    path.clear();
    int node = static_cast<int>(start);
    while (node >= 0 && length[node] == 0 && pathPosition[node] < 0) {
      pathPosition[node] = static_cast<int>(path.size());
      path.push_back(node);
      node = supers[static_cast<std::size_t>(node)];
    }

    std::size_t open = path.size();  // path[0, open) still needs its answer
    int nextLength = 0;
    bool nextFeature = false;
    if (node >= 0 && length[node] == 0) {
      // Back on the current path: the loop's members see exactly the loop. Feature has no
      // super-type, so no loop holds it.
      const auto loopStart = static_cast<std::size_t>(pathPosition[node]);
      const int loopLength = static_cast<int>(path.size() - loopStart);
      for (std::size_t k = loopStart; k < path.size(); ++k) {
        length[path[k]] = loopLength;
        loopOf[path[k]] = loops;
      }
      ++loops;
      open = loopStart;
      nextLength = loopLength;
    } else if (node >= 0) {
      nextLength = length[node];
      nextFeature = featureKind[node] != 0;
    }
    for (std::size_t k = open; k-- > 0;) {
      const int current = path[k];
      length[current] = ++nextLength;
      nextFeature = nextFeature || current == feature;
      featureKind[current] = nextFeature ? 1 : 0;
    }
  }

  for (std::size_t i = 0; i < count; ++i) types[i]->SetChain(length[i], featureKind[i] != 0);
  PlaceChains(supers, loopOf);
}

// Walks the chains downward from every loop member and every type without super type (each
// type below the one it extends), without recursion.
void VYNKnowledgeModel::PlaceChains(const std::vector<int>& supers, const std::vector<int>& loopOf) {
  const std::size_t count = types.size();
  std::vector<VYNKnowledgeType::ChainPlace> places(count);
  const auto superOf = [&supers](std::size_t i) { return supers[i]; };
  for (std::size_t i = 0; i < count; ++i) {
    places[i].owner = this;
    places[i].loop = loopOf[i];
  }

  // The types directly below each type, in order, all in one list: those below type i are
  // below[first[i], first[i + 1]).
  std::vector<std::size_t> first(count + 1, 0);
  std::vector<int> tops;
  const auto extends = [&](std::size_t i) { return loopOf[i] < 0 && superOf(i) >= 0; };
  for (std::size_t i = 0; i < count; ++i) {
    if (extends(i)) {
      ++first[static_cast<std::size_t>(superOf(i)) + 1];
    } else {
      tops.push_back(static_cast<int>(i));
    }
  }
  for (std::size_t i = 0; i < count; ++i) first[i + 1] += first[i];
  std::vector<int> below(first[count]);
  std::vector<std::size_t> filled(first.begin(), first.end() - 1);
  for (std::size_t i = 0; i < count; ++i)
    if (extends(i)) below[filled[static_cast<std::size_t>(superOf(i))]++] = static_cast<int>(i);

  int clock = 0;
  std::vector<std::pair<int, std::size_t>> walk;  // a type and the place in `below` of the next type to enter
  for (int top : tops) {
    const int terminalLoop = places[static_cast<std::size_t>(top)].loop;
    walk.emplace_back(top, first[static_cast<std::size_t>(top)]);
    places[static_cast<std::size_t>(top)].enter = clock++;
    places[static_cast<std::size_t>(top)].terminalLoop = terminalLoop;
    while (!walk.empty()) {
      auto& [node, next] = walk.back();
      if (next == first[static_cast<std::size_t>(node) + 1]) {
        places[static_cast<std::size_t>(node)].leave = clock;
        walk.pop_back();
        continue;
      }
      const int child = below[next++];
      places[static_cast<std::size_t>(child)].enter = clock++;
      places[static_cast<std::size_t>(child)].terminalLoop = terminalLoop;
      walk.emplace_back(child, first[static_cast<std::size_t>(child)]);
    }
  }
  for (std::size_t i = 0; i < count; ++i) types[i]->SetChainPlace(places[i]);
}

void VYNKnowledgeModel::BuildSignatures(bool linked) {
  std::size_t total = 0;
  for (const vynkb::PackageData& package : data.packages) total += package.signatures.size();
  signatures.reserve(total);
  const std::uint32_t* link = data.links.arguments.data();
  for (std::size_t p = 0; p < data.packages.size(); ++p) {
    packages[p].signatures.reserve(data.packages[p].signatures.size());
    for (const vynkb::SignatureData& signatureData : data.packages[p].signatures) {
      std::vector<VYNKnowledgeType*> arguments;
      arguments.reserve(signatureData.arguments.size());
      for (const std::string& argument : signatureData.arguments)
        arguments.push_back(linked ? types[*link++] : FindTypeWhileBuilding(argument));
      auto* signature = new VYNKnowledgeSignature(signatureData, std::move(arguments));
      signatures.push_back(signature);
      packages[p].signatures.push_back(signature);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

bool VYNKnowledgeBase::Open(const std::filesystem::path& folder, std::vector<std::string>& errors) {
  if (refusedAsOneIsOpen(errors)) return false;
  vynkb::KnowledgeBaseData data;
  if (!vynkb::LoadKnowledgeBaseData(folder, data, errors)) return false;
  return Open(folder, std::move(data), errors);
}

bool VYNKnowledgeBase::Open(const std::filesystem::path& folder, vynkb::KnowledgeBaseData data,
                            std::vector<std::string>& errors) {
  if (refusedAsOneIsOpen(errors)) return false;
  auto* model = new VYNKnowledgeModel(std::move(data));
  // An absolute root keeps the catalogs reachable if the working folder changes while open.
  std::error_code ignored;
  std::filesystem::path root = std::filesystem::absolute(folder, ignored);
  if (root.empty()) root = folder;
  model->catalogRoot = root;
  VYNCatalogRoots::Prepend(root);
  currentModel = model;
  currentGeneration = ++lastGeneration;
  return true;
}

void VYNKnowledgeBase::Close() {
  if (currentModel == nullptr) return;
  VYNKnowledgeModel* model = std::exchange(currentModel, nullptr);
  currentGeneration = 0;
  VYNCatalogRoots::Remove(model->catalogRoot);
  delete model;
}

bool VYNKnowledgeBase::IsOpen() { return currentModel != nullptr; }

std::uint64_t VYNKnowledgeBase::Generation() { return currentGeneration; }

const vynkb::KnowledgeBaseData* VYNKnowledgeBase::Data() { return currentModel ? &currentModel->data : nullptr; }

VYNKnowledgeBase::Counts VYNKnowledgeBase::GetCounts() {
  if (currentModel == nullptr) return {};
  const auto standard = vynkb::StandardTypeNames().size();
  return {static_cast<int>(currentModel->packages.size()), static_cast<int>(currentModel->types.size() - standard),
          static_cast<int>(currentModel->signatures.size())};
}
