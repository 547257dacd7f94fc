// The reference in vynlq-app's main window, through its real widgets offscreen: Tools > Find
// brings the dictionary browser to a hit, the "Used by" dock follows the browser, and
// completion in the formula editor's widget is taken back by one Undo; the index is built by
// a worker while the window answers, and one built for a knowledge base no longer open is
// dropped.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QProgressBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "VYNAppReference.h"
#include "VYNAppWindowFixture.h"
#include "VYNAppWindow.h"
#include "VYNDialog.h"
#include "VYNFormulaDialog.h"
#include "VYNHeldOpenStep.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQReferenceTestBase.h"
#include "VYNLQReferenceWidgets.h"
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
  ASSERT_TRUE(WaitForIndex());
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
  ASSERT_TRUE(WaitForIndex());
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

// The completion list keeps only the keys that choose in it: any other closes it and goes
// where it goes without the list, and opening the list changes nothing in the editor.
TEST_F(AppReferenceTest, TheCompletionListPassesOnTheKeysItDoesNotChooseWith) {
  QPlainTextEdit* editor = EditorWidget();
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  QTest::keyClicks(editor, "Result = Hole.Dep");
  auto* popup = window->findChild<QListWidget*>("completion");
  VYNLQEditorDlg* formula = window->Formula()->Editor();
  auto open = [&] {
    QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
    popup = window->findChild<QListWidget*>("completion");
    return popup != nullptr && popup->isVisible();
  };
  auto state = [&] {
    int start = 0;
    int end = 0;
    formula->GetSelection(start, end);
    return formula->GetText().ConvertToChar() + "|" + formula->GetInternalText().ConvertToChar() + "|" +
           std::to_string(start) + "|" + std::to_string(end) + "|" + std::to_string(window->Formula()->UndoAvailable()) +
           std::to_string(window->Formula()->RedoAvailable());
  };

  const std::string before = state();
  ASSERT_TRUE(open());
  QTest::keyClick(popup, Qt::Key_Escape);
  EXPECT_EQ(state(), before) << "opening and closing the list";

  // A shortcut of the window: Ctrl+B opens the dictionary browser.
  ASSERT_TRUE(open());
  QTest::keyClick(popup, Qt::Key_B, Qt::ControlModifier);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_NE(Browser(), nullptr) << "Ctrl+B did not reach the window";
  EXPECT_EQ(state(), before);

  // The editor's own keys: the clipboard, and undo.
  ASSERT_TRUE(open());
  QApplication::clipboard()->setText(QStringLiteral("th"));
  QTest::keyClick(popup, Qt::Key_V, Qt::ControlModifier);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(formula->GetText().ConvertToChar(), "Result = Hole.Depth");
  EXPECT_EQ(editor->toPlainText(), "Result = Hole.Depth");
  ASSERT_TRUE(window->Action("undo")->isEnabled());
  ASSERT_TRUE(open());
  QTest::keyClick(popup, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_NE(formula->GetText().ConvertToChar(), "Result = Hole.Depth") << "Ctrl+Z did not reach the editor";
  EXPECT_EQ(editor->toPlainText().toStdString(), formula->GetText().ConvertToChar());
}

TEST_F(AppReferenceTest, TheFindWindowAnswersTheMainWindowsCommands) {
  window->findChild<QAction*>("find")->trigger();
  auto* find = window->findChild<QWidget*>("find");
  ASSERT_NE(find, nullptr);
  auto* query = find->findChild<QLineEdit*>("query");
  ASSERT_NE(query, nullptr);
  find->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(find));
  QTest::keyClicks(query, "Hole");
  QTest::keyClick(query, Qt::Key_B, Qt::ControlModifier);
  EXPECT_NE(Browser(), nullptr) << "Ctrl+B in the Find window did not open the browser";
  EXPECT_EQ(query->text(), "Hole");
}

// Builds held back until the test lets each through, by generation.
class HeldBuilds {
 public:
  HeldBuilds() {
    VYNSetReferenceBuildHook([this](std::uint64_t generation) {
      std::unique_lock<std::mutex> lock(_lock);
      _released.wait(lock, [&] { return generation <= _through; });
    });
  }
  ~HeldBuilds() { Release(~std::uint64_t{0}); }
  void Release(std::uint64_t through) {
    {
      std::lock_guard<std::mutex> lock(_lock);
      _through = through;
    }
    _released.notify_all();
  }

 private:
  std::mutex _lock;
  std::condition_variable _released;
  std::uint64_t _through = 0;
};

