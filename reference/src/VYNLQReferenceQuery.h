#ifndef VYNLQReferenceQuery_H
#define VYNLQReferenceQuery_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "VYNLQReferenceText.h"

namespace vynref {

/// What a query makes of an item that it does not meet.
inline constexpr std::uint8_t kNoMatch = 0xFF;

/// The texts searched for a query (signatures, comments) as the index holds them: folded, a
/// character 0 turned into a space.
std::u32string FoldText(std::string_view utf8);

/// A query prepared once, and the rules by which it meets a name or a text. The index applies
/// them to the names and texts it folded when it was built, a walk of the model to each item
/// as it is read: both rank by these rules alone.
class Query {
 public:
  /// False when the query meets nothing: it holds no letter or digit, or more of them than
  /// `longestText`, the longest name or text to search, has characters.
  bool Prepare(std::string_view query, std::size_t longestText = std::numeric_limits<std::size_t>::max());

  /// How the query meets a folded name (a VYNLQReferenceMatch up to NameSubsequence), or kNoMatch.
  std::uint8_t MatchName(const FoldedNameView& name) const;
  /// The same for a name as read: a name that cannot hold the query's letters in order is
  /// turned away before it is folded.
  std::uint8_t MatchName(std::string_view utf8) const;

  /// Whether the query lies in a text folded by FoldText, as UTF-8.
  bool InFoldedText(std::string_view folded) const { return folded.find(_bytes) != std::string_view::npos; }
  /// The same for a text as read.
  bool InText(std::string_view utf8) const;

  /// The folded query, trimmed; the same with its letters and digits alone; the folded query
  /// as UTF-8 without its characters 0, which is what a text must hold.
  const std::u32string& Folded() const { return _folded; }
  const std::u32string& Compact() const { return _compact; }
  const std::string& Bytes() const { return _bytes; }

 private:
  std::u32string _folded;
  std::u32string _compact;
  std::string _bytes;
  bool _asciiCompact = true;
  bool _asciiBytes = true;
};

}  // namespace vynref

#endif
