// The token under the formula editor's caret: plain and member-path modes, backquoted names,
// the line and column of a position, and texts that are long or in any script.

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "VYNDialog.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQEditorDlgTestAccess.h"
#include "VYNTestSupport.h"

namespace {

using Access = VYNLQEditorDlgTestAccess;

// Mode values handed to GetTokenBelowCursor. In mode 0 a dot, an apostrophe or a backslash ends
// the token. In mode 1 the token runs on through dots and "->", and a backquoted name is taken as
// one piece.
constexpr int kPlain = 0;
constexpr int kMemberPath = 1;

// Gives each test a fresh editor inside its own dialog, so no text or selection leaks from one
// case into the next. The line and quote tests below derive from it too, because the methods they
// call need an editor instance even though the text is passed as an argument.
class TokenTest : public vyntest::LiveObjectTest {
 protected:
  void SetUp() override {
    // The base SetUp runs before the widgets exist and the base TearDown after the window is gone,
    // so the base class brackets their whole lifetime. Keep this nesting when adding more objects.
    LiveObjectTest::SetUp();
    _window = new VYNDlgDialog(nullptr, "formula");
    _editor = new VYNLQEditorDlg(_window, "editor", 0);
  }
  void TearDown() override {
    // Only the window is deleted; the editor was built with it as parent and gets no delete of its
    // own. A test must neither delete _editor nor keep the pointer beyond its own body.
    delete _window;
    LiveObjectTest::TearDown();
  }

  // The token for `text` shown with the selection (start, end); the output is overwritten.
  std::string TokenOf(const std::string& text, int start, int end, int mode) {
    _editor->SetText(text, 0);
    // Set after the text, so that the positions refer to the new text and not to the one of an
    // earlier call in the same test.
    _editor->SetSelection(start, end);
    // Many cases expect an empty token. Starting from a non-empty value makes them fail if the
    // call returns without writing its output, which an empty start value would hide.
    VYNUnicodeString token = "sentinel";
    _editor->GetTokenBelowCursor(token, mode);
    return token.ConvertToChar();
  }

