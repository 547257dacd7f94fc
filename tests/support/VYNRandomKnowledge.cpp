/*
 * Builds random knowledge bases and writes them to a folder, and makes seeded byte strings. The
 * choices object decides the counts, names and links of a graph. Type names are fixed first and
 * the JSON text is then put together from them, so a super type, an attribute or an argument can
 * point at any package, later ones included. The result can hold inheritance loops, repeated names
 * and references to nothing, and it records the deepest type under Feature.
 */
#include "VYNRandomKnowledge.h"

#include <fstream>

namespace vynrandom {

namespace {

// Adds quotes and escapes nothing, so a text with a quote or a backslash would break the JSON; the
// names built here hold neither.
std::string jsonString(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// Each byte is the low eight bits of one draw. The C++ standard fixes this generator's sequence,
// so a seed gives the same bytes on every platform.
std::vector<std::uint8_t> SeededBytes(std::uint64_t seed, std::size_t count) {
  std::mt19937_64 generator(seed);
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(generator() & 0xFF);
  return bytes;
}



KnowledgeGraph MakeKnowledgeGraph(Choices& choices) {
  static const char* const standard[] = {"Real", "Integer", "String", "Boolean", "Length",
                                         "Angle", "Enum", "Dimension", "Feature"};
  static const int flags[] = {0, 0x40, 0x80, 0xC0, 0x41};
  const int packageCount = 1 + choices.Below(5);
  std::vector<std::vector<std::string>> names(static_cast<std::size_t>(packageCount));
  // These two and supers below run in parallel: one index means the same type in all three, so
  // they must be filled in the same order.
  std::vector<std::string> all, packageOf;
  for (int p = 0; p < packageCount; ++p) {
    // Counts down, so three types in package 0 are P0T3, P0T2 and P0T1; a count of zero leaves the
    // package empty.
    for (int t = choices.Below(10); t > 0; --t) {
      names[static_cast<std::size_t>(p)].push_back("P" + std::to_string(p) + "T" + std::to_string(t));
      all.push_back(names[static_cast<std::size_t>(p)].back());
      packageOf.push_back("P" + std::to_string(p));
    }
  }
  auto anyType = [&]() -> std::string {
    // With no declared type there is nothing to index below, so a standard name is taken.
    if (all.empty() || choices.Below(4) == 0) return standard[choices.Below(9)];
    return all[static_cast<std::size_t>(choices.Below(static_cast<int>(all.size())))];
  };

  KnowledgeGraph graph;
  std::vector<std::string> supers;
  std::string packages;
  std::size_t index = 0;
  for (int p = 0; p < packageCount; ++p) {
    const std::string package = "P" + std::to_string(p);
    std::string types;
    for (const std::string& type : names[static_cast<std::size_t>(p)]) {
      std::string super;
      switch (choices.Below(5)) {
        case 0: break;
        case 1: super = "Feature"; break;
        case 2: super = type; break;  // a loop of one
        // This can be a standard type, a type of another package, or one that leads back here and
        // so closes a longer loop.
        default: super = anyType();
      }
      supers.push_back(super);
      std::string attributes;
      for (int a = choices.Below(4); a > 0; --a) {
        if (!attributes.empty()) attributes += ',';
        attributes += "{\"name\":\"a" + std::to_string(a) + "\",\"type\":" + jsonString(anyType());
        if (choices.Below(4) == 0) attributes += ",\"visible\":false";
        if (choices.Below(4) == 0) attributes += ",\"writable\":false";
        attributes += '}';
      }
      if (!types.empty()) types += ',';
      types += "{\"name\":" + jsonString(type) + (super.empty() ? "" : ",\"super\":" + jsonString(super)) +
               ",\"instantiable\":" + (choices.Flip() ? "true" : "false") + ",\"attributes\":[" + attributes + "]}";
      ++index;
    }
    // Methods on any type, standard ones and loop members included; functions of every kind.
    std::string signatures;
    for (int s = choices.Below(5); s > 0; --s) {
      const int kind = 1 + choices.Below(4);
      const std::string name = "s" + std::to_string(p) + "_" + std::to_string(s);
      std::string arguments;
      // Kind 2 gets one or two arguments, the other kinds none or one.
      for (int a = (kind == 2 ? 1 : 0) + choices.Below(2); a > 0; --a)
        arguments += (arguments.empty() ? "" : ",") + jsonString(anyType());
      if (!signatures.empty()) signatures += ',';
      signatures += "{\"name\":" + jsonString(choices.Below(6) == 0 ? "" : name) + ",\"text\":" + jsonString(name + "()") +
                    ",\"kind\":" + std::to_string(kind) + ",\"arguments\":[" + arguments +
                    "],\"flags\":" + std::to_string(flags[choices.Below(5)]) +
                    ",\"available\":" + (choices.Below(5) != 0 ? "true" : "false") + "}";
    }
    if (!packages.empty()) packages += ',';
    packages += "{\"name\":" + jsonString(package) + ",\"types\":[" + types + "],\"signatures\":[" + signatures + "]}";
    // Display names shared through either catalog name, and comments.
    std::string catalog = "{\"PackageName\":\"Shared" + std::to_string(choices.Below(2)) + "\"";
    if (!names[static_cast<std::size_t>(p)].empty())
      catalog += ",\"" + names[static_cast<std::size_t>(p)].front() + ".Comment\":\"a comment\"";
    catalog += "}";
    if (choices.Below(3) == 0) graph.catalogs.emplace_back((choices.Flip() ? "" : "VYNPackage") + package + ".json", catalog);
  }

  // The deepest type: the longest chain of declared types that ends at Feature.
  std::size_t best = 0;
  // Climbs from each type and counts the declared types passed. With P0T2 under Feature and P0T1
  // under P0T2, a climb from P0T1 reaches P0T2 at depth 1 and Feature at depth 2, then stops
  // because Feature is not declared.
  for (std::size_t t = 0; t < all.size(); ++t) {
    std::size_t depth = 0;
    std::string at = all[t];
    // The bound ends a climb caught in a loop; the name reached is then a declared type and not
    // Feature, so it does not count.
    for (std::size_t steps = 0; steps <= all.size(); ++steps) {
      std::size_t i = 0;
      while (i < all.size() && all[i] != at) ++i;
      if (i == all.size()) break;
      at = supers[i];
      ++depth;
    }
    // Strictly greater, so the first of equally deep types is kept.
    if (at == "Feature" && depth > best) {
      best = depth;
      graph.deepestType = all[t];
      graph.deepestPackage = packageOf[t];
    }
  }

  std::string index0;
  // Each entry names one package of the graph and one that does not exist.
  for (int i = choices.Below(3); i > 0; --i)
    index0 += std::string(index0.empty() ? "" : ",") + "{\"kind\":" + std::to_string(1 + choices.Below(2)) +
              ",\"repositories\":[\"P" + std::to_string(choices.Below(packageCount)) + "\",\"Nowhere\"]}";
  // Magnitudes with their units, and constants, some named like a type or like each other.
  static const char* const unitNames[] = {"mm", "m", "deg", "rad", "kg", "Real", "m"};
  std::string magnitudes;
  for (int m = choices.Below(3); m > 0; --m) {
    std::string units;
    // Units are drawn with repetition, so one magnitude may list the same unit twice.
    for (int u = choices.Below(4); u > 0; --u)
      units += std::string(units.empty() ? "" : ",") + jsonString(unitNames[choices.Below(7)]);
    magnitudes += std::string(magnitudes.empty() ? "" : ",") + "{\"name\":" +
                  jsonString(m == 1 ? "LENGTH" : m == 2 ? "ANGLE" : "MASS") + ",\"units\":[" + units + "]}";
  }
  static const char* const constantNames[] = {"PI", "E", "Real", "PI"};
  std::string constants;
  for (int c = choices.Below(3); c > 0; --c)
    constants += std::string(constants.empty() ? "" : ",") + jsonString(constantNames[choices.Below(4)]);
  // The dictionaries of functions, units and constants get their names (accented or not),
  // or stay without: Units and Constants then do not appear.
  switch (choices.Below(3)) {
    case 0: break;
    case 1:
      graph.catalogs.emplace_back("VYNLQEWizardDescription.json",
                                  "{\"Functions\":\"Functions\",\"Units\":\"Units\",\"Constants\":\"Constants\"}");
      break;
    default:
      // Shared0 is also a PackageName that the package catalogs can draw, so the constants can
      // share a name with a package.
      graph.catalogs.emplace_back("VYNLQEWizardDescription.json",
                                  "{\"Functions\":\"Fonctions é\",\"Units\":\"Unités\",\"Constants\":\"Shared0\"}");
  }
  // The index is written even when empty, while the magnitudes and constants keys are left out
  // when there are none.
  graph.knowledgeJson = "{\"format\":1,\"packages\":[" + packages + "],\"index\":[" + index0 + "]" +
                        (magnitudes.empty() ? "" : ",\"magnitudes\":[" + magnitudes + "]") +
                        (constants.empty() ? "" : ",\"constants\":[" + constants + "]") + "}";
  return graph;
}

void WriteKnowledgeBase(const KnowledgeGraph& graph, const std::filesystem::path& folder) {
  // Removes the catalogs of a graph written here before, since the new one may not overwrite them
  // all; knowledge.json is simply replaced.
  std::filesystem::remove_all(folder / "msg");
  std::filesystem::create_directories(folder / "msg");
  std::ofstream(folder / "knowledge.json", std::ios::binary | std::ios::trunc) << graph.knowledgeJson;
  for (const auto& [file, text] : graph.catalogs)
    std::ofstream(folder / "msg" / file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace vynrandom
