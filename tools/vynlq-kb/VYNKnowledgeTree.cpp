#include "VYNKnowledgeTree.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "VYNKnowledgeDump.h"
#include "VYNLQBrowserSimpleType.h"

namespace {

using Entry = VYNBrowserModelEntry;
using Dictionary = VYNBrowserModelDictionary;

bool isSystem(const Dictionary& dictionary, std::string_view name) { return dictionary.internalName == name; }

// What a section of a dictionary is, in the words of the language.
const char* sectionKind(const Dictionary& dictionary, const Entry& section) {
  if (section.shape == Entry::Shape::FeatureType) {
    if (isSystem(dictionary, "Functions")) return "package";
    if (isSystem(dictionary, "Units")) return "magnitude";
    if (isSystem(dictionary, "Constants")) return "constant";
    return "type";
  }
  if (section.valueType == VYNLQBrowserSimpleType::Described) return "function";
  return "entry";
}

// What a member of a section is: a method is pasted after an object ("->..."), a function alone.
const char* memberKind(const Entry& member) {
  if (member.valueType == VYNLQBrowserSimpleType::Described)
    return std::string_view(member.pastableText).starts_with("->") ? "method" : "function";
  if (member.valueType == VYNLQBrowserSimpleType::Unit) return "unit";
  return "attribute";
}

const char* valueKind(const Entry& member) {
  if (member.shape == Entry::Shape::Reference) return "object";
  switch (member.valueType) {
    case VYNLQBrowserSimpleType::Boolean:
      return "boolean";
    case VYNLQBrowserSimpleType::Integer:
      return "integer";
    case VYNLQBrowserSimpleType::Double:
      return "real";
    case VYNLQBrowserSimpleType::String:
      return "string";
    case VYNLQBrowserSimpleType::Enum:
      return "enum";
    case VYNLQBrowserSimpleType::List:
      return "list";
    default:
      return "";
  }
}

// A function's key is its signature; a method's description is its signature written after
// its object. The description of a value attribute is only its value kind again.
void printMember(std::ostream& out, const Entry& member) {
  const std::string kind = memberKind(member);
  out << "    " << kind << ' ' << DumpField(member.key);
  if (kind == "attribute") {
    out << ": " << DumpField(member.typeName) << " (" << valueKind(member) << (member.writeable ? "" : ", read-only")
        << ')';
    if (member.shape == Entry::Shape::Reference && !member.description.empty())
      out << " - " << DumpField(member.description);
  } else if (kind == "method" && !member.description.empty()) {
    out << " - " << DumpField(member.description);
  }
  out << '\n';
}

void printSection(std::ostream& out, const Dictionary& dictionary, const Entry& section) {
  const std::string kind = sectionKind(dictionary, section);
  out << "  " << kind << ' ' << DumpField(section.key);
  if (kind != "function" && !section.description.empty()) out << ": " << DumpField(section.description);
  out << '\n';
  if (section.hasBase) out << "    base type " << DumpField(section.baseTypeName) << '\n';
  for (const Entry& member : section.attributes) printMember(out, member);
}

nlohmann::ordered_json memberJson(const Entry& member) {
  nlohmann::ordered_json shown = {{"key", member.key},
                          {"kind", memberKind(member)},
                          {"typeName", member.typeName},
                          {"description", member.description},
                          {"pastableText", member.pastableText},
                          {"writeable", member.writeable}};
  if (std::string_view(memberKind(member)) == "attribute") shown["valueKind"] = valueKind(member);
  return shown;
}

nlohmann::ordered_json sectionJson(const Dictionary& dictionary, const Entry& section) {
  nlohmann::ordered_json shown = {{"key", section.key},
                          {"kind", sectionKind(dictionary, section)},
                          {"typeName", section.typeName},
                          {"description", section.description},
                          {"pastableText", section.pastableText},
                          {"writeable", section.writeable}};
  if (section.hasBase) shown["baseType"] = section.baseTypeName;
  if (section.shape == Entry::Shape::FeatureType) {
    shown["members"] = nlohmann::ordered_json::array();
    for (const Entry& member : section.attributes) shown["members"].push_back(memberJson(member));
  }
  return shown;
}

}  // namespace

void PrintBrowserTree(int mode, std::ostream& out) {
  for (const Dictionary& dictionary : ReadBrowserModel(mode)) {
    out << "dictionary " << DumpField(dictionary.displayName);
    if (dictionary.internalName != dictionary.displayName) out << " (" << DumpField(dictionary.internalName) << ')';
    out << '\n';
    for (const Entry& section : dictionary.entries) printSection(out, dictionary, section);
  }
}

void PrintBrowserJson(int mode, std::ostream& out) {
  nlohmann::ordered_json dictionaries = nlohmann::ordered_json::array();
  for (const Dictionary& dictionary : ReadBrowserModel(mode)) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const Entry& section : dictionary.entries) entries.push_back(sectionJson(dictionary, section));
    dictionaries.push_back(
        {{"name", dictionary.displayName}, {"internalName", dictionary.internalName}, {"entries", std::move(entries)}});
  }
  const nlohmann::ordered_json document = {{"mode", mode}, {"dictionaries", std::move(dictionaries)}};
  out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}
