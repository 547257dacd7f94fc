#include "VYNKnowledgeGenerator.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "VYNFileBeneath.h"
#include "VYNKnowledgeBaseData.h"
#include "VYNTextEscape.h"
#include "VYNToolSupport.h"

namespace {

// A generator of its own rather than the standard distributions, whose results differ from
// one library to another: the same seed writes the same file everywhere.
class Random {
 public:
  explicit Random(unsigned seed) : _state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  /// A number from 0 to `bound` - 1.
  int Below(int bound) {
    _state ^= _state << 13;
    _state ^= _state >> 7;
    _state ^= _state << 17;
    return static_cast<int>(_state % static_cast<std::uint64_t>(bound));
  }

 private:
  std::uint64_t _state;
};

std::string typeName(int package, int type) { return "P" + std::to_string(package) + "T" + std::to_string(type); }

void appendType(std::string& out, const VYNKnowledgeShape& shape, Random& random, int package, int type) {
  static const char* const kinds[] = {"Real", "Integer", "String", "Boolean", "Length", "Angle", "Dimension"};
  // Within a package each type extends an earlier one; a package's first type extends a type
  // of the package before it, so the chains run across packages.
  std::string super = "Feature";
  if (type > 0) {
    super = typeName(package, random.Below(type));
  } else if (package > 0) {
    super = typeName(package - 1, random.Below(shape.typesPerPackage));
  }
  out += "{\"name\":\"" + typeName(package, type) + "\",\"super\":\"" + super + "\"";
  if (random.Below(2) == 0) out += ",\"instantiable\":true";
  out += ",\"attributes\":[";
  for (int a = 0; a < shape.attributesPerType; ++a) {
    if (a > 0) out += ',';
    // One attribute in four is feature-typed and refers to any type of the knowledge base.
    const std::string attributeType =
        random.Below(4) == 0 ? typeName(random.Below(shape.packages), random.Below(shape.typesPerPackage))
                             : kinds[random.Below(7)];
    out += "{\"name\":\"A" + std::to_string(a) + "\",\"type\":\"" + attributeType + "\"";
    if (random.Below(10) == 0) out += ",\"visible\":false";
    if (random.Below(5) == 0) out += ",\"writable\":false";
    out += '}';
  }
  out += "]}";
}

// Half methods of the package's types (kind 2, the object first), half functions (kinds 1
// and 3).
void appendSignature(std::string& out, const VYNKnowledgeShape& shape, Random& random, int package, int signature) {
  const std::string name = "S" + std::to_string(package) + "_" + std::to_string(signature);
  if (signature % 2 == 0) {
    const std::string object = typeName(package, random.Below(shape.typesPerPackage));
    out += "{\"name\":\"" + name + "\",\"text\":\"" + object + "." + name + "(x: Real): Real\",\"kind\":2," +
           "\"arguments\":[\"" + object + "\",\"Real\"],\"flags\":64,\"available\":true}";
    return;
  }
  out += "{\"name\":\"" + name + "\",\"text\":\"" + name + "(x: Real): Real\",\"kind\":" +
         std::to_string(random.Below(2) == 0 ? 1 : 3) + ",\"arguments\":[\"Real\"],\"flags\":128,\"available\":true}";
}

// The bytes that the shape writes at least: what each attribute, type and signature takes
// when every name is at its shortest.
std::uintmax_t leastBytes(const VYNKnowledgeShape& shape) {
  const std::uintmax_t types = static_cast<std::uintmax_t>(shape.packages) * static_cast<std::uintmax_t>(shape.typesPerPackage);
  return types * (30 + 27 * static_cast<std::uintmax_t>(shape.attributesPerType)) +
         static_cast<std::uintmax_t>(shape.packages) * (40 + 90 * static_cast<std::uintmax_t>(shape.signaturesPerPackage));
}

std::string tooMany(std::uintmax_t count, const char* what, std::uintmax_t bound) {
  return "the shape makes " + std::to_string(count) + " " + what + ", more than the " + std::to_string(bound) +
         " a knowledge base may hold";
}

}  // namespace

std::string VYNKnowledgeShapeProblem(const VYNKnowledgeShape& shape, const vynkb::Limits& limits) {
  if (shape.packages < 1 || shape.typesPerPackage < 1 || shape.attributesPerType < 0 || shape.signaturesPerPackage < 0)
    return "the shape needs at least one package and one type";
  const auto packages = static_cast<std::uintmax_t>(shape.packages);
  const std::uintmax_t types = packages * static_cast<std::uintmax_t>(shape.typesPerPackage);
  const std::uintmax_t attributes = types * static_cast<std::uintmax_t>(shape.attributesPerType);
  if (packages > limits.maxPackages) return tooMany(packages, "packages", limits.maxPackages);
  if (types > limits.maxTypes) return tooMany(types, "types", limits.maxTypes);
  if (attributes > limits.maxAttributes) return tooMany(attributes, "attributes", limits.maxAttributes);
  if (leastBytes(shape) > limits.maxFileBytes)
    return "the shape makes a knowledge.json of more than " + std::to_string(limits.maxFileBytes) +
           " bytes, the largest file that is read";
  return "";
}

namespace {

// Writes each file below `folder` through a temporary file renamed into place.
bool writeFiles(const std::filesystem::path& folder, const std::map<std::string, std::string>& files, std::string& error) {
  VYNBeneathProblem problem = VYNBeneathProblem::None;
  const std::optional<VYNFolderBeneath> target = VYNFolderBeneath::Open(folder, problem);
  if (!target) {
    error = "cannot open the folder " + VYNEscapeText(folder.string());
    return false;
  }
  for (const auto& [name, text] : files) {
    if (const std::string failure = target->WriteFile(name, text); !failure.empty()) {
      error = VYNEscapeText((folder / name).string()) + ": " + failure;
      return false;
    }
  }
  return true;
}

}  // namespace

