// The rules by which a query meets a name or a text: a name or a text as read meets a query
// exactly as its folded form in the index does, the shortcut for ASCII included.
#include <gtest/gtest.h>

#include <string>

#include "VYNLQReferenceIndex.h"
#include "VYNLQReferenceQuery.h"
#include "VYNLQReferenceText.h"

namespace {

TEST(ReferenceQueryTest, TextsAsReadMeetAQueryAsTheirFoldedForms) {
  using std::string_literals::operator""s;
  struct Case {
    std::string text;
    std::string query;
    int match;  // of the text as a name; -1: none
    bool inText;
  };
  const Case cases[] = {
      {"FixConstraint", "FiCo", static_cast<int>(VYNLQReferenceMatch::WordPrefix), false},
      {"FixConstraint", "fixconstraint", static_cast<int>(VYNLQReferenceMatch::ExactName), true},
      {"FixConstraint", "straint", static_cast<int>(VYNLQReferenceMatch::NameSubstring), true},
      {"FixConstraint", "fxcnst", static_cast<int>(VYNLQReferenceMatch::NameSubsequence), false},
      {"FixConstraint", "fix constraint", static_cast<int>(VYNLQReferenceMatch::WordPrefix), false},
      {"FixConstraint", "tfix", -1, false},
      {"Épaisseur", "EPAIS", static_cast<int>(VYNLQReferenceMatch::NamePrefix), true},
      {"epaisseur", "Épais", static_cast<int>(VYNLQReferenceMatch::NamePrefix), true},
      {"epaisseur", "Ép ais", static_cast<int>(VYNLQReferenceMatch::WordPrefix), false},
      // The Kelvin sign folds to an ASCII letter: an ASCII name still meets it.
      {"kelvin", "\u212Aelvin", static_cast<int>(VYNLQReferenceMatch::ExactName), true},
      {"\u212Aelvin", "kel", static_cast<int>(VYNLQReferenceMatch::NamePrefix), true},
      {"Length: Real", "h: r", static_cast<int>(VYNLQReferenceMatch::NameSubstring), true},
      {"a\0b"s, "a b", static_cast<int>(VYNLQReferenceMatch::WordPrefix), true},
      {"g_cm3", "GCm", static_cast<int>(VYNLQReferenceMatch::WordPrefix), false},
      {"area", "图", -1, false},
      {"面積area", "AREA", static_cast<int>(VYNLQReferenceMatch::NameSubstring), true},
      {"", "a", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" for \"" + c.query + "\"");
    vynref::Query query;
    ASSERT_TRUE(query.Prepare(c.query));
    const vynref::FoldedName folded = vynref::FoldName(c.text);
    EXPECT_EQ(query.MatchName(c.text), query.MatchName(folded.View()));
    EXPECT_EQ(query.MatchName(c.text), c.match < 0 ? vynref::kNoMatch : c.match);
    EXPECT_EQ(query.InText(c.text), query.InFoldedText(vynref::Utf8(vynref::FoldText(c.text))));
    EXPECT_EQ(query.InText(c.text), c.inText);
  }
}

TEST(ReferenceQueryTest, AQueryWithoutALetterOrDigitOrLongerThanEveryTextMeetsNothing) {
  vynref::Query query;
  for (const char* nothing : {"", " ", "...", "->", "()", "\t\n"}) EXPECT_FALSE(query.Prepare(nothing)) << nothing;
  EXPECT_FALSE(query.Prepare("abcd", 3));
  EXPECT_TRUE(query.Prepare(" a.b ", 2));
  EXPECT_EQ(query.Bytes(), "a.b");
}

}  // namespace
