/*
 * Loads a knowledge base folder into plain data structures and gathers what is wrong with it as
 * lines of text. LoadKnowledgeBaseData opens the folder, reads knowledge.json, then the message
 * and resource catalogs; it succeeds exactly when the shared error list stays empty. The text of
 * knowledge.json goes to a fast reader first, and when that declines it is parsed again, held
 * against the limits and walked by KnowledgeChecker. Checker is the common layer below: it fetches
 * and converts JSON values and turns a place and a complaint into an error line. The limits are
 * one process-wide object, read while a load runs, so set them before loading.
 */
#include "VYNKnowledgeBaseData.h"

#include "VYNKnowledgeFastReader.h"

#include <nlohmann/json.hpp>

#include "VYNFileBeneath.h"
#include "VYNMsgCatalog.h"
#include "VYNTextEscape.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <dirent.h>

namespace vynkb {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Stands for the document as a whole. Member compares against it, so top-level fields print as
// "installed" and not as "(root).installed".
const std::string kRoot = "(root)";
const std::string kKnowledgeFile = "knowledge.json";
const std::string kOutside = "leads outside the knowledge base";

// Quoted with the escapes of every printed text, and \" for a quote: one line of valid UTF-8
// whatever the name holds, non-ASCII characters kept as they are.
std::string Quote(const std::string& text) {
  std::string quoted = "\"";
  for (char c : VYNEscapeText(text)) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
  return quoted + "\"";
}

// Member("packages[2]", "name") gives "packages[2].name", while Member(kRoot, "index") gives just
// "index".
std::string Member(const std::string& place, std::string_view key) {
  if (place == kRoot) return std::string(key);
  std::string result = place;
  result += '.';
  result += key;
  return result;
}

std::string Element(const std::string& place, std::size_t index) {
  return place + "[" + std::to_string(index) + "]";
}

// Builds the same text that Member and Element give when chained, for callers that hold nothing
// but the two indexes, such as the report of where a duplicate was first seen.
std::string TypePlace(std::size_t package, std::size_t type) {
  return "packages[" + std::to_string(package) + "].types[" + std::to_string(type) + "]";
}

// The parser quotes the whole token it was reading, which may be a long stretch of the file:
// an error line keeps a short escaped excerpt of it.
std::string ShortenLastRead(const std::string& detail) {
  // Depends on the wording of the parser's messages. If the library words them differently the
  // marker is not found and the detail passes through unshortened, so the error is still reported.
  static constexpr std::string_view kLastRead = "last read: '";
  const auto start = detail.find(kLastRead);
  if (start == std::string::npos) return detail;
  const auto from = start + kLastRead.size();
  // The token may itself contain quotes, so the text that follows the closing quote is searched
  // for first; the last quote in the message is the fallback.
  auto end = detail.find("'; expected ", from);
  if (end == std::string::npos) end = detail.rfind('\'');
  // With no closing quote, rfind lands on the opening one, at from - 1. The test end < from
  // catches this before end - from could wrap around to a huge length.
  if (end == std::string::npos || end < from) return detail;
  return detail.substr(0, from) + VYNEscapeExcerpt(std::string_view(detail).substr(from, end - from), 24) + detail.substr(end);
}

// Strips the library's "[json.exception.parse_error.101] " tag; the rest carries line and column.
std::string ParserDetail(std::string_view what) {
  if (what.starts_with("[json.exception.")) {
    const auto end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  // The parser echoes the bytes it choked on, which may be ill-formed UTF-8; a round trip through
  // the serializer's replacing mode turns them into U+FFFD so every line stays valid text.
  std::string detail =
      json::parse(json(std::string(what)).dump(-1, ' ', false, json::error_handler_t::replace)).get<std::string>();
  // Each report has to stay a single line, so line breaks become spaces. This comes after the
  // round trip, and the excerpt is cut last, from text that is already valid UTF-8.
  std::replace_if(detail.begin(), detail.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return ShortenLastRead(detail);
}

// What a file that could not be read below the knowledge base's folder says.
std::string ProblemText(VYNBeneathProblem problem, std::uintmax_t maxBytes) {
  // The bound is used for TooLarge alone, which is why a caller that opens a folder can pass 0.
  // Problems without a case of their own, WrongKind among them, read as "cannot be read".
  switch (problem) {
    case VYNBeneathProblem::Missing: return "file not found";
    case VYNBeneathProblem::Outside: return kOutside;
    case VYNBeneathProblem::LinkLoop: return "is a link loop";
    case VYNBeneathProblem::TooLarge:
      return "larger than " + std::to_string(maxBytes) + " bytes, the largest file that is read";
    default: return "cannot be read";
  }
}

// The parser stores non-negative integers as unsigned, so both kinds are looked at.
bool IntegerWithin(const json& value, std::int64_t min, std::int64_t max) {
  // The sign of max is tested first because the cast would turn -1 into 18446744073709551615 and
  // let everything through. The value is not compared with min here, so callers must pass a min of
  // zero or less.
  if (value.is_number_unsigned()) return max >= 0 && value.get<std::uint64_t>() <= static_cast<std::uint64_t>(max);
  if (!value.is_number_integer()) return false;
  const auto number = value.get<std::int64_t>();
  return number >= min && number <= max;
}

// Decides whether an absent field is reported. A field that is present with the wrong kind is
// reported either way.
enum class Need { Required, Optional };

// Held as 64-bit values so that numbers beyond int can be compared before they are narrowed.
constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

// Checks one JSON document and reports its problems, each prefixed by the file name.
class Checker {
 public:
  // Keeps a reference to the error list, which must outlive the checker. Several checkers can
  // append to one list, and the file name tells their lines apart.
  Checker(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

  // Gives lines such as: knowledge.json: packages[0].name: must not be empty. Appending here is
  // what makes a load fail, since success is judged by the list being empty.
  void Report(const std::string& place, const std::string& what) {
    errors_.push_back(file_ + ": " + place + ": " + what);
  }

  // Turns the library's exception into one error line, so callers test for an empty result and
  // need no try block.
  std::optional<json> Parse(const std::string& text) {
    try {
      return json::parse(text);
    } catch (const json::exception& e) {
      Report(kRoot, "invalid JSON: " + ParserDetail(e.what()));
      return std::nullopt;
    }
  }

  // Callers skip an element when this is false. Going on would add a "missing field" line for each
  // required field, because a lookup in a value that is no object finds nothing.
  bool ExpectObject(const json& value, const std::string& place) {
    if (value.is_object()) return true;
    Report(place, "must be an object");
    return false;
  }

  // The pointer leads into the parsed document and is valid as long as that is. Null means the key
  // is absent; a field written as JSON null is returned like any other value and then fails its
  // kind check.
  const json* Field(const json& object, const std::string& place, const char* key, Need need) {
    const auto it = object.find(key);
    if (it != object.end()) return &*it;
    if (need == Need::Required) Report(place, "missing field " + Quote(key));
    return nullptr;
  }

  // Null covers both an absent field and one that is not an array; the second has been reported by
  // then, so callers can simply skip the loop.
  const json* ArrayField(const json& object, const std::string& place, const char* key, Need need) {
    const json* value = Field(object, place, key, need);
    if (value == nullptr) return nullptr;
    if (value->is_array()) return value;
    Report(Member(place, key), "must be an array");
    return nullptr;
  }

  // On failure out is left untouched, so a default set by the data structure survives.
  bool String(const json& value, const std::string& place, std::string& out, bool nonEmpty = false) {
    if (!value.is_string()) {
      Report(place, "must be a string");
      return false;
    }
    const auto& text = value.get_ref<const std::string&>();
    if (nonEmpty && text.empty()) {
      Report(place, "must not be empty");
      return false;
    }
    out = text;
    return true;
  }

  // False means that no usable string was read, whether the field is absent or faulty. ReadType
  // relies on this to set hasSuper and to skip the reference check.
  bool StringField(const json& object, const std::string& place, const char* key, std::string& out, Need need,
                   bool nonEmpty = false) {
    const json* value = Field(object, place, key, need);
    return value != nullptr && String(*value, Member(place, key), out, nonEmpty);
  }

  // Optional flags are read with the result ignored: when the field is absent or faulty, out keeps
  // the value it came with.
  bool BoolField(const json& object, const std::string& place, const char* key, bool& out, Need need) {
    const json* value = Field(object, place, key, need);
    if (value == nullptr) return false;
    if (!value->is_boolean()) {
      Report(Member(place, key), "must be a boolean");
      return false;
    }
    out = value->get<bool>();
    return true;
  }

  // A float such as 1.0 is refused: the files write integers as integers.
  bool IntField(const json& object, const std::string& place, const char* key, int& out, Need need,
                std::int64_t min = kIntMin, std::int64_t max = kIntMax) {
    const json* value = Field(object, place, key, need);
    if (value == nullptr) return false;
    if (IntegerWithin(*value, min, max)) {
      out = value->get<int>();
      return true;
    }
    // The range is worth stating only when it is narrower than int, or when the value is an integer.
    const bool fullRange = min == kIntMin && max == kIntMax;
    // For a field with the full int range, "x" or 1.0 gives "must be an integer", while 3000000000
    // gives the range from -2147483648 to 2147483647. For flags, bounded by 0 and 255, both 300
    // and "x" give "must be an integer from 0 to 255".
    Report(Member(place, key), fullRange && !value->is_number_integer()
                                   ? std::string("must be an integer")
                                   : "must be an integer from " + std::to_string(min) + " to " + std::to_string(max));
    return false;
  }

  bool StringListField(const json& object, const std::string& place, const char* key,
                       std::vector<std::string>& out, Need need) {
    const json* list = ArrayField(object, place, key, need);
    if (list == nullptr) return false;
    const std::string listPlace = Member(place, key);
    // A bad element does not end the loop: the good ones are still appended and further bad ones
    // still reported, and the result is false if at least one failed.
    bool ok = true;
    out.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string item;
      if (String((*list)[i], Element(listPlace, i), item)) {
        out.push_back(std::move(item));
      } else {
        ok = false;
      }
    }
    return ok;
  }

  // Rejecting unknown fields catches misspelt optional ones, which would otherwise fall back silently.
  void RejectUnknownFields(const json& object, const std::string& place, std::initializer_list<std::string_view> known) {
    // The list passed by a caller has to name the keys it reads. A new field that is read but not
    // added there would make files that use it fail with "unknown field".
    for (const auto& [key, value] : object.items()) {
      if (std::find(known.begin(), known.end(), key) == known.end()) Report(place, "unknown field " + Quote(key));
    }
  }

 private:
  std::string file_;
  std::vector<std::string>& errors_;
};

// Created on first use, so it is ready even for code that runs during static initialisation. The
// reference is mutable because SetLimits assigns through it.
Limits& limits() {
  static Limits current;
  return current;
}

// A silent lookup: a missing key, a wrong kind or a parent that is no object all give null. The
// limits pass leaves such faults to KnowledgeChecker, which reports them with their place.
const json* arrayAt(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found != object.end() && found->is_array() ? &*found : nullptr;
}

// The bounds of `Limits`, looked at before anything is built: the first one passed is
// reported alone, on one line that names it.
bool WithinLimits(const json& root, Checker& check) {
  const Limits& bounds = limits();
  const json* packages = arrayAt(root, "packages");
  if (packages == nullptr) return true;
  if (packages->size() > bounds.maxPackages) {
    check.Report("packages", "more than " + std::to_string(bounds.maxPackages) + " packages, the most a knowledge base may hold");
    return false;
  }
  // Both totals run over the whole knowledge base and not per package. With a bound of 1000, two
  // packages of 600 types pass at 600 and fail at the second one, when the sum reaches 1200.
  std::size_t types = 0, attributes = 0;
  // True means that the name is too long and has been reported. The length is counted in bytes, so
  // a non-ASCII character counts more than once; an absent name or one that is no string counts as
  // fitting.
  auto nameTooLong = [&](const json& object, const std::string& place) {
    if (!object.is_object()) return false;
    const auto name = object.find("name");
    if (name == object.end() || !name->is_string() || name->get_ref<const std::string&>().size() <= bounds.maxNameBytes)
      return false;
    check.Report(Member(place, "name"), "longer than " + std::to_string(bounds.maxNameBytes) + " bytes, the longest a name may be");
    return true;
  };
  for (std::size_t p = 0; p < packages->size(); ++p) {
    const json& package = (*packages)[p];
    if (nameTooLong(package, Element("packages", p))) return false;
    const json* typeList = arrayAt(package, "types");
    if (typeList == nullptr) continue;
    // The size of the list is added before its elements are visited, so a list that breaks the
    // bound is refused without walking it.
    types += typeList->size();
    if (types > bounds.maxTypes) {
      check.Report(kRoot, "more than " + std::to_string(bounds.maxTypes) + " types, the most a knowledge base may hold");
      return false;
    }
    for (std::size_t t = 0; t < typeList->size(); ++t) {
      const json& type = (*typeList)[t];
      if (nameTooLong(type, TypePlace(p, t))) return false;
      const json* attributeList = arrayAt(type, "attributes");
      if (attributeList == nullptr) continue;
      attributes += attributeList->size();
      if (attributes > bounds.maxAttributes) {
        check.Report(kRoot, "more than " + std::to_string(bounds.maxAttributes) +
                                " attributes, the most a knowledge base may hold");
        return false;
      }
      for (std::size_t a = 0; a < attributeList->size(); ++a)
        if (nameTooLong((*attributeList)[a], Element(Member(TypePlace(p, t), "attributes"), a))) return false;
    }
  }
  return true;
}

// Validates knowledge.json into the data structures.
class KnowledgeChecker {
 public:
  explicit KnowledgeChecker(std::vector<std::string>& errors) : check_(kKnowledgeFile, errors) {}

  // Sections are checked independently, so a fault in one does not hide those in the next, and out
  // may end up partly filled. The sets and maps of names grow during a run, so use a new
  // KnowledgeChecker for each document.
  void Run(const json& root, KnowledgeBaseData& out) {
    if (!check_.ExpectObject(root, kRoot)) return;
    CollectDeclaredTypes(root);

    if (const json* format = check_.Field(root, kRoot, "format", Need::Required)) {
      // The kind is tested as well as the value because the library compares across number kinds:
      // 1.0 equals 1 and would pass on the comparison alone.
      if (!format->is_number_integer() || *format != 1) check_.Report("format", "must be the integer 1");
    }
    // Tells an absent list from an empty one: "installed": [] sets the flag and leaves the vector
    // empty, while no field at all leaves the flag false.
    out.hasInstalled = check_.StringListField(root, kRoot, "installed", out.installed, Need::Optional);

    if (const json* packages = check_.ArrayField(root, kRoot, "packages", Need::Required)) {
      out.packages.reserve(packages->size());
      for (std::size_t i = 0; i < packages->size(); ++i) {
        const std::string place = Element("packages", i);
        if (!check_.ExpectObject((*packages)[i], place)) continue;
        // The index passed on is the position in the document. It can differ from the position in
        // out.packages, because elements that are no objects are skipped, and the places in error
        // lines must match the file.
        ReadPackage((*packages)[i], place, i, out.packages.emplace_back());
      }
    }

    if (const json* index = check_.ArrayField(root, kRoot, "index", Need::Optional)) {
      for (std::size_t i = 0; i < index->size(); ++i) {
        const std::string place = Element("index", i);
        const json& element = (*index)[i];
        if (!check_.ExpectObject(element, place)) continue;
        // Added before its fields are checked, so an entry with faulty fields stays in the data
        // with defaults in their place; the reported errors make the load fail.
        auto& data = out.index.emplace_back();
        check_.IntField(element, place, "kind", data.kind, Need::Required);
        check_.StringListField(element, place, "repositories", data.repositories, Need::Required);
        check_.RejectUnknownFields(element, place, {"kind", "repositories"});
      }
    }

    if (const json* magnitudes = check_.ArrayField(root, kRoot, "magnitudes", Need::Optional)) {
      for (std::size_t i = 0; i < magnitudes->size(); ++i) {
        const std::string place = Element("magnitudes", i);
        const json& element = (*magnitudes)[i];
        if (!check_.ExpectObject(element, place)) continue;
        auto& data = out.magnitudes.emplace_back();
        check_.StringField(element, place, "name", data.name, Need::Required);
        check_.StringListField(element, place, "units", data.units, Need::Required);
        check_.RejectUnknownFields(element, place, {"name", "units"});
      }
    }

    check_.StringListField(root, kRoot, "constants", out.constants, Need::Optional);
    check_.RejectUnknownFields(root, kRoot, {"format", "installed", "packages", "index", "magnitudes", "constants"});
  }

 private:
  // References may point forward, so every declared name is gathered before anything is checked.
  // The views point into the parsed document, which outlives this checker's use.
  void CollectDeclaredTypes(const json& root) {
    // Wrong shapes are passed over in silence here, since the main pass meets them again and
    // reports them. Reporting in both would double the lines.
    const auto packages = root.find("packages");
    if (packages == root.end() || !packages->is_array()) return;
    for (const json& package : *packages) {
      if (!package.is_object()) continue;
      const auto types = package.find("types");
      if (types == package.end() || !types->is_array()) continue;
      for (const json& type : *types) {
        if (!type.is_object()) continue;
        const auto name = type.find("name");
        if (name == type.end() || !name->is_string()) continue;
        const auto& text = name->get_ref<const std::string&>();
        // An empty name is no declaration. Were it entered, a reference to an empty name would
        // count as resolved.
        if (!text.empty()) declared_.insert(text);
      }
    }
  }

  // A reference is good if it names a standard type or a type declared in any package, before or
  // after the place that refers to it.
  void CheckReference(const std::string& place, const std::string& name) {
    if (standard_.contains(name) || declared_.contains(name)) return;
    check_.Report(place, "names no type: " + Quote(name));
  }

  void ReadPackage(const json& package, const std::string& place, std::size_t packageIndex, PackageData& data) {
    if (check_.StringField(package, place, "name", data.name, Need::Required, true)) {
      // try_emplace leaves an existing entry alone, so the map keeps the first position. If
      // packages 0 and 3 share a name, the line is placed at packages[3].name and says "first at
      // packages[0]".
      const auto [first, inserted] = packageNames_.try_emplace(data.name, packageIndex);
      if (!inserted) {
        check_.Report(Member(place, "name"), "duplicate package name " + Quote(data.name) + " (first at " +
                                                 Element("packages", first->second) + ")");
      }
    }

    if (const json* types = check_.ArrayField(package, place, "types", Need::Required)) {
      data.types.reserve(types->size());
      const std::string typesPlace = Member(place, "types");
      for (std::size_t i = 0; i < types->size(); ++i) {
        const std::string typePlace = Element(typesPlace, i);
        if (!check_.ExpectObject((*types)[i], typePlace)) continue;
        ReadType((*types)[i], typePlace, packageIndex, i, data.types.emplace_back());
      }
    }

    if (const json* signatures = check_.ArrayField(package, place, "signatures", Need::Optional)) {
      data.signatures.reserve(signatures->size());
      const std::string signaturesPlace = Member(place, "signatures");
      for (std::size_t i = 0; i < signatures->size(); ++i) {
        const std::string signaturePlace = Element(signaturesPlace, i);
        if (!check_.ExpectObject((*signatures)[i], signaturePlace)) continue;
        ReadSignature((*signatures)[i], signaturePlace, data.signatures.emplace_back());
      }
    }

    check_.RejectUnknownFields(package, place, {"name", "types", "signatures"});
  }

  void ReadType(const json& type, const std::string& place, std::size_t packageIndex, std::size_t typeIndex,
                TypeData& data) {
    if (check_.StringField(type, place, "name", data.name, Need::Required, true)) {
      const std::string namePlace = Member(place, "name");
      // A standard name is reported and kept out of typeNames_, so a second use gets this same
      // message and not the one about duplicates.
      if (standard_.contains(data.name)) {
        check_.Report(namePlace, "type name " + Quote(data.name) + " is a standard type name");
      } else {
        // The map serves all packages together: type names must be unique across the knowledge
        // base and not just within their package.
        const auto [first, inserted] = typeNames_.try_emplace(data.name, packageIndex, typeIndex);
        if (!inserted) {
          check_.Report(namePlace, "duplicate type name " + Quote(data.name) + " (first at " +
                                       TypePlace(first->second.first, first->second.second) + ")");
        }
      }
    }

    data.hasSuper = check_.StringField(type, place, "super", data.super, Need::Optional);
    if (data.hasSuper) CheckReference(Member(place, "super"), data.super);

    check_.BoolField(type, place, "instantiable", data.instantiable, Need::Optional);

    if (const json* attributes = check_.ArrayField(type, place, "attributes", Need::Optional)) {
      data.attributes.reserve(attributes->size());
      const std::string attributesPlace = Member(place, "attributes");
      for (std::size_t i = 0; i < attributes->size(); ++i) {
        const std::string attributePlace = Element(attributesPlace, i);
        const json& attribute = (*attributes)[i];
        if (!check_.ExpectObject(attribute, attributePlace)) continue;
        auto& attributeData = data.attributes.emplace_back();
        check_.StringField(attribute, attributePlace, "name", attributeData.name, Need::Required, true);
        // The reference is looked up only when a string was read; otherwise a missing or faulty
        // type would get a second, misleading "names no type" line.
        if (check_.StringField(attribute, attributePlace, "type", attributeData.type, Need::Required)) {
          CheckReference(Member(attributePlace, "type"), attributeData.type);
        }
        check_.BoolField(attribute, attributePlace, "visible", attributeData.visible, Need::Optional);
        check_.BoolField(attribute, attributePlace, "writable", attributeData.writable, Need::Optional);
        check_.RejectUnknownFields(attribute, attributePlace, {"name", "type", "visible", "writable"});
      }
    }

    check_.RejectUnknownFields(type, place, {"name", "super", "instantiable", "attributes"});
  }

  // Unlike packages and types, signatures may share a name, and an empty name or text is accepted;
  // presence and kind are what is checked.
  void ReadSignature(const json& signature, const std::string& place, SignatureData& data) {
    check_.StringField(signature, place, "name", data.name, Need::Required);
    check_.StringField(signature, place, "text", data.text, Need::Required);
    check_.IntField(signature, place, "kind", data.kind, Need::Required);
    if (const json* arguments = check_.ArrayField(signature, place, "arguments", Need::Required)) {
      const std::string argumentsPlace = Member(place, "arguments");
      data.arguments.reserve(arguments->size());
      for (std::size_t i = 0; i < arguments->size(); ++i) {
        const std::string argumentPlace = Element(argumentsPlace, i);
        std::string argument;
        // A faulty argument is dropped, so the list can be shorter than in the file, but the error
        // line it leaves makes the load fail. An argument that names no type is reported and kept.
        if (!check_.String((*arguments)[i], argumentPlace, argument)) continue;
        CheckReference(argumentPlace, argument);
        data.arguments.push_back(std::move(argument));
      }
    }
    check_.IntField(signature, place, "flags", data.flags, Need::Required, 0, 255);
    check_.BoolField(signature, place, "available", data.available, Need::Required);
    check_.RejectUnknownFields(signature, place, {"name", "text", "kind", "arguments", "flags", "available"});
  }

  Checker check_;
  // The views point into the function-local static of StandardTypeNames, which lives as long as
  // the program. Both calls return that same vector, so begin and end belong together.
  const std::unordered_set<std::string_view> standard_{StandardTypeNames().begin(), StandardTypeNames().end()};
  // Filled once by CollectDeclaredTypes and then only looked up. Duplicates collapse here and are
  // found through typeNames_ instead.
  std::unordered_set<std::string_view> declared_;
  // Type name to the package and type index of its first declaration, the position that a
  // duplicate's error line points back to.
  std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> typeNames_;
  std::unordered_map<std::string, std::size_t> packageNames_;
};

// The names of the catalog files (NAME.json) in the folder `fd`, sorted: directory order is
// arbitrary, and sorting keeps the error lines stable. False when the folder cannot be listed.
bool CatalogFileNames(VYNFileDescriptor fd, std::vector<std::string>& names) {
  // On success the listing takes over the descriptor and closedir closes it, so fd must let go of
  // it. On failure fd keeps it.
  DIR* listing = ::fdopendir(fd.Get());
  if (listing == nullptr) return false;
  fd.Release();  // the listing owns it now
  // readdir returns null both at the end and on failure; errno, cleared beforehand, is what tells
  // them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    // The length test refuses a file named just ".json", which would give a catalog with an empty
    // name.
    if (name.size() > 5 && name.ends_with(".json")) names.emplace_back(name);
  }
  // Taken before closedir, which may change errno itself.
  const bool listed = errno == 0;
  ::closedir(listing);
  std::sort(names.begin(), names.end());
  return listed;
}

void LoadCatalogs(const VYNFolderBeneath& base, const std::string& subfolder, std::map<std::string, Catalog>& out,
                  std::vector<std::string>& errors) {
  VYNBeneathProblem problem = VYNBeneathProblem::None;
  VYNFileDescriptor directory = base.OpenFolder(subfolder, problem);
  // The catalog folders are optional: a knowledge base without one loads with no catalogs of that
  // kind and no error.
  if (problem == VYNBeneathProblem::Missing) return;
  std::vector<std::string> names;
  // The descriptor is handed over only if it is open. If opening succeeded and listing failed,
  // problem is still None, and the line below then says "cannot be read".
  if (!directory.IsOpen() || !CatalogFileNames(std::move(directory), names)) {
    Checker(subfolder, errors).Report(kRoot, problem == VYNBeneathProblem::WrongKind ? "not a folder"
                                             : problem == VYNBeneathProblem::None    ? "cannot be read"
                                                                                     : ProblemText(problem, 0));
    return;
  }

  const std::uintmax_t maxBytes = limits().maxCatalogBytes;
  for (const std::string& name : names) {
    Checker check(subfolder + "/" + VYNEscapeText(name), errors);
    // Opened by its path below the knowledge base, not below the listed folder: a link in it
    // may lead anywhere inside the knowledge base, and nowhere else.
    const auto text = base.ReadFile(fs::path(subfolder) / name, maxBytes, problem);
    if (!text) {
      // A catalog that went away since the listing is one that could not be read.
      check.Report(kRoot, problem == VYNBeneathProblem::Missing ? "cannot be read" : ProblemText(problem, maxBytes));
      continue;
    }
    const auto document = check.Parse(*text);
    if (!document || !check.ExpectObject(*document, kRoot)) continue;

    // The catalog is named after its file, so "de.json" fills the entry "de". The entry is made
    // once the document is known to be an object: a broken file leaves none, while an empty object
    // leaves an empty catalog.
    Catalog& catalog = out[name.substr(0, name.size() - 5)];
    for (const auto& [key, value] : document->items()) {
      std::string textValue;
      // The library iterates object keys in sorted order, so the next key belongs at the end,
      // which is what the hint says. A value that is no string is reported under its quoted key
      // and left out.
      if (check.String(value, Quote(key), textValue)) catalog.emplace_hint(catalog.end(), key, std::move(textValue));
    }
  }
}

// When the fast reader accepts the text, neither WithinLimits nor KnowledgeChecker runs. A rule or
// bound added to either must therefore hold in the fast reader too, or files that break it would
// load.
void LoadKnowledgeFile(const VYNFolderBeneath& base, KnowledgeBaseData& out, std::vector<std::string>& errors) {
  Checker check(kKnowledgeFile, errors);
  VYNBeneathProblem problem = VYNBeneathProblem::None;
  // Opened and read in one step below the folder: what was checked is what is read.
  const auto text = base.ReadFile(kKnowledgeFile, limits().maxFileBytes, problem);
  if (!text) {
    check.Report(kRoot, ProblemText(problem, limits().maxFileBytes));
    return;
  }
  // Most files are flawless: a fast reader takes them in; any other is read again by the
  // checker, which says what is wrong and where.
  if (ReadFlawlessKnowledgeFile(*text, out)) return;
  // Drops whatever the fast reader left behind. KnowledgeChecker appends to the lists, so
  // leftovers would end up in front of its own entries.
  out = KnowledgeBaseData{};
  const auto document = check.Parse(*text);
  if (!document || !WithinLimits(*document, check)) return;
  // The document is a local that stays alive through this call, as the checker's views into it
  // require.
  KnowledgeChecker(errors).Run(*document, out);
}

}  // namespace

// Returns a reference to the live object, so a later SetLimits shows through it; copy it to keep
// the old values.
const Limits& CurrentLimits() { return limits(); }

void SetLimits(const Limits& bounds) {
  limits() = bounds;
  // The catalog roots' files are held to the same bound as the knowledge base's catalogs.
  VYNCatalogRoots::SetMaxCatalogBytes(bounds.maxCatalogBytes);
}

// KnowledgeChecker accepts these names as references without a declaration and refuses them as
// names of declared types. The vector must stay unchanged, since string views point into it.
const std::vector<std::string>& StandardTypeNames() {
  static const std::vector<std::string> names{"Real",   "Integer", "String",    "Boolean", "Length",
                                              "Angle",  "Enum",    "Dimension", "Feature"};
  return names;
}

// Both outputs are cleared first, so results of an earlier load do not mix in. After false, out
// may be partly filled and is not fit for use; errors says why.
bool LoadKnowledgeBaseData(const fs::path& folder, KnowledgeBaseData& out, std::vector<std::string>& errors) {
  out = KnowledgeBaseData{};
  errors.clear();

  VYNBeneathProblem problem = VYNBeneathProblem::None;
  // The file reads that follow go through this opened folder, which is what lets a path leading
  // outside it be reported as such.
  const std::optional<VYNFolderBeneath> base = VYNFolderBeneath::Open(folder, problem);
  if (!base) {
    // No file is at fault here, so "." takes the place of the file name, as in ".: (root): no such
    // folder".
    Checker(".", errors).Report(kRoot, problem == VYNBeneathProblem::Missing     ? "no such folder"
                                       : problem == VYNBeneathProblem::WrongKind ? "not a folder"
                                                                                 : "cannot be read");
    return false;
  }

  LoadKnowledgeFile(*base, out, errors);

  // Catalogs are checked even when knowledge.json is broken, so one pass shows every problem.
  LoadCatalogs(*base, "msg", out.messageCatalogs, errors);
  LoadCatalogs(*base, "rsc", out.resourceCatalogs, errors);
  return errors.empty();
}

}  // namespace vynkb
