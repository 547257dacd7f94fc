#ifndef VYNJsonKeys_H
#define VYNJsonKeys_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// A member name that a JSON object holds more than once.
struct VYNRepeatedJsonKey {
  /// The object's place, as the knowledge-base loader writes places: `(root)`,
  /// `packages[0]`, `packages[0].types[3]`.
  std::string place;
  std::string key;
  /// The lines (from 1) of the repetition and of the first occurrence.
  std::size_t line = 0;
  std::size_t firstLine = 0;
};

/// Every repeated member name of every object of the JSON text, in the order of the text.
/// A text that does not parse gives those found before the error.
std::vector<VYNRepeatedJsonKey> VYNRepeatedJsonKeys(std::string_view text);

#endif
