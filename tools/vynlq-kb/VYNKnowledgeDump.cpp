#include "VYNKnowledgeDump.h"

#include <set>
#include <utility>
#include <string>
#include <vector>

#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserFeatureTypeReference.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNTextEscape.h"

namespace {

// Snapshot of a table's keys and values, so that a walk is never disturbed by what reading
// an entry adds to the table.
std::vector<std::pair<VYNUnicodeString, VYNBaseUnknown_var>> entriesOf(const VYNHashDicVYNLQBrowserCompositeType* table) {
  std::vector<std::pair<VYNUnicodeString, VYNBaseUnknown_var>> entries;
  if (table == nullptr) return entries;
  VYNUnicodeString key;
  for (VYNLQBrowserCompositeType* value = table->Next(nullptr, &key); value != nullptr; value = table->Next(&key, &key))
    entries.emplace_back(key, VYNBaseUnknown_var(static_cast<VYNBaseUnknown*>(value)));
  return entries;
}

void releaseTable(VYNHashDicVYNLQBrowserCompositeType*& table) {
  if (table == nullptr) return;
  for (auto& [key, value] : entriesOf(table)) value->Release();
  delete table;
  table = nullptr;
}

std::vector<std::pair<VYNUnicodeString, VYNBaseUnknown_var>> dictionaries() {
  const VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(table);
  return entriesOf(table);
}

const VYNHashDicVYNLQBrowserCompositeType* typesOf(VYNLQBrowserDictionnary* dictionary) {
  const VYNHashDicVYNLQBrowserCompositeType* types = nullptr;
  dictionary->getTypes(types);
  return types;
}

// One round: answers whether anything was read for the first time.
bool readRound(std::set<VYNBaseUnknown*>& read) {
  bool readSomething = false;
  for (auto& [name, object] : dictionaries()) {
    VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(object.Get());
    if (dictionary == nullptr) continue;
    if (read.insert(dictionary).second) readSomething = true;
    for (auto& [key, entry] : entriesOf(typesOf(dictionary))) {
      if (!entry->IsAKindOf(VYNLQBrowserFeatureType::ClassName()) || !read.insert(entry.Get()).second) continue;
      readSomething = true;
      VYNLQBrowserFeatureType* featureType = VYNLQBrowserFeatureType_var(entry.Get());
      VYNLQBrowserFeatureType_var base;
      featureType->getBaseType(base);
      VYNHashDicVYNLQBrowserCompositeType* attributes = nullptr;
      featureType->getAttributes(attributes, 0);
      releaseTable(attributes);
    }
  }
  return readSomething;
}

std::string utf8(const VYNUnicodeString& text) { return text.ConvertToChar(); }

VYNBrowserModelEntry readEntry(const VYNUnicodeString& key, VYNBaseUnknown* object) {
  auto* entry = static_cast<VYNLQBrowserCompositeType*>(object);
  VYNBrowserModelEntry read;
  VYNUnicodeString typeName, pastable, description;
  entry->GetTypeName(typeName);
  entry->getPastableText(pastable);
  entry->getDescription(description);
  read.key = utf8(key);
  read.className = entry->IsA();
  read.typeName = utf8(typeName);
  read.pastableText = utf8(pastable);
  read.description = utf8(description);
  read.writeable = entry->IsWriteable() != 0;
  if (entry->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) {
    read.shape = VYNBrowserModelEntry::Shape::FeatureType;
  } else if (entry->IsAKindOf(VYNLQBrowserFeatureTypeReference::ClassName())) {
    read.shape = VYNBrowserModelEntry::Shape::Reference;
  } else if (entry->IsAKindOf(VYNLQBrowserSimpleType::ClassName())) {
    read.shape = VYNBrowserModelEntry::Shape::Simple;
    if (VYNLQBrowserSimpleType* simple = VYNLQBrowserSimpleType_var(object)) {
      VYNLQBrowserSimpleType::VYNValueType valueType = VYNLQBrowserSimpleType::String;
      if (SUCCEEDED(simple->getValueType(valueType))) read.valueType = valueType;
    }
  }
  return read;
}

VYNBrowserModelEntry readSection(const VYNUnicodeString& key, VYNBaseUnknown* object) {
  VYNBrowserModelEntry section = readEntry(key, object);
  if (section.shape != VYNBrowserModelEntry::Shape::FeatureType) return section;
  VYNLQBrowserFeatureType* featureType = VYNLQBrowserFeatureType_var(object);
  VYNLQBrowserFeatureType_var base;
  featureType->getBaseType(base);
  if (VYNLQBrowserFeatureType* baseType = base) {
    VYNUnicodeString baseName;
    baseType->GetTypeName(baseName);
    section.hasBase = true;
    section.baseTypeName = utf8(baseName);
  }
  VYNHashDicVYNLQBrowserCompositeType* attributes = nullptr;
  featureType->getAttributes(attributes, 0);
  for (auto& [attributeKey, attribute] : entriesOf(attributes))
    section.attributes.push_back(readEntry(attributeKey, attribute.Get()));
  releaseTable(attributes);
  return section;
}

void printEntry(std::ostream& out, const char* prefix, const VYNBrowserModelEntry& entry) {
  out << prefix << DumpField(entry.key) << '\t' << entry.className << '\t' << DumpField(entry.typeName) << '\t'
      << DumpField(entry.pastableText) << '\t' << DumpField(entry.description);
}

}  // namespace

