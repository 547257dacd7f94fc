// Timings of the reference index on the benchmarks' generated knowledge bases: reading the
// browser's model, building the index from it, then answering queries of every kind of match
// and completions. The yardstick is the plainest search there is, a substring test of the
// folded query on every item's name, measured in the same run. The heap counters count what
// the program's operator new hands out: what the index keeps, and the peak while it is built.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "VYNBenchmarkKnowledge.h"
#include "VYNHeapCounter.h"
#include "VYNKnowledgeSession.h"
#include "VYNLQReferenceEditing.h"
#include "VYNModelWalk.h"
#include "VYNLQReferenceIndex.h"

namespace {

// The heap in use now, and the peak from now on.
std::size_t heapMark() {
  vynheap::ResetPeak();
  return vynheap::InUse();
}

bool openKnowledgeBase(VYNKnowledgeSession& knowledge, int packages) {
  std::vector<std::string> errors;
  return knowledge.Open(VYNBenchmarkKnowledgeBase(packages), errors, {0});
}

// The model of one size, read once and kept while the cases of that size run.
const VYNLQReferenceModel* sharedModel(int packages) {
  static int readFor = -1;
  static VYNLQReferenceModel model;
  if (readFor == packages) return &model;
  model = {};
  readFor = -1;
  VYNKnowledgeSession knowledge;
  if (!openKnowledgeBase(knowledge, packages)) return nullptr;
  model = VYNLQReferenceIndex::ModelOf(*knowledge.Snapshot(0));
  readFor = packages;
  return &model;
}

// One index per size for every query case of the run.
const VYNLQReferenceIndex* sharedIndex(int packages) {
  static std::map<int, std::unique_ptr<VYNLQReferenceIndex>> indexes;
  std::unique_ptr<VYNLQReferenceIndex>& index = indexes[packages];
  if (index != nullptr) return index.get();
  VYNKnowledgeSession knowledge;
  if (!openKnowledgeBase(knowledge, packages)) return nullptr;
  index = VYNLQReferenceIndex::FromSnapshot(*knowledge.Snapshot(0));
  return index.get();
}

#define VYN_SIZES ->Arg(10)->Arg(100)->Arg(500)->Arg(1000)

// The knowledge base of state.range(0) packages, opened without a snapshot, so that each walk
// reads the module's model; false, with the case skipped, when it does not open.
bool openToWalk(benchmark::State& state, VYNKnowledgeSession& knowledge) {
  std::vector<std::string> errors;
  if (knowledge.Open(VYNBenchmarkKnowledgeBase(static_cast<int>(state.range(0))), errors)) return true;
  state.SkipWithError("the knowledge base does not open");
  return false;
}

// The heap above what was in use before a case: its peak, and what the case keeps.
void countHeap(benchmark::State& state, std::size_t peak, std::size_t kept) {
  state.counters["peak MB"] = static_cast<double>(peak) / 1e6;
  state.counters["kept MB"] = static_cast<double>(kept) / 1e6;
}

// The browser's whole model read into the index's items as it is walked, then the index made
// from them, as `vynlq-kb uses` and `export` do.
void BM_ReferenceBuild(benchmark::State& state) {
  VYNKnowledgeSession knowledge;
  if (!openToWalk(state, knowledge)) return;
  std::size_t items = 0;
  std::size_t read = 0;
  std::size_t peak = 0;
  std::size_t kept = 0;
  for (auto _ : state) {
    const std::size_t before = heapMark();
    VYNLQReferenceModel model = VYNLQReferenceIndex::ModelOf(knowledge);
    read = vynheap::InUse() - before;
    std::unique_ptr<VYNLQReferenceIndex> index =
        VYNLQReferenceIndex::FromItems(std::move(model.items), std::move(model.dictionaries));
    peak = vynheap::Peak() - before;
    kept = vynheap::InUse() - before;
    items = index->Items().size();
  }
  state.counters["items"] = static_cast<double>(items);
  // Above the open knowledge base: the items read (the module's model is gone by then), the
  // peak of reading and indexing, and the finished index with its items.
  state.counters["items MB"] = static_cast<double>(read) / 1e6;
  countHeap(state, peak, kept);
}
BENCHMARK(BM_ReferenceBuild) VYN_SIZES->Unit(benchmark::kMillisecond)->Iterations(1);

// One search as `vynlq-kb find` makes it: each item matched as the model is walked, the best
// 50 hits kept, no index. Its time and its peak above the open knowledge base stand against
// BM_ReferenceBuild's, which reads the same walk into items and indexes them before a query.
void BM_ReferenceFindWalk(benchmark::State& state) {
  VYNKnowledgeSession knowledge;
  if (!openToWalk(state, knowledge)) return;
  std::size_t hits = 0;
  std::size_t peak = 0;
  std::size_t kept = 0;
  for (auto _ : state) {
    const std::size_t before = heapMark();
    const std::vector<VYNLQReferenceFound> found = VYNLQReferenceIndex::SearchWalk(knowledge, "P42T17", 50);
    peak = vynheap::Peak() - before;
    kept = vynheap::InUse() - before;
    hits = found.size();
  }
  state.counters["hits"] = static_cast<double>(hits);
  countHeap(state, peak, kept);
}
BENCHMARK(BM_ReferenceFindWalk) VYN_SIZES->Unit(benchmark::kMillisecond)->Iterations(1);

// The index alone, from a model read before (the work of the application's worker thread):
// its time, the heap it keeps, and the peak above what was in use before it.
void BM_ReferenceIndexFromModel(benchmark::State& state) {
  const VYNLQReferenceModel* model = sharedModel(static_cast<int>(state.range(0)));
  if (model == nullptr) {
    state.SkipWithError("the knowledge base does not open");
    return;
  }
  std::size_t kept = 0;
  std::size_t peak = 0;
  std::size_t items = 0;
  for (auto _ : state) {
    state.PauseTiming();
    VYNLQReferenceModel copy = *model;
    const std::size_t before = heapMark();
    state.ResumeTiming();
    std::unique_ptr<VYNLQReferenceIndex> index =
        VYNLQReferenceIndex::FromItems(std::move(copy.items), std::move(copy.dictionaries));
    state.PauseTiming();
    kept = vynheap::InUse() - before;
    peak = vynheap::Peak() - before;
    items = index->Items().size();
    index.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["kept MB"] = static_cast<double>(kept) / 1e6;
  state.counters["peak MB"] = static_cast<double>(peak) / 1e6;
  state.counters["B/item"] = items == 0 ? 0.0 : static_cast<double>(kept) / static_cast<double>(items);
}
BENCHMARK(BM_ReferenceIndexFromModel) VYN_SIZES->Unit(benchmark::kMillisecond)->Iterations(3);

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

// Completions of a formula, as the editor's popup asks for them (the first 50): members after
// a type's name (no token yet, a token that most members meet, one that few meet, one that
// only members of other types meet), and a plain token.
const char* const kFormulas[] = {"P42T17.", "P42T17.A", "P42T17.A1", "P42T17->S4", "x = P4"};
constexpr int kLastFormula = 4;

// Arguments: the formula, the packages.
void BM_ReferenceComplete(benchmark::State& state) {
  const VYNLQReferenceIndex* index = sharedIndex(static_cast<int>(state.range(1)));
  if (index == nullptr) {
    state.SkipWithError("the knowledge base does not open");
    return;
  }
  const VYNUnicodeString formula(kFormulas[state.range(0)]);
  const int caret = formula.GetLengthInChar();
  std::size_t candidates = 0;
  for (auto _ : state) {
    candidates = VYNLQReferenceComplete(*index, formula, caret).candidates.size();
    benchmark::DoNotOptimize(candidates);
  }
  state.SetLabel(kFormulas[state.range(0)]);
  state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK(BM_ReferenceComplete)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kLastFormula, 1), {10, 100, 500, 1000}})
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
