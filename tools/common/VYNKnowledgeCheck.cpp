#include "VYNKnowledgeCheck.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "VYNFileBeneath.h"
#include "VYNITypeDictionary.h"
#include "VYNJsonKeys.h"
#include "VYNKnowledgeBase.h"
#include "VYNMsgCatalog.h"
#include "VYNPymMethodDictionary.h"
#include "VYNTextEscape.h"

namespace {

using vynkb::KnowledgeBaseData;
using vynkb::PackageData;
using vynkb::SignatureData;

// Names quoted as the loader's errors quote them: the host's escapes of printed text, and \"
// for a quote, so that a line never breaks whatever a name holds.
std::string quote(const std::string& text) {
  std::string quoted = "\"";
  for (char c : VYNEscapeText(text)) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
  return quoted + "\"";
}

std::string at(std::string_view list, std::size_t index) { return std::string(list) + "[" + std::to_string(index) + "]"; }

std::string packagePlace(std::size_t package) { return at("packages", package); }
std::string typePlace(std::size_t package, std::size_t type) { return packagePlace(package) + "." + at("types", type); }
std::string signaturePlace(std::size_t package, std::size_t signature) {
  return packagePlace(package) + "." + at("signatures", signature);
}

// The signature test of the browser's loaders: what fails it is never listed, so it cannot
// collide with anything.
bool listed(const SignatureData& signature) {
  return (signature.flags & VYNPymSignatureListedFlags) != 0 && signature.available;
}

constexpr int kFunctionKind = VYNPymSignatureKind::Function;
constexpr int kMethodKind = VYNPymSignatureKind::Method;
constexpr int kOtherFunctionKind = VYNPymSignatureKind::OtherFunction;
constexpr std::string_view kScriptRepository = ".VYNGScript";

std::shared_ptr<const VYNCatalogRoots::Texts> messages(const std::string& catalog) {
  return VYNCatalogRoots::Find(VYNCatalogRoots::Kind::Message, catalog);
}

std::string text(const std::shared_ptr<const VYNCatalogRoots::Texts>& catalog, const std::string& key) {
  if (catalog == nullptr) return "";
  const auto found = catalog->find(key);
  return found == catalog->end() ? "" : found->second;
}

// A key made of two texts joined by a line break, compared as that one text: "a\nb" and
// "a\nb" are one key however the line breaks fall between the two parts. The parts are views
// of texts that outlive the table.
using JoinedKey = std::pair<std::string_view, std::string_view>;

struct JoinedKeyHash {
  // FNV-1a over the joined text, so that equal joined texts hash alike.
  std::size_t operator()(const JoinedKey& key) const {
    std::uint64_t hash = 14695981039346656037ULL;
    const auto add = [&hash](char c) { hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL; };
    for (const char c : key.first) add(c);
    add('\n');
    for (const char c : key.second) add(c);
    return static_cast<std::size_t>(hash);
  }
};

struct JoinedKeyEqual {
  bool operator()(const JoinedKey& a, const JoinedKey& b) const {
    if (a.first.size() == b.first.size()) return a == b;
    if (a.first.size() + a.second.size() != b.first.size() + b.second.size()) return false;
    return std::string(a.first).append("\n").append(a.second) == std::string(b.first).append("\n").append(b.second);
  }
};

// The first (package, signature) of each joined key.
using JoinedKeys = std::unordered_map<JoinedKey, std::pair<std::size_t, std::size_t>, JoinedKeyHash, JoinedKeyEqual>;

class Warnings {
 public:
  explicit Warnings(const KnowledgeBaseData& data) : _data(data) {
    std::size_t signatureCount = 0;
    for (const PackageData& package : data.packages) {
      _typeCount += package.types.size();
      signatureCount += package.signatures.size();
    }
    _methods.reserve(signatureCount);
    _functions.reserve(signatureCount);
    _packages.reserve(data.packages.size());
    _displayNames.reserve(data.packages.size());
    _namesMissing.reserve(data.packages.size());
    for (std::size_t p = 0; p < data.packages.size(); ++p) {
      _packages.emplace(data.packages[p].name, p);
      std::string why;
      std::string shown = catalogDisplayName(data.packages[p].name, why);
      if (shown.empty()) {
        _namesMissing.push_back(std::move(why));
        _displayNames.push_back(data.packages[p].name);
      } else {
        _namesMissing.emplace_back();
        _displayNames.push_back(std::move(shown));
      }
    }
  }