  VYNDlgDialog* _window = nullptr;
  VYNLQEditorDlg* _editor = nullptr;
};

// --- GetTokenBelowCursor ------------------------------------------------------------------------

struct TokenCase {
  const char* name;
  const char* text;
  // Both ends count characters, not bytes: in the CjkCharacters case caret 5 stands between the
  // two characters of the second word, although the first character alone takes three bytes. Equal
  // values mean a plain caret, and start may be greater than end for a selection made backwards.
  int start;
  int end;
  int mode;
  // The expected token in UTF-8, compared after ConvertToChar. Empty means that no token is found.
  const char* token;
};
// Cases print by name, so that test listings stay the same from run to run.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.name; }

class TokenTableTest : public TokenTest, public ::testing::WithParamInterface<TokenCase> {};

// One body serves the whole table; a new situation needs only a new row, whose name must be unique
// and alphanumeric because it becomes part of the test name.
TEST_P(TokenTableTest, TheTokenUnderTheCaretIsBoundedBySeparators) {
  const TokenCase& c = GetParam();
  EXPECT_EQ(TokenOf(c.text, c.start, c.end, c.mode), c.token);
}

// A caret touching a word from either side belongs to it: Length fills 4 to 10 in "x = Length +
// 2", so carets 4, 7 and 10 all give it. In "a  b" caret 2 has a blank on both sides and gives
// nothing. A selection must stay inside one token: 1 to 3 in "hello world" gives "hello", while 3
// to 8 covers the blank at 5 and gives nothing. With caret 8 in the backquoted name, member-path
// mode returns it whole with its backquotes, but plain mode cuts at the dot and the backslash and
// returns "name".
INSTANTIATE_TEST_SUITE_P(
    Texts, TokenTableTest,
    ::testing::Values(
        TokenCase{"InsideAWord", "x = Length + 2", 7, 7, kPlain, "Length"},
        TokenCase{"BeforeAWord", "x = Length + 2", 4, 4, kPlain, "Length"},
        TokenCase{"AfterAWord", "x = Length + 2", 10, 10, kPlain, "Length"},
        TokenCase{"PlainStopsAtADot", "a.b", 3, 3, kPlain, "b"},
        TokenCase{"PathGoesThroughADot", "a.b", 3, 3, kMemberPath, "a.b"},
        TokenCase{"PathGoesThroughDots", "a.b.c", 5, 5, kMemberPath, "a.b.c"},
        TokenCase{"PathDropsATrailingDot", "a.b.", 4, 4, kMemberPath, "a.b"},
        TokenCase{"PathAfterADotIsTheObject", "x.", 2, 2, kMemberPath, "x"},
        TokenCase{"PathAfterAnArrowIsTheObject", "x->", 3, 3, kMemberPath, "x"},
        TokenCase{"PathGoesThroughAnArrow", "xx->yy", 6, 6, kMemberPath, "xx->yy"},
        TokenCase{"PathArrowShiftsTheForwardScan", "x->y", 4, 4, kMemberPath, "x-"},
        TokenCase{"PathStopsAtAMinus", "a-b", 3, 3, kMemberPath, "b"},
        TokenCase{"PathStopsAtAGreaterWithoutMinus", "a>b", 3, 3, kMemberPath, "b"},
        TokenCase{"LessEndsNothing", "a<b", 3, 3, kPlain, "a<b"},
        TokenCase{"BetweenTwoSeparators", "a  b", 2, 2, kPlain, ""},
        TokenCase{"EmptyTextPlain", "", 0, 0, kPlain, ""},
        TokenCase{"EmptyTextPath", "", 0, 0, kMemberPath, ""},
        TokenCase{"SeparatorsOnly", " ;( ", 2, 2, kMemberPath, ""},
        TokenCase{"ASelectionInsideAWord", "hello world", 1, 3, kPlain, "hello"},
        TokenCase{"ASelectionInsideAWordPath", "hello world", 1, 3, kMemberPath, "hello"},
        TokenCase{"ASelectionOverASeparator", "hello world", 3, 8, kPlain, ""},
        TokenCase{"ASelectionOverASeparatorReversed", "hello world", 8, 3, kMemberPath, ""},
        // Backquoted names.
        TokenCase{"PathBackquotedNameWithDotAndBackslash", "x = `my.name\\x` + 1", 8, 8, kMemberPath, "`my.name\\x`"},
        TokenCase{"PlainBackquoteIsAnOrdinaryCharacter", "`a b`", 2, 2, kPlain, "`a"},
        TokenCase{"PlainBackquotedNameStopsAtItsDot", "x = `my.name\\x` + 1", 8, 8, kPlain, "name"},
        TokenCase{"PathBackquotedNameWhole", "`ab`", 2, 2, kMemberPath, "`ab`"},
        TokenCase{"PathRightAfterTheOpeningBackquote", "`ab`", 1, 1, kMemberPath, "`"},
        TokenCase{"PathRightBeforeTheClosingBackquote", "`ab`", 3, 3, kMemberPath, "`"},
        TokenCase{"PathTheSecondNameOfALine", "`a` + `b c`", 8, 8, kMemberPath, "`b c`"},
        TokenCase{"PathBetweenTwoNames", "`a` + `b`", 4, 4, kMemberPath, ""},
        TokenCase{"PathANameOnAnotherLine", "`a.b`\r\nc.d", 10, 10, kMemberPath, "c.d"},
        TokenCase{"PathABackquotePairOverTwoLines", "`x\r\ny` + 1", 1, 1, kMemberPath, "`x"},
        TokenCase{"PathANameOnACrLfLine", "a = 1\r\nb = `c d`", 13, 13, kMemberPath, "`c d`"},
        // A line ended by a line feed alone loses its last character, here the closing backquote.
        TokenCase{"PathLfLineLosesItsClosingBackquote", "`p q`\nx", 2, 2, kMemberPath, "`p"},
        // Just before a line feed alone the caret stands at column -1 of the next line: no name.
        TokenCase{"PathCaretBeforeALfAlone", "`p q`\n`r s`", 5, 5, kMemberPath, "q`"},
        // CR-LF lines in plain mode.
        TokenCase{"PlainOnASecondCrLfLine", "a = 1\r\nLength + 2", 9, 9, kPlain, "Length"},
        TokenCase{"PlainAtTheEndOfACrLfLine", "a = 1\r\nb", 5, 5, kPlain, "1"},
        // Other scripts.
        TokenCase{"AccentedLetters", "x = L\xC3\xA4ng\xC3\xA9 + 1", 6, 6, kPlain, "L\xC3\xA4ng\xC3\xA9"},
        TokenCase{"CjkCharacters", "\xE5\x80\xA4 = \xE9\x95\xB7\xE3\x81\x95*2", 5, 5, kPlain,
                  "\xE9\x95\xB7\xE3\x81\x95"},
        TokenCase{"PathEmojiAndCjk", "\xF0\x9F\x98\x80.\xE5\x80\xA4", 3, 3, kMemberPath,
                  "\xF0\x9F\x98\x80.\xE5\x80\xA4"},
        TokenCase{"PlainEmojiAndCjk", "\xF0\x9F\x98\x80.\xE5\x80\xA4", 3, 3, kPlain, "\xE5\x80\xA4"},
        TokenCase{"PathCjkBackquotedName", "a = `\xE5\x90\x8D\xE5\x89\x8D x`", 6, 6, kMemberPath,
                  "`\xE5\x90\x8D\xE5\x89\x8D x`"}),
    [](const ::testing::TestParamInfo<TokenCase>& tested) { return std::string(tested.param.name); });

// Each separator class, around the character c in "ab" c "cd": from the first word and from the second.
struct SeparatorCase {
  const char* name;
  const char* character;
  // Whether the character ends a token in plain mode and, in the next field, in member-path mode.
  // In the table below, whatever separates in member-path mode separates in plain mode as well.
  bool plainSeparates;
  bool pathSeparates;
};
// Cases print by name, so that test listings stay the same from run to run.
void PrintTo(const SeparatorCase& c, std::ostream* out) { *out << c.name; }

class SeparatorTest : public TokenTest, public ::testing::WithParamInterface<SeparatorCase> {};

// Checks both directions of the scan: from the first word the forward search must stop at the
// character, from the second word the backward search must.
TEST_P(SeparatorTest, ACharacterEndsATokenExactlyInTheModesOfItsClass) {
  const SeparatorCase& c = GetParam();
  const std::string text = std::string("ab") + c.character + "cd";
  // Counted in characters because caret positions are. With an accented letter in the middle the
  // text has 6 bytes but 5 characters, and length - 1 = 4 puts the caret between c and d as in the
  // ASCII rows.
  const int length = static_cast<int>(VYNUnicodeString(text).GetLengthInChar());
  for (int mode : {kPlain, kMemberPath}) {
    SCOPED_TRACE(mode == kPlain ? "plain" : "member path");
    const bool separates = mode == kPlain ? c.plainSeparates : c.pathSeparates;
    // A character that does not separate joins both words, so the whole text is expected from
    // either caret.
    EXPECT_EQ(TokenOf(text, 1, 1, mode), separates ? "ab" : text);
    EXPECT_EQ(TokenOf(text, length - 1, length - 1, mode), separates ? "cd" : text);
  }
}

// Minus and greater-than each separate in member-path mode when they stand alone; only the pair
// "->" is followed there, which the token table covers. A lone backquote separates in neither
// mode, since it opens no complete name. The last row uses U+0120, whose low byte is 0x20, the
// code of a blank: a comparison on the low byte alone would split the text there.
INSTANTIATE_TEST_SUITE_P(
    Characters, SeparatorTest,
    ::testing::Values(
        SeparatorCase{"Tab", "\t", true, true}, SeparatorCase{"LineFeed", "\n", true, true},
        SeparatorCase{"CarriageReturn", "\r", true, true}, SeparatorCase{"Blank", " ", true, true},
        SeparatorCase{"DoubleQuote", "\"", true, true}, SeparatorCase{"Hash", "#", true, true},
        SeparatorCase{"OpenParen", "(", true, true}, SeparatorCase{"CloseParen", ")", true, true},
        SeparatorCase{"Star", "*", true, true}, SeparatorCase{"Plus", "+", true, true},
        SeparatorCase{"Comma", ",", true, true}, SeparatorCase{"Minus", "-", true, true},
        SeparatorCase{"Slash", "/", true, true}, SeparatorCase{"Colon", ":", true, true},
        SeparatorCase{"Semicolon", ";", true, true}, SeparatorCase{"Equals", "=", true, true},
        SeparatorCase{"Greater", ">", true, true}, SeparatorCase{"OpenBracket", "[", true, true},
        SeparatorCase{"CloseBracket", "]", true, true}, SeparatorCase{"OpenBrace", "{", true, true},
        SeparatorCase{"CloseBrace", "}", true, true}, SeparatorCase{"Apostrophe", "'", true, false},
        SeparatorCase{"Dot", ".", true, false}, SeparatorCase{"Backslash", "\\", true, false},
        SeparatorCase{"Less", "<", false, false}, SeparatorCase{"Exclamation", "!", false, false},
        SeparatorCase{"Ampersand", "&", false, false}, SeparatorCase{"Bar", "|", false, false},
        SeparatorCase{"Percent", "%", false, false}, SeparatorCase{"Question", "?", false, false},
        SeparatorCase{"At", "@", false, false}, SeparatorCase{"Dollar", "$", false, false},
        SeparatorCase{"Circumflex", "^", false, false}, SeparatorCase{"Tilde", "~", false, false},
        SeparatorCase{"Backquote", "`", false, false}, SeparatorCase{"Digit", "0", false, false},
        SeparatorCase{"Underscore", "_", false, false}, SeparatorCase{"AccentedLetter", "\xC3\xA9", false, false},
        // Non-ASCII characters whose code ends like an ASCII separator must not pass for one.
        SeparatorCase{"FullwidthPlus", "\xEF\xBC\x8B", false, false},
        SeparatorCase{"LetterWithCodeLikeABlank", "\xC4\xA0", false, false}),
    [](const ::testing::TestParamInfo<SeparatorCase>& tested) { return std::string(tested.param.name); });

// The editor holds a displayed and an internal text that may differ. Both halves make them differ
// on purpose, so the result shows which one is read.
TEST_F(TokenTest, TheTokenIsReadFromTheInternalTextWithTheSelectionClampedToIt) {
  _editor->SetText("alpha beta", 0);
  _editor->SetInternalText("gamma", 1, 0, 1);
  // Position 2 lies inside "alpha" in the displayed text and inside "gamma" in the internal one,
  // so the token tells the two apart.
  _editor->SetSelection(2, 2);
  VYNUnicodeString token;
  _editor->GetTokenBelowCursor(token, kPlain);
  EXPECT_EQ(token, "gamma");

  // The displayed text is longer than the internal one: the caret counts as its end.
  _editor->SetText("a much longer text than the formula", 0);
  _editor->SetInternalText("x->", 1, 0, 0);
  // Position 20 is valid in the displayed text of 35 characters but lies past the 3 characters of
  // "x->". It counts as 3, just after the arrow, where member-path mode gives the object "x".
  _editor->SetSelection(20, 20);
  _editor->GetTokenBelowCursor(token, kMemberPath);
  EXPECT_EQ(token, "x");
}

// Guards against fixed-size buffers and length limits in the scan: each text is far longer than a
// usual formula, and the token must still come back uncut.
TEST_F(TokenTest, VeryLongLinesAndNamesAreFoundWhole) {
  const std::string word(100000, 'a');
  const std::string other(100000, 'b');
  const std::string text = word + " + " + other;
  EXPECT_EQ(TokenOf(text, 50000, 50000, kPlain), word);
  // The second word starts at 100003, after the first word and the three characters of " + ", so
  // caret 150000 lies well inside it.
  EXPECT_EQ(TokenOf(text, 150000, 150000, kMemberPath), other);

  std::string path;
  // Builds 20000 members followed by "end", 40003 characters in all. The caret goes to the end of
  // the text, 4 characters further because of "x = ", so the backward scan has to pass every dot.
  for (int i = 0; i < 20000; ++i) path += "m.";
  path += "end";
  EXPECT_EQ(TokenOf("x = " + path, static_cast<int>(path.size()) + 4, static_cast<int>(path.size()) + 4,
                    kMemberPath),
            path);

  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "x = 1\r\n";
  const std::string name = "`" + std::string(50000, 'n') + ".q`";
  const std::string last = "y = " + name;
  // Each line has 7 characters, so the last one starts at 140000. Adding 4 for "y = " and 100 more
  // puts the caret at 140104, inside the backquoted name. Byte sizes serve as positions here
  // because the text is pure ASCII.
  const int caret = static_cast<int>(lines.size()) + 4 + 100;
  EXPECT_EQ(TokenOf(lines + last, caret, caret, kMemberPath), name);
}

// --- GetLineFromPos ---------------------------------------------------------------------------------

struct LineCase {
  const char* name;
  const char* text;
  // Offset into the whole text, in characters; the call replaces it by the column below.
  int position;
  const char* line;
  // Column within the returned line. It is -1 for a position directly before a line feed, and the
  // unchanged input when the position lies outside the text.
  int column;
};
// Cases print by name, so that test listings stay the same from run to run.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class LineTest : public TokenTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, APositionGivesItsLineAndItsColumnInIt) {
  const LineCase& c = GetParam();
  // A mutable copy, because the argument is both input and output while the test parameter is
  // const.
  int position = c.position;
  EXPECT_EQ(Access::LineFromPos(*_editor, c.text, position).ConvertToChar(), c.line);
  EXPECT_EQ(position, c.column);
}

