// The reference on the module's dialogs: completion of the token under the caret and its
// single undo step, and a found item shown in the dictionary browser as a user's clicks show it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQReferenceEditing.h"
#include "VYNLQReferenceTestBase.h"
#include "VYNLQToolbarDlg.h"

namespace {

using vyntest::ReferenceTest;

std::vector<std::string> Texts(const VYNLQReferenceCompletion& completion, std::size_t count) {
  std::vector<std::string> texts;
  for (const auto& candidate : completion.candidates) {
    if (texts.size() == count) break;
    texts.push_back(candidate.text + " " + VYNLQReferenceKindName(candidate.item->kind));
  }
  return texts;
}

TEST_F(ReferenceTest, CompletionTakesTheTokenUnderTheCaret) {
  struct Case {
    const char* text;
    int caret;  // -1: at the end
    const char* token;
    int start, end;
    bool member;
    std::vector<std::string> first;
  };
  const Case cases[] = {
      {"x = FiCo", -1, "FiCo", 4, 8, false, {"FixConstraint type"}},
      {"abc FixCon def", 7, "FixCon", 4, 10, false, {"FixConstraint type"}},
      {"s.epai", -1, "epai", 2, 6, true, {"Épaisseur attribute"}},
      {"s->vol", -1, "vol", 3, 6, true, {"Volume() method"}},
      {"d = dist", -1, "dist", 4, 8, false, {"distance() function"}},
      {"Fillet", 3, "Fillet", 0, 6, false, {"Fillet type", "EdgeFillet type"}},
      {"x = ", -1, "", 4, 4, false, {}},
      {"s.", -1, "", 2, 2, true, {"Radius attribute", "Fixed attribute"}},  // in the order of ties
      {"x = zzzq", -1, "zzzq", 4, 8, false, {}},
      // The object's type and its bases first: Solid's Material, Shape's Name and Épaisseur,
      // then Fillet's Radius; an object that names no type changes nothing.
      {"Solid.a", -1, "a", 6, 7, true, {"Material attribute", "Name attribute", "Épaisseur attribute", "Radius attribute"}},
      {"x.a", -1, "a", 2, 3, true, {"Radius attribute", "Target attribute", "Name attribute"}},
  };
  for (const Case& c : cases) {
    const VYNUnicodeString text(c.text);
    const VYNLQReferenceCompletion completion =
        VYNLQReferenceComplete(Index(), text, c.caret < 0 ? text.GetLengthInChar() : c.caret);
    EXPECT_EQ(completion.token, c.token) << c.text;
    EXPECT_EQ(completion.start, c.start) << c.text;
    EXPECT_EQ(completion.end, c.end) << c.text;
    EXPECT_EQ(completion.member, c.member) << c.text;
    EXPECT_EQ(Texts(completion, c.first.size()), c.first) << c.text;
  }
  // Members are offered once per text, whichever types hold them.
  const VYNLQReferenceCompletion all = VYNLQReferenceComplete(Index(), VYNUnicodeString("s."), 2, 0);
  std::set<std::string> texts;
  for (const auto& candidate : all.candidates) EXPECT_TRUE(texts.insert(candidate.text).second) << candidate.text;
}

// A host dialog with a formula editor and a toolbar beside it that pastes every kind of
// choice, on the open knowledge base.
class EditingTest : public ReferenceTest {
 protected:
  void SetUp() override {
    ReferenceTest::SetUp();
    auto* dialog = new VYNDlgDialog(Knowledge().MainWindow(), "formula", 0);
    _editor = new VYNLQEditorDlg(dialog, "editor", 0);
    _toolbar = new VYNLQToolbarDlg(dialog, "toolbar", VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription(), 0);
    _toolbar->SetEditor(_editor, 7);
  }
  VYNLQEditorDlg* Editor() const { return _editor; }
  VYNLQBrowserDlg* OpenBrowser() const {
    VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(_toolbar->FindChild("browser")));
    return _toolbar->GetBrowser();
  }

 private:
  VYNLQEditorDlg* _editor = nullptr;
  VYNLQToolbarDlg* _toolbar = nullptr;
};

