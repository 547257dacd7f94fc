#include "VYNKnowledgeGenerator.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <system_error>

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

bool writeFile(const std::filesystem::path& file, const std::string& text, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out) return true;
  error = "cannot write " + file.string();
  return false;
}

}  // namespace

bool GenerateKnowledgeBase(const std::filesystem::path& folder, const VYNKnowledgeShape& shape, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder / "msg", ec);
  if (ec) {
    error = "cannot make the folder " + (folder / "msg").string() + ": " + ec.message();
    return false;
  }
  Random random(shape.seed);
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
      if (!writeFile(folder / "msg" / ("VYNPackageP" + std::to_string(p) + ".json"), shared, error) ||
          !writeFile(folder / "msg" / ("VYNPackageP" + std::to_string(p - 1) + ".json"), shared, error))
        return false;
    }
  }
  text += "]}";
  return writeFile(folder / "knowledge.json", text, error);
}

void AddGenerateCommand(CLI::App& app, int& exitCode) {
  auto shape = std::make_shared<VYNKnowledgeShape>();
  auto folder = std::make_shared<std::string>();
  CLI::App* generate = app.add_subcommand("generate", "Write a knowledge base of a given size, the same for the same options");
  generate->add_option("OUT", *folder, "the folder to write (made when missing)")->required();
  generate->add_option("--packages", shape->packages, "how many packages")->check(CLI::Range(1, 100000));
  generate->add_option("--types", shape->typesPerPackage, "how many types a package declares")->check(CLI::Range(1, 100000));
  generate->add_option("--attributes", shape->attributesPerType, "how many attributes a type has")->check(CLI::Range(0, 1000));
  generate->add_option("--signatures", shape->signaturesPerPackage, "how many signatures a package declares")
      ->check(CLI::Range(0, 100000));
  generate->add_option("--shared-every", shape->sharedNameEvery,
                       "one package in this many shares its display name with the one before (0: none)")
      ->check(CLI::Range(0, 100000));
  generate->add_option("--seed", shape->seed, "the seed of the random choices");
  generate->callback([shape, folder, &exitCode] {
    std::string error;
    if (GenerateKnowledgeBase(*folder, *shape, error)) {
      exitCode = 0;
      return;
    }
    std::cerr << "vynlq-kb generate: " << error << '\n';
    exitCode = 1;
  });
}
