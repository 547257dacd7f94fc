// The reference in vynlq-app's main window, through its real widgets offscreen: Tools > Find
// brings the dictionary browser to a hit, the "Used by" dock follows the browser, and
// completion in the formula editor's widget is taken back by one Undo.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VYNAppReference.h"
#include "VYNAppWindowFixture.h"
#include "VYNAppWindow.h"
#include "VYNDialog.h"
#include "VYNFormulaDialog.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQToolbarDlg.h"
#include "VYNQtToolkit.h"
#include "VYNTestSupport.h"

namespace {

// The main window on the bundled sample knowledge base.
class AppReferenceTest : public vyntest::AppWindowTest {
 protected:
  // Clicks the line `text` of one of the browser's lists, as the user would.
  void Click(const char* list, const QString& text) const {
    auto* shown = qobject_cast<QListWidget*>(window->Toolkit().WidgetOf(Browser()->FindChild(list)));
    ASSERT_NE(shown, nullptr);
    const QList<QListWidgetItem*> found = shown->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << "no line " << text.toStdString();
    shown->scrollToItem(found.first());
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, Qt::NoModifier, shown->visualItemRect(found.first()).center());
  }
};

TEST_F(AppReferenceTest, FindBringsTheBrowserToTheHitAndUsedByFollowsIt) {
  QAction* find = window->findChild<QAction*>("find");
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->shortcut(), QKeySequence("Ctrl+Shift+F"));
  find->trigger();
  auto* query = window->findChild<QLineEdit*>("query");
  ASSERT_NE(query, nullptr);
  QTest::keyClicks(query, "FiCo");
  auto* results = window->findChild<QListWidget*>("results");
  ASSERT_NE(results, nullptr);
  ASSERT_EQ(results->count(), 1);
  QTest::keyClick(query, Qt::Key_Return);
  ASSERT_NE(Browser(), nullptr);
  EXPECT_EQ(Selected("dicoList"), "Assembly Design");
  EXPECT_EQ(Selected("sectionList"), "FixConstraint");

  auto* dock = window->findChild<QDockWidget*>("usedByDock");
  ASSERT_NE(dock, nullptr);
  dock->show();
  query->clear();
  QTest::keyClicks(query, "solid");
  QTest::keyClick(query, Qt::Key_Return);
  EXPECT_EQ(Selected("sectionList"), "Solid");
  auto* usedBy = window->findChild<QTreeWidget*>("usedBy");
  ASSERT_NE(usedBy, nullptr);
  ASSERT_GT(usedBy->topLevelItemCount(), 0);
  EXPECT_TRUE(usedBy->topLevelItem(0)->text(0).startsWith("Direct subtypes"));

  // A click in the browser's list of types: the view shows the clicked type at once.
  struct Case {
    const char* type;
    const char* firstBranch;
    const char* leaf;  // a user of the type, shown under one of the branches
  };
  for (const Case& c : {Case{"Wireframe", "Direct subtypes (4)", "AxisSystem"}, Case{"Point3D", "Attributes of this type", "Origin"},
                        Case{"Shape", "Direct subtypes", "Solid"}}) {
    SCOPED_TRACE(c.type);
    Click("sectionList", c.type);
    ASSERT_EQ(Selected("sectionList"), c.type);
    ASSERT_GT(usedBy->topLevelItemCount(), 0);
    EXPECT_TRUE(usedBy->topLevelItem(0)->text(0).startsWith(c.firstBranch)) << usedBy->topLevelItem(0)->text(0).toStdString();
    EXPECT_FALSE(usedBy->findItems(c.leaf, Qt::MatchExactly | Qt::MatchRecursive, 0).isEmpty());
  }
}

TEST_F(AppReferenceTest, CompletionInTheEditorWidgetIsUndoneInOneStep) {
  QPlainTextEdit* editor = EditorWidget();
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  QTest::keyClicks(editor, "Result = Hole.Dep");
  EXPECT_EQ(editor->toPlainText(), "Result = Hole.Dep");
  QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
  auto* popup = window->findChild<QListWidget*>("completion");
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->isVisible());
  EXPECT_TRUE(popup->item(0)->text().startsWith("Depth    attribute"));
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(editor->toPlainText(), "Result = Hole.Depth");
  EXPECT_EQ(window->Formula()->Editor()->GetText().ConvertToChar(), "Result = Hole.Depth");
  window->Action("undo")->trigger();
  EXPECT_EQ(editor->toPlainText(), "Result = Hole.Dep");
  window->Action("redo")->trigger();
  EXPECT_EQ(editor->toPlainText(), "Result = Hole.Depth");

  // A typed "." opens the members at once; typing on goes to the editor and the list follows.
  QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(editor, " + Hole.");
  QTest::qWait(50);
  ASSERT_TRUE(popup->isVisible());
  QTest::keyClicks(popup, "Dia");
  EXPECT_EQ(editor->toPlainText(), "Result = Hole.Depth + Hole.Dia");
  ASSERT_TRUE(popup->isVisible());
  EXPECT_TRUE(popup->item(0)->text().startsWith("Diameter    attribute"));
  QTest::keyClick(popup, Qt::Key_Backspace);
  EXPECT_EQ(editor->toPlainText(), "Result = Hole.Depth + Hole.Di");
  QTest::keyClick(popup, Qt::Key_Escape);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(editor->toPlainText(), "Result = Hole.Depth + Hole.Di");
}

}  // namespace
