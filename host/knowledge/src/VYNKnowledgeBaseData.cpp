#include "VYNKnowledgeBaseData.h"

#include "VYNKnowledgeFastReader.h"

#include <nlohmann/json.hpp>

#include "VYNContainedPath.h"
#include "VYNTextEscape.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace vynkb {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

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

std::string TypePlace(std::size_t package, std::size_t type) {
  return "packages[" + std::to_string(package) + "].types[" + std::to_string(type) + "]";
}

// The parser quotes the whole token it was reading, which may be a long stretch of the file:
// an error line keeps a short escaped excerpt of it.
std::string ShortenLastRead(const std::string& detail) {
  static constexpr std::string_view kLastRead = "last read: '";
  const auto start = detail.find(kLastRead);
  if (start == std::string::npos) return detail;
  const auto from = start + kLastRead.size();
  auto end = detail.find("'; expected ", from);
  if (end == std::string::npos) end = detail.rfind('\'');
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
  std::replace_if(detail.begin(), detail.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return ShortenLastRead(detail);
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
}

// The parser stores non-negative integers as unsigned, so both kinds are looked at.
bool IntegerWithin(const json& value, std::int64_t min, std::int64_t max) {
  if (value.is_number_unsigned()) return max >= 0 && value.get<std::uint64_t>() <= static_cast<std::uint64_t>(max);
  if (!value.is_number_integer()) return false;
  const auto number = value.get<std::int64_t>();
  return number >= min && number <= max;
}

enum class Need { Required, Optional };

constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

// Checks one JSON document and reports its problems, each prefixed by the file name.
class Checker {
 public:
  Checker(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

  void Report(const std::string& place, const std::string& what) {
    errors_.push_back(file_ + ": " + place + ": " + what);
  }

  std::optional<json> Parse(const std::string& text) {
    try {
      return json::parse(text);
    } catch (const json::exception& e) {
      Report(kRoot, "invalid JSON: " + ParserDetail(e.what()));
      return std::nullopt;
    }
  }

  bool ExpectObject(const json& value, const std::string& place) {
    if (value.is_object()) return true;
    Report(place, "must be an object");
    return false;
  }

  const json* Field(const json& object, const std::string& place, const char* key, Need need) {
    const auto it = object.find(key);
    if (it != object.end()) return &*it;
    if (need == Need::Required) Report(place, "missing field " + Quote(key));
    return nullptr;
  }

  const json* ArrayField(const json& object, const std::string& place, const char* key, Need need) {
    const json* value = Field(object, place, key, need);
    if (value == nullptr) return nullptr;
    if (value->is_array()) return value;
    Report(Member(place, key), "must be an array");
    return nullptr;
  }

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

  bool StringField(const json& object, const std::string& place, const char* key, std::string& out, Need need,
                   bool nonEmpty = false) {
    const json* value = Field(object, place, key, need);
    return value != nullptr && String(*value, Member(place, key), out, nonEmpty);
  }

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
    for (const auto& [key, value] : object.items()) {
      if (std::find(known.begin(), known.end(), key) == known.end()) Report(place, "unknown field " + Quote(key));
    }
  }

 private:
  std::string file_;
  std::vector<std::string>& errors_;
};

Limits& limits() {
  static Limits current;
  return current;
}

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
  std::size_t types = 0, attributes = 0;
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

  void Run(const json& root, KnowledgeBaseData& out) {
    if (!check_.ExpectObject(root, kRoot)) return;
    CollectDeclaredTypes(root);

    if (const json* format = check_.Field(root, kRoot, "format", Need::Required)) {
      if (!format->is_number_integer() || *format != 1) check_.Report("format", "must be the integer 1");
    }
    out.hasInstalled = check_.StringListField(root, kRoot, "installed", out.installed, Need::Optional);

    if (const json* packages = check_.ArrayField(root, kRoot, "packages", Need::Required)) {
      out.packages.reserve(packages->size());
      for (std::size_t i = 0; i < packages->size(); ++i) {
        const std::string place = Element("packages", i);
        if (!check_.ExpectObject((*packages)[i], place)) continue;
        ReadPackage((*packages)[i], place, i, out.packages.emplace_back());
      }
    }

    if (const json* index = check_.ArrayField(root, kRoot, "index", Need::Optional)) {
      for (std::size_t i = 0; i < index->size(); ++i) {
        const std::string place = Element("index", i);
        const json& element = (*index)[i];
        if (!check_.ExpectObject(element, place)) continue;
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
        if (!text.empty()) declared_.insert(text);
      }
    }
  }

  void CheckReference(const std::string& place, const std::string& name) {
    if (standard_.contains(name) || declared_.contains(name)) return;
    check_.Report(place, "names no type: " + Quote(name));
  }

  void ReadPackage(const json& package, const std::string& place, std::size_t packageIndex, PackageData& data) {
    if (check_.StringField(package, place, "name", data.name, Need::Required, true)) {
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
      if (standard_.contains(data.name)) {
        check_.Report(namePlace, "type name " + Quote(data.name) + " is a standard type name");
      } else {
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
  const std::unordered_set<std::string_view> standard_{StandardTypeNames().begin(), StandardTypeNames().end()};
  std::unordered_set<std::string_view> declared_;
  std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> typeNames_;
  std::unordered_map<std::string, std::size_t> packageNames_;
};

void LoadCatalogs(const fs::path& folder, const std::string& subfolder, std::map<std::string, Catalog>& out,
                  std::vector<std::string>& errors) {
  const fs::path directory = folder / subfolder;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(directory, ec))) return;
  if (!VYNIsWithin(folder, directory)) {
    Checker(subfolder, errors).Report(kRoot, kOutside);
    return;
  }
  const auto status = fs::status(directory, ec);
  if (!fs::exists(status)) return;
  if (!fs::is_directory(status)) {
    Checker(subfolder, errors).Report(kRoot, "not a folder");
    return;
  }

  std::vector<fs::path> files;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".json") files.push_back(it->path());
  }
  if (ec) {
    Checker(subfolder, errors).Report(kRoot, "cannot be read");
    return;
  }
  // Directory order is arbitrary; sorting keeps the error lines stable.
  std::sort(files.begin(), files.end());

  for (const fs::path& file : files) {
    Checker check(subfolder + "/" + VYNEscapeText(file.filename().string()), errors);
    if (!VYNIsWithin(folder, file)) {
      check.Report(kRoot, kOutside);
      continue;
    }
    const auto text = ReadWholeFile(file);
    if (!text) {
      check.Report(kRoot, "cannot be read");
      continue;
    }
    const auto document = check.Parse(*text);
    if (!document || !check.ExpectObject(*document, kRoot)) continue;

    Catalog& catalog = out[file.stem().string()];
    for (const auto& [key, value] : document->items()) {
      std::string textValue;
      if (check.String(value, Quote(key), textValue)) catalog.emplace_hint(catalog.end(), key, std::move(textValue));
    }
  }
}

