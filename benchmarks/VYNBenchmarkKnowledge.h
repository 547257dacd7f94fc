#ifndef VYNBenchmarkKnowledge_H
#define VYNBenchmarkKnowledge_H

#include <filesystem>
#include <stdexcept>
#include <string>

#include "VYNKnowledgeGenerator.h"

// The benchmarks' generated knowledge base of `packages` packages (100 types of 10 attributes
// and 40 signatures each), written once into the temporary folder and kept for later runs.
inline std::filesystem::path VYNBenchmarkKnowledgeBase(int packages) {
  const auto folder = std::filesystem::temp_directory_path() / ("vynlq-bench-g1-" + std::to_string(packages));
  if (std::filesystem::exists(folder / "knowledge.json")) return folder;
  VYNKnowledgeShape shape;
  shape.packages = packages;
  std::string error;
  if (!GenerateKnowledgeBase(folder, shape, error)) throw std::runtime_error(error);
  return folder;
}

#endif
