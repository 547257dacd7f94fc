// The one escape of every printed text: valid UTF-8 with no control character, one line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYNTextEscape.h"

namespace {

TEST(TextEscapeTest, EscapesControlsBackslashesAndInvalidBytesOnly) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"Part Design", "Part Design"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"back\\slash", "back\\\\slash"},
      {"\x1B[31mred", "\\e[31mred"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x01\x07\x08\x0B\x0C\x1F\x7F", "\\x01\\x07\\x08\\x0B\\x0C\\x1F\\x7F"},
      {"Per\xC3\xA7" "age \xE6\xBC\xA2 \xF0\x9F\x98\x80", "Per\xC3\xA7" "age \xE6\xBC\xA2 \xF0\x9F\x98\x80"},  // kept
      {"\xC2\x85\xC2\x9B", "\\xC2\\x85\\xC2\\x9B"},                   // C1 controls
      {"\xC2\xA0", "\xC2\xA0"},                                       // no-break space is text
      {"\xFF\xFE", "\\xFF\\xFE"},                                     // never valid
      {"\x80", "\\x80"},                                              // a stray continuation byte
      {"\xC3", "\\xC3"},                                              // cut short
      {"\xC3(", "\\xC3("},
      {"\xC0\xAF", "\\xC0\\xAF"},                                     // overlong "/"
      {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},                            // overlong, three bytes
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                            // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},                   // past U+10FFFF
      {"\xF0\x9F\x98", "\\xF0\\x9F\\x98"},                            // an emoji cut short
  };
  for (const Case& c : cases) EXPECT_EQ(VYNEscapeText(c.text), c.escaped) << testing::PrintToString(c.text);
}

TEST(TextEscapeTest, AnExcerptKeepsAtMostItsCharactersAndSaysItWasCut) {
  EXPECT_EQ(VYNEscapeExcerpt("sk-live-0123456789", 7), "sk-live...");
  EXPECT_EQ(VYNEscapeExcerpt("short", 7), "short");
  EXPECT_EQ(VYNEscapeExcerpt("exactly", 7), "exactly");
  // Characters, not bytes, are counted, and an escape is one character.
  EXPECT_EQ(VYNEscapeExcerpt("\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2", 2), "\xE6\xBC\xA2\xE5\xAD\x97...");
  EXPECT_EQ(VYNEscapeExcerpt("\n\n\n", 2), "\\n\\n...");
  EXPECT_EQ(VYNEscapeExcerpt("anything", 0), "...");
}

}  // namespace
