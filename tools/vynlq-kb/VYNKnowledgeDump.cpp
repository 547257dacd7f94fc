#include "VYNKnowledgeDump.h"

#include <set>
#include <string>
#include <vector>

#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNTextEscape.h"

namespace {

// One tab-separated field: tabs, line feeds and every other control character escaped.
std::string field(const VYNUnicodeString& text) { return VYNEscapeText(text.ConvertToChar()); }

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

void printEntry(std::ostream& out, const char* prefix, const VYNUnicodeString& key, VYNLQBrowserCompositeType* entry) {
  VYNUnicodeString typeName, pastable, description;
  entry->GetTypeName(typeName);
  entry->getPastableText(pastable);
  entry->getDescription(description);
  out << prefix << field(key) << '\t' << entry->IsA() << '\t' << field(typeName) << '\t' << field(pastable) << '\t'
      << field(description);
}

void printModel(std::ostream& out) {
  for (auto& [name, object] : dictionaries()) {
    VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(object.Get());
    if (dictionary == nullptr) continue;
    VYNUnicodeString internalName;
    dictionary->getInternalName(internalName);
    out << "D\t" << field(name) << '\t' << field(internalName) << '\n';
    for (auto& [key, entry] : entriesOf(typesOf(dictionary))) {
      auto* composite = static_cast<VYNLQBrowserCompositeType*>(entry.Get());
      printEntry(out, "\tS\t", key, composite);
      out << '\n';
      if (!entry->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) continue;
      VYNLQBrowserFeatureType* featureType = VYNLQBrowserFeatureType_var(entry.Get());
      VYNLQBrowserFeatureType_var base;
      featureType->getBaseType(base);
      if (VYNLQBrowserFeatureType* baseType = base) {
        VYNUnicodeString baseName;
        baseType->GetTypeName(baseName);
        out << "\t\tB\t" << field(baseName) << '\n';
      }
      VYNHashDicVYNLQBrowserCompositeType* attributes = nullptr;
      featureType->getAttributes(attributes, 0);
      for (auto& [attributeKey, attribute] : entriesOf(attributes)) {
        auto* attributeType = static_cast<VYNLQBrowserCompositeType*>(attribute.Get());
        printEntry(out, "\t\tA\t", attributeKey, attributeType);
        out << '\t' << attributeType->IsWriteable() << '\n';
      }
      releaseTable(attributes);
    }
  }
}

}  // namespace

void DumpBrowserModel(int mode, std::ostream& out) {
  DumpBrowserModel(mode == 1 ? VYNLQBrowserDescriptionServices::CreateDefaultGLQBrowserDescription()
                             : VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription(),
                   out);
}

void DumpBrowserModel(VYNILQBrowserDescription_var description, std::ostream& out) {
  description->LoadDictionaries();
  description = VYNILQBrowserDescription_var();
  std::set<VYNBaseUnknown*> read;
  while (readRound(read)) {
  }
  printModel(out);
  VYNLQBrowserTypeFactory::deleteFactory();
}
