// What a person meets in the main window: Quit, focus after an insertion, the formula kept
// between runs, the knowledge base's problems in view, and the status bar's and About box's
// words.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QScreen>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include "VYNAppProblems.h"
#include "VYNAppWindowFixture.h"
#include "VYNDialog.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQToolbarDlg.h"
#include "VYNVersion.h"
#include <QRegularExpression>

namespace {

using vyntest::AppWindow;

// Finds a control by its name and checks its type. A null parent, an unknown name and a control of
// another type each give nullptr.
template <class Control>
Control* child(VYNDialog* parent, const char* name) {
  return parent == nullptr ? nullptr : dynamic_cast<Control*>(parent->FindChild(name));
}

// Runs `read` on the modal dialog that `open` shows, then closes that dialog with Esc.
void readModal(const std::function<void()>& open, const std::function<void(QWidget*)>& read) {
  // The lambda works on locals by reference. That holds because `open` does not return before the
  // dialog is closed.
  bool seen = false;
  // The timer fires once, at the first turn of the dialog's event loop, so `open` has to show its
  // dialog at once. For a dialog that comes later, the fixture's whenModal keeps looking.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    seen = true;
    read(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  open();
  // Without this check a dialog that did not appear would leave the caller's variables at their
  // starting values with no hint of the cause.
  EXPECT_TRUE(seen) << "no modal dialog";
}

TEST_F(AppWindow, QuitClosesEveryWindowAndEndsTheEventLoop) {
  window->Action("browser")->trigger();
  settle();
  ASSERT_NE(openWindow("VYNLQBrowserDlg"), nullptr);
  // A window of the application's own beside the toolkit's, as the Find window is.
  auto* find = new QWidget(window.get(), Qt::Window);
  // The extra window is a child of the main window and no toolkit dialog, so it tests that Quit
  // reaches beyond the list of open toolkit windows.
  find->show();
  int status = -1;
  // Quit can end only a loop that is running, so it is triggered from a timer that fires after
  // exec() has started.
  QTimer::singleShot(0, [&] { window->Action("quit")->trigger(); });
  // Should Quit leave the loop running, this ends it with another status.
  QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
  status = QApplication::exec();
  // 0 means that Quit ended the loop. The fallback timer would give 7.
  EXPECT_EQ(status, 0);
  settle();
  EXPECT_FALSE(find->isVisible());
  EXPECT_EQ(openWindow("VYNLQBrowserDlg"), nullptr) << "the browser was closed, as its Close button does";
  // Qt ends its loop by itself when the last visible window closes, so a window left on screen
  // would be a sign that Quit missed it.
  for (QWidget* shown : QApplication::topLevelWidgets()) EXPECT_FALSE(shown->isVisible()) << shown->objectName().toStdString();
}

TEST_F(AppWindow, AfterAnInsertionTheFocusIsBackInTheEditor) {
  QTest::keyClicks(editor(), "x = ");
  window->Action("browser")->trigger();
  settle();
  VYNDlgWindow* browser = openWindow("VYNLQBrowserDlg");
  ASSERT_NE(browser, nullptr);
  // The picks go from the outer list to the inner one: the package, then the type "Hole", then its
  // "Diameter". They run as one user action, so the toolkit updates its widgets afterwards.
  window->Toolkit().RunUserAction([browser] {
    VYNUser::PickText(child<VYNDlgSelectorList>(browser, "dicoList"), "Part Design");
    VYNUser::PickText(child<VYNDlgSelectorList>(browser, "sectionList"), "Hole");
    VYNUser::PickText(child<VYNDlgSelectorList>(browser, "subSectionList"), "Diameter");
  });
  QWidget* shown = window->Toolkit().WindowWidgetOf(browser);
  shown->activateWindow();
  // The browser must really have the focus first. Otherwise the editor might have kept it all
  // along and the check after the insertion would prove nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
  auto* insert = qobject_cast<QAbstractButton*>(window->Toolkit().WidgetOf(browser->FindChild("insertDefinition")));
  ASSERT_NE(insert, nullptr);
  insert->setFocus();
  // Space presses the focused button from the keyboard, so the focus is on the button when the
  // insertion happens.
  QTest::keyClick(insert, Qt::Key_Space);
  settle();
  EXPECT_TRUE(editor()->toPlainText().startsWith("x = ")) << editor()->toPlainText().toStdString();
  // The text still starts with what was typed and is no longer equal to it, so something was added
  // after it.
  EXPECT_NE(editor()->toPlainText(), "x = ");
  EXPECT_EQ(QApplication::focusWidget(), editor());
  // Ctrl+Z then undoes the insertion where the user is.
  QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
  settle();
  // One Ctrl+Z takes back the whole insertion and leaves the typed text.
  EXPECT_EQ(editor()->toPlainText(), "x = ");
}

TEST_F(AppWindow, TheFormulaSurvivesQuittingAndReloadSaysTheUndoHistoryRestarts) {
  QTest::keyClicks(editor(), "Length = 3");
  ASSERT_TRUE(window->Reload());
  EXPECT_EQ(editor()->toPlainText(), "Length = 3");
  EXPECT_TRUE(window->statusBar()->currentMessage().contains("undo history starts again"))
      << window->statusBar()->currentMessage().toStdString();
  // Reload keeps the text but not the steps that led to it, so right after it there is nothing to
  // undo.
  EXPECT_FALSE(window->Action("undo")->isEnabled());

  QTest::keyClicks(editor(), " + 1");
  // Closing and then destroying the window stands for quitting. The deferred deletions are carried
  // out as well, so that nothing of the first window is left when the second one is made on the
  // same settings.
  window->close();
  window.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  window = std::make_unique<VYNAppWindow>(settings.get());
  window->show();
  ASSERT_TRUE(window->OpenKnowledgeBase(kb(), true));
  // The second window gets the text from the settings object, the one thing the two windows share.
  EXPECT_EQ(editor()->toPlainText(), "Length = 3 + 1");
  // An empty formula is kept as empty.
  QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(editor(), Qt::Key_Backspace);
  window->close();
  window.reset();
  window = std::make_unique<VYNAppWindow>(settings.get());
  ASSERT_TRUE(window->OpenKnowledgeBase(kb(), true));
  // The stored text was "Length = 3 + 1" before, so an empty editor here shows that the empty
  // formula replaced it.
  EXPECT_EQ(editor()->toPlainText(), "");
}

TEST_F(AppWindow, TheProblemsDockListsTheSamplesWarningsWithTheirPlaces) {
  const std::vector<VYNAppProblem> problems = window->Problems()->Problems("knowledgeBase");
  ASSERT_FALSE(problems.empty());
  // The number of warnings equals the number of problems, so the sample has no errors.
  EXPECT_EQ(window->Problems()->Count(VYNAppProblem::Severity::Warning), static_cast<int>(problems.size()));
  for (const VYNAppProblem& problem : problems) {
    EXPECT_TRUE(problem.file.startsWith(QFileInfo(kb()).absoluteFilePath())) << problem.file.toStdString();
    // Lines and columns count from 1, so a zero would mean a problem without a place.
    EXPECT_GT(problem.line, 0) << problem.text.toStdString();
    EXPECT_GT(problem.column, 0) << problem.text.toStdString();
    // The severity has a field of its own and must not be repeated at the start of the text.
    EXPECT_FALSE(problem.text.startsWith("warning:")) << problem.text.toStdString();
  }
  EXPECT_TRUE(window->Problems()->isVisible());
}

TEST_F(AppWindow, AFailedOpenShowsItsErrorsAndStaysAtHand) {
  vyntest::TempDir dir;
  dir.Write("broken/knowledge.json",
            "{\"format\": 1, \"packages\": [{\"name\": \"P\", \"types\": [\n  {\"name\": \"A\", \"super\": \"Nowhere\"}]}]}");
  const QString broken = QString::fromStdString((dir.Path() / "broken").string());
  ASSERT_FALSE(window->OpenKnowledgeBase(broken, true));
  const std::vector<VYNAppProblem> problems = window->Problems()->Problems("knowledgeBase");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].severity, VYNAppProblem::Severity::Error);
  EXPECT_EQ(problems[0].file, broken + "/knowledge.json");
  // The line break inside the JSON text puts the type "A" on the second line.
  EXPECT_EQ(problems[0].line, 2);
  // On that line two spaces, the opening brace and the name entry with its comma and space fill
  // columns 1 to 16. The quote that opens "super" is therefore at column 17, and the problem
  // points at the key.
  EXPECT_EQ(problems[0].column, 17);
  EXPECT_TRUE(problems[0].text.contains("names no type")) << problems[0].text.toStdString();