// In "ab\r\ncd\r\nef" the lines start at 0, 4 and 8, so position 6 gives "cd" and column 6 - 4 =
// 2. Position 3, between the carriage return and the line feed, already counts for the next line:
// 3 - 4 = -1. A line's text ends two characters before the next start, which fits CR-LF; in
// "ab\ncd" the next line starts at 3, so only "a" remains. Callers must be ready for column -1 and
// for a position outside the text, which gives an empty line.
INSTANTIATE_TEST_SUITE_P(
    Positions, LineTest,
    ::testing::Values(LineCase{"CrLfFirstLineStart", "ab\r\ncd\r\nef", 0, "ab", 0},
                      LineCase{"CrLfBeforeTheCarriageReturn", "ab\r\ncd\r\nef", 2, "ab", 2},
                      LineCase{"CrLfBetweenCarriageReturnAndLineFeed", "ab\r\ncd\r\nef", 3, "cd", -1},
                      LineCase{"CrLfSecondLineStart", "ab\r\ncd\r\nef", 4, "cd", 0},
                      LineCase{"CrLfSecondLineEnd", "ab\r\ncd\r\nef", 6, "cd", 2},
                      LineCase{"CrLfLastLineStart", "ab\r\ncd\r\nef", 8, "ef", 0},
                      LineCase{"CrLfLastLineWholeAtTheEnd", "ab\r\ncd\r\nef", 10, "ef", 2},
                      LineCase{"CrLfEmptyLine", "\r\n\r\nx", 2, "", 0},
                      LineCase{"LfLineLosesItsLastCharacter", "ab\ncd", 1, "a", 1},
                      LineCase{"LfBeforeTheLineFeedIsColumnMinusOne", "ab\ncd", 2, "cd", -1},
                      LineCase{"LfLastLineWhole", "ab\ncd", 5, "cd", 2},
                      LineCase{"NoLineFeed", "abc", 3, "abc", 3},
                      LineCase{"EmptyText", "", 0, "", 0},
                      LineCase{"NonAscii", "\xC3\xA9\r\n\xE6\x97\xA5\xE6\x9C\xAC", 4, "\xE6\x97\xA5\xE6\x9C\xAC", 1},
                      LineCase{"NegativePositionIsLeftAlone", "ab", -1, "", -1},
                      LineCase{"PositionPastTheEndIsLeftAlone", "ab", 3, "", 3}),
    [](const ::testing::TestParamInfo<LineCase>& tested) { return std::string(tested.param.name); });

