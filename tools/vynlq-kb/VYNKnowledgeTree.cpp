/*
 * Renders the browser's model either as an indented tree for people or as one JSON document. Both
 * writers are visitors: a walk hands them a dictionary and then its sections, and each piece goes
 * to the stream at once, so the whole output is never held in memory. The tree writer keeps no
 * state between calls, while the JSON writer tracks what is open to place commas and brackets, and
 * needs Finish after the walk. Both take their words for kinds from the same helpers.
 */
#include "VYNKnowledgeTree.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "VYNKnowledgeDump.h"
#include "VYNLQBrowserSimpleType.h"

namespace {

using Item = VYNModelItem;

// What a section of a dictionary is, in the words of the language: an entry of no kind of the
// language is an "entry".
const char* sectionKind(const Item& section) {
  return section.kind == VYNModelKind::Other ? "entry" : VYNModelKindName(section.kind);
}

// What a member of a section is: a method is pasted after an object ("->..."), a function alone.
const char* memberKind(const Item& member) {
  return member.kind == VYNModelKind::Other ? "attribute" : VYNModelKindName(member.kind);
}

// The shape is tested first, so a reference is an "object" whatever its valueType says. A type
// outside the list gives "", which the tree shows as empty parentheses, or as "(, read-only)" when
// the member is not writeable.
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
  // Held as a std::string so that the comparisons below compare text; on the bare const char* they
  // would compare addresses.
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
  // The string_view makes this a comparison of characters, not of pointers. Methods, functions and
  // units get no valueKind key at all.
  if (std::string_view(memberKind(member)) == "attribute") shown["valueKind"] = valueKind(member);
  return shown;
}

// The ordered_json type keeps keys in insertion order, so the order of these statements is the
// order in the output. A feature type without members still gets "members": [], while sections of
// other shapes lack the key.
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

void VYNModelTreeWriter::OnDictionary(const VYNModelDictionary& dictionary) {
  _out << "dictionary " << DumpField(dictionary.displayName);
  // The internal name is added only when it differs, so a dictionary with one name does not show
  // it twice.
  if (dictionary.internalName != dictionary.displayName) _out << " (" << DumpField(dictionary.internalName) << ')';
  _out << '\n';
}

void VYNModelTreeWriter::OnSection(const VYNModelDictionary&, VYNModelItem& section) { printSection(_out, section); }

void PrintBrowserTree(const VYNModelSnapshot& snapshot, std::ostream& out) {
  VYNModelTreeWriter writer(out);
  VYNWalkSnapshot(snapshot, writer);
}

// The document is written piece by piece as nlohmann's dump with an indent of two writes it
// whole: each section is dumped alone and moved to its depth (no dumped string holds a line
// feed), and an empty array is "[]".
namespace {

// Eight spaces, the depth of an element of "entries": the dictionary object sits at four and its
// keys at six.
constexpr std::string_view kSectionIndent = "        ";

// The result includes the surrounding quotes. Invalid UTF-8 is replaced by U+FFFD, because the
// default handler would throw halfway through a document already partly written.
std::string jsonString(const std::string& text) {
  return nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

VYNModelJsonWriter::VYNModelJsonWriter(int mode, std::ostream& out) : VYNModelStreamWriter(out), _mode(mode) {}

// Runs from both OnDictionary and Finish, so a walk that hands out no dictionary still yields a
// complete document with "dictionaries": [].
void VYNModelJsonWriter::start() {
  if (_started) return;
  _out << "{\n  \"mode\": " << _mode << ",\n  \"dictionaries\": [";
  _started = true;
}

void VYNModelJsonWriter::closeDictionary() {
  if (!_inDictionary) return;
  // With sections written, the bracket goes on its own line; without any, it directly follows the
  // opening one and gives "entries": [].
  _out << (_anySection ? "\n      ]" : "]") << "\n    }";
  _inDictionary = false;
}

void VYNModelJsonWriter::OnDictionary(const VYNModelDictionary& dictionary) {
  start();
  // The previous dictionary can be closed only here or in Finish, since no call marks its end. It
  // must happen before _anySection is reset below, as the closing bracket depends on that flag.
  closeDictionary();
  _out << (_anyDictionary ? ",\n" : "\n") << "    {\n      \"name\": " << jsonString(dictionary.displayName)
       << ",\n      \"internalName\": " << jsonString(dictionary.internalName) << ",\n      \"entries\": [";
  _inDictionary = true;
  _anyDictionary = true;
  _anySection = false;
}

// Needs an earlier OnDictionary, which opens the "entries" array that this element goes into.
void VYNModelJsonWriter::OnSection(const VYNModelDictionary&, VYNModelItem& section) {
  const std::string dumped =
      sectionJson(section).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  _out << (_anySection ? ",\n" : "\n") << kSectionIndent;
  std::size_t from = 0;
  for (std::size_t feed = dumped.find('\n'); feed != std::string::npos; feed = dumped.find('\n', from)) {
    // Each piece includes its line feed and is followed by the indent for the next line, so a
    // nested "  \"key\"" ends up at ten spaces. The last line has no line feed and is written
    // after the loop.
    _out.write(dumped.data() + from, static_cast<std::streamsize>(feed + 1 - from));
    _out << kSectionIndent;
    from = feed + 1;
  }
  _out.write(dumped.data() + from, static_cast<std::streamsize>(dumped.size() - from));
  _anySection = true;
}

// To be called once, after the walk: nothing records that the document has ended, so a second call
// would write the closing brackets again.
void VYNModelJsonWriter::Finish() {
  start();
  closeDictionary();
  _out << (_anyDictionary ? "\n  ]" : "]") << "\n}\n";
}

void PrintBrowserJson(const VYNModelSnapshot& snapshot, std::ostream& out) {
  VYNModelJsonWriter writer(snapshot.mode, out);
  VYNWalkSnapshot(snapshot, writer);
  writer.Finish();
}
