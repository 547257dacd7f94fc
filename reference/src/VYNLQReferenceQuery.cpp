#include "VYNLQReferenceQuery.h"

#include <algorithm>

#include "VYNLQReferenceIndex.h"

namespace vynref {

namespace {

std::u32string trimmed(std::u32string text) {
  auto blank = [](char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

template <class Text>
bool isAsciiText(const Text& text) {
  return std::all_of(text.begin(), text.end(), [](auto c) { return static_cast<std::uint32_t>(c) < 0x80; });
}

// The folding of an ASCII character: its lower case.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

std::u32string FoldText(std::string_view utf8) {
  std::u32string folded = Fold(utf8);
  for (char32_t& c : folded)
    if (c == U'\0') c = U' ';
  return folded;
}

bool Query::Prepare(std::string_view query, std::size_t longestText) {
  _folded = trimmed(Fold(query));
  _compact.clear();
  for (char32_t c : _folded)
    if (IsWordCharacter(c)) _compact += c;
  _bytes.clear();
  for (char c : Utf8(_folded))
    if (c != '\0') _bytes += c;
  _asciiCompact = isAsciiText(_compact);
  _asciiBytes = isAsciiText(_bytes);
  return !_compact.empty() && _compact.size() <= longestText;
}

std::uint8_t Query::MatchName(const FoldedNameView& name) const {
  // Every way of meeting a name also finds the query's letters in order in it.
  if (!IsSubsequence(_compact, name.compact)) return kNoMatch;
  const std::u32string_view folded = name.folded;
  if (folded == _folded) return static_cast<std::uint8_t>(VYNLQReferenceMatch::ExactName);
  if (folded.starts_with(_folded)) return static_cast<std::uint8_t>(VYNLQReferenceMatch::NamePrefix);
  if (MatchesPartPrefixes(name, _compact)) return static_cast<std::uint8_t>(VYNLQReferenceMatch::WordPrefix);
  if (folded.find(_folded) != std::u32string_view::npos) return static_cast<std::uint8_t>(VYNLQReferenceMatch::NameSubstring);
  return static_cast<std::uint8_t>(VYNLQReferenceMatch::NameSubsequence);
}

std::uint8_t Query::MatchName(std::string_view utf8) const {
  if (isAscii(utf8)) {
    // An ASCII name folds to its lower case, and its letters and digits are the compact name:
    // the query's letters, which are letters and digits, meet the lowered bytes in order
    // exactly when they meet the compact name.
    if (!_asciiCompact) return kNoMatch;
    std::size_t at = 0;
    for (std::size_t i = 0; i < utf8.size() && at < _compact.size(); ++i)
      if (static_cast<char32_t>(lower(utf8[i])) == _compact[at]) ++at;
    if (at < _compact.size()) return kNoMatch;
  }
  const FoldedName name = FoldName(utf8);
  return MatchName(name.View());
}

bool Query::InText(std::string_view utf8) const {
  if (!isAscii(utf8)) return InFoldedText(Utf8(FoldText(utf8)));
  // An ASCII text folds to ASCII: its lower case, with a character 0 as a space.
  if (!_asciiBytes) return false;
  thread_local std::string folded;
  folded.assign(utf8);
  for (char& c : folded) c = c == '\0' ? ' ' : lower(c);
  return InFoldedText(folded);
}

}  // namespace vynref
