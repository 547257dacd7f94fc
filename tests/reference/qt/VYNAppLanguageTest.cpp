// The language in vynlq-app's formula editor, through its real widgets offscreen on the bundled
// knowledge base: completion by type with icons, detail and side pane; parameter hints; F12 and
// Ctrl+click to the browser in a dictionary not loaded yet, with Back; the hover tooltip; the
// member warning underlined, listed in the Problems dock and fixed in one undo step.
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "VYNAppProblems.h"
#include "VYNAppReference.h"
#include "VYNAppWindowFixture.h"
#include "VYNAppWindow.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNFormulaDialog.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQLanguageWidgets.h"
#include "VYNLQToolbarDlg.h"
#include "VYNQtToolkit.h"
#include "VYNTestSupport.h"

namespace {

class AppLanguageTest : public vyntest::AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    ASSERT_TRUE(WaitForIndex());
    editor = EditorWidget();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
  }
  // Types into the editor's widget and lets the work after the keystrokes run.
  void Type(const char* text) {
    QTest::keyClicks(editor, text);
    QTest::qWait(20);
  }
  void CaretTo(int position) {
    // As a user action through the windows: the toolkit's widgets follow, then the window refreshes.
    ASSERT_TRUE(VYNUser::MoveCaret(window->Formula()->Editor(), position));
    window->Toolkit().Flush();
    window->Refresh();
    QTest::qWait(20);
  }
  QAction* Action(const char* name) const { return window->findChild<QAction*>(name); }
  std::string Text() const { return window->Formula()->Editor()->GetText().ConvertToChar(); }
  QPoint PointOf(int qtPosition) const {
    QTextCursor cursor(editor->document());
    cursor.setPosition(qtPosition);
    return editor->cursorRect(cursor).center() + QPoint(2, 0);
  }

  QPlainTextEdit* editor = nullptr;
};

TEST_F(AppLanguageTest, CompletionAfterHoleListsHolesMembersWithIconsDetailAndPane) {
  Type("Result = Hole.");
  auto* popup = window->findChild<QListWidget*>("completion");
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->isVisible());
  const QStringList expected{"Bottom", "BottomAngle", "Depth", "Diameter", "Fit", "SetDiameter", "Support",
                             "ThreadDescription", "ThreadPitch", "Threaded", "Type", "Value", "Material", "Volume",
                             "Color", "IsUpdated", "Name", "Status", "Updated", "Visible"};
  ASSERT_EQ(popup->count(), expected.size());
  for (int row = 0; row < popup->count(); ++row) {
    EXPECT_EQ(popup->item(row)->text().section(QStringLiteral("    "), 0, 0), expected[row]);
    EXPECT_FALSE(popup->item(row)->icon().isNull());
  }
  EXPECT_EQ(popup->item(3)->text(), "Diameter    attribute · Length");
  EXPECT_EQ(popup->item(12)->text(), "Material    attribute · Material  (Solid)");
  // The side pane describes the current candidate with its help identifier.
  auto* pane = popup->findChild<QLabel*>("completionPane");
  ASSERT_NE(pane, nullptr);
  for (int i = 0; i < 3; ++i) QTest::keyClick(popup, Qt::Key_Down);
  EXPECT_TRUE(pane->text().startsWith("Diameter\nLength")) << pane->text().toStdString();
  EXPECT_TRUE(pane->text().endsWith("Help: kb_partdesign_hole_diameter")) << pane->text().toStdString();
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_EQ(Text(), "Result = Hole.Diameter");
  window->Action("undo")->trigger();
  EXPECT_EQ(Text(), "Result = Hole.");
}

TEST_F(AppLanguageTest, ParameterHintsFollowTheArgumentUntilTheCallCloses) {
  Type("n = holeCount(");
  auto* popup = window->findChild<QListWidget*>("completion");
  if (popup != nullptr && popup->isVisible()) QTest::keyClick(popup, Qt::Key_Escape);
  auto* hint = window->findChild<VYNLQParameterHint*>("parameterHint");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->PlainText(), "holeCount([b: Body]): Integer");
  // The hint stands above the caret.
  EXPECT_LE(hint->geometry().bottom(), editor->viewport()->mapToGlobal(editor->cursorRect().top() * QPoint(0, 1)).y() + 1);
  Type("Hole)");
  EXPECT_EQ(hint->PlainText(), "");
  CaretTo(15);
  EXPECT_EQ(hint->PlainText(), "holeCount([b: Body]): Integer");
}

