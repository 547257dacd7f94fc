// Timings of the reference index on a large knowledge base: building it once, then answering
// queries of every kind of match. The yardstick is the plainest search there is, a substring
// test of the folded query on every item's name, measured in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "VYNKnowledgeBase.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQReferenceIndex.h"

namespace {

// `packages` packages of `types` feature types: chains of subtypes, attributes of value types
// and of types of earlier packages, accented names, commented types, methods and functions.
std::filesystem::path largeKnowledgeBase(int packages, int types) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("vynlq-reference-bench-" + std::to_string(packages) + "-" + std::to_string(types));
  if (std::filesystem::exists(folder / "knowledge.json")) return folder;
  std::filesystem::create_directories(folder / "msg");
  const char* words[] = {"Fix", "Constraint", "Épaisseur", "Hole", "Pattern", "Surface", "Offset", "Angle"};
  const char* valueTypes[] = {"Real", "Integer", "String", "Boolean", "Length", "Angle", "Dimension"};
  auto typeName = [&](int p, int t) { return std::string(words[(p + t) % 8]) + words[t % 7] + std::to_string(p) + "_" + std::to_string(t); };
  nlohmann::json list = nlohmann::json::array();
  for (int p = 0; p < packages; ++p) {
    nlohmann::json package{{"name", "Pkg" + std::to_string(p)}, {"types", nlohmann::json::array()},
                           {"signatures", nlohmann::json::array()}};
    nlohmann::json comments = nlohmann::json::object();
    for (int t = 0; t < types; ++t) {
      const std::string name = typeName(p, t);
      nlohmann::json attributes = nlohmann::json::array();
      for (int a = 0; a < 6; ++a)
        attributes.push_back({{"name", std::string(words[(a + t) % 8]) + std::to_string(a)}, {"type", valueTypes[(a + p) % 7]}});
      if (p > 0) attributes.push_back({{"name", "Link"}, {"type", typeName(p - 1, t)}});
      package["types"].push_back({{"name", name}, {"super", t == 0 ? std::string("Feature") : typeName(p, t / 2)},
                                  {"attributes", attributes}});
      comments[name + ".Comment"] = "Commentaire numéro " + std::to_string(t) + " du paquet " + std::to_string(p);
      if (t % 3 == 0) {
        package["signatures"].push_back({{"name", "Measure" + std::to_string(t)}, {"text", name + ".Measure" + std::to_string(t) + "(s: Length): Length"},
                                         {"kind", 2}, {"arguments", {name, "Length"}}, {"flags", 64}, {"available", true}});
        package["signatures"].push_back({{"name", "compute" + std::to_string(t)}, {"text", "compute" + std::to_string(p) + "x" + std::to_string(t) + "(v: Real): " + name},
                                         {"kind", 1}, {"arguments", {"Real"}}, {"flags", 128}, {"available", true}});
      }
    }
    list.push_back(package);
    std::ofstream(folder / "msg" / ("VYNPackagePkg" + std::to_string(p) + ".json")) << comments.dump();
  }
  std::ofstream(folder / "knowledge.json")
      << nlohmann::json{{"format", 1}, {"packages", list},
                        {"magnitudes", {{{"name", "LENGTH"}, {"units", {"mm", "m"}}}}}, {"constants", {"PI"}}}.dump();
  return folder;
}

// One index for every case of the run: building it reads the whole model once.
const VYNLQReferenceIndex* sharedIndex() {
  static std::unique_ptr<VYNLQReferenceIndex> index = [] {
    std::vector<std::string> errors;
    if (!VYNKnowledgeBase::Open(largeKnowledgeBase(100, 200), errors)) return std::unique_ptr<VYNLQReferenceIndex>();
    std::unique_ptr<VYNLQReferenceIndex> built = VYNLQReferenceIndex::Build();
    VYNLQBrowserTypeFactory::deleteFactory();
    VYNKnowledgeBase::Close();
    return built;
  }();
  return index.get();
}

void BM_ReferenceBuild(benchmark::State& state) {
  std::vector<std::string> errors;
  if (!VYNKnowledgeBase::Open(largeKnowledgeBase(static_cast<int>(state.range(0)), 200), errors)) {
    state.SkipWithError("the knowledge base does not open");
    return;
  }
  std::size_t items = 0;
  for (auto _ : state) {
    std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::Build();
    items = index->Items().size();
    VYNLQBrowserTypeFactory::deleteFactory();
  }
  VYNKnowledgeBase::Close();
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_ReferenceBuild)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// Queries meeting the items by each kind of match, and one meeting none.
const char* const kQueries[] = {"FixConstraint3_0", "HolePat", "FiCo", "epaisseur", "straint42", "fxcnst", "(s: length",
                                "numero 17", "zzzz"};

void BM_ReferenceSearch(benchmark::State& state) {
  const VYNLQReferenceIndex* index = sharedIndex();
  if (index == nullptr) {
    state.SkipWithError("the knowledge base does not open");
    return;
  }
  const char* query = kQueries[state.range(0)];
  const std::size_t limit = static_cast<std::size_t>(state.range(1));
  std::size_t hits = 0;
  for (auto _ : state) {
    hits = index->Search(query, limit).size();
    benchmark::DoNotOptimize(hits);
  }
  state.SetLabel(std::string(query) + (limit == 0 ? ", every hit" : ", first " + std::to_string(limit)));
  state.counters["hits"] = static_cast<double>(hits);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(index->Items().size()));
}
BENCHMARK(BM_ReferenceSearch)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {50, 0}})
    ->Unit(benchmark::kMillisecond);

// The yardstick: a substring test on every item's name, without folding or ranking.
void BM_ReferenceYardstickScan(benchmark::State& state) {
  const VYNLQReferenceIndex* index = sharedIndex();
  if (index == nullptr) {
    state.SkipWithError("the knowledge base does not open");
    return;
  }
  for (auto _ : state) {
    std::size_t hits = 0;
    for (const VYNLQReferenceItem& item : index->Items()) hits += item.name.find("straint42") != std::string::npos;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(index->Items().size()));
}
BENCHMARK(BM_ReferenceYardstickScan)->Unit(benchmark::kMillisecond);

// What the used-by view asks for a type with a deep tree of subtypes.
void BM_ReferenceUsedBy(benchmark::State& state) {
  const VYNLQReferenceIndex* index = sharedIndex();
  if (index == nullptr || index->Items().empty()) {
    state.SkipWithError("the knowledge base does not open");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(index->UsedBy("FixConstraint0_0").allSubtypes.size());
}
BENCHMARK(BM_ReferenceUsedBy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
