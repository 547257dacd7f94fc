// Timings of the reference index on the benchmarks' generated knowledge bases: building it
// once, then answering queries of every kind of match. The yardstick is the plainest search there is, a substring
// test of the folded query on every item's name, measured in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "VYNKnowledgeSession.h"
#include "VYNBenchmarkKnowledge.h"
#include "VYNModelWalk.h"
#include "VYNLQReferenceIndex.h"

namespace {

// One index per size for every case of the run: its snapshot reads the whole model once.
const VYNLQReferenceIndex* sharedIndex(int packages) {
  static std::map<int, std::unique_ptr<VYNLQReferenceIndex>> indexes;
  std::unique_ptr<VYNLQReferenceIndex>& index = indexes[packages];
  if (index != nullptr) return index.get();
  VYNKnowledgeSession knowledge;
  std::vector<std::string> errors;
  if (!knowledge.Open(VYNBenchmarkKnowledgeBase(packages), errors, {0})) return nullptr;
  index = VYNLQReferenceIndex::FromSnapshot(*knowledge.Snapshot(0));
  return index.get();
}

// The snapshot of the whole model, then the index made from it.
void BM_ReferenceBuild(benchmark::State& state) {
  VYNKnowledgeSession knowledge;
  std::vector<std::string> errors;
  if (!knowledge.Open(VYNBenchmarkKnowledgeBase(static_cast<int>(state.range(0))), errors)) {
    state.SkipWithError("the knowledge base does not open");
    return;
  }
  std::size_t items = 0;
  for (auto _ : state) {
    std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::FromSnapshot(VYNTakeModelSnapshot(0));
    items = index->Items().size();
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_ReferenceBuild)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// Queries meeting the items by each kind of match: exact name, name prefix, word prefixes
// (many hits, then few), substring, letters in order, signature text, and none.
const char* const kQueries[] = {"P42T17", "P4", "PT", "T17", "2T1", "p2t9", ": real", "zzzz"};
constexpr int kLastQuery = 7;

// Arguments: the query, the limit of hits (0: all), the packages.
void BM_ReferenceSearch(benchmark::State& state) {
  const VYNLQReferenceIndex* index = sharedIndex(static_cast<int>(state.range(2)));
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
    ->ArgsProduct({benchmark::CreateDenseRange(0, kLastQuery, 1), {50, 0}, {100, 1000}})
    ->Unit(benchmark::kMillisecond);

// The yardstick: a substring test on every item's name, without folding or ranking.
void BM_ReferenceYardstickScan(benchmark::State& state) {
  const VYNLQReferenceIndex* index = sharedIndex(static_cast<int>(state.range(0)));
  if (index == nullptr) {
    state.SkipWithError("the knowledge base does not open");
    return;
  }
  for (auto _ : state) {
    std::size_t hits = 0;
    for (const VYNLQReferenceItem& item : index->Items()) hits += item.name.find("2T1") != std::string::npos;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(index->Items().size()));
}
BENCHMARK(BM_ReferenceYardstickScan)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// What the used-by view asks for a type with a deep tree of subtypes.
void BM_ReferenceUsedBy(benchmark::State& state) {
  const VYNLQReferenceIndex* index = sharedIndex(static_cast<int>(state.range(0)));
  if (index == nullptr || index->Items().empty()) {
    state.SkipWithError("the knowledge base does not open");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(index->UsedBy("Feature").allSubtypes.size());
  state.counters["subtypes"] = static_cast<double>(index->UsedBy("Feature").allSubtypes.size());
}
BENCHMARK(BM_ReferenceUsedBy)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
