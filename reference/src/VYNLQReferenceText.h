#ifndef VYNLQReferenceText_H
#define VYNLQReferenceText_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vynref {

/// Code points of UTF-8 text (the host string's decoding: invalid bytes never stop it).
std::u32string CodePoints(std::string_view utf8);
std::string Utf8(std::u32string_view text);

/// Text folded for matching: case folded, accents and other non-spacing marks removed
/// ("Épaisseur" and "EPAISSEUR" both fold to "epaisseur").
std::u32string Fold(std::string_view utf8);

/// Whether a code point is a letter or a digit (in any script).
bool IsWordCharacter(char32_t code);

/// A name prepared for matching: its folded text, the same without anything but letters and
/// digits, and where its words and camel-case parts begin in the latter ("FixConstraint":
/// 0 and 3; "g_cm3": 0, 1 and 3; "XMLParser": 0 and 3).
struct FoldedNameView {
  std::u32string_view folded;
  std::u32string_view compact;
  std::span<const std::uint32_t> partStarts;
};
struct FoldedName {
  std::u32string folded;
  std::u32string compact;
  std::vector<std::uint32_t> partStarts;
  FoldedNameView View() const { return {folded, compact, partStarts}; }
};
FoldedName FoldName(std::string_view utf8);

/// Whether `query` is the concatenation of non-empty prefixes of parts of `name`, taken in
/// order and each beginning at or after the end of the one before ("fico" meets the parts
/// "fix" and "constraint").
bool MatchesPartPrefixes(const FoldedNameView& name, std::u32string_view query);

/// Whether the characters of `query` appear in `text` in order.
bool IsSubsequence(std::u32string_view query, std::u32string_view text);

/// The folding and the character classes above as tables for a script, so that a page can rank
/// names exactly as the index does: a JavaScript object literal with
///   classes: runs over every code point, [length, bits, length, bits, ...]; bits 1: a letter
///            or digit, 2: upper case, 4: lower case, 8: a digit
///   fold:    [start, count, step, delta, ...]: code points start + i * step (i < count) fold
///            to the one code point start + i * step + delta
///   drop:    [first, last, ...]: ranges of code points that fold to nothing
///   many:    [code, n, c1, ..., cn, ...]: code points that fold to n > 1 code points
///   hangul:  true when every Hangul syllable folds to its arithmetic decomposition (and is
///            left out of "many")
/// Every code point not named folds to itself.
const std::string& ScriptTables();

/// The identifiers of a text: maximal runs of letters, digits and "_".
std::vector<std::string> Identifiers(std::string_view utf8);

}  // namespace vynref

#endif