// While the index is being built, the status bar shows it, Find and completion say so, and
// the window goes on taking keys; an index that arrives for a knowledge base opened before
// the one open now is dropped, and the one of the open knowledge base then answers.
TEST_F(AppReferenceTest, FindAndCompletionSayTheIndexIsBeingBuiltAndAStaleIndexIsDropped) {
  ASSERT_TRUE(WaitForIndex());
  HeldBuilds held;
  vyntest::TempDir other;
  other.Write("knowledge.json", vyntest::kReferenceKnowledge);
  ASSERT_TRUE(window->Reload());
  const std::uint64_t reloaded = VYNReferenceStateOf(*window).generation;
  ASSERT_TRUE(window->OpenKnowledgeBase(QString::fromStdString(other.Path().string()), true));
  const std::uint64_t opened = VYNReferenceStateOf(*window).generation;
  ASSERT_GT(opened, reloaded);
  EXPECT_EQ(VYNReferenceStateOf(*window).readyGeneration, 0u);
  auto* progress = window->findChild<QProgressBar*>("indexProgress");
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->isVisible());
  auto* usedBy = window->findChild<QTreeWidget*>("usedBy");
  ASSERT_NE(usedBy, nullptr);
  ASSERT_EQ(usedBy->topLevelItemCount(), 1);
  EXPECT_EQ(usedBy->topLevelItem(0)->text(0), QString::fromUtf8(kVYNLQIndexBeingBuilt));

  window->findChild<QAction*>("find")->trigger();
  auto* query = window->findChild<QLineEdit*>("query");
  auto* results = window->findChild<QListWidget*>("results");
  ASSERT_NE(query, nullptr);
  ASSERT_NE(results, nullptr);
  QTest::keyClicks(query, "FiCo");
  ASSERT_EQ(results->count(), 1);
  EXPECT_EQ(results->item(0)->text(), QString::fromUtf8(kVYNLQIndexBeingBuilt));
  QTest::keyClick(query, Qt::Key_Return);
  EXPECT_EQ(Browser(), nullptr);  // the notice is no hit to go to

  QPlainTextEdit* editor = EditorWidget();
  ASSERT_NE(editor, nullptr);
  editor->activateWindow();
  editor->setFocus();
  QTest::keyClicks(editor, "x = Solid.ma");
  QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
  auto* popup = window->findChild<QListWidget*>("completion");
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->isVisible());
  ASSERT_EQ(popup->count(), 1);
  EXPECT_EQ(popup->item(0)->text(), QString::fromUtf8(kVYNLQIndexBeingBuilt));
  EXPECT_EQ(window->statusBar()->currentMessage(), QString::fromUtf8(kVYNLQIndexBeingBuilt));
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_EQ(editor->toPlainText(), "x = Solid.ma");

  // The reloaded sample's index arrives first: it is dropped.
  held.Release(reloaded);
  for (int tries = 0; tries < 2000 && VYNReferenceStateOf(*window).droppedIndexes == 0; ++tries) QTest::qWait(5);
  EXPECT_EQ(VYNReferenceStateOf(*window).droppedIndexes, 1);
  EXPECT_EQ(VYNReferenceStateOf(*window).readyGeneration, 0u);
  EXPECT_EQ(results->item(0)->text(), QString::fromUtf8(kVYNLQIndexBeingBuilt));

  held.Release(opened);
  ASSERT_TRUE(WaitForIndex());
  EXPECT_FALSE(progress->isVisible());
  // The query typed meanwhile is answered from the open knowledge base (its FixConstraint is in
  // the package Mech, not in the sample's Assembly Design).
  ASSERT_EQ(results->count(), 1);
  EXPECT_TRUE(results->item(0)->text().startsWith("FixConstraint    type · Mech › FixConstraint")) << results->item(0)->text().toStdString();
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(popup->isVisible());
  EXPECT_TRUE(popup->item(0)->text().startsWith("Material    attribute")) << popup->item(0)->text().toStdString();
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_EQ(editor->toPlainText(), "x = Solid.Material");
}

// While a knowledge base is being opened, its worker holds the host: Find and "Used by" say
// that it is opening, the index's own busy bar stays hidden (the window's shows the open),
// and once it is open the index of the new one is built and answers the query typed meanwhile.
TEST_F(AppReferenceTest, WhileAKnowledgeBaseOpensFindAndUsedBySaySoAndThenAnswerFromIt) {
  ASSERT_TRUE(WaitForIndex());
  const QString opening = QStringLiteral("The knowledge base is opening\u2026");
  window->findChild<QAction*>("find")->trigger();
  auto* query = window->findChild<QLineEdit*>("query");
  auto* results = window->findChild<QListWidget*>("results");
  auto* usedBy = window->findChild<QTreeWidget*>("usedBy");
  ASSERT_NE(query, nullptr);
  ASSERT_NE(results, nullptr);
  ASSERT_NE(usedBy, nullptr);
  {
    vyntest::HeldStep held(VYNAppWindow::OpenStep::Model);
    ASSERT_TRUE(window->BeginReload());
    ASSERT_TRUE(held.WaitUntilHeld());
    QApplication::processEvents();
    ASSERT_TRUE(window->IsHostLent());
    QTest::keyClicks(query, "FiCo");
    ASSERT_EQ(results->count(), 1);
    EXPECT_EQ(results->item(0)->text(), opening);
    QTest::keyClick(query, Qt::Key_Return);
    EXPECT_EQ(window->Formula(), nullptr);  // the notice is no hit to go to
    ASSERT_EQ(usedBy->topLevelItemCount(), 1);
    EXPECT_EQ(usedBy->topLevelItem(0)->text(0), opening);
    EXPECT_FALSE(window->findChild<QProgressBar*>("indexProgress")->isVisible());
    EXPECT_TRUE(window->findChild<QProgressBar*>("openProgress")->isVisible());
  }
  ASSERT_TRUE(window->WaitForOpen());
  ASSERT_TRUE(WaitForIndex());
  ASSERT_GE(results->count(), 1);
  EXPECT_TRUE(results->item(0)->text().startsWith("FixConstraint")) << results->item(0)->text().toStdString();
  EXPECT_FALSE(window->findChild<QProgressBar*>("openProgress")->isVisible());
}

}  // namespace
