/*
 * Plays the description behind the formula browser from tables that a test fills beforehand. The
 * Add methods only record dictionaries, entries and attributes; the Load methods later turn them
 * into real types through the shared VYNLQBrowserTypeFactory, count the call and return a preset
 * result. Each entry passes through make, which finds its target by way of resolve and
 * findDictionary, so a target must be registered before the entry that names it is loaded.
 * VYNLQBrowserTest drops the factory around each test, and the free Make functions create types
 * directly, without the tables.
 */
#include "VYNLQTestDescription.h"

#include <utility>

namespace vyntest {

VYN_IMPLEMENT_CLASS_IN(VYNLQTestDescription, VYNBaseUnknown, "VYNNull", "Tests")

VYNLQTestEntry VYNLQTestEntry::Simple(std::string name, VYNLQBrowserSimpleType::VYNValueType valueType,
                                      std::string pastableText, std::string refName) {
  // The target and the dictionary keep their defaults, because make does not read them for a
  // simple type.
  VYNLQTestEntry entry;
  entry.kind = Kind::Simple;
  entry.name = std::move(name);
  entry.valueType = valueType;
  entry.pastableText = std::move(pastableText);
  entry.refName = std::move(refName);
  return entry;
}

// The base type travels in the target field as names only. It is looked up when the entry is
// loaded, so the base type need not exist yet when the entry is written.
VYNLQTestEntry VYNLQTestEntry::Feature(std::string name, VYNLQTestTarget baseType, std::string pastableText,
                                       std::string refName) {
  VYNLQTestEntry entry;
  entry.kind = Kind::Feature;
  entry.name = std::move(name);
  entry.target = std::move(baseType);
  entry.pastableText = std::move(pastableText);
  entry.refName = std::move(refName);
  return entry;
}

// Takes no pastable text or reference name, since the factory call for a reference has no place
// for them.
VYNLQTestEntry VYNLQTestEntry::Reference(std::string name, VYNLQTestTarget target) {
  VYNLQTestEntry entry;
  entry.kind = Kind::Reference;
  entry.name = std::move(name);
  entry.target = std::move(target);
  return entry;
}

// Like the two setters after it, changes the entry in place and returns it for chaining. The
// result refers to the same object, so a chain started on a temporary must be copied or passed on
// within the same expression. An entry without a key is stored under its name.
VYNLQTestEntry& VYNLQTestEntry::Key(std::string value) {
  key = std::move(value);
  return *this;
}

VYNLQTestEntry& VYNLQTestEntry::Description(std::string value) {
  descriptionText = std::move(value);
  return *this;
}

// Matters only for a feature type made while attributes are loaded. During the load of a
// dictionary, make uses that dictionary and ignores this name.
VYNLQTestEntry& VYNLQTestEntry::In(std::string dictionaryName) {
  dictionary = std::move(dictionaryName);
  return *this;
}

VYNLQTestDescription_var VYNLQTestDescription::Create() {
  // Adopt takes over the reference that comes with new instead of adding one, so the returned
  // handle is the sole owner.
  return VYNLQTestDescription_var::Adopt(new VYNLQTestDescription);
}

void VYNLQTestDescription::AddDictionary(const std::string& displayedName, const std::string& internalName) {
  _dictionaries.emplace_back(displayedName, internalName);
}

// Keyed by the internal name, which LoadDictionary asks the dictionary for. Targets and In use the
// displayed name instead; mixing the two up makes the lookup find nothing, without an error.
void VYNLQTestDescription::AddDictionaryEntry(const std::string& internalName, VYNLQTestEntry entry) {
  _dictionaryEntries[internalName].push_back(std::move(entry));
}

void VYNLQTestDescription::AddAttribute(const std::string& featureTypeName, VYNLQTestEntry entry) {
  _attributes[featureTypeName].push_back(std::move(entry));
}

namespace {
// Uses find, not operator[], so that asking about a name that was never loaded gives 0 and adds no
// entry to the map.
int countOf(const std::map<std::string, int>& calls, const std::string& name) {
  auto found = calls.find(name);
  return found == calls.end() ? 0 : found->second;
}

int total(const std::map<std::string, int>& calls) {
  int sum = 0;
  for (const auto& [name, count] : calls) sum += count;
  return sum;
}
}  // namespace

int VYNLQTestDescription::LoadDictionaryCalls(const std::string& internalName) const {
  return countOf(_loadDictionaryCalls, internalName);
}
int VYNLQTestDescription::LoadDictionaryCalls() const { return total(_loadDictionaryCalls); }
int VYNLQTestDescription::LoadFeatureTypeCalls(const std::string& typeName) const {
  return countOf(_loadFeatureTypeCalls, typeName);
}
int VYNLQTestDescription::LoadFeatureTypeCalls() const { return total(_loadFeatureTypeCalls); }

// Counts the call and fails, so a test can tell whether the operation was reached.
HRESULT VYNLQTestDescription::ReservedOperation() {
  ++_reservedCalls;
  return E_FAIL;
}

HRESULT VYNLQTestDescription::LoadDictionaries() {
  ++_loadDictionariesCalls;
  const VYNILQBrowserDescription_var self(static_cast<VYNBaseUnknown*>(this));
  for (const auto& [displayedName, internalName] : _dictionaries) {
    // The factory keeps its own reference; the one handed out here is given back at once.
    VYNLQBrowserDictionnary_var::Adopt(VYNLQBrowserTypeFactory::getFactory()->getVYNLQBrowserDictionnary(
        self, displayedName.c_str(), internalName.c_str()));
  }
  // The preset result is returned after the work is done, so a test that sets a failure still gets
  // the dictionaries registered.
  return _loadResult;
}

HRESULT VYNLQTestDescription::LoadDictionary(const VYNLQBrowserDictionnary_var& iDictionary) {
  VYNLQBrowserDictionnary* dictionary = iDictionary;
  // A null dictionary returns before the counter, so such calls do not show up in the counts.
  if (dictionary == nullptr) return _loadResult;
  VYNUnicodeString internalName;
  dictionary->getInternalName(internalName);
  const std::string name = internalName.ConvertToChar();
  ++_loadDictionaryCalls[name];
  // A copy: a hook or a nested load may change the tables while this one runs.
  const std::vector<VYNLQTestEntry> entries = _dictionaryEntries[name];
  for (const VYNLQTestEntry& entry : entries) {
    // Passing the dictionary makes it the home of new feature types and the default place to look
    // up targets that name no dictionary.
    VYNLQBrowserCompositeType_var made = make(entry, iDictionary);
    // The factory stored feature types in the dictionary already.
    if (!made || entry.kind == VYNLQTestEntry::Kind::Feature) continue;
    dictionary->addTypeForKey(made, (entry.key.empty() ? entry.name : entry.key).c_str());
  }
  // Runs after the table entries are in, so the hook sees the filled dictionary and can add to it.
  if (_onLoadDictionary) _onLoadDictionary(iDictionary);
  return _loadResult;
}

HRESULT VYNLQTestDescription::LoadFeatureType(const VYNLQBrowserFeatureType_var& iFeatureType) {
  VYNLQBrowserFeatureType* featureType = iFeatureType;
  if (featureType == nullptr) return _loadResult;
  const std::string name = TypeName(featureType);
  ++_loadFeatureTypeCalls[name];
  const std::vector<VYNLQTestEntry> entries = _attributes[name];
  for (const VYNLQTestEntry& entry : entries) {
    // No dictionary is being loaded here, so nothing stands in for a missing name: a feature entry
    // without In is skipped, and a target without a dictionary resolves to nothing.
    VYNLQBrowserCompositeType_var made = make(entry, VYNLQBrowserDictionnary_var());
    if (!made) continue;
    // Feature types are not skipped as in LoadDictionary: the factory put them in their home
    // dictionary, but they still have to become attributes of this type.
    featureType->addAttributeTypeForKey(made, (entry.key.empty() ? entry.name : entry.key).c_str());
  }
  if (_onLoadFeatureType) _onLoadFeatureType(iFeatureType);
  return _loadResult;
}

// Builds one type from its entry and returns null if a feature type has no home dictionary. An
// unresolved target does not stop it: the factory then receives an empty base type or reference
// target.
VYNLQBrowserCompositeType_var VYNLQTestDescription::make(const VYNLQTestEntry& entry,
                                                         const VYNLQBrowserDictionnary_var& loading) {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  const VYNILQBrowserDescription_var self(static_cast<VYNBaseUnknown*>(this));
  const VYNUnicodeString name = entry.name.c_str();
  VYNLQBrowserCompositeType_var made;
  switch (entry.kind) {
    case VYNLQTestEntry::Kind::Simple:
      made = VYNLQBrowserCompositeType_var::Adopt(factory->getVYNLQBrowserSimpleType(
          self, name, entry.valueType, entry.pastableText.c_str(), entry.refName.c_str()));
      break;
    case VYNLQTestEntry::Kind::Feature: {
      const VYNLQBrowserDictionnary_var home = !loading ? findDictionary(entry.dictionary, loading) : loading;
      if (!home) return {};
      made = VYNLQBrowserCompositeType_var::Adopt(factory->getVYNLQBrowserFeatureTypeInDictionnary(
          self, name, resolve(entry.target, loading), home, entry.pastableText.c_str(), entry.refName.c_str()));
      break;
    }
    case VYNLQTestEntry::Kind::Reference:
      made = VYNLQBrowserCompositeType_var::Adopt(
          factory->getVYNLQBrowserFeatureTypeReference(self, name, resolve(entry.target, loading)));
      break;
  }
  // An entry without a description leaves the one of the made type untouched.
  if (!!made && !entry.descriptionText.empty()) made->setDescription(entry.descriptionText.c_str());
  return made;
}

// An empty name stands for the dictionary being loaded, which may itself be null. Any other name
// is looked up among the factory's dictionaries by displayed name; nothing is created, so an
// unregistered one gives null.
VYNLQBrowserDictionnary_var VYNLQTestDescription::findDictionary(const std::string& displayedName,
                                                                  const VYNLQBrowserDictionnary_var& loading) {
  if (displayedName.empty()) return loading;
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(dictionaries);
  if (dictionaries == nullptr) return {};
  VYNLQBrowserCompositeType* found = dictionaries->Locate(displayedName.c_str());
  if (found == nullptr || !found->IsAKindOf(VYNLQBrowserDictionnary::ClassName())) return {};
  return VYNLQBrowserDictionnary_var(found);
}

VYNLQBrowserFeatureType_var VYNLQTestDescription::resolve(const VYNLQTestTarget& target,
                                                          const VYNLQBrowserDictionnary_var& loading) {
  if (target.IsEmpty()) return {};
  VYNLQBrowserDictionnary_var dictionary = findDictionary(target.dictionary, loading);
  if (!dictionary) return {};
  VYNLQBrowserCompositeType_var type;
  dictionary->getTypeForKey(type, target.type.c_str());
  // The key may belong to a simple type or a reference, so the kind is checked before the result
  // is treated as a feature type.
  if (!type || !type->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) return {};
  return VYNLQBrowserFeatureType_var(type.Get());
}

// The factory is shared by the whole process. Deleting it first keeps types left by an earlier
// test out of this one; deleting it again before the base TearDown releases the references it
// holds while the fixture is still up.
void VYNLQBrowserTest::SetUp() {
  VYNLQBrowserTypeFactory::deleteFactory();
  LiveObjectTest::SetUp();
}

void VYNLQBrowserTest::TearDown() {
  VYNLQBrowserTypeFactory::deleteFactory();
  LiveObjectTest::TearDown();
}

VYNLQBrowserDictionnary_var MakeDictionary(const VYNILQBrowserDescription_var& description,
                                                             const std::string& name,
                                                             const std::string& internalName) {
  // Adopts the reference the factory hands out, as the other Make functions do; wrapping it
  // without Adopt would leave one reference too many.
  return VYNLQBrowserDictionnary_var::Adopt(
      VYNLQBrowserTypeFactory::getFactory()->getVYNLQBrowserDictionnary(description, name.c_str(), internalName.c_str()));
}

VYNLQBrowserFeatureType_var MakeFeatureType(const VYNILQBrowserDescription_var& description,
                                                              const VYNLQBrowserDictionnary_var& dictionary,
                                                              const std::string& name,
                                                              const VYNLQBrowserFeatureType_var& baseType,
                                                              const std::string& pastableText,
                                                              const std::string& refName) {
  // Mind the order: this function takes the dictionary before the base type, the factory takes the
  // base type first.
  return VYNLQBrowserFeatureType_var::Adopt(VYNLQBrowserTypeFactory::getFactory()->getVYNLQBrowserFeatureTypeInDictionnary(
      description, name.c_str(), baseType, dictionary, pastableText.c_str(), refName.c_str()));
}

VYNLQBrowserSimpleType_var MakeSimple(const VYNILQBrowserDescription_var& description,
                                                        const std::string& name,
                                                        VYNLQBrowserSimpleType::VYNValueType valueType,
                                                        const std::string& pastableText, const std::string& refName) {
  return VYNLQBrowserSimpleType_var::Adopt(
      VYNLQBrowserTypeFactory::getFactory()->getVYNLQBrowserSimpleType(description, name.c_str(), valueType, pastableText.c_str(), refName.c_str()));
}

VYNLQBrowserFeatureTypeReference_var MakeReference(const VYNILQBrowserDescription_var& description,
                                                                     const std::string& name,
                                                                     const VYNLQBrowserFeatureType_var& target) {
  return VYNLQBrowserFeatureTypeReference_var::Adopt(
      VYNLQBrowserTypeFactory::getFactory()->getVYNLQBrowserFeatureTypeReference(description, name.c_str(), target));
}

}  // namespace vyntest