  // The failed folder leads Open recent, Reload tries it again and the Open dialog starts there.
  EXPECT_EQ(settings->value("knowledgeBases/recent").toStringList().value(0), broken);
  EXPECT_EQ(window->LastTriedFolder(), broken);
  // The file is mended in place without the unknown supertype, so trying the same folder again can
  // succeed.
  dir.Write("broken/knowledge.json", "{\"format\": 1, \"packages\": [{\"name\": \"P\", \"types\": [{\"name\": \"A\"}]}]}");
  QString started;
  readModal([&] { window->Action("open")->trigger(); },
            [&](QWidget* dialog) {
              // If the dialog is not a QFileDialog, `started` stays empty and the comparison below
              // fails.
              if (auto* files = qobject_cast<QFileDialog*>(dialog)) started = files->directory().absolutePath();
            });
  EXPECT_EQ(started, broken);
  // Reload takes the folder tried last and not the one still open, which is how a mended knowledge
  // base gets opened.
  EXPECT_TRUE(window->Reload()) << window->LastErrors().join('\n').toStdString();
  EXPECT_EQ(window->KnowledgeBaseFolder(), broken);
  // Warnings may remain after the successful open; the old error may not.
  EXPECT_TRUE(window->Problems()->Problems("knowledgeBase").empty() ||
              window->Problems()->Count(VYNAppProblem::Severity::Error) == 0);
}

