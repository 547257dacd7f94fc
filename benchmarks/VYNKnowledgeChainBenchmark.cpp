// Opening a knowledge base whose types form one long super-type chain down from Feature, each
// type with an attribute typed by another type of the chain (the test suite opens the same
// base of 50,000 types): the resolution of chains and attribute types must grow linearly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VYNDeepChainKnowledge.h"
#include "VYNKnowledgeBase.h"

namespace {

std::filesystem::path writeChain(int count) {
  const auto folder = std::filesystem::temp_directory_path() / ("vynlq-bench-chain-" + std::to_string(count));
  if (std::filesystem::exists(folder / "knowledge.json")) return folder;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "knowledge.json") << vyntest::DeepChainKnowledge(count).dump();
  return folder;
}

void BM_OpenDeepChain(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto folder = writeChain(count);
  for (auto _ : state) {
    std::vector<std::string> errors;
    const bool opened = VYNKnowledgeBase::Open(folder, errors);
    benchmark::DoNotOptimize(opened);
    if (!opened) state.SkipWithError("the knowledge base does not open");
    VYNKnowledgeBase::Close();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}
BENCHMARK(BM_OpenDeepChain)->RangeMultiplier(2)->Range(6250, 50000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
