#include "VYNModelWalk.h"

#include <string>
#include <unordered_set>

#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNKnowledgeBase.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserFeatureTypeReference.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQBrowserNames.h"

namespace {

using Entries = std::vector<std::pair<VYNUnicodeString, VYNBaseUnknown_var>>;

Entries dictionaries() {
  const VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(table);
  return VYNModelTableEntries(table);
}

Entries typesOf(VYNLQBrowserDictionnary* dictionary) {
  const VYNHashDicVYNLQBrowserCompositeType* types = nullptr;
  dictionary->getTypes(types);
  return VYNModelTableEntries(types);
}

// Calls `read` on each of a feature type's own attributes and methods (the inherited ones
// left out) with its key, in the order of the table. The table is the caller's own, made
// for this call, so reading an entry cannot change it: it is walked in place, with no copy
// of its keys.
template <class Read>
void forEachAttribute(VYNLQBrowserFeatureType* featureType, Read read) {
  VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
  featureType->getAttributes(table, 0);
  if (table == nullptr) return;
  for (VYNHashCodeIter position = table->CreateIterator(); !position.IsAtEnd(); ++position)
    read(*table->ItemName(position), static_cast<VYNBaseUnknown*>((*table)[position]));
  VYNModelReleaseTable(table);
}

// One round: answers whether anything was read for the first time. `read` only answers
// whether an object was met before.
bool readRound(std::unordered_set<VYNBaseUnknown*>& read) {
  bool readSomething = false;
  for (auto& [name, object] : dictionaries()) {
    VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(object.Get());
    if (dictionary == nullptr) continue;
    if (read.insert(dictionary).second) readSomething = true;
    for (auto& [key, entry] : typesOf(dictionary)) {
      if (!entry->IsAKindOf(VYNLQBrowserFeatureType::ClassName()) || !read.insert(entry.Get()).second) continue;
      readSomething = true;
      VYNLQBrowserFeatureType* featureType = VYNLQBrowserFeatureType_var(entry.Get());
      VYNLQBrowserFeatureType_var base;
      featureType->getBaseType(base);
      forEachAttribute(featureType, [](const VYNUnicodeString&, VYNBaseUnknown*) {});
    }
  }
  return readSomething;
}

std::string utf8(const VYNUnicodeString& text) { return text.ConvertToChar(); }

// The dictionaries whose sections are not the language's types: what their sections are.
enum class Listing { Package, Functions, Units, Constants };

Listing listingOf(const std::string& internalName) {
  if (internalName == VYNLQBrowserNames::kFunctionsDictionary) return Listing::Functions;
  if (internalName == VYNLQBrowserNames::kUnitsDictionary) return Listing::Units;
  if (internalName == VYNLQBrowserNames::kConstantsDictionary) return Listing::Constants;
  return Listing::Package;
}

VYNModelItem readItem(const VYNUnicodeString& key, VYNBaseUnknown* object) {
  auto* entry = static_cast<VYNLQBrowserCompositeType*>(object);
  VYNModelItem read;
  VYNUnicodeString typeName, pastable, description;
  entry->GetTypeName(typeName);
  entry->getPastableText(pastable);
  entry->getDescription(description);
  read.key = utf8(key);
  read.name = read.key;
  read.className = entry->IsA();
  read.typeName = utf8(typeName);
  read.pastableText = utf8(pastable);
  read.description = utf8(description);
  read.writeable = entry->IsWriteable() != 0;
  read.shown = entry->IsShown() != 0;
  // Most entries are simple types and references: their own class answers at once, and
  // neither class is a kind of another of the three.
  const bool isSimple = read.className == VYNLQBrowserSimpleType::ClassName();
  const bool isReference = !isSimple && read.className == VYNLQBrowserFeatureTypeReference::ClassName();
  if (!isSimple && !isReference && entry->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) {
    read.shape = VYNModelShape::FeatureType;
  } else if (isReference || (!isSimple && entry->IsAKindOf(VYNLQBrowserFeatureTypeReference::ClassName()))) {
    read.shape = VYNModelShape::Reference;
    read.featureTypeReference = true;
  } else if (isSimple || entry->IsAKindOf(VYNLQBrowserSimpleType::ClassName())) {
    read.shape = VYNModelShape::Simple;
    if (VYNLQBrowserSimpleType* simple = VYNLQBrowserSimpleType_var(object)) {
      VYNLQBrowserSimpleType::VYNValueType valueType = VYNLQBrowserSimpleType::String;
      if (SUCCEEDED(simple->getValueType(valueType))) read.valueType = valueType;
    }
  }
  if (read.valueType == VYNLQBrowserSimpleType::Described) {
    // A function or a method: what a user calls it is its signature's name.
    VYNUnicodeString refName;
    entry->GetRefName(refName);
    if (!refName.IsEmpty()) read.name = utf8(refName);
  }
  return read;
}

// A method is called by its signature's name alone, empty for a nameless one (listed "()").
void nameMethod(VYNModelItem& method, VYNBaseUnknown* object) {
  VYNUnicodeString refName;
  static_cast<VYNLQBrowserCompositeType*>(object)->GetRefName(refName);
  method.name = utf8(refName);
}

bool isDescribed(const VYNModelItem& item) { return item.valueType == VYNLQBrowserSimpleType::Described; }

// A member of a section listed in `listing`: a unit of a magnitude, a function of a package's
// page of the functions dictionary, a method of a feature type, or an attribute.
void classifyMember(VYNModelItem& member, Listing listing) {
  if (member.valueType == VYNLQBrowserSimpleType::Unit) {
    member.kind = VYNModelKind::Unit;
  } else if (isDescribed(member) && listing == Listing::Functions) {
    member.kind = VYNModelKind::Function;
    member.signature = member.key;
  } else if (isDescribed(member)) {
    // The browser describes a method after its object: "Type->Name(...): Result".
    member.kind = VYNModelKind::Method;
    member.signature = member.description;
  } else {
    member.kind = VYNModelKind::Attribute;
  }
}

VYNModelItem readSection(const VYNUnicodeString& key, VYNBaseUnknown* object, Listing listing) {
  VYNModelItem section = readItem(key, object);
  if (section.shape != VYNModelShape::FeatureType) {
    if (isDescribed(section)) {
      section.kind = VYNModelKind::Function;
      section.signature = section.key;
    }
    return section;
  }
  switch (listing) {
    case Listing::Functions: section.kind = VYNModelKind::Package; break;
    case Listing::Units: section.kind = VYNModelKind::Magnitude; break;
    case Listing::Constants: section.kind = VYNModelKind::Constant; break;
    case Listing::Package: section.kind = VYNModelKind::Type; break;
  }
  VYNLQBrowserFeatureType* featureType = VYNLQBrowserFeatureType_var(object);
  VYNLQBrowserFeatureType_var base;
  featureType->getBaseType(base);
  if (VYNLQBrowserFeatureType* baseType = base) {
    VYNUnicodeString baseName;
    baseType->GetTypeName(baseName);
    section.hasBase = true;
    section.baseTypeName = utf8(baseName);
  }
  forEachAttribute(featureType, [&](const VYNUnicodeString& memberKey, VYNBaseUnknown* member) {
    section.members.push_back(readItem(memberKey, member));
    classifyMember(section.members.back(), listing);
    if (section.members.back().kind == VYNModelKind::Method) nameMethod(section.members.back(), member);
  });
  return section;
}

}  // namespace