TEST_F(TokenTest, TheLineOfAPositionIsFoundInATextOfManyLines) {
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "line\r\n";
  text += "last one";
  // The text has 300000 characters of full lines plus the 8 of "last one". Three before the end is
  // column 8 - 3 = 5.
  int position = static_cast<int>(text.size()) - 3;
  EXPECT_EQ(Access::LineFromPos(*_editor, text, position), "last one");
  EXPECT_EQ(position, 5);
}

// --- GetTokenBetweenQuotes ----------------------------------------------------------------------------

struct QuoteCase {
  const char* name;
  const char* text;
  // Offset into the whole text, not into the line; the search itself stays within the line that
  // holds it.
  int position;
  // The name including both backquotes, or empty when the caret is in no name.
  const char* quoted;
};
// Cases print by name, so that test listings stay the same from run to run.
void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.name; }

class QuoteTest : public TokenTest, public ::testing::WithParamInterface<QuoteCase> {};

TEST_P(QuoteTest, ACaretInsideABackquotedNameOfItsLineGivesTheNameWithItsBackquotes) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(Access::TokenBetweenQuotes(*_editor, c.text, c.position).ConvertToChar(), c.quoted);
}

// Backquotes pair up from the start of the line: in "`a` + `b c`" they stand at 0, 2, 6 and 10, so
// caret 8 lies in the second name, while caret 4 in "`a` + `b`" falls between two pairs and gives
// nothing. A pair split over two lines is no name either; the token table shows that member-path
// mode then falls back on separators and returns "`x" for such a text.
INSTANTIATE_TEST_SUITE_P(
    Positions, QuoteTest,
    ::testing::Values(QuoteCase{"Inside", "x = `a.b` + 1", 6, "`a.b`"},
                      QuoteCase{"BeforeTheOpeningBackquote", "x = `a.b` + 1", 4, ""},
                      QuoteCase{"RightAfterTheOpeningBackquote", "x = `a.b` + 1", 5, "`"},
                      QuoteCase{"AfterTheClosingBackquote", "x = `a.b` + 1", 9, ""},
                      QuoteCase{"TheSecondNameOfALine", "`a` + `b c`", 8, "`b c`"},
                      QuoteCase{"BetweenTwoNames", "`a` + `b`", 4, ""},
                      QuoteCase{"OnASecondCrLfLine", "a = 1\r\n`c d`", 9, "`c d`"},
                      QuoteCase{"APairOverTwoLines", "`a\r\nb`", 1, ""},
                      QuoteCase{"ColumnMinusOneBeforeALfAlone", "x`a\n`b`", 3, ""},
                      QuoteCase{"LfLineLosesItsClosingBackquote", "`ab`\nx", 2, ""},
                      QuoteCase{"NoBackquote", "abc", 1, ""},
                      QuoteCase{"EmptyText", "", 0, ""},
                      QuoteCase{"NegativePosition", "`ab`", -1, ""},
                      QuoteCase{"PositionPastTheEnd", "`ab`", 5, ""},
                      QuoteCase{"TwoBackquotesSideBySide", "``", 1, ""}),
    [](const ::testing::TestParamInfo<QuoteCase>& tested) { return std::string(tested.param.name); });

}  // namespace