// Tabs, line feeds and every other control character escaped, so that a field stays a field.
std::string DumpField(const std::string& text) { return VYNEscapeText(text); }

std::vector<VYNBrowserModelDictionary> ReadBrowserModel(int mode) {
  return ReadBrowserModel(mode == 1 ? VYNLQBrowserDescriptionServices::CreateDefaultGLQBrowserDescription()
                                    : VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription());
}

std::vector<VYNBrowserModelDictionary> ReadBrowserModel(VYNILQBrowserDescription_var description) {
  description->LoadDictionaries();
  description = VYNILQBrowserDescription_var();
  std::set<VYNBaseUnknown*> read;
  while (readRound(read)) {
  }
  std::vector<VYNBrowserModelDictionary> model;
  for (auto& [name, object] : dictionaries()) {
    VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(object.Get());
    if (dictionary == nullptr) continue;
    VYNBrowserModelDictionary& shown = model.emplace_back();
    VYNUnicodeString internalName;
    dictionary->getInternalName(internalName);
    shown.displayName = utf8(name);
    shown.internalName = utf8(internalName);
    for (auto& [key, entry] : entriesOf(typesOf(dictionary))) shown.entries.push_back(readSection(key, entry.Get()));
  }
  VYNLQBrowserTypeFactory::deleteFactory();
  return model;
}

void DumpBrowserModel(int mode, std::ostream& out) {
  DumpBrowserModel(mode == 1 ? VYNLQBrowserDescriptionServices::CreateDefaultGLQBrowserDescription()
                             : VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription(),
                   out);
}

void DumpBrowserModel(VYNILQBrowserDescription_var description, std::ostream& out) {
  for (const VYNBrowserModelDictionary& dictionary : ReadBrowserModel(std::move(description))) {
    out << "D\t" << DumpField(dictionary.displayName) << '\t' << DumpField(dictionary.internalName) << '\n';
    for (const VYNBrowserModelEntry& section : dictionary.entries) {
      printEntry(out, "\tS\t", section);
      out << '\n';
      if (section.shape != VYNBrowserModelEntry::Shape::FeatureType) continue;
      if (section.hasBase) out << "\t\tB\t" << DumpField(section.baseTypeName) << '\n';
      for (const VYNBrowserModelEntry& attribute : section.attributes) {
        printEntry(out, "\t\tA\t", attribute);
        out << '\t' << (attribute.writeable ? 1 : 0) << '\n';
      }
    }
  }
}
