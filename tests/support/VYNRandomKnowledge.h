// Random knowledge bases of any shape, made from a stream of small choices: packages of types
// whose super types make chains, loops and self loops, attributes that refer back and forth
// (some hidden, some read-only), methods on every kind of type, functions, packages that
// share a display name, comment catalogs, magnitudes with units, constants. Every one is
// valid: it opens. The fuzz targets draw the choices from their input; the differential
// of the windows draws them from a seeded generator.
#ifndef VYNRandomKnowledge_H
#define VYNRandomKnowledge_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vynrandom {

/// Bytes as a stream of small choices; zeros once they run out.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
  int Below(int bound) { return _position < _size ? _data[_position++] % bound : 0; }
  bool Flip() { return Below(2) == 1; }

 private:
  const std::uint8_t* _data;
  std::size_t _size;
  std::size_t _position = 0;
};

/// `count` bytes of a generator seeded with `seed`: the same seed gives the same bytes.
std::vector<std::uint8_t> SeededBytes(std::uint64_t seed, std::size_t count);

struct KnowledgeGraph {
  std::string knowledgeJson;
  std::vector<std::pair<std::string, std::string>> catalogs;  // file name under msg/, text
  std::string deepestType;     // the longest chain of declared types that ends at Feature
  std::string deepestPackage;  // its package
};

KnowledgeGraph MakeKnowledgeGraph(Choices& choices);

/// Writes the graph as a knowledge-base folder (knowledge.json and msg/), replacing what
/// the folder held.
void WriteKnowledgeBase(const KnowledgeGraph& graph, const std::filesystem::path& folder);

}  // namespace vynrandom

#endif
