#include "VYNLQReferenceText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "VYNUnicodeString.h"

namespace vynref {

std::u32string CodePoints(std::string_view utf8) { return VYNUnicodeString(utf8).Characters(); }

std::string Utf8(std::u32string_view text) { return VYNUnicodeString(std::u32string(text)).ConvertToChar(); }

namespace {

const icu::Normalizer2* decomposition() {
  static const icu::Normalizer2* nfd = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getNFDInstance(status);
    return U_SUCCESS(status) ? instance : nullptr;
  }();
  return nfd;
}

// Appends the folded form of one code point: nothing for a non-spacing mark, the base
// letters of a decomposable character, each case folded.
void foldInto(char32_t code, std::u32string& out) {
  if (code < 0x80) {
    out += code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
    return;
  }
  icu::UnicodeString decomposed;
  const icu::Normalizer2* nfd = decomposition();
  if (nfd == nullptr || !nfd->getDecomposition(static_cast<UChar32>(code), decomposed))
    decomposed = icu::UnicodeString(static_cast<UChar32>(code));
  for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
    const UChar32 part = decomposed.char32At(i);
    if (u_charType(part) == U_NON_SPACING_MARK) continue;
    out += static_cast<char32_t>(u_foldCase(part, U_FOLD_CASE_DEFAULT));
  }
}

bool isUpper(char32_t code) { return code < 0x80 ? code >= 'A' && code <= 'Z' : u_isupper(static_cast<UChar32>(code)); }
bool isLower(char32_t code) { return code < 0x80 ? code >= 'a' && code <= 'z' : u_islower(static_cast<UChar32>(code)); }
bool isDigit(char32_t code) { return code < 0x80 ? code >= '0' && code <= '9' : u_isdigit(static_cast<UChar32>(code)); }

}  // namespace

bool IsWordCharacter(char32_t code) {
  if (code < 0x80) return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
  return u_isalnum(static_cast<UChar32>(code));
}

std::u32string Fold(std::string_view utf8) {
  std::u32string out;
  for (char32_t code : CodePoints(utf8)) foldInto(code, out);
  return out;
}

FoldedName FoldName(std::string_view utf8) {
  FoldedName name;
  const std::u32string codes = CodePoints(utf8);
  std::u32string folded;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const char32_t code = codes[i];
    folded.clear();
    foldInto(code, folded);
    name.folded += folded;
    if (!IsWordCharacter(code)) continue;
    const bool afterWord = i > 0 && IsWordCharacter(codes[i - 1]);
    const char32_t previous = i > 0 ? codes[i - 1] : 0;
    const bool startsPart =
        !afterWord || (isUpper(code) && isLower(previous)) || (isDigit(code) != isDigit(previous)) ||
        (isUpper(code) && isUpper(previous) && i + 1 < codes.size() && isLower(codes[i + 1]));
    if (startsPart && !folded.empty()) name.partStarts.push_back(static_cast<std::uint32_t>(name.compact.size()));
    for (char32_t c : folded)
      if (IsWordCharacter(c)) name.compact += c;
  }
  return name;
}

namespace {

// Longer queries and names with more parts are left to the substring and subsequence tests:
// they keep the memo of the part walk small.
constexpr std::size_t kMaxPartQuery = 64;
constexpr std::size_t kMaxParts = 64;

struct PartWalk {
  const FoldedNameView& name;
  std::u32string_view query;
  std::vector<char>& failed;  // (query position, part) pairs known to lead nowhere

  // Whether query[at..] is made of prefixes of the parts from `part` on.
  bool from(std::size_t at, std::size_t part) {
    if (at == query.size()) return true;
    const std::size_t parts = name.partStarts.size();
    for (std::size_t p = part; p < parts; ++p) {
      char& known = failed[at * (parts + 1) + p];
      if (known) continue;
      const std::size_t start = name.partStarts[p];
      std::size_t length = 0;
      while (at + length < query.size() && start + length < name.compact.size() &&
             name.compact[start + length] == query[at + length])
        ++length;
      for (std::size_t taken = length; taken >= 1; --taken) {
        if (at + taken == query.size()) return true;
        std::size_t next = p + 1;
        while (next < parts && name.partStarts[next] < start + taken) ++next;
        if (from(at + taken, next)) return true;
      }
      known = 1;
    }
    return false;
  }
};

}  // namespace

bool MatchesPartPrefixes(const FoldedNameView& name, std::u32string_view query) {
  if (query.empty() || query.size() > kMaxPartQuery || name.partStarts.size() > kMaxParts) return false;
  // A query meets every name of the index in turn: the memo is kept from one name to the next.
  thread_local std::vector<char> failed;
  failed.assign((query.size() + 1) * (name.partStarts.size() + 1), 0);
  PartWalk walk{name, query, failed};
  return walk.from(0, 0);
}

bool IsSubsequence(std::u32string_view query, std::u32string_view text) {
  if (query.size() > text.size()) return false;
  std::size_t at = 0;
  for (std::size_t i = 0; i < text.size() && at < query.size(); ++i)
    if (text[i] == query[at]) ++at;
  return at == query.size();
}

std::vector<std::string> Identifiers(std::string_view utf8) {
  std::vector<std::string> words;
  std::u32string word;
  for (char32_t code : CodePoints(utf8)) {
    if (IsWordCharacter(code) || code == '_') {
      word += code;
      continue;
    }
    if (!word.empty()) words.push_back(Utf8(word));
    word.clear();
  }
  if (!word.empty()) words.push_back(Utf8(word));
  return words;
}

}  // namespace vynref