TEST_F(AppLanguageTest, F12AndCtrlClickOpenTheBrowserOnTheEntryInAnyDictionaryAndBackReturns) {
  Type("x = Hole.Diameter + FixConstraint");
  auto* popup = window->findChild<QListWidget*>("completion");
  if (popup != nullptr && popup->isVisible()) QTest::keyClick(popup, Qt::Key_Escape);
  QAction* definition = Action("definition");
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(definition->shortcut(), QKeySequence(Qt::Key_F12));
  CaretTo(11);
  definition->trigger();
  ASSERT_NE(Browser(), nullptr);
  EXPECT_EQ(Selected("dicoList"), "Part Design");
  EXPECT_EQ(Selected("sectionList"), "Hole");
  EXPECT_EQ(Selected("subSectionList"), "Diameter");
  // Ctrl+click on a type of a dictionary that the browser has not loaded.
  QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, PointOf(25));
  EXPECT_EQ(Selected("dicoList"), "Assembly Design");
  EXPECT_EQ(Selected("sectionList"), "FixConstraint");
  // The visits are the browser's history: Back goes through the first entry of the dictionary
  // picked on the way, then to the member shown before.
  auto* back = dynamic_cast<VYNDlgPushButton*>(Browser()->FindChild("back"));
  ASSERT_TRUE(VYNUser::Press(back));
  EXPECT_EQ(Selected("sectionList"), "AngleConstraint");
  ASSERT_TRUE(VYNUser::Press(back));
  EXPECT_EQ(Selected("dicoList"), "Part Design");
  EXPECT_EQ(Selected("sectionList"), "Hole");
}

TEST_F(AppLanguageTest, HoverShowsTheResolvedNameInPlainText) {
  Type("x = Hole.Support");
  auto* popup = window->findChild<QListWidget*>("completion");
  if (popup != nullptr && popup->isVisible()) QTest::keyClick(popup, Qt::Key_Escape);
  const QPoint at = PointOf(6);
  QHelpEvent help(QEvent::ToolTip, at, editor->viewport()->mapToGlobal(at));
  QApplication::sendEvent(editor->viewport(), &help);
  EXPECT_TRUE(QToolTip::isVisible());
  QTextDocument shown;
  shown.setHtml(QToolTip::text());
  EXPECT_EQ(shown.toPlainText(), "type Hole (Part Design)\nbased on Solid\nA drilled hole, positioned on a face");
}

TEST_F(AppLanguageTest, AMemberWarningIsUnderlinedListedAndFixedInOneUndoStep) {
  Type("y = Hole.Diamter");
  auto* popup = window->findChild<QListWidget*>("completion");
  if (popup != nullptr && popup->isVisible()) QTest::keyClick(popup, Qt::Key_Escape);
  QTest::qWait(20);
  const QList<QTextEdit::ExtraSelection> underlined = editor->extraSelections();
  ASSERT_EQ(underlined.size(), 1);
  EXPECT_EQ(underlined[0].format.underlineStyle(), QTextCharFormat::WaveUnderline);
  EXPECT_EQ(underlined[0].cursor.selectedText(), "Diamter");
  const std::vector<VYNAppProblem>& problems = window->Problems()->Problems("formula");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].text, "`Hole` has no member `Diamter`; did you mean `Diameter`?");
  EXPECT_EQ(problems[0].line, 1);
  EXPECT_EQ(problems[0].column, 10);
  // Activating the problem's line puts the caret on the name; the quick fix replaces it.
  const std::vector<VYNAppProblem> shown = window->Problems()->AllProblems();
  const auto warning = std::find_if(shown.begin(), shown.end(), [](const VYNAppProblem& problem) {
    return problem.text == "`Hole` has no member `Diamter`; did you mean `Diameter`?";
  });
  ASSERT_NE(warning, shown.end());
  ASSERT_TRUE(window->Problems()->Activate(static_cast<int>(warning - shown.begin())));
  int start = 0;
  int end = 0;
  window->Formula()->Editor()->GetSelection(start, end);
  EXPECT_EQ(end, 9);
  QAction* fix = Action("quickFix");
  ASSERT_NE(fix, nullptr);
  fix->trigger();
  QTest::qWait(20);
  EXPECT_EQ(Text(), "y = Hole.Diameter");
  EXPECT_EQ(editor->toPlainText(), "y = Hole.Diameter");
  EXPECT_TRUE(editor->extraSelections().isEmpty());
  EXPECT_TRUE(window->Problems()->Problems("formula").empty());
  window->Action("undo")->trigger();
  QTest::qWait(20);
  EXPECT_EQ(Text(), "y = Hole.Diamter");
  EXPECT_EQ(editor->extraSelections().size(), 1);
}

}  // namespace
