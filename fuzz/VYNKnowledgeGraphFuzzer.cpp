// Any bytes, turned into a valid knowledge base: packages of types whose super types make
// chains, loops and self loops, attributes that refer back and forth, methods on every kind
// of type, functions, packages that share a display name, comment catalogs. It must open;
// its whole model in both modes must be the one that the earlier recursive loaders build
// (the reference description of the test support); the dictionary browser and the type
// chooser then show its deepest feature type. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "VYNDriveSession.h"
#include "VYNKnowledgeSession.h"
#include "VYNKnowledgeDump.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQReferenceDescription.h"

namespace {

// The fuzzer's bytes as a stream of small choices; zeros once they run out.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
  int Below(int bound) { return _position < _size ? _data[_position++] % bound : 0; }
  bool Flip() { return Below(2) == 1; }

 private:
  const std::uint8_t* _data;
  std::size_t _size;
  std::size_t _position = 0;
};

// A folder of this process under the temporary folder, removed when the process ends.
class Folder {
 public:
  Folder() : _path(std::filesystem::temp_directory_path() / ("vynlq-graph-fuzz-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(_path / "msg");
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  const std::filesystem::path& Path() const { return _path; }

 private:
  std::filesystem::path _path;
};

const Folder& folder() {
  static const Folder made;
  return made;
}

void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string jsonString(const std::string& text) { return "\"" + text + "\""; }

struct Graph {
  std::string knowledgeJson;
  std::vector<std::pair<std::string, std::string>> catalogs;  // file name, text
  std::string deepestType;
  std::string deepestPackage;
};

Graph makeGraph(Choices& choices) {
  static const char* const standard[] = {"Real", "Integer", "String", "Boolean", "Length",
                                         "Angle", "Enum", "Dimension", "Feature"};
  static const int flags[] = {0, 0x40, 0x80, 0xC0, 0x41};
  const int packageCount = 1 + choices.Below(5);
  std::vector<std::vector<std::string>> names(static_cast<std::size_t>(packageCount));
  std::vector<std::string> all, packageOf;
  for (int p = 0; p < packageCount; ++p) {
    for (int t = choices.Below(10); t > 0; --t) {
      names[static_cast<std::size_t>(p)].push_back("P" + std::to_string(p) + "T" + std::to_string(t));
      all.push_back(names[static_cast<std::size_t>(p)].back());
      packageOf.push_back("P" + std::to_string(p));
    }
  }
  auto anyType = [&]() -> std::string {
    if (all.empty() || choices.Below(4) == 0) return standard[choices.Below(9)];
    return all[static_cast<std::size_t>(choices.Below(static_cast<int>(all.size())))];
  };

  Graph graph;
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
  for (std::size_t t = 0; t < all.size(); ++t) {
    std::size_t depth = 0;
    std::string at = all[t];
    for (std::size_t steps = 0; steps <= all.size(); ++steps) {
      std::size_t i = 0;
      while (i < all.size() && all[i] != at) ++i;
      if (i == all.size()) break;
      at = supers[i];
      ++depth;
    }
    if (at == "Feature" && depth > best) {
      best = depth;
      graph.deepestType = all[t];
      graph.deepestPackage = packageOf[t];
    }
  }

  std::string index0;
  for (int i = choices.Below(3); i > 0; --i)
    index0 += std::string(index0.empty() ? "" : ",") + "{\"kind\":" + std::to_string(1 + choices.Below(2)) +
              ",\"repositories\":[\"P" + std::to_string(choices.Below(packageCount)) + "\",\"Nowhere\"]}";
  graph.knowledgeJson = "{\"format\":1,\"packages\":[" + packages + "],\"index\":[" + index0 + "]" +
                        (choices.Flip() ? ",\"magnitudes\":[{\"name\":\"LENGTH\",\"units\":[\"mm\",\"m\"]}]" : "") +
                        (choices.Flip() ? ",\"constants\":[\"PI\"]" : "") + "}";
  return graph;
}

std::string dump(VYNILQBrowserDescription_var description) {
  std::ostringstream out;
  DumpBrowserModel(std::move(description), out);
  return out.str();
}

void expect(bool holds, const char* what, const Graph& graph) {
  if (holds) return;
  std::fprintf(stderr, "%s\n%s\n", what, graph.knowledgeJson.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Choices choices(data, size);
  const Graph graph = makeGraph(choices);
  const std::filesystem::path& root = folder().Path();
  std::filesystem::remove_all(root / "msg");
  std::filesystem::create_directories(root / "msg");
  write(root / "knowledge.json", graph.knowledgeJson);
  for (const auto& [file, text] : graph.catalogs) write(root / "msg" / file, text);

  VYNKnowledgeSession knowledge;
  std::vector<std::string> errors;
  expect(knowledge.Open(root, errors), "a valid knowledge base does not open", graph);
  for (int mode : {0, 1}) {
    const std::string expected = dump(VYNLQReferenceDescription::Create(mode));
    const std::string actual = dump(mode == 1 ? VYNLQBrowserDescriptionServices::CreateDefaultGLQBrowserDescription()
                                              : VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription());
    expect(actual == expected, "the model differs from the reference loaders' model", graph);
  }
  if (!graph.deepestType.empty()) {
    // The dictionary of a package that shares its display name is named otherwise: the
    // session may then find no line to pick, which is no fault.
    std::istringstream script("press formula browser\npick browser dicoList " + graph.deepestPackage +
                              "\npick browser sectionList " + graph.deepestType +
                              "\nlines browser subSectionList\nclose browser\ntypecmd\npick typedlg dicoList " +
                              graph.deepestPackage + "\npick typedlg sectionList " + graph.deepestType +
                              "\npress typedlg browseSuperType\nok\nresult\n");
    std::ostringstream out, err;
    VYNDriveSession session(knowledge, out, err);
    session.Run(script);
  }
  return 0;
}
