// The reference's widgets, driven offscreen through Qt's own input: results as the user types,
// Enter and double click bringing the browser to a hit, the used-by tree, and completion in
// the editor with its single undo step.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQReferenceTestBase.h"
#include "VYNAppWindowFixture.h"
#include "VYNLQReferenceWidgets.h"
#include "VYNLQToolbarDlg.h"

// Fontconfig, which Qt loads for its fonts, keeps its configuration to the end of the process
// on purpose; the leak checker of sanitizer builds is told so, and nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication& Application() { return vyntest::ReferenceTestApplication(); }

std::string Selected(VYNLQBrowserDlg* browser, const char* list) {
  return vyntest::SelectedLine(dynamic_cast<VYNDlgSelectorList*>(browser->FindChild(list)));
}

// A host dialog with a formula editor and its toolbar; the browser opened from the toolbar.
class WidgetsTest : public vyntest::ReferenceTest {
 protected:
  void SetUp() override {
    // Qt needs its application before the first widget, so this precedes the base's set-up.
    Application();
    ReferenceTest::SetUp();
    auto* dialog = new VYNDlgDialog(Knowledge().MainWindow(), "formula", 0);
    editor = new VYNLQEditorDlg(dialog, "editor", 0);
    toolbar = new VYNLQToolbarDlg(dialog, "toolbar", VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription(), 0);
    toolbar->SetEditor(editor, 7);
  }
  // Opens the browser by the toolbar's own button, as a user would, and returns what the toolbar
  // then holds; callers check it for null.
  VYNLQBrowserDlg* OpenBrowser() const {
    VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(toolbar->FindChild("browser")));
    return toolbar->GetBrowser();
  }

  VYNLQEditorDlg* editor = nullptr;
  VYNLQToolbarDlg* toolbar = nullptr;
};

