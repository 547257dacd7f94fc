#include "VYNKnowledgeTree.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "VYNKnowledgeDump.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNModelWalk.h"

namespace {

using Item = VYNModelItem;
using Dictionary = VYNModelDictionary;

// What a section of a dictionary is, in the words of the language: an entry of no kind of the
// language is an "entry".
const char* sectionKind(const Item& section) {
  return section.kind == VYNModelKind::Other ? "entry" : VYNModelKindName(section.kind);
}

// What a member of a section is: a method is pasted after an object ("->..."), a function alone.
const char* memberKind(const Item& member) {
  return member.kind == VYNModelKind::Other ? "attribute" : VYNModelKindName(member.kind);
}

const char* valueKind(const Item& member) {
  if (member.shape == VYNModelShape::Reference) return "object";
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
void printMember(std::ostream& out, const Item& member) {
  const std::string kind = memberKind(member);
  out << "    " << kind << ' ' << DumpField(member.key);
  if (kind == "attribute") {
    out << ": " << DumpField(member.typeName) << " (" << valueKind(member) << (member.writeable ? "" : ", read-only")
        << ')';
    if (member.shape == VYNModelShape::Reference && !member.description.empty())
      out << " - " << DumpField(member.description);
  } else if (kind == "method" && !member.description.empty()) {
    out << " - " << DumpField(member.description);
  }
  out << '\n';
}

void printSection(std::ostream& out, const Item& section) {
  const std::string kind = sectionKind(section);
  out << "  " << kind << ' ' << DumpField(section.key);
  if (kind != "function" && !section.description.empty()) out << ": " << DumpField(section.description);
  out << '\n';
  if (section.hasBase) out << "    base type " << DumpField(section.baseTypeName) << '\n';
  for (const Item& member : section.members) printMember(out, member);
}

nlohmann::ordered_json memberJson(const Item& member) {
  nlohmann::ordered_json shown = {{"key", member.key},
                          {"kind", memberKind(member)},
                          {"typeName", member.typeName},
                          {"description", member.description},
                          {"pastableText", member.pastableText},
                          {"writeable", member.writeable}};
  if (std::string_view(memberKind(member)) == "attribute") shown["valueKind"] = valueKind(member);
  return shown;
}

nlohmann::ordered_json sectionJson(const Item& section) {
  nlohmann::ordered_json shown = {{"key", section.key},
                          {"kind", sectionKind(section)},
                          {"typeName", section.typeName},
                          {"description", section.description},
                          {"pastableText", section.pastableText},
                          {"writeable", section.writeable}};
  if (section.hasBase) shown["baseType"] = section.baseTypeName;
  if (section.shape == VYNModelShape::FeatureType) {
    shown["members"] = nlohmann::ordered_json::array();
    for (const Item& member : section.members) shown["members"].push_back(memberJson(member));
  }
  return shown;
}

}  // namespace

void PrintBrowserTree(const VYNModelSnapshot& snapshot, std::ostream& out) {
  for (const Dictionary& dictionary : snapshot.dictionaries) {
    out << "dictionary " << DumpField(dictionary.displayName);
    if (dictionary.internalName != dictionary.displayName) out << " (" << DumpField(dictionary.internalName) << ')';
    out << '\n';
    for (const Item& section : dictionary.entries) printSection(out, section);
  }
}

void PrintBrowserJson(const VYNModelSnapshot& snapshot, std::ostream& out) {
  nlohmann::ordered_json dictionaries = nlohmann::ordered_json::array();
  for (const Dictionary& dictionary : snapshot.dictionaries) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const Item& section : dictionary.entries) entries.push_back(sectionJson(section));
    dictionaries.push_back(
        {{"name", dictionary.displayName}, {"internalName", dictionary.internalName}, {"entries", std::move(entries)}});
  }
  const nlohmann::ordered_json document = {{"mode", snapshot.mode}, {"dictionaries", std::move(dictionaries)}};
  out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}
