// The static reference export on the benchmarks' generated knowledge bases and on one long
// super-type chain, against the yardstick of reading the whole model as `vynlq-kb dump` does.
// Counters: what was written (bytes, pages, the largest page, bytes per byte of the knowledge
// base) and the peaks of the heap in MB: while the index is read from the model, and what the
// export adds to the index at its peak.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VYNBenchmarkKnowledge.h"
#include "VYNDeepChainKnowledge.h"
#include "VYNKnowledgeSession.h"
#include "VYNKnowledgeDump.h"
#include "VYNModelWalk.h"
#include "VYNLQReferenceExport.h"
#include "VYNLQReferenceIndex.h"

namespace {

namespace fs = std::filesystem;

// The heap of the C++ allocations, counted by the operators below: in use, and its peak since
// the last reset.
std::atomic<std::size_t> heapInUse{0};
std::atomic<std::size_t> heapPeak{0};
double peakMegabytes() { return static_cast<double>(heapPeak.load()) / 1e6; }
void resetPeak() { heapPeak = heapInUse.load(); }

std::uintmax_t folderBytes(const fs::path& folder) {
  std::uintmax_t bytes = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return bytes;
}

// A knowledge base of one chain of `count` types down from Feature, without attributes.
fs::path chainKnowledgeBase(int count) {
  const fs::path folder = fs::temp_directory_path() / ("vynlq-bench-export-chain-" + std::to_string(count));
  if (fs::exists(folder / "knowledge.json")) return folder;
  nlohmann::json knowledge = vyntest::DeepChainKnowledge(count);
  for (nlohmann::json& type : knowledge["packages"][0]["types"]) type.erase("attributes");
  fs::create_directories(folder);
  std::ofstream(folder / "knowledge.json") << knowledge.dump();
  return folder;
}

class OpenBase {
 public:
  OpenBase(const fs::path& folder, benchmark::State& state) {
    std::vector<std::string> errors;
    if (!_knowledge.Open(folder, errors)) state.SkipWithError("the knowledge base does not open");
    state.counters["kb_MB"] = static_cast<double>(folderBytes(folder)) / 1e6;
  }
  bool Opened() const { return _knowledge.IsOpen(); }

 private:
  VYNKnowledgeSession _knowledge;
};

// The yardstick: every dictionary and every entry read and printed, as vynlq-kb dump does.
void BM_ExportYardstickDump(benchmark::State& state) {
  OpenBase base(VYNBenchmarkKnowledgeBase(static_cast<int>(state.range(0))), state);
  if (!base.Opened()) return;
  for (auto _ : state) {
    std::ostringstream out;
    DumpBrowserModel(0, out);
    benchmark::DoNotOptimize(out.str().size());
  }
}

// What vynlq-kb export does once the folder is open: the index made from the model's
// snapshot, then every page written.
void runExport(benchmark::State& state, const fs::path& knowledge, VYNLQReferenceFormat format) {
  OpenBase base(knowledge, state);
  if (!base.Opened()) return;
  const fs::path out = fs::temp_directory_path() / "vynlq-bench-export-out";
  VYNLQReferenceExportReport report;
  double indexPeak = 0, exportPeak = 0;
  for (auto _ : state) {
    fs::remove_all(out);
    resetPeak();
    const std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::FromSnapshot(VYNTakeModelSnapshot(0));
    indexPeak = peakMegabytes();
    resetPeak();
    const double held = static_cast<double>(heapInUse.load()) / 1e6;
    VYNLQReferenceExportOptions options;
    options.format = format;
    report = VYNLQReferenceExport(*index, out, options);
    exportPeak = peakMegabytes() - held;
    if (!report.failure.empty()) state.SkipWithError(report.failure.c_str());
  }
  std::uintmax_t largest = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(out))
    if (entry.path().filename() != "search-data.js") largest = std::max(largest, entry.file_size());
  state.counters["written_MB"] = static_cast<double>(report.bytes) / 1e6;
  state.counters["written_per_kb"] = static_cast<double>(report.bytes) / 1e6 / state.counters["kb_MB"];
  state.counters["pages"] = static_cast<double>(report.pages);
  state.counters["largest_page_MB"] = static_cast<double>(largest) / 1e6;
  state.counters["peak_index_MB"] = indexPeak;
  state.counters["peak_export_MB"] = exportPeak;
  fs::remove_all(out);
}

void BM_Export(benchmark::State& state) {
  runExport(state, VYNBenchmarkKnowledgeBase(static_cast<int>(state.range(0))),
            state.range(1) == 0 ? VYNLQReferenceFormat::Html : VYNLQReferenceFormat::Markdown);
}

void BM_ExportChain(benchmark::State& state) {
  runExport(state, chainKnowledgeBase(static_cast<int>(state.range(0))), VYNLQReferenceFormat::Html);
}

}  // namespace

// Every allocation carries its size ahead of it, so that the heap in use can be counted.
namespace {
constexpr std::size_t kHeader = alignof(std::max_align_t);
void* counted(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = heapInUse.fetch_add(size) + size;
  for (std::size_t peak = heapPeak.load(); now > peak && !heapPeak.compare_exchange_weak(peak, now);) {
  }
  return static_cast<char*>(block) + kHeader;
}
void uncounted(void* pointer) {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  heapInUse.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}
}  // namespace
void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* pointer) noexcept { uncounted(pointer); }
void operator delete[](void* pointer) noexcept { uncounted(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { uncounted(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { uncounted(pointer); }

BENCHMARK(BM_ExportYardstickDump)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Export)
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ExportChain)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
