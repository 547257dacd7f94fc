// Timings of the work that grows with the knowledge base, on generated knowledge bases of 10,
// 100, 500 and 1,000 packages of 100 types (10 attributes a type, 40 signatures a package),
// each beside the plain nlohmann parse of the same file, the yardstick that the ratios in
// docs/performance.md divide by. Not part of the test suite:
//   build/bin/VYNLQBrowserBenchmarks --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNDriveSession.h"
#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNKnowledgeBase.h"
#include "VYNKnowledgeDump.h"
#include "VYNBenchmarkKnowledge.h"
#include "VYNHeapCounter.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQEditorDlg.h"
#include "VYNKnowledgeSession.h"
#include "VYNModelWalk.h"

namespace {

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Opens the knowledge base of the benchmark's size for the benchmark's life.
class OpenKnowledgeBase {
 public:
  explicit OpenKnowledgeBase(benchmark::State& state) {
    std::vector<std::string> errors;
    if (!_knowledge.Open(VYNBenchmarkKnowledgeBase(static_cast<int>(state.range(0))), errors))
      state.SkipWithError("the knowledge base does not open");
  }
  bool IsOpen() const { return _knowledge.IsOpen(); }
  VYNKnowledgeSession& Knowledge() { return _knowledge; }

 private:
  VYNKnowledgeSession _knowledge;
};

void perType(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0) * 100);
  state.SetComplexityN(state.range(0));
}

// The heap of one run of the timed work: `heap_peak` the highest in use above what was in use
// before it, `heap_kept` what is still in use after it (and after the factory is dropped),
// `allocations` the number of blocks asked for; each per browser entry when `entries` is
// given (the lines of the model's dump: dictionaries, entries and attributes).
class HeapOfRun {
 public:
  HeapOfRun() : _before(vynheap::InUse()), _allocationsBefore(vynheap::Allocations()) { vynheap::ResetPeak(); }
  void Report(benchmark::State& state, std::size_t entries = 0) const {
    const double peak = static_cast<double>(vynheap::Peak() - _before);
    const double kept = static_cast<double>(vynheap::InUse()) - static_cast<double>(_before);
    const double allocations = static_cast<double>(vynheap::Allocations() - _allocationsBefore);
    state.counters["heap_peak_MB"] = peak / 1e6;
    state.counters["heap_kept_MB"] = kept / 1e6;
    state.counters["allocations_M"] = allocations / 1e6;
    if (entries == 0) return;
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["peak_B_per_entry"] = peak / static_cast<double>(entries);
    state.counters["allocations_per_entry"] = allocations / static_cast<double>(entries);
  }

 private:
  std::size_t _before;
  std::size_t _allocationsBefore;
};

void BM_NlohmannParse(benchmark::State& state) {
  const auto file = VYNBenchmarkKnowledgeBase(static_cast<int>(state.range(0))) / "knowledge.json";
  for (auto _ : state) {
    const nlohmann::json document = nlohmann::json::parse(readFile(file));
    benchmark::DoNotOptimize(document.size());
  }
  perType(state);
}

void BM_Open(benchmark::State& state) {
  const auto folder = VYNBenchmarkKnowledgeBase(static_cast<int>(state.range(0)));
  std::unique_ptr<HeapOfRun> heap;
  for (auto _ : state) {
    heap = std::make_unique<HeapOfRun>();
    std::vector<std::string> errors;
    if (!VYNKnowledgeBase::Open(folder, errors)) state.SkipWithError("the knowledge base does not open");
    VYNKnowledgeBase::Close();
  }
  heap->Report(state);
  perType(state);
}

void BM_LoadDictionaries(benchmark::State& state) {
  OpenKnowledgeBase base(state);
  for (auto _ : state) {
    VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription()->LoadDictionaries();
    state.PauseTiming();
    base.Knowledge().EndFrames();
    state.ResumeTiming();
  }
  perType(state);
}

// The dictionary list, then the first package's entries, as the browser's first pick reads
// them: every type that the package reaches is built.
void BM_FirstPick(benchmark::State& state) {
  OpenKnowledgeBase base(state);
  for (auto _ : state) {
    VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription()->LoadDictionaries();
    const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
    VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(dictionaries);
    VYNLQBrowserDictionnary_var first(dictionaries->Locate(VYNUnicodeString("P0")));
    const VYNHashDicVYNLQBrowserCompositeType* types = nullptr;
    first->getTypes(types);
    benchmark::DoNotOptimize(types);
    first = VYNLQBrowserDictionnary_var();
    state.PauseTiming();
    base.Knowledge().EndFrames();
    state.ResumeTiming();
  }
  perType(state);
}

