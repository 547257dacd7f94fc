/*
 * Turns UTF-8 names into folded forms, tests queries against those forms, and exports the same
 * folding as tables for a script. Everything rests on `foldInto`, which folds one code point
 * without looking at its neighbours; that is why a table indexed by code point can reproduce it.
 * FoldName adds the compact text and the part starts that MatchesPartPrefixes walks, while
 * IsSubsequence is the cheaper test. ScriptTables runs the same helpers over all of Unicode once
 * and keeps the result.
 */
#include "VYNLQReferenceText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "VYNUnicodeString.h"

namespace vynref {

std::u32string CodePoints(std::string_view utf8) { return VYNUnicodeString(utf8).Characters(); }

std::string Utf8(std::u32string_view text) { return VYNUnicodeString(std::u32string(text)).ConvertToChar(); }

namespace {

// ICU owns the instance, so it is never deleted here. The lookup runs once; if it fails, the null
// result is kept and `foldInto` goes on with case folding and mark removal but without
// decomposition.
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
  // ASCII has no decomposition and no marks, so this shortcut gives what the ICU path would: 'A'
  // (65) becomes 97, 'a'.
  if (code < 0x80) {
    out += code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
    return;
  }
  icu::UnicodeString decomposed;
  const icu::Normalizer2* nfd = decomposition();
  // getDecomposition returns false for a character that has no decomposition, which then stands
  // for itself. U+00C9 gives 'E' and U+0301; the loop drops the mark and folds the letter to 'e'.
  if (nfd == nullptr || !nfd->getDecomposition(static_cast<UChar32>(code), decomposed))
    decomposed = icu::UnicodeString(static_cast<UChar32>(code));
  // The string is UTF-16, where a code point above U+FFFF takes two units, so the index moves by
  // whole code points.
  for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
    const UChar32 part = decomposed.char32At(i);
    if (u_charType(part) == U_NON_SPACING_MARK) continue;
    // This is ICU's simple folding, one code point to one: U+00DF stays as it is and does not
    // become "ss". A fold to several code points thus comes from the decomposition alone.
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

// Classes are read from the original code points, since folding erases the case that marks a new
// part. In "XMLParser", 'M' and 'L' start nothing because no lower-case letter follows them, while
// 'P' follows an upper-case letter and precedes 'a', so a part starts at 3.
FoldedName FoldName(std::string_view utf8) {
  FoldedName name;
  const std::u32string codes = CodePoints(utf8);
  std::u32string folded;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const char32_t code = codes[i];
    folded.clear();
    foldInto(code, folded);
    name.folded += folded;
    // A separator stays in the folded text but not in the compact one; the word character after it
    // begins a part because `afterWord` is then false.
    if (!IsWordCharacter(code)) continue;
    const bool afterWord = i > 0 && IsWordCharacter(codes[i - 1]);
    const char32_t previous = i > 0 ? codes[i - 1] : 0;
    const bool startsPart =
        !afterWord || (isUpper(code) && isLower(previous)) || (isDigit(code) != isDigit(previous)) ||
        (isUpper(code) && isUpper(previous) && i + 1 < codes.size() && isLower(codes[i + 1]));
    // Recorded before the character is appended, so the compact size is its own position there. A
    // character that folds to nothing starts no part.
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

// Depth-first search with a memo. Each nested call has consumed at least one more query character,
// so the depth is bounded by the query's length.
struct PartWalk {
  const FoldedNameView& name;
  std::u32string_view query;
  std::vector<char>& failed;  // (query position, part) pairs known to lead nowhere

  // Whether query[at..] is made of prefixes of the parts from `part` on.
  bool from(std::size_t at, std::size_t part) {
    if (at == query.size()) return true;
    const std::size_t parts = name.partStarts.size();
    for (std::size_t p = part; p < parts; ++p) {
      // Whether the rest of the query can start at part p depends on `at` and `p` alone, not on
      // the pieces taken before, so one failure holds for every route. The reference survives the
      // recursion because the vector is not resized during a walk.
      char& known = failed[at * (parts + 1) + p];
      if (known) continue;
      const std::size_t start = name.partStarts[p];
      std::size_t length = 0;
      // The comparison does not stop at the end of the part: one piece may run on into the
      // following parts.
      while (at + length < query.size() && start + length < name.compact.size() &&
             name.compact[start + length] == query[at + length])
        ++length;
      // The longest piece is tried first, but shorter ones are needed too. For "abc" and "AbBc"
      // (compact "abbc", starts 0 and 2), taking "ab" leaves "c", which begins no later part;
      // taking "a" leaves "bc", which the second part meets.
      for (std::size_t taken = length; taken >= 1; --taken) {
        if (at + taken == query.size()) return true;
        // Skips the parts that begin inside the piece just taken, so that pieces never overlap.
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
  // Clears the marks of the previous name and sizes the memo for this one: 3 query characters and
  // 2 parts need 4 * 3 = 12 slots. The limits above cap it at 65 * 65.
  failed.assign((query.size() + 1) * (name.partStarts.size() + 1), 0);
  PartWalk walk{name, query, failed};
  return walk.from(0, 0);
}

// Taking the earliest match for each character leaves the most text for the rest, so one pass
// without backtracking decides. An empty query is met by any text.
bool IsSubsequence(std::u32string_view query, std::u32string_view text) {
  if (query.size() > text.size()) return false;
  std::size_t at = 0;
  for (std::size_t i = 0; i < text.size() && at < query.size(); ++i)
    if (text[i] == query[at]) ++at;
  return at == query.size();
}

namespace {

constexpr char32_t kLastCode = 0x10FFFF;
constexpr char32_t kHangulFirst = 0xAC00;
constexpr char32_t kHangulCount = 11172;

// The canonical decomposition of a Hangul syllable, by its arithmetic.
std::u32string hangulParts(char32_t code) {
  // The code must lie in the syllable range. For U+D55C the index is 10588, which gives 0x1100 +
  // 18, 0x1161 + 0 and 0x11A7 + 4. A remainder of 0 means no final consonant, so no third part is
  // added.
  const char32_t index = code - kHangulFirst;
  std::u32string parts{0x1100 + index / 588, 0x1161 + (index % 588) / 28};
  if (index % 28 != 0) parts += static_cast<char32_t>(0x11A7 + index % 28);
  return parts;
}

// Visits every code point in ascending order and puts each fold in the table for its size, leaving
// out those that fold to themselves. The order is what lets neighbours merge into runs and ranges.
std::string makeScriptTables() {
  std::string classes, fold, drop, many;
  const auto number = [](std::string& out, long long value) {
    if (!out.empty()) out += ',';
    out += std::to_string(value);
  };
  // Character classes, as runs of equal bits.
  int runBits = -1;
  long long runLength = 0;
  // Single code point folds, as runs of equal step and delta.
  struct Run {
    char32_t start = 0;
    long long count = 0, step = 0, delta = 0;
  } run;
  const auto endRun = [&] {
    if (run.count == 0) return;
    number(fold, run.start);
    number(fold, run.count);
    // A run of one has no step yet; 1 is written in its place, and with a count of 1 the reader
    // never uses it.
    number(fold, run.step == 0 ? 1 : run.step);
    number(fold, run.delta);
    run = Run();
  };
  // A `dropFirst` of -1 means that no range is open. This works because code 0 folds to itself and
  // so never reaches the range test.
  long long dropFirst = -1, dropLast = -1;
  bool hangul = true;
  std::u32string folded;
  for (char32_t code = 0; code <= kLastCode; ++code) {
    const int bits = (IsWordCharacter(code) ? 1 : 0) | (isUpper(code) ? 2 : 0) | (isLower(code) ? 4 : 0) |
                     (isDigit(code) ? 8 : 0);
    if (bits != runBits) {
      if (runBits >= 0) {
        number(classes, runLength);
        number(classes, runBits);
      }
      runBits = bits;
      runLength = 0;
    }
    ++runLength;
    folded.clear();
    foldInto(code, folded);
    if (folded.empty()) {
      // A gap since the last dropped code closes the open range, which is written before the new
      // one begins.
      if (dropLast + 1 != static_cast<long long>(code)) {
        if (dropFirst >= 0) {
          number(drop, dropFirst);
          number(drop, dropLast);
        }
        dropFirst = code;
      }
      dropLast = code;
      continue;
    }
    if (folded.size() > 1) {
      if (code >= kHangulFirst && code < kHangulFirst + kHangulCount && folded == hangulParts(code)) continue;
      if (code >= kHangulFirst && code < kHangulFirst + kHangulCount) hangul = false;
      number(many, code);
      number(many, static_cast<long long>(folded.size()));
      for (char32_t part : folded) number(many, part);
      continue;
    }
    if (folded[0] == code) continue;
    const long long delta = static_cast<long long>(folded[0]) - static_cast<long long>(code);
    const long long step = static_cast<long long>(code) - static_cast<long long>(run.start);
    // The second member fixes the step, 1 or 2; later ones must lie exactly at start + step *
    // count. 'A' to 'Z' become 65,26,1,32. Step 2 serves alphabets that alternate cases: 0x460,
    // 0x462 and 0x464 each fold to the next code, and the unchanged codes between them do not
    // break the run.
    if (run.count == 1 && delta == run.delta && step <= 2) {
      run.step = step;
      ++run.count;
    } else if (run.count > 1 && delta == run.delta && step == run.step * run.count) {
      ++run.count;
    } else {
      endRun();
      run = {code, 1, 0, delta};
    }
  }
  // The last fold run, class run and drop range are still open when the loop ends and have to be
  // written here.
  endRun();
  number(classes, runLength);
  number(classes, runBits);
  if (dropFirst >= 0) {
    number(drop, dropFirst);
    number(drop, dropLast);
  }
  if (!hangul) {
    // Some syllable folds otherwise: list them all.
    for (char32_t code = kHangulFirst; code < kHangulFirst + kHangulCount; ++code) {
      folded.clear();
      foldInto(code, folded);
      // Shorter folds are already in `fold` or `drop`, or need no entry. A syllable listed by the
      // first pass appears again with the same parts, which just sets the same map entry twice in
      // the script.
      if (folded.size() < 2) continue;
      number(many, code);
      number(many, static_cast<long long>(folded.size()));
      for (char32_t part : folded) number(many, part);
    }
  }
  return "{\"classes\":[" + classes + "],\n\"fold\":[" + fold + "],\n\"drop\":[" + drop + "],\n\"many\":[" + many +
         "],\n\"hangul\":" + (hangul ? "true" : "false") + "}";
}

}  // namespace

// Built at the first call, which walks all of Unicode; later calls return the same string, and the
// reference stays valid until the program ends.
const std::string& ScriptTables() {
  static const std::string tables = makeScriptTables();
  return tables;
}

// Words keep their original case, order and repeats: "a+b_2 a" gives "a", "b_2", "a". The empty
// test absorbs consecutive separators, and the check after the loop saves a word that ends the
// text.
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
