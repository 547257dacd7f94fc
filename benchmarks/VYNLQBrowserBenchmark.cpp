// Timings of the work that grows with the knowledge base: opening it, and reading the whole
// browser model the way a user who opens every dictionary and entry would.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VYNKnowledgeBase.h"
#include "VYNKnowledgeDump.h"

namespace {

// A knowledge base of `packages` packages of `typesPerPackage` feature types each, with
// attributes of every kind, references across packages, methods and functions.
std::filesystem::path writeKnowledgeBase(int packages, int typesPerPackage) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("vynlq-bench-" + std::to_string(packages) + "x" + std::to_string(typesPerPackage));
  if (std::filesystem::exists(folder / "knowledge.json")) return folder;
  std::filesystem::create_directories(folder);
  std::mt19937 random(7);
  const char* kinds[] = {"Real", "Integer", "String", "Boolean", "Length", "Angle", "Dimension"};
  nlohmann::json packageList = nlohmann::json::array();
  std::vector<std::string> declared;
  for (int p = 0; p < packages; ++p) {
    nlohmann::json types = nlohmann::json::array();
    nlohmann::json signatures = nlohmann::json::array();
    for (int t = 0; t < typesPerPackage; ++t) {
      const std::string name = "P" + std::to_string(p) + "T" + std::to_string(t);
      std::string super = "Feature";
      if (t > 0) super = "P" + std::to_string(p) + "T" + std::to_string(random() % t);
      nlohmann::json attributes = nlohmann::json::array();
      for (int a = 0; a < 8; ++a) attributes.push_back({{"name", "A" + std::to_string(a)}, {"type", kinds[random() % 7]}});
      if (!declared.empty()) attributes.push_back({{"name", "Ref"}, {"type", declared[random() % declared.size()]}});
      types.push_back({{"name", name}, {"super", super}, {"attributes", attributes}});
      if (t % 4 == 0) {
        signatures.push_back({{"name", "M" + std::to_string(t)}, {"text", name + ".M" + std::to_string(t) + "(): Real"},
                              {"kind", 2}, {"arguments", {name}}, {"flags", 0x40}, {"available", true}});
        signatures.push_back({{"name", "F" + std::to_string(t)}, {"text", "F" + std::to_string(p) + "_" + std::to_string(t) + "(x: Real): Real"},
                              {"kind", 1}, {"arguments", {"Real"}}, {"flags", 0x80}, {"available", true}});
      }
      declared.push_back(name);
    }
    packageList.push_back({{"name", "P" + std::to_string(p)}, {"types", types}, {"signatures", signatures}});
  }
  std::ofstream(folder / "knowledge.json") << nlohmann::json{{"format", 1}, {"packages", packageList}}.dump();
  return folder;
}

void BM_OpenKnowledgeBase(benchmark::State& state) {
  const auto folder = writeKnowledgeBase(static_cast<int>(state.range(0)), 200);
  for (auto _ : state) {
    std::vector<std::string> errors;
    if (!VYNKnowledgeBase::Open(folder, errors)) state.SkipWithError("the knowledge base does not open");
    VYNKnowledgeBase::Close();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 200);
}
BENCHMARK(BM_OpenKnowledgeBase)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ReadWholeModel(benchmark::State& state) {
  const auto folder = writeKnowledgeBase(static_cast<int>(state.range(0)), 200);
  std::vector<std::string> errors;
  if (!VYNKnowledgeBase::Open(folder, errors)) {
    state.SkipWithError("the knowledge base does not open");
    return;
  }
  for (auto _ : state) {
    std::ostringstream out;
    DumpBrowserModel(0, out);
    benchmark::DoNotOptimize(out.str().size());
  }
  VYNKnowledgeBase::Close();
  state.SetItemsProcessed(state.iterations() * state.range(0) * 200);
}
BENCHMARK(BM_ReadWholeModel)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