Entries VYNModelTableEntries(const VYNHashDicVYNLQBrowserCompositeType* table) {
  Entries entries;
  if (table == nullptr) return entries;
  VYNUnicodeString key;
  for (VYNLQBrowserCompositeType* value = table->Next(nullptr, &key); value != nullptr; value = table->Next(&key, &key))
    entries.emplace_back(key, VYNBaseUnknown_var(static_cast<VYNBaseUnknown*>(value)));
  return entries;
}

void VYNModelReleaseTable(VYNHashDicVYNLQBrowserCompositeType*& table) {
  if (table == nullptr) return;
  // Releasing a value leaves the table as it is: it holds no reference of its own.
  for (VYNHashCodeIter position = table->CreateIterator(); !position.IsAtEnd(); ++position)
    static_cast<VYNBaseUnknown*>((*table)[position])->Release();
  delete table;
  table = nullptr;
}

bool VYNModelSnapshotLeavesBrowsersAlone() {
  const VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(table);
  return table == nullptr || table->Size() == 0;
}

namespace {

VYNILQBrowserDescription_var defaultDescription(int mode) {
  return mode == 1 ? VYNLQBrowserDescriptionServices::CreateDefaultGLQBrowserDescription()
                   : VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription();
}

// Keeps what a walk hands out: the snapshot.
class SnapshotTaker final : public VYNModelVisitor {
 public:
  explicit SnapshotTaker(VYNModelSnapshot& snapshot) : _snapshot(snapshot) {}
  void OnDictionary(const VYNModelDictionary& dictionary) override { _snapshot.dictionaries.push_back(dictionary); }
  void OnSection(const VYNModelDictionary&, VYNModelItem& section) override {
    _snapshot.dictionaries.back().entries.push_back(std::move(section));
  }

