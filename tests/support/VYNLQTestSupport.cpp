/*
 * Turns the browser's live model into strings, maps and handles that a test can compare. A reading
 * goes from the factory's dictionary table to one dictionary by display name, then to an entry by
 * key, and on to its attributes or base type. Tables are walked by key: a null key asks for the
 * first value, the last key for the one after it. The factory's and the dictionaries' tables are
 * only read, while an attribute table belongs to the caller and has to be released.
 */
#include "VYNLQTestSupport.h"

#include <algorithm>

#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserFeatureTypeReference.h"
#include "VYNLQBrowserTypeFactory.h"

namespace vyntest {

std::string TypeName(const VYNLQBrowserType* type) {
  if (type == nullptr) return "";
  VYNUnicodeString name;
  type->GetTypeName(name);
  return name.ConvertToChar();
}

// Each value is released before the next is asked for, which works because the walk steps from the
// key and not from the value. The pointer is set to null, so a second call on the same variable
// does nothing.
void ReleaseTable(VYNHashDicVYNLQBrowserCompositeType*& table) {
  if (table == nullptr) return;
  VYNUnicodeString key;
  for (VYNLQBrowserCompositeType* value = table->Next(nullptr, &key); value != nullptr; value = table->Next(&key, &key))
    value->Release();
  delete table;
  table = nullptr;
}

// Keeps the table's own walk order, unlike the sorted lists below, so a test can check that order
// too.
std::vector<std::string> TableContent(const VYNHashDicVYNLQBrowserCompositeType* table) {
  std::vector<std::string> content;
  if (table == nullptr) return content;
  VYNUnicodeString key;
  for (VYNLQBrowserCompositeType* value = table->Next(nullptr, &key); value != nullptr; value = table->Next(&key, &key))
    content.push_back(key.ConvertToChar() + "=" + TypeName(value));
  return content;
}

std::vector<std::string> RegisteredDictionaries() {
  std::vector<std::string> names;
  const VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(table);
  if (table == nullptr) return names;
  VYNUnicodeString key;
  for (VYNLQBrowserCompositeType* value = table->Next(nullptr, &key); value != nullptr;
       value = table->Next(&key, &key)) {
    // Declared inside the loop, so a value that is no dictionary gives "name=" and not the
    // internal name of the value before it.
    VYNUnicodeString internalName;
    if (VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(value)) dictionary->getInternalName(internalName);
    names.push_back(Utf8(key) + "=" + Utf8(internalName));
  }
  // Sorting keeps the expected lists independent of the table's walk order.
  std::sort(names.begin(), names.end());
  return names;
}

VYNLQBrowserDictionnary_var RegisteredDictionary(const std::string& displayName) {
  const VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(table);
  if (table == nullptr) return {};
  return VYNLQBrowserDictionnary_var(table->Locate(VYNUnicodeString(displayName)));
}

std::vector<std::string> EntryKeys(const VYNLQBrowserDictionnary_var& dictionary) {
  std::vector<std::string> keys;
  VYNLQBrowserDictionnary* object = dictionary;
  if (object == nullptr) return keys;
  const VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
  object->getTypes(table);
  if (table == nullptr) return keys;
  VYNUnicodeString key;
  for (VYNLQBrowserCompositeType* value = table->Next(nullptr, &key); value != nullptr;
       value = table->Next(&key, &key))
    keys.push_back(Utf8(key));
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::vector<std::string> EntryKeys(const std::string& displayName) {
  return EntryKeys(RegisteredDictionary(displayName));
}

// The handle starts null and stays so for a null dictionary, so a lookup may follow one that found
// nothing.
VYNLQBrowserCompositeType_var Entry(const VYNLQBrowserDictionnary_var& dictionary, const std::string& key) {
  VYNLQBrowserCompositeType_var entry;
  if (VYNLQBrowserDictionnary* object = dictionary) object->getTypeForKey(entry, VYNUnicodeString(key));
  return entry;
}

VYNLQBrowserCompositeType_var Entry(const std::string& displayName, const std::string& key) {
  return Entry(RegisteredDictionary(displayName), key);
}

// The type is tried as a feature type and as a reference to one; when it is neither, the table
// stays null and the map empty.
std::map<std::string, VYNLQBrowserCompositeType_var> Attributes(const VYNLQBrowserCompositeType_var& type) {
  std::map<std::string, VYNLQBrowserCompositeType_var> attributes;
  VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
  if (VYNLQBrowserFeatureType* featureType = VYNLQBrowserFeatureType_var(type)) featureType->getAttributes(table, 0);
  if (VYNLQBrowserFeatureTypeReference* reference = VYNLQBrowserFeatureTypeReference_var(type))
    reference->getAttributes(table, 0);
  if (table == nullptr) return attributes;
  VYNUnicodeString key;
  for (VYNLQBrowserCompositeType* value = table->Next(nullptr, &key); value != nullptr;
       value = table->Next(&key, &key))
    attributes.emplace(Utf8(key), VYNLQBrowserCompositeType_var(value));
  ReleaseTable(table);  // the table's references for the caller; the map holds its own
  return attributes;
}

std::vector<std::string> AttributeKeys(const VYNLQBrowserCompositeType_var& type) {
  std::vector<std::string> keys;
  // The map is ordered by key, so the keys come out sorted.
  for (const auto& [key, value] : Attributes(type)) keys.push_back(key);
  return keys;
}

// Reads all the attributes for each call; the returned handle keeps its attribute alive once the
// local map is gone.
VYNLQBrowserCompositeType_var AttributeOf(const VYNLQBrowserCompositeType_var& type, const std::string& key) {
  auto attributes = Attributes(type);
  auto found = attributes.find(key);
  return found == attributes.end() ? VYNLQBrowserCompositeType_var() : found->second;
}

// Tries the same two views of the type as Attributes does.
VYNLQBrowserFeatureType_var BaseOf(const VYNLQBrowserCompositeType_var& type) {
  VYNLQBrowserFeatureType_var base;
  if (VYNLQBrowserFeatureType* featureType = VYNLQBrowserFeatureType_var(type)) featureType->getBaseType(base);
  if (VYNLQBrowserFeatureTypeReference* reference = VYNLQBrowserFeatureTypeReference_var(type))
    reference->getBaseType(base);
  return base;
}

std::string NameOf(const VYNLQBrowserCompositeType_var& type) {
  const VYNLQBrowserCompositeType* object = type;
  return TypeName(object);
}

std::string Describe(const VYNLQBrowserCompositeType_var& type) {
  // Null is answered first, since the calls below go through the handle.
  if (!type) return "null";
  VYNUnicodeString typeName, pastable, description, refName;
  type->GetTypeName(typeName);
  type->getPastableText(pastable);
  type->getDescription(description);
  type->GetRefName(refName);
  return std::string(type->IsA()) + " | " + Utf8(typeName) + " | " + Utf8(pastable) + " | " + Utf8(description) +
         " | " + Utf8(refName) + " | " + std::to_string(type->IsWriteable());
}

}  // namespace vyntest
