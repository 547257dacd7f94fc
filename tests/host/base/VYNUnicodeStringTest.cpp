// The host's Unicode string: positions and lengths count characters (code points), narrow
// text is UTF-8, invalid input bytes become U+FFFD.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "VYNUnicodeString.h"

namespace {

// Each is one character: a two-byte, a three-byte and a four-byte UTF-8 sequence.
constexpr const char* kE = "\xC3\xA9";            // é U+00E9
constexpr const char* kKan = "\xE6\xBC\xA2";      // 漢 U+6F22
constexpr const char* kJi = "\xE5\xAD\x97";       // 字 U+5B57
constexpr const char* kSmile = "\xF0\x9F\x98\x80";  // 😀 U+1F600
constexpr char32_t kReplacement = 0xFFFD;

std::string S(std::initializer_list<const char*> parts) {
  std::string out;
  for (const char* part : parts) out += part;
  return out;
}

using U = VYNUnicodeString;

// "aé漢字😀b": six characters, at 0..5.
const std::string kMixed = S({"a", kE, kKan, kJi, kSmile, "b"});

TEST(HostUnicodeStringTest, EachNonAsciiCharacterIsOneCharacter) {
  EXPECT_EQ(U(kE).GetLengthInChar(), 1);
  EXPECT_EQ(U(kKan).GetLengthInChar(), 1);
  EXPECT_EQ(U(kSmile).GetLengthInChar(), 1);
  const U mixed(kMixed);
  EXPECT_EQ(mixed.GetLengthInChar(), 6);
  EXPECT_EQ(mixed[0].Code(), U'a');
  EXPECT_EQ(mixed[1].Code(), U'\u00E9');
  EXPECT_EQ(mixed[2].Code(), U'\u6F22');
  EXPECT_EQ(mixed[3].Code(), U'\u5B57');
  EXPECT_EQ(mixed[4].Code(), U'\U0001F600');
  EXPECT_EQ(mixed[5].Code(), U'b');
  // Outside the string: the null character.
  EXPECT_EQ(mixed[6].Code(), 0u);
  EXPECT_EQ(mixed[-1].Code(), 0u);
  EXPECT_EQ(mixed[INT_MAX].Code(), 0u);
  EXPECT_EQ(mixed[INT_MIN].Code(), 0u);
}

TEST(HostUnicodeStringTest, EmptyAndConstruction) {
  EXPECT_TRUE(U().IsEmpty());
  EXPECT_EQ(U().GetLengthInChar(), 0);
  EXPECT_TRUE(U("").IsEmpty());
  EXPECT_TRUE(U(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_FALSE(U(kE).IsEmpty());
  const std::string text = kMixed;
  EXPECT_EQ(U(text), U(std::string_view(text)));
  EXPECT_EQ(U(text), U(text.c_str()));
  EXPECT_EQ(U(VYNString(text)), U(text));
  EXPECT_EQ(U(std::u32string(U"a\u00E9\u6F22\u5B57\U0001F600b")), U(text));
  // A string view may hold a NUL; the C string stops at it.
  EXPECT_EQ(U(std::string_view("a\0b", 3)).GetLengthInChar(), 3);
  EXPECT_EQ(U("a\0b").GetLengthInChar(), 1);
}

TEST(HostUnicodeStringTest, UnicodeCharConvertToCharIsAsciiOnly) {
  EXPECT_EQ(VYNUnicodeChar(U'a').ConvertToChar(), 'a');
  EXPECT_EQ(VYNUnicodeChar(0x7F).ConvertToChar(), '\x7F');
  EXPECT_EQ(VYNUnicodeChar(U'\u00E9').ConvertToChar(), '\0');
  EXPECT_EQ(VYNUnicodeChar(U'\u6F22').ConvertToChar(), '\0');
  EXPECT_EQ(VYNUnicodeChar(U'\U0001F600').ConvertToChar(), '\0');
  // A character whose low byte is ASCII must not pass for that ASCII character.
  EXPECT_EQ(VYNUnicodeChar(0x0141).ConvertToChar(), '\0');  // Ł, low byte 'A'
  EXPECT_EQ(VYNUnicodeChar(), VYNUnicodeChar(0));
  EXPECT_EQ(U("x")[0], VYNUnicodeChar(U'x'));
}

TEST(HostUnicodeStringTest, Utf8RoundTrip) {
  for (const std::string& text :
       {std::string(), std::string("plain ASCII"), kMixed, S({kSmile, kSmile}), S({"\x7F", "\xC2\x80", "\xDF\xBF",
                                                                                  "\xE0\xA0\x80", "\xEF\xBF\xBF",
                                                                                  "\xF0\x90\x80\x80",
                                                                                  "\xF4\x8F\xBF\xBF"}),
        std::string("\xEF\xBF\xBD")}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(U(text).ConvertToChar(), text);
  }
  // Every code point class survives encoding and decoding.
  const std::u32string codes = {0x1, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
  EXPECT_EQ(U(U(codes).ConvertToChar()).Characters(), codes);
  std::ostringstream out;
  out << U(kMixed);
  EXPECT_EQ(out.str(), kMixed);
}

TEST(HostUnicodeStringTest, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  };
  const std::vector<Case> cases = {
      {"a\xFF" "b", U"a\uFFFDb"},                    // never a UTF-8 byte
      {"\xFE", U"\uFFFD"},
      {"\x80", U"\uFFFD"},                           // lone continuation byte
      {"a\xBF\xBF" "b", U"a\uFFFD\uFFFDb"},          // two lone continuation bytes
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                 // overlong "/"
      {"\xC1\xBF", U"\uFFFD\uFFFD"},                 // overlong
      {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},       // overlong three-byte
      {"\xF0\x80\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong four-byte
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},       // encoded surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // five-byte form
      // A truncated sequence is one replacement, and the character after it survives.
      {"\xC3", U"\uFFFD"},
      {"a\xC3", U"a\uFFFD"},
      {"\xE6\xBC", U"\uFFFD"},
      {"\xE6\xBC" "b", U"\uFFFDb"},
      {"\xF0\x9F\x98", U"\uFFFD"},
      {"\xF0\x9F\x98" "b", U"\uFFFDb"},
      {"\xE6\xBC\xC3\xA9", U"\uFFFD\u00E9"},  // cut short by the start of the next character
      {"\xF0\x9F\x98\xF0\x9F\x98\x80", U"\uFFFD\U0001F600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const U decoded(c.bytes);
    EXPECT_EQ(decoded.Characters(), c.expected);
    // The replacement character encodes as valid UTF-8.
    EXPECT_EQ(U(decoded.ConvertToChar()), decoded);
  }
  const U mixed(S({kE, "\xFF", kSmile}));
  EXPECT_EQ(mixed.GetLengthInChar(), 3);
  EXPECT_EQ(mixed[1].Code(), kReplacement);
  EXPECT_EQ(mixed[2].Code(), U'\U0001F600');
}

TEST(HostUnicodeStringTest, CharactersThatAreNotScalarValuesEncodeAsReplacement) {
  // Made from code points directly, a surrogate or a value past U+10FFFF has no UTF-8 form.
  const U odd(std::u32string{U'a', static_cast<char32_t>(0xD800), U'b', static_cast<char32_t>(0x110000)});
  EXPECT_EQ(odd.ConvertToChar(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(HostUnicodeStringTest, AppendAndConcatenate) {
  U text(kE);
  text.Append(kKan);
  text += U(kSmile);
  EXPECT_EQ(text, S({kE, kKan, kSmile}).c_str());
  EXPECT_EQ(text.GetLengthInChar(), 3);
  EXPECT_EQ(U("a") + U(kJi), S({"a", kJi}).c_str());
  EXPECT_EQ(kE + U(kSmile), S({kE, kSmile}).c_str());
  U self(kKan);
  self.Append(self);
  EXPECT_EQ(self, S({kKan, kKan}).c_str());
  EXPECT_EQ(U(kE).Append(U()), kE);
}

TEST(HostUnicodeStringTest, InsertClampsThePosition) {
  const U base(S({kE, kKan, kSmile}));
  auto inserted = [&](int position) { return U(base).Insert(position, "x").ConvertToChar(); };
  EXPECT_EQ(inserted(0), S({"x", kE, kKan, kSmile}));
  EXPECT_EQ(inserted(1), S({kE, "x", kKan, kSmile}));
  EXPECT_EQ(inserted(2), S({kE, kKan, "x", kSmile}));
  EXPECT_EQ(inserted(3), S({kE, kKan, kSmile, "x"}));
  EXPECT_EQ(inserted(4), S({kE, kKan, kSmile, "x"}));
  EXPECT_EQ(inserted(INT_MAX), S({kE, kKan, kSmile, "x"}));
  EXPECT_EQ(inserted(-1), S({"x", kE, kKan, kSmile}));
  EXPECT_EQ(inserted(INT_MIN), S({"x", kE, kKan, kSmile}));
  EXPECT_EQ(U().Insert(5, kSmile), kSmile);
  EXPECT_EQ(U(base).Insert(1, U(S({kJi, kSmile}))).GetLengthInChar(), 5);
}

TEST(HostUnicodeStringTest, SubStringClampsAndRefusesANegativeStart) {
  const U mixed(kMixed);  // a é 漢 字 😀 b
  EXPECT_EQ(mixed.SubString(0, 6), mixed);
  EXPECT_EQ(mixed.SubString(1, 1), kE);
  EXPECT_EQ(mixed.SubString(2, 2), S({kKan, kJi}).c_str());
  EXPECT_EQ(mixed.SubString(4, 1), kSmile);
  EXPECT_EQ(mixed.SubString(4, 100), S({kSmile, "b"}).c_str());  // cut to what the string holds
  EXPECT_EQ(mixed.SubString(5, INT_MAX), "b");
  EXPECT_EQ(mixed.SubString(0, INT_MAX), mixed);
  EXPECT_TRUE(mixed.SubString(6, 1).IsEmpty());
  EXPECT_TRUE(mixed.SubString(100, 1).IsEmpty());
  EXPECT_TRUE(mixed.SubString(-1, 3).IsEmpty());
  EXPECT_TRUE(mixed.SubString(INT_MIN, INT_MAX).IsEmpty());
  EXPECT_TRUE(mixed.SubString(1, 0).IsEmpty());
  EXPECT_TRUE(mixed.SubString(1, -2).IsEmpty());
  EXPECT_TRUE(U().SubString(0, 1).IsEmpty());
}

TEST(HostUnicodeStringTest, SearchForwardFindsTheFirstOccurrenceAtOrAfterStart) {
  // 漢 😀 é 漢 😀 é : positions 0..5
  const U text(S({kKan, kSmile, kE, kKan, kSmile, kE}));
  EXPECT_EQ(text.SearchSubString(kKan), 0);
  EXPECT_EQ(text.SearchSubString(kSmile, 0, 1), 1);
  EXPECT_EQ(text.SearchSubString(kE, 0, 1), 2);
  EXPECT_EQ(text.SearchSubString(kSmile, 1, 1), 1);  // at start counts
  EXPECT_EQ(text.SearchSubString(kSmile, 2, 1), 4);
  EXPECT_EQ(text.SearchSubString(S({kSmile, kE}), 2, 1), 4);
  EXPECT_EQ(text.SearchSubString(kE, 5, 1), 5);
  EXPECT_EQ(text.SearchSubString(kE, 6, 1), -1);
  EXPECT_EQ(text.SearchSubString(kE, INT_MAX, 1), -1);
  EXPECT_EQ(text.SearchSubString(kKan, -1, 1), 0);  // a negative start counts as 0
  EXPECT_EQ(text.SearchSubString(kKan, INT_MIN, 1), 0);
  EXPECT_EQ(text.SearchSubString(kJi, 0, 1), -1);
  EXPECT_EQ(text.SearchSubString(S({kE, kE}), 0, 1), -1);
  EXPECT_EQ(text.SearchSubString(text, 0, 1), 0);
  EXPECT_EQ(text.SearchSubString(text + "x", 0, 1), -1);
  // An empty needle is never found.
  EXPECT_EQ(text.SearchSubString(U(), 0, 1), -1);
  EXPECT_EQ(text.SearchSubString("", 3, 1), -1);
  EXPECT_EQ(U().SearchSubString("", 0, 1), -1);
  EXPECT_EQ(U().SearchSubString(kE, 0, 1), -1);
  // Another mode finds nothing.
  EXPECT_EQ(text.SearchSubString(kKan, 0, 0), -1);
  EXPECT_EQ(text.SearchSubString(kKan, 0, 3), -1);
  EXPECT_EQ(text.SearchSubString(kKan, 0, -1), -1);
}

TEST(HostUnicodeStringTest, SearchBackwardFindsTheLastOccurrenceAtOrBeforeLengthMinusOneMinusStart) {
  // 漢 😀 é 漢 😀 é : positions 0..5, length 6
  const U text(S({kKan, kSmile, kE, kKan, kSmile, kE}));
  EXPECT_EQ(text.SearchSubString(kKan, 0, 2), 3);     // at or before 5
  EXPECT_EQ(text.SearchSubString(kE, 0, 2), 5);       // at or before 5: the last character itself
  EXPECT_EQ(text.SearchSubString(kE, 1, 2), 2);       // at or before 4
  EXPECT_EQ(text.SearchSubString(kKan, 2, 2), 3);     // at or before 3: at counts
  EXPECT_EQ(text.SearchSubString(kKan, 3, 2), 0);     // at or before 2
  EXPECT_EQ(text.SearchSubString(kSmile, 4, 2), 1);   // at or before 1
  EXPECT_EQ(text.SearchSubString(kSmile, 5, 2), -1);  // at or before 0
  EXPECT_EQ(text.SearchSubString(kKan, 5, 2), 0);
  EXPECT_EQ(text.SearchSubString(kKan, 6, 2), -1);    // before the start
  EXPECT_EQ(text.SearchSubString(kKan, INT_MAX, 2), -1);
  // An occurrence that starts at or before the position counts even if it runs past it.
  EXPECT_EQ(text.SearchSubString(S({kKan, kSmile, kE}), 2, 2), 3);
  EXPECT_EQ(text.SearchSubString(S({kKan, kSmile, kE}), 3, 2), 0);
  // A start before the end counts as the end.
  EXPECT_EQ(text.SearchSubString(kE, -1, 2), 5);
  EXPECT_EQ(text.SearchSubString(kE, -100, 2), 5);
  EXPECT_EQ(text.SearchSubString(kE, INT_MIN, 2), 5);
  EXPECT_EQ(text.SearchSubString(kJi, 0, 2), -1);
  EXPECT_EQ(text.SearchSubString("", 0, 2), -1);
  EXPECT_EQ(U().SearchSubString(kE, 0, 2), -1);
  EXPECT_EQ(U().SearchSubString(kE, -1, 2), -1);
  EXPECT_EQ(U().SearchSubString("", -1, 2), -1);
}

TEST(HostUnicodeStringTest, ReplaceTheFirstOccurrence) {
  U text(S({kE, kSmile, kKan, kSmile}));
  EXPECT_EQ(text.ReplaceSubString(U(kSmile), U(S({kJi, kJi}))), 1);
  EXPECT_EQ(text, S({kE, kJi, kJi, kKan, kSmile}).c_str());
  EXPECT_EQ(text.ReplaceSubString(U(kSmile), U()), 4);  // replacing with nothing removes
  EXPECT_EQ(text, S({kE, kJi, kJi, kKan}).c_str());
  EXPECT_EQ(text.ReplaceSubString(U(kSmile), U("x")), -1);  // none: nothing changes
  EXPECT_EQ(text, S({kE, kJi, kJi, kKan}).c_str());
  EXPECT_EQ(text.ReplaceSubString(U(), U("x")), -1);  // an empty needle is never found
  EXPECT_EQ(text, S({kE, kJi, kJi, kKan}).c_str());
  EXPECT_EQ(text.ReplaceSubString(U(S({kJi, kKan})), U(kSmile)), 2);
  EXPECT_EQ(text, S({kE, kJi, kSmile}).c_str());
  EXPECT_EQ(text.ReplaceSubString(text, U(kE)), 0);
  EXPECT_EQ(text, kE);
}

TEST(HostUnicodeStringTest, ReplaceARange) {
  const U base(S({kE, kKan, kSmile}));
  auto replaced = [&](int start, int count, const char* with, int expected) {
    U text(base);
    EXPECT_EQ(text.ReplaceSubString(start, count, U(with)), expected) << start << "," << count;
    return text.ConvertToChar();
  };
  EXPECT_EQ(replaced(1, 1, kJi, 0), S({kE, kJi, kSmile}));
  EXPECT_EQ(replaced(0, 3, "x", 0), "x");
  EXPECT_EQ(replaced(0, 0, "x", 0), S({"x", kE, kKan, kSmile}));  // an empty range inserts
  EXPECT_EQ(replaced(3, 0, "x", 0), S({kE, kKan, kSmile, "x"}));
  EXPECT_EQ(replaced(2, 1, "", 0), S({kE, kKan}));
  EXPECT_EQ(replaced(1, 2, S({kSmile, kSmile, kSmile}).c_str(), 0), S({kE, kSmile, kSmile, kSmile}));
  // Ranges that do not lie inside the string change nothing.
  EXPECT_EQ(replaced(-1, 1, "x", -1), base.ConvertToChar());
  EXPECT_EQ(replaced(1, -1, "x", -1), base.ConvertToChar());
  EXPECT_EQ(replaced(4, 0, "x", -1), base.ConvertToChar());
  EXPECT_EQ(replaced(2, 2, "x", -1), base.ConvertToChar());
  EXPECT_EQ(replaced(0, 4, "x", -1), base.ConvertToChar());
  EXPECT_EQ(replaced(1, INT_MAX, "x", -1), base.ConvertToChar());
  EXPECT_EQ(replaced(INT_MAX, 1, "x", -1), base.ConvertToChar());
  EXPECT_EQ(replaced(INT_MIN, 0, "x", -1), base.ConvertToChar());
}

TEST(HostUnicodeStringTest, ComparisonIsByCodePoint) {
  EXPECT_EQ(U(kMixed), U(kMixed));
  EXPECT_FALSE(U(kE) == U("e"));
  EXPECT_TRUE(U(kKan) == kKan);
  EXPECT_FALSE(U(kKan) == kJi);
  // Code-point order, not byte order of a signed char or of UTF-16.
  EXPECT_TRUE(U("z") < U(kE));           // U+007A < U+00E9
  EXPECT_TRUE(U(kE) < U(kJi));           // U+00E9 < U+5B57
  EXPECT_TRUE(U(kJi) < U(kKan));         // U+5B57 < U+6F22
  EXPECT_TRUE(U(kKan) < U(kSmile));      // U+6F22 < U+1F600
  EXPECT_TRUE(U("\xEF\xBD\xA1") < U(kSmile));  // U+FF61 < U+1F600 (UTF-16 order would differ)
  EXPECT_FALSE(U(kSmile) < U(kSmile));
  EXPECT_TRUE(U("") < U("a"));
  EXPECT_TRUE(U("a") < U("ab"));
  EXPECT_TRUE(U("B") < U("a"));          // no case folding
  std::vector<U> sorted = {U(kSmile), U(kKan), U("b"), U(kE), U(kJi), U("a")};
  std::sort(sorted.begin(), sorted.end());
  const std::vector<U> expected = {U("a"), U("b"), U(kE), U(kJi), U(kKan), U(kSmile)};
  EXPECT_EQ(sorted, expected);
}

TEST(HostUnicodeStringTest, HashAgreesWithEquality) {
  std::unordered_set<U> set = {U(kE), U(kKan), U(kSmile)};
  EXPECT_EQ(set.count(U(std::string(kKan))), 1u);
  EXPECT_EQ(set.count(U(kJi)), 0u);
  EXPECT_EQ(std::hash<U>()(U(kMixed)), std::hash<U>()(U(std::u32string(U"a\u00E9\u6F22\u5B57\U0001F600b"))));
}

TEST(HostVYNStringTest, NarrowStringOperations) {
  VYNString empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetLengthInByte(), 0);
  EXPECT_STREQ(empty.CastToCharPtr(), "");
  EXPECT_TRUE(VYNString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_TRUE(empty == static_cast<const char*>(nullptr));

  VYNString name(kE);
  EXPECT_EQ(name.GetLengthInByte(), 2);  // bytes, not characters
  EXPECT_EQ(VYNString(kSmile).GetLengthInByte(), 4);
  EXPECT_STREQ(static_cast<const char*>(name), kE);
  EXPECT_EQ(name.Str(), kE);
  name.Append(kKan);
  EXPECT_EQ(name, S({kE, kKan}).c_str());
  EXPECT_EQ(name + VYNString(kSmile), VYNString(S({kE, kKan, kSmile})));
  EXPECT_TRUE(VYNString("a") < VYNString("b"));
  EXPECT_TRUE(VYNString("z") < VYNString(kE));  // unsigned byte order, as code points
  EXPECT_FALSE(VYNString("a") == VYNString("b"));
  EXPECT_EQ(VYNString(std::string("x")), "x");
  // To a Unicode string and back.
  EXPECT_EQ(U(VYNString(kMixed)).GetLengthInChar(), 6);
  EXPECT_EQ(VYNString(U(kMixed).ConvertToChar()), VYNString(kMixed));
}

}  // namespace
