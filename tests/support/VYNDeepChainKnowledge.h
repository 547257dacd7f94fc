#ifndef VYNDeepChainKnowledge_H
#define VYNDeepChainKnowledge_H

// A knowledge.json whose package "Big" holds one super-type chain of `count` types down from
// Feature ("T0" under Feature, "T1" under "T0", ...); each type has an attribute "a" typed by
// another type of the chain, and every other type is instantiable. Header only: the tests and
// the benchmarks both use it.

#include <nlohmann/json.hpp>

#include <string>

namespace vyntest {

inline nlohmann::json DeepChainKnowledge(int count) {
  nlohmann::json types = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    nlohmann::json type = {{"name", "T" + std::to_string(i)},
                           {"super", i == 0 ? std::string("Feature") : "T" + std::to_string(i - 1)},
                           {"attributes", {{{"name", "a"}, {"type", "T" + std::to_string((i * 7) % count)}}}}};
    if (i % 2 == 0) type["instantiable"] = true;
    types.push_back(std::move(type));
  }
  return {{"format", 1}, {"packages", {{{"name", "Big"}, {"types", types}}}}};
}

}  // namespace vyntest

#endif