void LoadKnowledgeFile(const fs::path& path, KnowledgeBaseData& out, std::vector<std::string>& errors) {
  Checker check(kKnowledgeFile, errors);
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    check.Report(kRoot, "cannot be read");
    return;
  }
  if (!fs::exists(status)) {
    check.Report(kRoot, "file not found");
    return;
  }
  if (!VYNIsWithin(path.parent_path(), path)) {
    check.Report(kRoot, kOutside);
    return;
  }
  if (const auto size = fs::file_size(path, ec); !ec && size > limits().maxFileBytes) {
    check.Report(kRoot, "larger than " + std::to_string(limits().maxFileBytes) + " bytes, the largest file that is read");
    return;
  }
  // Most files are flawless: a fast reader takes them in; any other is read again by the
  // checker, which says what is wrong and where.
  if (fs::is_regular_file(path, ec) && ReadFlawlessKnowledgeFile(path, out)) return;
  out = KnowledgeBaseData{};
  const auto text = ReadWholeFile(path);
  if (!text) {
    check.Report(kRoot, "cannot be read");
    return;
  }
  const auto document = check.Parse(*text);
  if (!document || !WithinLimits(*document, check)) return;
  KnowledgeChecker(errors).Run(*document, out);
}

}  // namespace

const Limits& CurrentLimits() { return limits(); }

void SetLimits(const Limits& bounds) { limits() = bounds; }

const std::vector<std::string>& StandardTypeNames() {
  static const std::vector<std::string> names{"Real",   "Integer", "String",    "Boolean", "Length",
                                              "Angle",  "Enum",    "Dimension", "Feature"};
  return names;
}

bool LoadKnowledgeBaseData(const fs::path& folder, KnowledgeBaseData& out, std::vector<std::string>& errors) {
  out = KnowledgeBaseData{};
  errors.clear();

  std::error_code ec;
  const auto folderStatus = fs::status(folder, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    Checker(".", errors).Report(kRoot, "cannot be read");
    return false;
  }
  if (!fs::exists(folderStatus)) {
    Checker(".", errors).Report(kRoot, "no such folder");
    return false;
  }
  if (!fs::is_directory(folderStatus)) {
    Checker(".", errors).Report(kRoot, "not a folder");
    return false;
  }
  if (fs::directory_iterator(folder, ec); ec) {
    Checker(".", errors).Report(kRoot, "cannot be read");
    return false;
  }

  LoadKnowledgeFile(folder / kKnowledgeFile, out, errors);

  // Catalogs are checked even when knowledge.json is broken, so one pass shows every problem.
  LoadCatalogs(folder, "msg", out.messageCatalogs, errors);
  LoadCatalogs(folder, "rsc", out.resourceCatalogs, errors);
  return errors.empty();
}

}  // namespace vynkb