  std::vector<std::string> Run() {
    superTypeLoops();
    for (std::size_t p = 0; p < _data.packages.size(); ++p) {
      packageName(p);
      for (std::size_t t = 0; t < _data.packages[p].types.size(); ++t) repeatedAttributes(p, t);
      signatures(p);
    }
    index();
    installed();
    magnitudesAndConstants();
    systemDictionaryNames();
    return std::move(_lines);
  }

 private:
  void knowledge(const std::string& place, const std::string& what) {
    _lines.push_back("knowledge.json: " + place + ": warning: " + what);
  }

  using Node = std::pair<std::size_t, std::size_t>;  // a package and one of its types
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // By the position of each type among the types of every package, that of its super-type
  // when it is a declared one (the first of its name), else kNone: from the loader's links
  // when the data has them, else by name.
  std::vector<std::size_t> declaredSuperTypes() const {
    std::vector<std::size_t> supers(_typeCount, kNone);
    const std::size_t standard = vynkb::StandardTypeNames().size();
    std::size_t at = 0, references = 0;
    for (const PackageData& package : _data.packages)
      for (const vynkb::TypeData& type : package.types) references += (type.hasSuper ? 1 : 0) + type.attributes.size();
    if (_data.links.made && _data.links.types.size() == references) {
      std::size_t link = 0;
      for (const PackageData& package : _data.packages) {
        for (const vynkb::TypeData& type : package.types) {
          const std::size_t position = type.hasSuper ? _data.links.types[link] : 0;
          if (position >= standard && position - standard < _typeCount) supers[at] = position - standard;
          link += (type.hasSuper ? 1 : 0) + type.attributes.size();
          ++at;
        }
      }
      return supers;
    }
    std::unordered_map<std::string, std::size_t> byName;
    byName.reserve(_typeCount);
    for (const PackageData& package : _data.packages)
      for (const vynkb::TypeData& type : package.types) byName.emplace(type.name, at++);
    at = 0;
    for (const PackageData& package : _data.packages) {
      for (const vynkb::TypeData& type : package.types) {
        if (const auto found = type.hasSuper ? byName.find(type.super) : byName.end(); found != byName.end())
          supers[at] = found->second;
        ++at;
      }
    }
    return supers;
  }

  // Each loop once, reported at the type whose super type closes it when the chain is walked
  // from the loop's first type in file order: that type gets no base type.
  void superTypeLoops() {
    enum State : char { Unseen, OnPath, Done };
    const std::vector<std::size_t> supers = declaredSuperTypes();
    std::vector<State> states(_typeCount, Unseen);
    std::vector<Node> nodes;
    nodes.reserve(_typeCount);
    for (std::size_t p = 0; p < _data.packages.size(); ++p)
      for (std::size_t t = 0; t < _data.packages[p].types.size(); ++t) nodes.emplace_back(p, t);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < _typeCount; ++start) {
      path.clear();
      std::size_t node = start;
      bool reachedSeen = false;  // the walk met a type already walked, not the chain's end
      while (true) {
        if (states[node] != Unseen) {
          reachedSeen = true;
          break;
        }
        states[node] = OnPath;
        path.push_back(node);
        if (supers[node] == kNone) break;
        node = supers[node];
      }
      if (reachedSeen && states[node] == OnPath) {
        std::vector<Node> walked;
        for (std::size_t visited : path) walked.push_back(nodes[visited]);
        reportLoop(walked, nodes[node]);
      }
      for (std::size_t visited : path) states[visited] = Done;
    }
  }

  void reportLoop(const std::vector<std::pair<std::size_t, std::size_t>>& path, std::pair<std::size_t, std::size_t> closing) {
    std::size_t start = 0;
    while (start < path.size() && path[start] != closing) ++start;
    if (start == path.size()) return;
    std::string chain;
    for (std::size_t k = start; k < path.size(); ++k) chain += _data.packages[path[k].first].types[path[k].second].name + " -> ";
    chain += _data.packages[closing.first].types[closing.second].name;
    const auto& loser = path.back();
    knowledge(typePlace(loser.first, loser.second) + ".super",
              "the super-type chain loops (" + chain + "): " +
                  quote(_data.packages[loser.first].types[loser.second].name) +
                  " loses its base type");
  }