TEST_F(AppWindow, TheStatusBarNamesAHelpTopicOnlyWhenThereIsOne) {
  // The label is looked up at each call, so the lambda gives the text of that moment.
  auto label = [this] { return window->findChild<QLabel*>("helpId")->text(); };
  EXPECT_EQ(label(), "Help topic: The formula editor");
  window->Action("browser")->trigger();
  settle();
  VYNDlgWindow* browser = openWindow("VYNLQBrowserDlg");
  ASSERT_NE(browser, nullptr);
  // Pocket's help is "nodoc"; Hole's identifier names no text of the help catalog.
  for (const char* entry : {"Pocket", "Hole"}) {
    window->Toolkit().RunUserAction([browser, entry] {
      VYNUser::PickText(child<VYNDlgSelectorList>(browser, "dicoList"), "Part Design");
      VYNUser::PickText(child<VYNDlgSelectorList>(browser, "sectionList"), entry);
    });
    // The identifier is there in both cases, so the empty label comes from the missing help text
    // and not from a missing identifier.
    EXPECT_FALSE(window->ShownHelpId().isEmpty()) << entry;
    EXPECT_EQ(label(), "") << entry << ": " << label().toStdString();
  }
}

TEST_F(AppWindow, TheAboutBoxNamesTheVersionTheKnowledgeBaseAndItsCounts) {
  QString text;
  readModal([&] { window->Action("about")->trigger(); },
            [&](QWidget* dialog) {
              if (auto* box = qobject_cast<QMessageBox*>(dialog)) text = box->text();
            });
  EXPECT_TRUE(text.contains(VYN_VERSION_STRING)) << text.toStdString();
  EXPECT_TRUE(text.contains(QFileInfo(kb()).absoluteFilePath())) << text.toStdString();
  // The pattern asks for numbers in this wording but not for particular ones, so the sample may
  // grow without breaking the test.
  EXPECT_TRUE(text.contains(QRegularExpression("\\d+ packages, \\d+ types, \\d+ signatures"))) << text.toStdString();
}

// A place remembered on a screen that is gone, or a size larger than the screens now, comes
// back inside the screen: for the main window and for a dialog that keeps its geometry.
TEST_F(AppWindow, RememberedGeometryIsKeptInsideTheScreens) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget away;
  // On a screen area of 800 by 800 at the origin this is a window of 1600 by 1600 placed at 2799,
  // 2299: wholly off the screen and too large for it.
  away.setGeometry(area.right() + 2000, area.bottom() + 1500, area.width() * 2, area.height() * 2);
  // saveGeometry gives the form in which Qt keeps a window's place. The widget is not shown; it
  // only supplies that value for the main window and, below, for the browser.
  settings->setValue("mainWindow/geometry", away.saveGeometry());
  settings->setValue(VYNQtToolkit::GeometryKey("VYNLQBrowserDlg"), away.saveGeometry());
  window.reset();
  // The window is made anew because the remembered geometry has to be in the settings before it is
  // read.
  window = std::make_unique<VYNAppWindow>(settings.get());
  window->show();
  ASSERT_TRUE(window->OpenKnowledgeBase(kb(), true));
  settle();
  // frameGeometry includes the title bar and borders, so those must lie inside the available area
  // too.
  EXPECT_TRUE(area.contains(window->frameGeometry())) << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " min " << window->minimumSizeHint().width() << "x" << window->minimumSizeHint().height() << " area " << area.width() << "x" << area.height();
  window->Action("browser")->trigger();
  settle();
  QWidget* browser = window->Toolkit().WindowWidgetOf(openWindow("VYNLQBrowserDlg"));
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(area.contains(browser->frameGeometry()))
      << browser->frameGeometry().x() << "," << browser->frameGeometry().y() << " " << browser->width();
}

// At its default size the main window gives the editor 60 columns and the docks room to
// read their titles.
TEST_F(AppWindow, DocksStartReadableAndLeaveTheEditorSixtyColumns) {
  settle();
  // Each dock needs the width of its title and two line heights more: a title of 80 pixels in a
  // font 16 pixels high asks for 112.
  for (QDockWidget* dock : window->findChildren<QDockWidget*>())
    EXPECT_GE(dock->width(), dock->fontMetrics().horizontalAdvance(dock->windowTitle()) + 2 * dock->fontMetrics().height())
        << dock->windowTitle().toStdString();
  // The viewport is the part that shows text, without frame or scroll bar. With characters 8
  // pixels wide on average it has to be 480 pixels wide.
  EXPECT_GE(editor()->viewport()->width(), 60 * editor()->fontMetrics().averageCharWidth());
  // However wide a dock is made, the editor keeps its columns.
  QList<QDockWidget*> docks = window->findChildren<QDockWidget*>();
  // Each dock is asked to be 2000 pixels wide, far more than it needs, so the layout has to hold
  // the docks back to leave the editor its minimum.
  window->resizeDocks(docks, QList<int>(docks.size(), 2000), Qt::Horizontal);
  settle();
  EXPECT_GE(editor()->viewport()->width(), 60 * editor()->fontMetrics().averageCharWidth());
}

}  // namespace
