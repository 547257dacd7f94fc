// Timings of the language over the reference index on the generated knowledge base of 1,000
// packages, once the index exists: resolving a member path, completion after it, hover and
// parameter hints, and linting a formula of 10 kB. The yardstick, measured in the same run, is
// one search of the index for a type's name, which completion at the start of a word makes.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VYNBenchmarkKnowledge.h"
#include "VYNKnowledgeBase.h"
#include "VYNLQReferenceLanguage.h"
#include "VYNUnicodeString.h"

namespace {

constexpr int kPackages = 1000;

// The language of the generated knowledge base of `packages` packages, made once for every
// case of the run.
const VYNLQLanguage* sharedLanguage(int packages = kPackages) {
  static std::map<int, VYNLQOpenedLanguage> opened;
  auto found = opened.find(packages);
  if (found == opened.end()) {
    std::vector<std::string> errors;
    found = opened.emplace(packages, VYNLQOpenLanguage(VYNBenchmarkKnowledgeBase(packages).string(), errors)).first;
  }
  return found->second.language.get();
}

// A path through an object attribute (P500T50.A3 is a P555T6) to a member of a base.
const VYNUnicodeString kPath("Result = P500T50.A3.A0");

void BM_LanguageBuild(benchmark::State& state) {
  const VYNLQLanguage* language = sharedLanguage();
  if (language == nullptr) {
    state.SkipWithError("the knowledge base did not open");
    return;
  }
  // The first answer reads the names that can begin a path, once.
  for (auto _ : state) {
    const VYNLQLanguage fresh(language->Index());
    benchmark::DoNotOptimize(fresh.Resolve(kPath, kPath.GetLengthInChar()).resolved);
  }
}
BENCHMARK(BM_LanguageBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LanguageResolve(benchmark::State& state) {
  const VYNLQLanguage* language = sharedLanguage();
  if (language == nullptr) return state.SkipWithError("the knowledge base did not open");
  std::size_t resolved = 0;
  for (auto _ : state) benchmark::DoNotOptimize(resolved = language->Resolve(kPath, kPath.GetLengthInChar()).resolved);
  state.counters["resolved"] = static_cast<double>(resolved);
}
BENCHMARK(BM_LanguageResolve)->Unit(benchmark::kMicrosecond);

// After "T." (the members of the type and its bases), after a typed prefix, and at the start of a word.
void BM_LanguageComplete(benchmark::State& state) {
  const VYNLQLanguage* language = sharedLanguage();
  if (language == nullptr) return state.SkipWithError("the knowledge base did not open");
  const char* const texts[] = {"x = P500T50.", "x = P500T50.A3.A", "x = P500T5"};
  const VYNUnicodeString text(texts[state.range(0)]);
  std::size_t candidates = 0;
  for (auto _ : state) benchmark::DoNotOptimize(candidates = language->Complete(text, text.GetLengthInChar()).candidates.size());
  state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK(BM_LanguageComplete)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_LanguageHover(benchmark::State& state) {
  const VYNLQLanguage* language = sharedLanguage();
  if (language == nullptr) return state.SkipWithError("the knowledge base did not open");
  for (auto _ : state) benchmark::DoNotOptimize(language->Hover(kPath, 18));
}
BENCHMARK(BM_LanguageHover)->Unit(benchmark::kMicrosecond);

void BM_LanguageSignatureHelp(benchmark::State& state) {
  const VYNLQLanguage* language = sharedLanguage();
  if (language == nullptr) return state.SkipWithError("the knowledge base did not open");
  const VYNUnicodeString text("x = S500_1(P500T50.A3, (1 + 2), ");
  for (auto _ : state) benchmark::DoNotOptimize(language->SignatureHelp(text, text.GetLengthInChar()));
}
BENCHMARK(BM_LanguageSignatureHelp)->Unit(benchmark::kMicrosecond);

// 10 kB of formulas over `types` types of a knowledge base of `packages` packages, one in four
// of whose lines has a misspelt member.
std::string lintedFormula(int types, int packages = kPackages) {
  std::string formula;
  for (int line = 0; formula.size() < 10000; ++line) {
    const int used = line % types;
    const std::string type = "P" + std::to_string(used * 37 % packages) + "T" + std::to_string(used % 100);
    formula += "v" + std::to_string(line) + " = " + type + ".A" + std::to_string(line % 10) + " + " + type +
               (line % 4 == 0 ? ".Aa1" : ".A2") + " * 2 // " + type + "\n";
  }
  return formula;
}

// As an editor lints again after each keystroke: the tables of the types' members (and of
// their 2,600 bases each) made by the run before are used again.
void BM_LanguageLint10kB(benchmark::State& state) {
  const VYNLQLanguage* language = sharedLanguage();
  if (language == nullptr) return state.SkipWithError("the knowledge base did not open");
  const std::string formula = lintedFormula(static_cast<int>(state.range(0)));
  const VYNUnicodeString text(formula);
  std::size_t warnings = 0;
  for (auto _ : state) benchmark::DoNotOptimize(warnings = language->Lint(text).size());
  state.counters["warnings"] = static_cast<double>(warnings);
  state.counters["bytes"] = static_cast<double>(formula.size());
}

// The first lint of the formula by a language just made (cold: no member of any type read
// yet), on the knowledge base of as many packages as the first argument says, over as many
// types as the second: each misspelt member's type has its chain of bases (about 2,600 deep at
// 1,000 packages) walked once, and chains that meet share what is below their meeting.
void BM_LanguageLint10kBCold(benchmark::State& state) {
  const int packages = static_cast<int>(state.range(0));
  const VYNLQLanguage* shared = sharedLanguage(packages);
  if (shared == nullptr) return state.SkipWithError("the knowledge base did not open");
  const VYNUnicodeString text(lintedFormula(static_cast<int>(state.range(1)), packages));
  std::size_t warnings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<VYNLQLanguage>(shared->Index());
    state.ResumeTiming();
    benchmark::DoNotOptimize(warnings = fresh->Lint(text).size());
    state.PauseTiming();
    fresh.reset();
    state.ResumeTiming();
  }
  state.counters["warnings"] = static_cast<double>(warnings);
}
BENCHMARK(BM_LanguageLint10kB)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// Each repetition times one first lint: the median of the repetitions is the figure.
BENCHMARK(BM_LanguageLint10kBCold)
    ->ArgsProduct({{10, 100, 1000}, {10, 100}})
    ->ArgNames({"packages", "types"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_LanguageYardstickSearch(benchmark::State& state) {
  const VYNLQLanguage* language = sharedLanguage();
  if (language == nullptr) return state.SkipWithError("the knowledge base did not open");
  for (auto _ : state) benchmark::DoNotOptimize(language->Index().Search("P500T5", 100).size());
}
BENCHMARK(BM_LanguageYardstickSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