  // The browser's rule: "PackageName" of the catalog named after the package, or else of
  // "VYNPackage" + name when there is no such catalog; "" when that gives none. `why` says
  // what was missing.
  static std::string catalogDisplayName(const std::string& name, std::string& why) {
    std::string catalogName = name;
    auto catalog = messages(catalogName);
    if (catalog == nullptr) {
      catalogName = "VYNPackage" + name;
      catalog = messages(catalogName);
    }
    if (catalog == nullptr) {
      why = "neither msg/" + VYNEscapeText(name) + ".json nor msg/VYNPackage" + VYNEscapeText(name) + ".json is found";
      return "";
    }
    why = "msg/" + VYNEscapeText(catalogName) + ".json gives no \"PackageName\"";
    return text(catalog, "PackageName");
  }

  // Each package's display name was looked for once, when the warnings were set up.
  void packageName(std::size_t p) {
    const std::string& why = _namesMissing[p];
    if (why.empty()) return;
    const std::string& name = _data.packages[p].name;
    knowledge(packagePlace(p) + ".name",
              "package " + quote(name) + " has no display name (" + why + "): it is shown as " + quote(name));
  }

  // A type's few attributes are compared among themselves, first by a tag of their names
  // (equal names have equal tags); a long list goes through a table of the names seen, kept
  // between types.
  static constexpr std::size_t kFewAttributes = 24;