// A stream that counts the lines written to it and keeps nothing, as a pipe keeps nothing of
// what the dump writes to it.
class LineCounter final : public std::streambuf {
 public:
  std::size_t lines = 0;

 protected:
  int_type overflow(int_type c) override {
    if (c == '\n') ++lines;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    lines += static_cast<std::size_t>(std::count(text, text + size, '\n'));
    return size;
  }
};

// Every dictionary and every entry read and written as vynlq-kb dump does, line by line as
// the model is walked.
void BM_WholeModel(benchmark::State& state) {
  OpenKnowledgeBase base(state);
  std::size_t entries = 0;
  std::unique_ptr<HeapOfRun> heap;
  for (auto _ : state) {
    heap = std::make_unique<HeapOfRun>();
    LineCounter counter;
    std::ostream out(&counter);
    DumpBrowserModel(0, out);
    entries = counter.lines;
  }
  // The dump's text is gone, the factory dropped: what is left is what the loaders leave.
  heap->Report(state, entries);
  perType(state);
}

// The dictionaries, their entries and each feature type's own members, read through the
// browser's tables.
std::size_t countModel() {
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(dictionaries);
  std::size_t entries = 0;
  for (VYNHashCodeIter d = dictionaries->CreateIterator(); !d.IsAtEnd(); ++d) {
    ++entries;
    const VYNLQBrowserDictionnary_var handle((*dictionaries)[d]);
    const VYNLQBrowserDictionnary* dictionary = handle;
    const VYNHashDicVYNLQBrowserCompositeType* types = nullptr;
    if (dictionary == nullptr || FAILED(dictionary->getTypes(types)) || types == nullptr) continue;
    for (VYNHashCodeIter t = types->CreateIterator(); !t.IsAtEnd(); ++t) {
      ++entries;
      const VYNLQBrowserFeatureType_var typeHandle((*types)[t]);
      VYNLQBrowserFeatureType* featureType = typeHandle;
      VYNHashDicVYNLQBrowserCompositeType* members = nullptr;
      if (featureType == nullptr || FAILED(featureType->getAttributes(members, 0)) || members == nullptr) continue;
      entries += static_cast<std::size_t>(members->Size());
      for (VYNHashCodeIter m = members->CreateIterator(); !m.IsAtEnd(); ++m) (*members)[m]->Release();
      delete members;
    }
  }
  return entries;
}

// Every dictionary and every feature type's own members read through the browser's tables,
// without the dump's copy of them: `model_kept_B_per_entry` is what the browser's model holds
// once all of it is loaded (before the factory is dropped), `peak_B_per_entry` the most in
// use on the way, per entry (dictionaries, entries, members).
void BM_ModelHeap(benchmark::State& state) {
  OpenKnowledgeBase base(state);
  std::size_t entries = 0;
  double kept = 0;
  std::unique_ptr<HeapOfRun> heap;
  for (auto _ : state) {
    heap = std::make_unique<HeapOfRun>();
    const std::size_t before = vynheap::InUse();
    VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription()->LoadDictionaries();
    // Reading an entry may load tables already walked: the walk goes on until it finds no
    // entry it had not counted.
    entries = 0;
    for (std::size_t counted = 1; counted != entries;) {
      counted = entries;
      entries = countModel();
    }
    kept = static_cast<double>(vynheap::InUse() - before);
    state.PauseTiming();
    VYNLQBrowserTypeFactory::deleteFactory();
    state.ResumeTiming();
  }
  heap->Report(state, entries);
  state.counters["model_kept_B_per_entry"] = kept / static_cast<double>(entries);
  perType(state);
}

// The lines that `vynlq-kb dump` writes of a snapshot.
std::size_t dumpLines(const VYNModelSnapshot& snapshot) {
  std::size_t lines = 0;
  for (const VYNModelDictionary& dictionary : snapshot.dictionaries) {
    lines += 1 + dictionary.entries.size();
    for (const VYNModelItem& section : dictionary.entries)
      if (section.shape == VYNModelShape::FeatureType) lines += (section.hasBase ? 1 : 0) + section.members.size();
  }
  return lines;
}