TEST_F(EditingTest, AcceptingReplacesTheTokenInOneUndoStep) {
  struct Case {
    const char* typed;
    const char* accepted;
    int caret;
  };
  const Case cases[] = {
      {"Result = s.epai", "Result = s.Épaisseur", 20},
      {"d = dist", "d = distance()", 13},  // between the parentheses: the function takes arguments
      {"v = s->Vol", "v = s->Volume()", 15},
  };
  for (const Case& c : cases) {
    Editor()->SetInternalText("", 1, 0, 1);
    Editor()->SetText("", 0);
    ASSERT_TRUE(VYNUser::Type(Editor(), VYNUnicodeString(c.typed))) << c.typed;
    const VYNLQReferenceCompletion completion = VYNLQReferenceComplete(Index(), Editor());
    ASSERT_FALSE(completion.candidates.empty()) << c.typed;
    ASSERT_TRUE(VYNLQReferenceAccept(Editor(), completion, completion.candidates.front())) << c.typed;
    EXPECT_EQ(Editor()->GetText().ConvertToChar(), c.accepted);
    EXPECT_EQ(Editor()->GetInternalText().ConvertToChar(), c.accepted);
    int start = -1;
    int end = -1;
    Editor()->GetSelection(start, end);
    EXPECT_EQ(start, c.caret) << c.typed;
    EXPECT_EQ(end, c.caret) << c.typed;
    Editor()->Undo();
    EXPECT_EQ(Editor()->GetText().ConvertToChar(), c.typed);
    Editor()->Redo();
    EXPECT_EQ(Editor()->GetText().ConvertToChar(), c.accepted);
  }
  // A token the editor no longer holds is not replaced.
  const VYNLQReferenceCompletion stale = VYNLQReferenceComplete(Index(), VYNUnicodeString("zz = FiCo"), 9);
  ASSERT_FALSE(stale.candidates.empty());
  EXPECT_FALSE(VYNLQReferenceAccept(Editor(), stale, stale.candidates.front()));
  EXPECT_EQ(Editor()->GetText().ConvertToChar(), "v = s->Volume()");
}

TEST_F(EditingTest, AFoundItemIsShownAndInsertedAsIfClicked) {
  VYNLQBrowserDlg* browser = OpenBrowser();
  ASSERT_NE(browser, nullptr);
  const int historyBefore = browser->GetHistorySize();
  const VYNLQReferenceHit hit = Index().Search("epaisseur", 1).front();
  ASSERT_TRUE(VYNLQReferenceShowInBrowser(browser, *hit.item));
  const auto selected = [&](const char* list) {
    return vyntest::SelectedLine(dynamic_cast<VYNDlgSelectorList*>(browser->FindChild(list)));
  };
  EXPECT_EQ(selected("dicoList"), "Mécanique");
  EXPECT_EQ(selected("sectionList"), "Shape");
  EXPECT_EQ(selected("subSectionList"), "Épaisseur");
  EXPECT_GT(browser->GetHistorySize(), historyBefore);
  // Showing it again adds no visit.
  const int historyAfter = browser->GetHistorySize();
  ASSERT_TRUE(VYNLQReferenceShowInBrowser(browser, *hit.item));
  EXPECT_EQ(browser->GetHistorySize(), historyAfter);

  VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(browser->FindChild("insertDefinition")));
  EXPECT_EQ(Editor()->GetText().ConvertToChar(), ".Épaisseur");

  const VYNLQReferenceItem* shown = VYNLQReferenceSelectedSection(Index(), browser);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->entry, "Shape");
  EXPECT_EQ(Index().UsedBy(shown->entry).directSubtypes.front()->entry, "Solid");

  VYNLQReferenceItem missing = *hit.item;
  missing.attribute = "NoSuchAttribute";
  EXPECT_FALSE(VYNLQReferenceShowInBrowser(browser, missing));
  EXPECT_FALSE(VYNLQReferenceShowInBrowser(nullptr, *hit.item));
}

}  // namespace