 private:
  VYNModelSnapshot& _snapshot;
};

}  // namespace

void VYNWalkModel(VYNILQBrowserDescription_var description, VYNModelVisitor& visitor) {
  if (!description) return;
  description->LoadDictionaries();
  description = VYNILQBrowserDescription_var();
  std::unordered_set<VYNBaseUnknown*> read;
  while (readRound(read)) {
  }
  // The rounds have read everything once: reading it again adds nothing, so each section can
  // be handed out as it is read.
  for (auto& [name, object] : dictionaries()) {
    VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(object.Get());
    if (dictionary == nullptr) continue;
    VYNModelDictionary shown;
    VYNUnicodeString internalName;
    dictionary->getInternalName(internalName);
    shown.displayName = utf8(name);
    shown.internalName = utf8(internalName);
    const Listing listing = listingOf(shown.internalName);
    visitor.OnDictionary(shown);
    for (auto& [key, entry] : typesOf(dictionary)) {
      VYNModelItem section = readSection(key, entry.Get(), listing);
      visitor.OnSection(shown, section);
    }
  }
  VYNLQBrowserTypeFactory::deleteFactory();
}

void VYNWalkModel(int mode, VYNModelVisitor& visitor) { VYNWalkModel(defaultDescription(mode), visitor); }

void VYNWalkSnapshot(const VYNModelSnapshot& snapshot, VYNModelVisitor& visitor) {
  for (const VYNModelDictionary& dictionary : snapshot.dictionaries) {
    const VYNModelDictionary shown{dictionary.displayName, dictionary.internalName, {}};
    visitor.OnDictionary(shown);
    for (const VYNModelItem& section : dictionary.entries) {
      VYNModelItem copy = section;
      visitor.OnSection(shown, copy);
    }
  }
}

VYNModelSnapshot VYNTakeModelSnapshot(VYNILQBrowserDescription_var description, int mode) {
  VYNModelSnapshot snapshot;
  snapshot.mode = mode;
  snapshot.generation = VYNKnowledgeBase::Generation();
  SnapshotTaker taker(snapshot);
  VYNWalkModel(std::move(description), taker);
  return snapshot;
}

VYNModelSnapshot VYNTakeModelSnapshot(int mode) { return VYNTakeModelSnapshot(defaultDescription(mode), mode); }

const char* VYNModelKindName(VYNModelKind kind) {
  switch (kind) {
    case VYNModelKind::Type: return "type";
    case VYNModelKind::Function: return "function";
    case VYNModelKind::Package: return "package";
    case VYNModelKind::Magnitude: return "magnitude";
    case VYNModelKind::Unit: return "unit";
    case VYNModelKind::Constant: return "constant";
    case VYNModelKind::Attribute: return "attribute";
    case VYNModelKind::Method: return "method";
    case VYNModelKind::Other: return "other";
  }
  return "?";
}
