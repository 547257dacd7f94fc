// The Problems dock: groups replaced as a whole, errors first, places, and what activating a
// line does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <QScrollBar>
#include <QTreeWidget>

#include "VYNAppProblems.h"
#include "VYNTestSupport.h"

namespace {

using Severity = VYNAppProblem::Severity;

QStringList shownLines(const VYNAppProblems& dock) {
  QStringList lines;
  for (int i = 0; i < dock.List()->topLevelItemCount(); ++i) lines << dock.List()->topLevelItem(i)->text(0);
  return lines;
}

// Errors come first within their own group only: at the end the note "n1" still stands before the
// error "back", because its group is the older one.
TEST(AppProblems, GroupsAreReplacedWholeAndErrorsComeFirst) {
  VYNAppProblems dock;
  EXPECT_EQ(dock.Summary().toStdString(), "No problems");
  dock.SetProblems("kb", {{Severity::Warning, "w1", "/x/knowledge.json", 3, 0, {}},
                          {Severity::Error, "e1", "/x/knowledge.json", 7, 5, {}},
                          {Severity::Warning, "w2", "", 0, 0, {}}});
  dock.SetProblems("formula", {{Severity::Note, "n1", "", 0, 0, {}}});
  // The place is the file's name without its folder, then the line, then the column. A zero column
  // is left out, as in "knowledge.json:3: w1", and without a file the text stands alone.
  EXPECT_EQ(shownLines(dock), QStringList({"knowledge.json:7:5: e1", "knowledge.json:3: w1", "w2", "n1"}));
  EXPECT_EQ(dock.Summary().toStdString(), "1 error, 2 warnings, 1 note");
  dock.SetProblems("kb", {{Severity::Warning, "only", "", 0, 0, {}}});
  // A group replaced by a non-empty one keeps its position, so "only" comes before "n1".
  EXPECT_EQ(shownLines(dock), QStringList({"only", "n1"}));
  dock.SetProblems("kb", {});
  dock.SetProblems("kb", {{Severity::Error, "back", "", 0, 0, {}}});
  // A group emptied and filled again comes after the groups that stayed.
  EXPECT_EQ(shownLines(dock), QStringList({"n1", "back"}));
  EXPECT_EQ(dock.Count(Severity::Error), 1);
}

TEST(AppProblems, ActivatingALineRunsItsActionOpensTheFolderOrCopiesThePlace) {
  vyntest::TempDir scratch;
  const QString file = QString::fromStdString(scratch.Write("kb/knowledge.json", "{}").string());
  VYNAppProblems dock;
  int ran = 0;
  QString opened;
  // The opener captures this by reference, so changing it later makes the same dock meet a folder
  // that can't be opened.
  bool canOpen = true;
  QString said;
  dock.SetFolderOpener([&](const QString& folder) {
    opened = folder;
    return canOpen;
  });
  dock.OnActivated([&](const QString& text) { said = text; });
  // The first problem carries its own action and no file, the second a file and no action, so each
  // row takes a different path through Activate.
  dock.SetProblems("kb", {{Severity::Error, "own", "", 0, 0, [&] { ++ran; }},
                          {Severity::Error, "in a file", file, 2, 9, {}}});
  EXPECT_TRUE(dock.Activate(0));
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(dock.Activate(1));
  EXPECT_EQ(opened, QFileInfo(file).absolutePath());
  EXPECT_TRUE(said.contains("Opened the folder")) << said.toStdString();
  canOpen = false;
  // The opener now refuses, so the place is copied as file:line:column, here ending in ":2:9".
  // Activate still answers true, since the line did something.
  EXPECT_TRUE(dock.Activate(1));
  EXPECT_EQ(QApplication::clipboard()->text(), file + ":2:9");
  EXPECT_TRUE(said.contains("Copied")) << said.toStdString();
  // Two problems fill rows 0 and 1; row 2 is past the end and nothing is activated.
  EXPECT_FALSE(dock.Activate(2));

  // Enter on the current line, and a double click, activate it as well.
  dock.show();
  // Key and mouse events need a window that is really on screen, and row rectangles need a
  // finished layout.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
  dock.List()->setFocus();
  dock.List()->setCurrentItem(dock.List()->topLevelItem(0));
  QTest::keyClick(dock.List(), Qt::Key_Return);
  EXPECT_EQ(ran, 2);
  const QRect first = dock.List()->visualItemRect(dock.List()->topLevelItem(0));
  // The plain click must not activate the line: the click and the double click together raise the
  // count by one only, from 2 to 3.
  QTest::mouseClick(dock.List()->viewport(), Qt::LeftButton, {}, first.center());
  QTest::mouseDClick(dock.List()->viewport(), Qt::LeftButton, {}, first.center());
  EXPECT_EQ(ran, 3);
}

TEST(AppProblems, ALongLineWrapsInsteadOfScrolling) {
  VYNAppProblems dock;
  // 42 characters eight times over plus "HERE" make 340, far more than fits across a dock 320
  // pixels wide.
  const QString text = QString("the end of a long line says what is wrong ").repeated(8) + "HERE";
  dock.SetProblems("kb", {{Severity::Error, text, "", 0, 0, {}}, {Severity::Error, "short", "", 0, 0, {}}});
  dock.resize(320, 400);
  dock.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
  // Lets pending resize and layout events run, so the rectangles below are measured at the new
  // width.
  QApplication::processEvents();
  QTreeWidget* list = dock.List();
  const QRect longLine = list->visualItemRect(list->topLevelItem(0));
  const QRect shortLine = list->visualItemRect(list->topLevelItem(1));
  // The short line gives the height of a single row, so the check holds whatever the font: the
  // long text must take at least three such rows.
  EXPECT_GE(longLine.height(), 3 * shortLine.height()) << longLine.height() << " vs " << shortLine.height();
  EXPECT_LE(longLine.right(), list->viewport()->width());
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  // Narrower, the line takes more rows.
  dock.resize(220, 400);
  QApplication::processEvents();
  // The earlier rectangle was copied at width 320, so it still holds the old height to compare
  // with.
  EXPECT_GT(list->visualItemRect(list->topLevelItem(0)).height(), longLine.height());
}

}  // namespace