  static std::size_t tag(const std::string& name) {
    if (name.empty()) return 0;
    const auto byte = [&name](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(name[at])); };
    return name.size() << 24 ^ byte(0) << 16 ^ byte(name.size() / 2) << 8 ^ byte(name.size() - 1);
  }

  void repeatedAttributes(std::size_t p, std::size_t t) {
    const auto& attributes = _data.packages[p].types[t].attributes;
    const auto report = [&](std::size_t a, std::size_t first) {
      const std::string place = typePlace(p, t) + ".attributes";
      knowledge(at(place, a) + ".name", "attribute " + quote(attributes[a].name) + " repeated (first at " +
                                            at(place, first) + "): only the first is shown");
    };
    if (attributes.size() <= kFewAttributes) {
      _attributeTags.clear();
      for (const auto& attribute : attributes) _attributeTags.push_back(tag(attribute.name));
      for (std::size_t a = 1; a < attributes.size(); ++a) {
        for (std::size_t b = 0; b < a; ++b) {
          if (_attributeTags[b] != _attributeTags[a] || attributes[b].name != attributes[a].name) continue;
          report(a, b);
          break;
        }
      }
      return;
    }
    _firstAttributes.clear();
    for (std::size_t a = 0; a < attributes.size(); ++a) {
      const auto [seen, inserted] = _firstAttributes.try_emplace(attributes[a].name, a);
      if (!inserted) report(a, seen->second);
    }
  }

  void signatures(std::size_t p) {
    const PackageData& package = _data.packages[p];
    for (std::size_t s = 0; s < package.signatures.size(); ++s) {
      const SignatureData& signature = package.signatures[s];
      const auto place = [p, s](const char* field) { return signaturePlace(p, s) + field; };
      if (signature.kind != kFunctionKind && signature.kind != kMethodKind && signature.kind != kOtherFunctionKind) {
        knowledge(place(".kind"), "unknown signature kind " + std::to_string(signature.kind) +
                                      ": only 1 and 3 (functions) and 2 (methods) are listed");
        continue;
      }
      if (signature.kind == kMethodKind && signature.arguments.empty()) {
        knowledge(place(".arguments"), "method " + quote(signature.name) +
                                           " has no argument naming its object (the first): it is listed nowhere");
        continue;
      }
      if (!listed(signature)) continue;
      // A function's key is its text in its package's dictionary; a method's is its name and
      // "()" in the type of its object. The browser keeps the first of a key.
      if (signature.kind == kMethodKind) {
        const auto [seen, inserted] =
            _methods.try_emplace(JoinedKey(signature.arguments.front(), signature.name), p, s);
        if (!inserted)
          knowledge(place(".name"), "method " + quote(signature.name) + " of " + quote(signature.arguments.front()) +
                                        " repeated (first at " + signaturePlace(seen->second.first, seen->second.second) +
                                        "): only the first is listed");
        continue;
      }
      if (signature.name.empty() || signature.text.empty()) continue;
      const auto [seen, inserted] = _functions.try_emplace(JoinedKey(_displayNames[p], signature.text), p, s);
      if (!inserted)
        knowledge(place(".text"), "function " + quote(signature.text) + " repeated (first at " +
                                      signaturePlace(seen->second.first, seen->second.second) + "): only the first is listed");
    }
  }

  void index() {
    for (std::size_t i = 0; i < _data.index.size(); ++i) {
      const vynkb::IndexElementData& element = _data.index[i];
      if (element.kind != VYNPymIndexKind::Types && element.kind != VYNPymIndexKind::Functions)
        knowledge(at("index", i) + ".kind", "index kind " + std::to_string(element.kind) +
                                                " is read by no dictionary (1: packages of types, 2: packages of functions)");
      for (std::size_t r = 0; r < element.repositories.size(); ++r)
        noPackage(at(at("index", i) + ".repositories", r), element.repositories[r]);
    }
  }

  void installed() {
    if (!_data.hasInstalled) return;
    for (std::size_t i = 0; i < _data.installed.size(); ++i) noPackage(at("installed", i), _data.installed[i]);
  }

  // Script repositories are skipped by name, on purpose; any other name that no package
  // bears is a dictionary without content, or nothing at all.
  void noPackage(const std::string& place, const std::string& name) {
    if (_packages.contains(name) || name.find(kScriptRepository) != std::string::npos) return;
    knowledge(place, quote(name) + " names no package");
  }

  void magnitudesAndConstants() {
    std::unordered_map<std::string, std::size_t> magnitudes;
    std::size_t withUnits = 0;
    for (std::size_t m = 0; m < _data.magnitudes.size(); ++m) {
      const vynkb::MagnitudeData& magnitude = _data.magnitudes[m];
      const std::string place = at("magnitudes", m);
      const auto [seen, inserted] = magnitudes.try_emplace(magnitude.name, m);
      if (!inserted)
        knowledge(place + ".name", "magnitude " + quote(magnitude.name) + " repeated (first at " +
                                       at("magnitudes", seen->second) + "): its units join the first one's");
      std::unordered_map<std::string, std::size_t> units;
      for (std::size_t u = 0; u < magnitude.units.size(); ++u) {
        if (magnitude.units[u].empty()) continue;
        const auto [unit, fresh] = units.try_emplace(magnitude.units[u], u);
        if (!fresh)
          knowledge(at(place + ".units", u), "unit " + quote(magnitude.units[u]) + " repeated (first at " +
                                                 at(place + ".units", unit->second) + "): only the first is shown");
      }
      if (!units.empty()) ++withUnits;
    }
    std::unordered_map<std::string, std::size_t> constants;
    for (std::size_t c = 0; c < _data.constants.size(); ++c) {
      const auto [seen, inserted] = constants.try_emplace(_data.constants[c], c);
      if (!inserted)
        knowledge(at("constants", c), "constant " + quote(_data.constants[c]) + " repeated (first at " +
                                          at("constants", seen->second) + "): only the first is shown");
    }

    // The two dictionaries are named by their catalog; without a name they are not made.
    const auto wizard = messages("VYNLQEWizardDescription");
    const auto missing = [&](const char* key, std::size_t lost, const char* what) {
      if (lost == 0 || !text(wizard, key).empty()) return;
      _lines.push_back(std::string("msg/VYNLQEWizardDescription.json: ") + quote(key) + ": warning: " +
                       (wizard == nullptr ? "no such catalog" : "missing or empty") + ", so the " + key +
                       " dictionary and its " + std::to_string(lost) + " " + what + " are not shown");
    };
    missing("Units", withUnits, "magnitudes");
    missing("Constants", _data.constants.size(), "constants");
  }

  // A package named like a system dictionary has its content added to it when the system
  // dictionary is read; one whose display name is a system dictionary's display name shares
  // that dictionary in the browser's table.
  void systemDictionaryNames() {
    const auto wizard = messages("VYNLQEWizardDescription");
    const std::string functions = text(wizard, "Functions");
    const std::pair<const char*, std::string> systems[] = {{"Functions", functions.empty() ? "Functions" : functions},
                                                           {"Units", text(wizard, "Units")},
                                                           {"Constants", text(wizard, "Constants")},
                                                           {"DefaultPackage", "DefaultPackage"}};
    for (std::size_t p = 0; p < _data.packages.size(); ++p) {
      const std::string& name = _data.packages[p].name;
      for (const auto& [system, shown] : systems) {
        if (name == system) {
          knowledge(packagePlace(p) + ".name", "package " + quote(name) + " is named like the system dictionary " +
                                                   quote(system) + ": what it declares merges into that dictionary");
        } else if (!shown.empty() && _displayNames[p] == shown) {
          knowledge(packagePlace(p) + ".name", "package " + quote(name) + " is shown as " + quote(shown) +
                                                   ", the name of the system dictionary " + quote(system) +
                                                   ": the two share one dictionary");
        }
      }
    }
  }

  const KnowledgeBaseData& _data;
  std::unordered_map<std::string, std::size_t> _packages;
  std::vector<std::string> _displayNames;
  std::vector<std::string> _namesMissing;  // by package: why it has no display name, or ""
  std::unordered_map<std::string_view, std::size_t> _firstAttributes;
  std::vector<std::size_t> _attributeTags;
  std::size_t _typeCount = 0;
  JoinedKeys _methods;    // by the type of the object and the name
  JoinedKeys _functions;  // by the package's display name and the text
  std::vector<std::string> _lines;
};

}  // namespace