TEST_F(WidgetsTest, FindShowsResultsAsTheUserTypesAndEnterBringsTheBrowserThere) {
  VYNLQBrowserDlg* browser = OpenBrowser();
  ASSERT_NE(browser, nullptr);
  std::vector<std::string> activated;
  // The window only reports the chosen item; this callback is what moves the browser. Each item is
  // noted as entry/attribute, so a type, which has no attribute, ends in a bare slash:
  // "FixConstraint/".
  VYNLQFindWindow find(Index(), [&](const VYNLQReferenceItem& item) {
    activated.push_back(item.entry + "/" + item.attribute);
    VYNLQReferenceShowInBrowser(browser, item);
  });
  find.Open();
  QTest::keyClicks(find.Query(), "Fi");
  // "Fi" alone leaves several hits. With "Co" added the query is "FiCo", whose two parts begin the
  // words Fix and Constraint, and one hit remains.
  const int afterTwoLetters = find.Results()->count();
  EXPECT_GT(afterTwoLetters, 1);
  QTest::keyClicks(find.Query(), "Co");
  ASSERT_EQ(find.Results()->count(), 1);
  EXPECT_TRUE(find.Results()->item(0)->text().startsWith("FixConstraint    type · Mécanique › FixConstraint · a word starts with"));
  QTest::keyClick(find.Query(), Qt::Key_Return);
  EXPECT_EQ(activated, (std::vector<std::string>{"FixConstraint/"}));
  EXPECT_EQ(Selected(browser, "sectionList"), "FixConstraint");

  find.Query()->clear();
  // Typed without accent or capital, the query must still find "Épaisseur".
  QTest::keyClicks(find.Query(), "epaisseur");
  ASSERT_EQ(find.Results()->count(), 1);
  // The row's rectangle is used for real mouse positions, so the window has to be on screen and
  // laid out first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
  const QRect row = find.Results()->visualItemRect(find.Results()->item(0));
  ASSERT_TRUE(row.isValid());
  QTest::mouseClick(find.Results()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  QTest::mouseDClick(find.Results()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  // One activation came from Enter above, so the click and the double click together may add just
  // one more.
  ASSERT_EQ(activated.size(), 2u);
  EXPECT_EQ(activated.back(), "Shape/Épaisseur");
  EXPECT_EQ(Selected(browser, "dicoList"), "Mécanique");
  EXPECT_EQ(Selected(browser, "subSectionList"), "Épaisseur");
  // Insertion takes what the Find window brought up, as if the user had clicked it.
  VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(browser->FindChild("insertDefinition")));
  EXPECT_EQ(editor->GetText().ConvertToChar(), ".Épaisseur");

  find.Query()->clear();
  // A query of dots and spaces has nothing to match: the list is empty, and Enter must leave the
  // count of activations at 2.
  QTest::keyClicks(find.Query(), " .. ");
  EXPECT_EQ(find.Results()->count(), 0);
  QTest::keyClick(find.Query(), Qt::Key_Return);
  EXPECT_EQ(activated.size(), 2u);

  // Esc closes the window, from the field and from the list.
  for (QWidget* focused : {static_cast<QWidget*>(find.Query()), static_cast<QWidget*>(find.Results())}) {
    // Esc hid the window in the previous pass, so each pass opens it again before moving the
    // focus.
    find.Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
    focused->setFocus();
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_FALSE(find.isVisible()) << focused->objectName().toStdString();
  }
}

TEST_F(WidgetsTest, UsedByViewShowsEveryRelationOfTheShownType) {
  VYNLQBrowserDlg* browser = OpenBrowser();
  ASSERT_TRUE(VYNLQReferenceShowInBrowser(browser, *Index().FindType("Solid")));
  // The type is read back from the browser rather than reused from the index, so the view gets it
  // the way a selection would supply it.
  const VYNLQReferenceItem* shown = VYNLQReferenceSelectedSection(Index(), browser);
  ASSERT_NE(shown, nullptr);
  std::vector<std::string> activated;
  VYNLQUsedByView view(Index(), [&](const VYNLQReferenceItem& item) { activated.push_back(item.entry + "/" + item.attribute); });
  view.ShowType(shown->entry);
  std::vector<std::string> branches;
  for (int i = 0; i < view.topLevelItemCount(); ++i) branches.push_back(view.topLevelItem(i)->text(0).toStdString());
  // The comparison fixes the order of the branches as well as their counts. One direct subtype out
  // of two in all means that the other lies a level deeper.
  EXPECT_EQ(branches, (std::vector<std::string>{"Direct subtypes (1)", "All subtypes (2)", "Methods (1)"}));
  // Index 2 is the "Methods (1)" branch of the list just compared.
  QTreeWidgetItem* method = view.topLevelItem(2)->child(0);
  EXPECT_EQ(method->text(0).toStdString(), "Volume()");
  // The view is never shown here, so the signal is emitted directly instead of through the mouse.
  // The method's name, parentheses included, arrives in the item's attribute.
  emit view.itemActivated(method, 0);
  EXPECT_EQ(activated, (std::vector<std::string>{"Solid/Volume()"}));
}

TEST_F(WidgetsTest, CompletionAcceptsThroughTheEditorAndUndoesInOneStep) {
  ASSERT_TRUE(VYNUser::Type(editor, VYNUnicodeString("Result = Solid.ma")));
  VYNLQCompletionPopup popup(Index());
  ASSERT_TRUE(popup.Open(editor));
  ASSERT_GE(popup.count(), 1);
  EXPECT_TRUE(popup.item(0)->text().startsWith("Material    attribute · Material"));
  QTest::keyClick(&popup, Qt::Key_Escape);
  EXPECT_FALSE(popup.isVisible());
  // Esc must leave the typed prefix alone, because the second opening below completes the same
  // "ma".
  EXPECT_EQ(editor->GetText().ConvertToChar(), "Result = Solid.ma");

  int accepted = 0;
  // Set after the cancelled opening, so the count of 1 belongs to the Enter below.
  popup.SetAccepted([&] { ++accepted; });
  ASSERT_TRUE(popup.Open(editor));
  QTest::keyClick(&popup, Qt::Key_Return);
  EXPECT_EQ(accepted, 1);
  EXPECT_FALSE(popup.isVisible());
  // The name replaces the prefix instead of following it: "Solid.ma" becomes "Solid.Material". A
  // single Undo brings "ma" back, and a single Redo the whole name.
  EXPECT_EQ(editor->GetText().ConvertToChar(), "Result = Solid.Material");
  editor->Undo();
  EXPECT_EQ(editor->GetText().ConvertToChar(), "Result = Solid.ma");
  editor->Redo();
  EXPECT_EQ(editor->GetText().ConvertToChar(), "Result = Solid.Material");

  // Nothing to offer: the popup stays closed and the text as it was.
  ASSERT_TRUE(VYNUser::MoveCaret(editor, editor->GetText().GetLengthInChar()));
  // No candidate starts with "zzqq", so Open returns false. Accept on the closed popup must also
  // return false and insert nothing.
  ASSERT_TRUE(VYNUser::Type(editor, VYNUnicodeString(" + zzqq")));
  EXPECT_FALSE(popup.Open(editor));
  EXPECT_FALSE(popup.Accept());
  EXPECT_EQ(editor->GetText().ConvertToChar(), "Result = Solid.Material + zzqq");
}

// The knowledge base's texts hold markup; every place that shows them shows it as written.
class HostileTextWidgetsTest : public WidgetsTest {
 protected:
  // These are the texts as they read once the JSON is parsed; the quotes of this one are escaped
  // where the message file is written below.
  static constexpr const char* kImage = "<img src=\"/local/file\">";
  static constexpr const char* kBold = "<b>Mécanique</b>";
  void WriteKnowledgeBase(const vyntest::TempDir& folder) override {
    // The base writes its files first, so a message file of the same name ends up with the markup.
    // kBold can be pasted into the JSON as it is because it has no quotes or backslashes.
    WidgetsTest::WriteKnowledgeBase(folder);
    folder.Write("msg/Mech.json", std::string(R"({"PackageName": ")") + kBold + R"("})");
    folder.Write("msg/VYNPackageMech.json",
                 R"({"Shape.Comment": "<img src=\"/local/file\"> a shape", "Solid.Comment": "<b>bold</b> <img src=\"/local/file\">"})");
  }
  // What a tool tip shows: Qt renders one that looks like rich text as rich text.
  static std::string Shown(const QString& toolTip) {
    // Markup that was not escaped would be lost in the rendering: "<b>bold</b>" would come out as
    // "bold", and the searches for the literal tags would fail.
    if (!Qt::mightBeRichText(toolTip)) return toolTip.toStdString();
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText().toStdString();
  }
};

TEST_F(HostileTextWidgetsTest, FindUsedByAndCompletionShowMarkupAsWritten) {
  VYNLQFindWindow find(Index(), [](const VYNLQReferenceItem&) {});
  find.Open();
  QTest::keyClicks(find.Query(), "Shape");
  ASSERT_GE(find.Results()->count(), 1);
  EXPECT_NE(find.Results()->item(0)->text().toStdString().find(kBold), std::string::npos);  // list lines are plain text
  EXPECT_NE(Shown(find.Results()->item(0)->toolTip()).find(std::string(kImage) + " a shape"), std::string::npos)
      << find.Results()->item(0)->toolTip().toStdString();

  VYNLQUsedByView view(Index(), [](const VYNLQReferenceItem&) {});
  view.ShowType("Shape");
  ASSERT_GE(view.topLevelItemCount(), 1);
  // Solid is a direct subtype of Shape, so it sits under the first branch; its tool tip carries
  // the comment with both tags.
  QTreeWidgetItem* solid = view.topLevelItem(0)->child(0);
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->text(0).toStdString(), "Solid");
  EXPECT_NE(Shown(solid->toolTip(0)).find(std::string("<b>bold</b> ") + kImage), std::string::npos)
      << solid->toolTip(0).toStdString();

  ASSERT_TRUE(VYNUser::Type(editor, VYNUnicodeString("Result = Sol")));
  VYNLQCompletionPopup popup(Index());
  ASSERT_TRUE(popup.Open(editor));
  // The row's detail line and the side pane's description are plain text.
  EXPECT_NE(popup.item(0)->text().toStdString().find(kBold), std::string::npos) << popup.item(0)->text().toStdString();
  // A QLabel left on its default format guesses from the text and would render the tags, so the
  // format itself is checked. With plain text set, the label's text can be searched directly,
  // without Shown.
  EXPECT_EQ(popup.Pane()->textFormat(), Qt::PlainText);
  EXPECT_NE(popup.Pane()->text().toStdString().find(kImage), std::string::npos) << popup.Pane()->text().toStdString();
  EXPECT_NE(Shown(popup.item(0)->toolTip()).find(kBold), std::string::npos) << popup.item(0)->toolTip().toStdString();
  QTest::keyClick(&popup, Qt::Key_Escape);
}

// Uses no fixture, so it creates the application itself.
TEST(CompletionTrigger, OpensOnCtrlSpaceADotAndAnArrow) {
  Application();
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    const char* before;
    bool opens;
  };
  // For the dot and the arrow, the text before the caret already includes the typed character. A
  // ">" counts only when it completes "->": "x = s->" opens the list, while the comparison "x >"
  // does not. A space needs Ctrl, and a plain letter does not open the list.
  const Case cases[] = {
      {Qt::Key_Space, Qt::ControlModifier, " ", "x = Fi", true},
      {Qt::Key_Space, Qt::NoModifier, " ", "x = Fi", false},
      {Qt::Key_Period, Qt::NoModifier, ".", "x = s.", true},
      {Qt::Key_Greater, Qt::ShiftModifier, ">", "x = s->", true},
      {Qt::Key_Greater, Qt::ShiftModifier, ">", "x >", false},
      {Qt::Key_A, Qt::NoModifier, "a", "x = a", false},
  };
  for (const Case& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
    EXPECT_EQ(VYNLQCompletionPopup::Triggers(event, QString::fromUtf8(c.before)), c.opens) << c.before;
  }
}

}  // namespace