bool GenerateKnowledgeBase(const std::filesystem::path& folder, const VYNKnowledgeShape& shape, std::string& error) {
  // Nothing is written for a shape that the loader would refuse.
  if (error = VYNKnowledgeShapeProblem(shape, vynkb::CurrentLimits()); !error.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder / "msg", ec);
  if (ec) {
    error = "cannot make the folder " + VYNEscapeText((folder / "msg").string()) + ": " + ec.message();
    return false;
  }
  Random random(shape.seed);
  std::map<std::string, std::string> catalogs;
  std::string text = "{\"format\":1,\"packages\":[";
  for (int p = 0; p < shape.packages; ++p) {
    if (p > 0) text += ',';
    text += "{\"name\":\"P" + std::to_string(p) + "\",\"types\":[";
    for (int t = 0; t < shape.typesPerPackage; ++t) {
      if (t > 0) text += ',';
      appendType(text, shape, random, p, t);
    }
    text += "],\"signatures\":[";
    for (int s = 0; s < shape.signaturesPerPackage; ++s) {
      if (s > 0) text += ',';
      appendSignature(text, shape, random, p, s);
    }
    text += "]}";
    // A package that shares the display name of the one before it, through the catalog named
    // "VYNPackage" + its name.
    if (shape.sharedNameEvery > 0 && p > 0 && p % shape.sharedNameEvery == 0) {
      const std::string shared = "{\"PackageName\":\"Group " + std::to_string(p) + "\"}";
      catalogs["VYNPackageP" + std::to_string(p) + ".json"] = shared;
      catalogs["VYNPackageP" + std::to_string(p - 1) + ".json"] = shared;
    }
  }
  text += "]}";
  if (text.size() > vynkb::CurrentLimits().maxFileBytes) {
    error = "the shape makes a knowledge.json of " + std::to_string(text.size()) + " bytes, more than the " +
            std::to_string(vynkb::CurrentLimits().maxFileBytes) + " that is read";
    return false;
  }
  return writeFiles(folder / "msg", catalogs, error) && writeFiles(folder, {{"knowledge.json", text}}, error);
}

namespace {

// Whether `folder` is missing or empty; otherwise, with `force`, empties it (links in it are
// removed, never followed). Answers false, with `error` set, when it holds something and
// cannot or may not be emptied.
bool makeRoom(const std::filesystem::path& folder, bool force, std::string& error) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(folder, ec);
  if (!std::filesystem::exists(status)) return true;
  if (!std::filesystem::is_directory(std::filesystem::status(folder, ec))) {
    error = VYNEscapeText(folder.string()) + ": not a folder";
    return false;
  }
  std::vector<std::filesystem::path> entries;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  if (ec) {
    error = VYNEscapeText(folder.string()) + ": cannot be read";
    return false;
  }
  if (entries.empty()) return true;
  if (!force) {
    error = VYNEscapeText(folder.string()) + ": the folder is not empty (--force empties it first)";
    return false;
  }
  for (const auto& entry : entries) {
    std::filesystem::remove_all(entry, ec);
    if (ec) {
      error = VYNEscapeText(entry.string()) + ": cannot be removed: " + ec.message();
      return false;
    }
  }
  return true;
}

struct GenerateOptions {
  VYNKnowledgeShape shape;
  std::string folder;
  bool force = false;
};

int runGenerate(const GenerateOptions& options) {
  std::string error = VYNKnowledgeShapeProblem(options.shape, vynkb::CurrentLimits());
  // The shape is refused before the folder is touched.
  if (error.empty() && makeRoom(options.folder, options.force, error) &&
      GenerateKnowledgeBase(options.folder, options.shape, error))
    return VYNToolSucceeded;
  std::cerr << "vynlq-kb generate: " << error << '\n';
  return VYNToolFailed;
}

}  // namespace

VYNKbCommand AddGenerateCommand(CLI::App& app) {
  auto options = std::make_shared<GenerateOptions>();
  VYNKnowledgeShape& shape = options->shape;
  const vynkb::Limits& limits = vynkb::CurrentLimits();
  CLI::App* generate = app.add_subcommand("generate", "Write a knowledge base of a given size, the same for the same options");
  generate->add_option("OUT", options->folder, "the folder to write (made when missing, refused when not empty)")->required();
  generate->add_option("--packages", shape.packages, "how many packages")->check(VYNToolRange(1, limits.maxPackages));
  generate->add_option("--types", shape.typesPerPackage, "how many types a package declares")
      ->check(VYNToolRange(1, limits.maxTypes));
  generate->add_option("--attributes", shape.attributesPerType, "how many attributes a type has")->check(VYNToolRange(0, 1000));
  generate->add_option("--signatures", shape.signaturesPerPackage, "how many signatures a package declares")
      ->check(VYNToolRange(0, 100000));
  generate->add_option("--shared-every", shape.sharedNameEvery,
                       "one package in this many shares its display name with the one before (0: none)")
      ->check(VYNToolRange(0, 100000));
  generate->add_option("--seed", shape.seed, "the seed of the random choices")->check(VYNToolRange(0, 4294967295U));
  generate->add_flag("--force", options->force, "empty the folder first when it holds anything");
  return {generate, [options] { return runGenerate(*options); }};
}