std::vector<std::string> KnowledgeBaseWarnings(const KnowledgeBaseData& data) { return Warnings(data).Run(); }

std::vector<std::string> RepeatedKeyWarnings(const std::filesystem::path& folder, const KnowledgeBaseData& data) {
  // A knowledge.json that the loader took in at its first reading repeats no key: it is not
  // read again.
  std::vector<std::string> files;
  if (!data.links.made) files.emplace_back("knowledge.json");
  for (const auto& [name, catalog] : data.messageCatalogs) files.push_back("msg/" + name + ".json");
  for (const auto& [name, catalog] : data.resourceCatalogs) files.push_back("rsc/" + name + ".json");
  std::vector<std::string> lines;
  VYNBeneathProblem problem = VYNBeneathProblem::None;
  const std::optional<VYNFolderBeneath> base = VYNFolderBeneath::Open(folder, problem);
  if (!base) return lines;
  const vynkb::Limits& limits = vynkb::CurrentLimits();
  for (const std::string& file : files) {
    const auto text = base->ReadFile(file, file == "knowledge.json" ? limits.maxFileBytes : limits.maxCatalogBytes, problem);
    if (!text) continue;  // the loader read it a moment ago: it has gone since, and says so next time
    for (const VYNRepeatedJsonKey& repeated : VYNRepeatedJsonKeys(*text))
      lines.push_back(VYNEscapeText(file) + ": " + VYNEscapeText(repeated.place) + ": warning: key " + quote(repeated.key) +
                      " repeated at line " + std::to_string(repeated.line) + " (first at line " +
                      std::to_string(repeated.firstLine) + "): only one of them is read");
  }
  return lines;
}

std::string KnowledgeBaseCounts() {
  const KnowledgeBaseData* data = VYNKnowledgeBase::Data();
  if (data == nullptr) return {};
  std::size_t functions = 0, methods = 0, units = 0;
  for (const PackageData& package : data->packages) {
    for (const SignatureData& signature : package.signatures) {
      if (signature.kind == kMethodKind) ++methods;
      if (signature.kind == kFunctionKind || signature.kind == kOtherFunctionKind) ++functions;
    }
  }
  for (const vynkb::MagnitudeData& magnitude : data->magnitudes) units += magnitude.units.size();
  const VYNKnowledgeBase::Counts counts = VYNKnowledgeBase::GetCounts();
  return std::to_string(counts.packages) + " packages, " + std::to_string(counts.types) + " types, " +
         std::to_string(counts.signatures) + " signatures (" + std::to_string(functions) + " functions, " +
         std::to_string(methods) + " methods), " + std::to_string(data->magnitudes.size()) + " magnitudes, " +
         std::to_string(units) + " units, " + std::to_string(data->constants.size()) + " constants";
}

std::vector<std::string> AllKnowledgeBaseWarnings(const std::filesystem::path& folder) {
  const KnowledgeBaseData* data = VYNKnowledgeBase::Data();
  if (data == nullptr) return {};
  std::vector<std::string> warnings = RepeatedKeyWarnings(folder, *data);
  for (std::string& line : KnowledgeBaseWarnings(*data)) warnings.push_back(std::move(line));
  return warnings;
}

int CheckKnowledgeBase(const std::filesystem::path& folder, bool strict, std::ostream& out, std::ostream& err) {
  if (VYNKnowledgeBase::Data() == nullptr) return 1;
  const std::vector<std::string> warnings = AllKnowledgeBaseWarnings(folder);
  for (const std::string& line : warnings) err << line << '\n';
  if (strict && !warnings.empty()) return 1;
  out << "ok: " << KnowledgeBaseCounts() << '\n';
  return 0;
}
