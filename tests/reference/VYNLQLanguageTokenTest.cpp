// The language's token under the caret is the module's formula editor's: on random texts of
// backquotes, line ends (line feeds, carriage returns, both), separators and words, at every
// caret, the language's token is the backquoted name that the editor answers in member-path
// mode, or else the editor's plain token; and the path that the language resolves ends with it.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "VYNDialog.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQReferenceLanguage.h"
#include "VYNTestSupport.h"

namespace {

class LanguageTokenTest : public vyntest::LiveObjectTest {
 protected:
  void SetUp() override {
    LiveObjectTest::SetUp();
    _window = new VYNDlgDialog(nullptr, "formula");
    _editor = new VYNLQEditorDlg(_window, "editor", 0);
    VYNLQReferenceItem hole;
    hole.kind = VYNLQReferenceKind::Type;
    hole.dictionary = hole.dictionaryInternal = "Mech";
    hole.entry = hole.name = "Hole";
    VYNLQReferenceItem member = hole;
    member.kind = VYNLQReferenceKind::Attribute;
    member.attribute = member.name = "a b";
    member.typeName = "Real";
    _index = VYNLQReferenceIndex::FromItems({hole, member});
    _language = std::make_unique<VYNLQLanguage>(*_index);
  }
  void TearDown() override {
    _language.reset();
    _index.reset();
    delete _window;
    LiveObjectTest::TearDown();
  }

  // The editor's token at the caret, in a mode, through its public operations.
  std::string EditorToken(const VYNUnicodeString& text, int caret, int memberPath) {
    _editor->SetText(text, 0);
    _editor->SetInternalText(text, 1, 0, 1);
    _editor->SetSelection(caret, caret);
    VYNUnicodeString token = "sentinel";
    _editor->GetTokenBelowCursor(token, memberPath);
    return token.ConvertToChar();
  }

  // Whether the editor answers a backquoted name in member-path mode: an odd count of
  // backquotes on the caret's line before it and from it on, and the last backquote at or
  // before the caret no farther than the first from the character before it (two backquotes
  // side by side around the caret make no name), where lines end at a line feed,
  // a line before a line feed loses its last character (its carriage return, as the editor
  // expects), and a caret just before a line feed stands before the next line.
  static bool InBackquotes(const std::u32string& chars, int caret) {
    int lineStart = 0;
    for (int at = 0; at < caret; ++at)
      if (chars[static_cast<std::size_t>(at)] == U'\n') lineStart = at + 1;
    if (caret < static_cast<int>(chars.size()) && chars[static_cast<std::size_t>(caret)] == U'\n') return false;
    int lineEnd = caret;
    while (lineEnd < static_cast<int>(chars.size()) && chars[static_cast<std::size_t>(lineEnd)] != U'\n') ++lineEnd;
    if (lineEnd < static_cast<int>(chars.size())) --lineEnd;
    int before = 0;
    int after = 0;
    int open = -1;   // the last backquote at or before the caret
    int close = -1;  // the first at or after the character before it
    for (int at = lineStart; at < lineEnd; ++at) {
      if (chars[static_cast<std::size_t>(at)] != U'`') continue;
      ++(at < caret ? before : after);
      if (at <= caret) open = at;
      if (at >= caret - 1 && close < 0) close = at;
    }
    return before % 2 == 1 && after % 2 == 1 && open <= close;
  }

  // Compares the language's token with the editor's at every caret of `text`.
  void ExpectSameTokens(const std::string& formula) {
    const VYNUnicodeString text(formula);
    for (int caret = 0; caret <= text.GetLengthInChar(); ++caret) {
      SCOPED_TRACE("caret " + std::to_string(caret) + " of \"" + formula + "\"");
      const VYNLQToken token = _language->TokenAt(text, caret);
      ASSERT_TRUE(0 <= token.start && token.start <= caret && caret <= token.end && token.end <= text.GetLengthInChar());
      const std::string written = text.SubString(token.start, token.end - token.start).ConvertToChar();
      const bool quoted = InBackquotes(text.Characters(), caret);
      ASSERT_EQ(token.quoted, quoted);
      ASSERT_EQ(written, EditorToken(text, caret, quoted ? 1 : 0));
      const VYNLQResolution resolution = _language->Resolve(text, caret);
      if (token.start < token.end) {
        ASSERT_FALSE(resolution.steps.empty());
        ASSERT_EQ(resolution.steps.back().start, token.start);
        ASSERT_EQ(resolution.steps.back().end, token.end);
      }
    }
  }

  VYNDlgDialog* _window = nullptr;
  VYNLQEditorDlg* _editor = nullptr;
  std::unique_ptr<VYNLQReferenceIndex> _index;
  std::unique_ptr<VYNLQLanguage> _language;
};

// Where the editor's special cases lie: a line cut before its line feed (as if a carriage
// return stood there), a caret before a line feed on the next line, a carriage return alone
// within a line, a caret next to a backquote.
TEST_F(LanguageTokenTest, TheEditorsOwnCasesOfBackquotesAndLineEnds) {
  struct Case {
    const char* text;
    int caret;
    const char* token;
    bool quoted;
  };
  const Case cases[] = {
      {"Hole.`a b`", 7, "`a b`", true},
      {"Hole.`a b`\r\nx", 7, "`a b`", true},
      // Without the carriage return the line loses its closing backquote: no name.
      {"Hole.`a b`\nx", 7, "`a", false},
      {"x = `a\rb`", 6, "`a\rb`", true},
      // Before the line feed the caret stands on the next line.
      {"`ab\n`", 3, "`ab", false},
      // Next to a backquote the editor answers that backquote alone.
      {"`ab`", 1, "`", true},
      {"`ab`", 3, "`", true},
      {"`ab`", 4, "`ab`", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const VYNUnicodeString text(c.text);
    const VYNLQToken token = _language->TokenAt(text, c.caret);
    EXPECT_EQ(text.SubString(token.start, token.end - token.start).ConvertToChar(), c.token);
    EXPECT_EQ(token.quoted, c.quoted);
    ExpectSameTokens(c.text);
  }
  // A name resolves when the caret is in it.
  const VYNLQResolution resolution = _language->Resolve(VYNUnicodeString("Hole.`a b` + 1"), 8);
  EXPECT_TRUE(resolution.complete());
}

TEST_F(LanguageTokenTest, RandomTextsHaveTheEditorsTokens) {
  static const char* const pieces[] = {"`", "`", "\n", "\r\n", "\r", " ", ".", "->", "(", ",", "a", "Hole", "é", "+", "'"};
  std::mt19937 random(17);
  for (int i = 0; i < 400; ++i) {
    std::string text;
    const int count = std::uniform_int_distribution<int>(0, 14)(random);
    for (int piece = 0; piece < count; ++piece) text += pieces[std::uniform_int_distribution<int>(0, 14)(random)];
    ExpectSameTokens(text);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