// The snapshot alone: the one walk over the whole model that the session takes at opening,
// kept whole. Its peak per dump line, set beside BM_WholeModel's, is what a copy of the whole
// model beside the module's costs.
void BM_ModelSnapshot(benchmark::State& state) {
  OpenKnowledgeBase base(state);
  std::size_t lines = 0;
  std::unique_ptr<HeapOfRun> heap;
  for (auto _ : state) {
    heap = std::make_unique<HeapOfRun>();
    const VYNModelSnapshot snapshot = VYNTakeModelSnapshot(0);
    lines = dumpLines(snapshot);
    heap->Report(state, lines);
  }
  perType(state);
}

// A session on the open knowledge base: the formula dialog of vynlq-drive.
class Session {
 public:
  explicit Session(VYNKnowledgeSession& knowledge) : _session(knowledge, _out, _err) {}
  void Run(const std::string& line) {
    if (!_session.RunLine(line, 1)) throw std::runtime_error(line + ": " + _err.str());
    _out.str("");
  }

 private:
  std::ostringstream _out, _err;
  VYNDriveSession _session;
};

// The browser opened on the word under the caret once every dictionary is loaded: the jump
// looks for the word in each of them.
void BM_JumpOverLoadedDictionaries(benchmark::State& state) {
  OpenKnowledgeBase base(state);
  {
    std::ostringstream out;
    Session session(base.Knowledge());
    session.Run("text x = P" + std::to_string(state.range(0) - 1) + "T99");
    session.Run("press formula browser");
    session.Run("close browser");
    // Closing drops the factory: what a run leaves is counted after it is closed.
    std::unique_ptr<HeapOfRun> heap;
    for (auto _ : state) {
      heap = std::make_unique<HeapOfRun>();
      session.Run("press formula browser");
      state.PauseTiming();
      session.Run("close browser");
      state.ResumeTiming();
    }
    heap->Report(state);
  }
  perType(state);
}

// One character typed at the end of a formula of `range(0)` bytes, as the user types it.
void BM_Keystroke(benchmark::State& state) {
  std::string formula;
  while (static_cast<int>(formula.size()) < state.range(0)) formula += "Length_" + std::to_string(formula.size()) + " + ";
  VYNKnowledgeSession frames;  // no knowledge base: the editor's window and its end
  auto* editor = new VYNLQEditorDlg(frames.MainWindow(), "editor", 0);
  const VYNUnicodeString text(formula);
  editor->SetText(text, 0);
  editor->SetInternalText(text, 1, 0, 1);
  const int end = text.GetLengthInChar();
  editor->SetSelection(end, end);
  const VYNUnicodeString typed("x");
  int typedSinceReset = 0;
  for (auto _ : state) {
    if (!VYNUser::Type(editor, typed)) state.SkipWithError("the editor takes no typing");
    // The formula is set back now and then, so that it stays of its size.
    if (++typedSinceReset == 100) {
      state.PauseTiming();
      editor->SetText(text, 0);
      editor->SetInternalText(text, 1, 0, 1);
      editor->SetSelection(end, end);
      typedSinceReset = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// The token under a caret in the middle of a 10,000-character line.
void BM_TokenFinder(benchmark::State& state) {
  std::string line;
  while (line.size() < 10000) line += "Part_" + std::to_string(line.size()) + ".Length + ";
  VYNKnowledgeSession frames;  // no knowledge base: the editor's window and its end
  auto* editor = new VYNLQEditorDlg(frames.MainWindow(), "editor", 0);
  const VYNUnicodeString text(line);
  editor->SetText(text, 0);
  editor->SetInternalText(text, 1, 0, 1);
  editor->SetSelection(5000, 5000);
  for (auto _ : state) {
    VYNUnicodeString token;
    editor->GetTokenBelowCursor(token, 1);
    benchmark::DoNotOptimize(token);
  }
  state.SetItemsProcessed(state.iterations());
}

#define VYN_SIZES ->Arg(10)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity()
BENCHMARK(BM_NlohmannParse) VYN_SIZES;
BENCHMARK(BM_Open) VYN_SIZES;
BENCHMARK(BM_LoadDictionaries) VYN_SIZES;
BENCHMARK(BM_FirstPick) VYN_SIZES;
BENCHMARK(BM_WholeModel) VYN_SIZES;
BENCHMARK(BM_ModelHeap) VYN_SIZES;
BENCHMARK(BM_ModelSnapshot) VYN_SIZES;
BENCHMARK(BM_JumpOverLoadedDictionaries) VYN_SIZES;
BENCHMARK(BM_Keystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TokenFinder)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
