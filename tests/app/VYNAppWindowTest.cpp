// The desktop application: its knowledge-base handling, its menus, and its two batch modes
// (--replay prints what vynlq-drive prints for every recorded session; --screenshot).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "VYNAppWindow.h"
#include "VYNAppWindowFixture.h"
#include "VYNCallbackManager.h"
#include "VYNDialogToolkit.h"
#include "VYNFormulaDialog.h"
#include "VYNKnowledgeBase.h"
#include "VYNLQEditorDlg.h"
#include "VYNQtToolkit.h"
#include "VYNTestSupport.h"

namespace fs = std::filesystem;

namespace {

using vyntest::AppWindow;

// vynlq-app run offscreen with `arguments`, as a person would start it.
vyntest::ProgramRun app(const std::vector<std::string>& arguments) {
  // The offscreen platform draws into memory, so the program runs on a machine without a display.
  return vyntest::RunProgram("vynlq-app", arguments, {{"QT_QPA_PLATFORM", "offscreen"}});
}

std::string kb() { return (vyntest::SourceDir() / "kb").string(); }

// The parameter is the path of one recorded script, so each script becomes a test that can pass or
// fail by itself.
class ReplayThroughTheWindows : public ::testing::TestWithParam<fs::path> {};

TEST_P(ReplayThroughTheWindows, PrintsWhatTheHeadlessSessionPrints) {
  const fs::path script = GetParam();
  // replace_extension changes the path it is called on, so it works on a copy and the script's own
  // path stays usable.
  const fs::path expectedErr = fs::path(script).replace_extension(".err");
  const vyntest::ProgramRun run = app({"--replay", script.string(), kb()});
  EXPECT_EQ(run.out, vyntest::ReadFile(fs::path(script).replace_extension(".out")));
  // A session without an .err file must print no errors and end with status 0. One with expected
  // error text must end with status 1.
  const std::string wantedErr = fs::exists(expectedErr) ? vyntest::ReadFile(expectedErr) : "";
  EXPECT_EQ(run.err, wantedErr);
  EXPECT_EQ(run.exitCode, wantedErr.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Sessions, ReplayThroughTheWindows, ::testing::ValuesIn(vyntest::DriveScripts()),
                         [](const ::testing::TestParamInfo<fs::path>& script) {
                           // GoogleTest takes letters, digits and underscores in a parameter's
                           // name, so a script called open-close.script runs as open_close.
                           std::string name = script.param.stem().string();
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(AppBatchModes, ScreenshotsAreFourPictures) {
  vyntest::TempDir scratch;
  const vyntest::ProgramRun run = app({"--screenshot", (scratch.Path() / "shots").string(), kb()});
  // A failed run leaves no pictures worth looking at, so the test stops here and shows the
  // program's errors.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* name : {"formula.png", "browser.png", "wizard.png", "type-chooser.png"}) {
    const fs::path file = scratch.Path() / "shots" / name;
    // The program must name the file on standard output as well as write it. The width check then
    // rules out a picture that loads but is nearly empty in size.
    EXPECT_NE(run.out.find(file.string()), std::string::npos) << run.out;
    const QImage image(QString::fromStdString(file.string()));
    EXPECT_FALSE(image.isNull()) << name;
    EXPECT_GT(image.width(), 200) << name;
  }
}

// Every window at the scale factors of common screens, on a desktop of 1920 by 1080 logical
// pixels: no control outside its window, no label, button or list line cut, lists twelve lines
// tall, the formula editor 60 columns wide. The pictures stay in the build folder
// (screenshots/scale-N) for a person to look at.
TEST(AppBatchModes, EveryWindowFitsItsContentAtScaleFactorsOneToTwo) {
  vyntest::TempDir scratch;
  for (const double scale : {1.0, 1.5, 2.0}) {
    // QString::number drops trailing zeros, giving "1", "1.5" and "2". The same text names the
    // screen file and the picture folder and is the value of QT_SCALE_FACTOR.
    const std::string name = QString::number(scale).toStdString();
    // The screen is described in physical pixels, so the size grows with the factor: at 1.5 it is
    // 2880 by 1620, which Qt divides by 1.5 to get 1920 by 1080 logical pixels again. The dpr of 1
    // leaves the scaling to QT_SCALE_FACTOR.
    const fs::path screens = scratch.Write(
        "screens-" + name + ".json",
        "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": " + std::to_string(static_cast<int>(1920 * scale)) +
            ", \"height\": " + std::to_string(static_cast<int>(1080 * scale)) +
            ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
    const fs::path shots = vyntest::BinaryDir() / "screenshots" / ("scale-" + name);
    // Pictures of an earlier run are removed first, or an old browser.png could satisfy the check
    // below after a run that wrote none.
    fs::remove_all(shots);
    // The text is kept in a named string because c_str() is handed to the call below and has to
    // stay valid until the program has ended.
    const std::string platform = "offscreen:configfile=" + screens.string();
    const vyntest::ProgramRun run =
        vyntest::RunProgram("vynlq-app", {"--screenshot", shots.string(), "--check-fit", kb()},
                            {{"QT_QPA_PLATFORM", platform.c_str()}, {"QT_SCALE_FACTOR", name.c_str()}});
    // These checks do not stop the test, so one run reports the misfits at the remaining scale
    // factors too.
    EXPECT_EQ(run.exitCode, 0) << "scale " << name << ":\n" << run.err;
    EXPECT_EQ(run.err, "") << "scale " << name;
    const QImage browser(QString::fromStdString((shots / "browser.png").string()));
    EXPECT_FALSE(browser.isNull()) << name;
    std::cout << "scale " << name << ": " << run.out;
  }
}

// Both batch modes must refuse a knowledge base they cannot open with status 1, which sets this
// apart from the status 2 of a wrong command line.
TEST(AppBatchModes, ABadKnowledgeBaseOrScriptIsRefusedWithTheCheckersLines) {
  vyntest::TempDir scratch;
  // The file is valid JSON but "packages" is a number, so the refusal comes from the check of the
  // content and not from the JSON parser.
  scratch.Write("bad/knowledge.json", "{\"packages\": 3}");
  const vyntest::ProgramRun bad = app({"--replay", vyntest::DriveScripts().front().string(), (scratch.Path() / "bad").string()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("knowledge.json: "), std::string::npos) << bad.err;
  // Nothing of the session may reach standard output when the knowledge base was refused.
  EXPECT_EQ(bad.out, "");
  const vyntest::ProgramRun shots = app({"--screenshot", (scratch.Path() / "shots").string(), (scratch.Path() / "nowhere").string()});
  EXPECT_EQ(shots.exitCode, 1);
  EXPECT_NE(shots.err.find("does not exist"), std::string::npos) << shots.err;
}

// A wrong command line is a usage error, with the tools' status and one message.
TEST(AppBatchModes, WrongUsageIsStatusTwoWithAMessage) {
  vyntest::TempDir scratch;
  const std::string script = vyntest::DriveScripts().front().string();
  const std::string folder = scratch.Path().string();
  struct Case {
    std::vector<std::string> arguments;
    std::string err;  // the start of standard error
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, "The following argument was not expected: --bogus"},
      {{kb(), "extra"}, "The following argument was not expected: extra"},
      {{"--replay"}, "--replay: 1 required SCRIPT missing"},
      {{"--replay", folder, kb()}, "error: the script " + folder + " is a folder"},
      {{"--replay", folder + "/none.script", kb()}, "error: the script " + folder + "/none.script does not exist"},
      {{"--replay", script, "--screenshot", folder}, "vynlq-app: --replay and --screenshot cannot be given together"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The arguments are joined for the trace, so a failure names the command line that caused it.
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE(shown);
    const vyntest::ProgramRun run = app(c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    // Only as many characters as the expected text has are compared, since more help may follow
    // it. Output shorter than that fails too, because substr then returns the shorter text.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
    EXPECT_EQ(run.out, "");
  }
  const vyntest::ProgramRun version = app({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // A build without a project version has an empty macro, and the program must then print
  // "vynlq-app unversioned".
  const std::string project = std::string(VYN_PROJECT_VERSION).empty() ? "unversioned" : VYN_PROJECT_VERSION;
  EXPECT_EQ(version.out, "vynlq-app " + project + "\n");
  const vyntest::ProgramRun help = app({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Exit status: 0 success"), std::string::npos) << help.out;
}

// A picture's name that is a link to a file elsewhere is replaced by the picture: the file
// it led to keeps its content.
TEST(AppBatchModes, AScreenshotNeverWritesThroughALink) {
  vyntest::TempDir scratch;
  // The link target lies outside the picture folder and holds known text, so a write that followed
  // the link would show as changed content.
  const fs::path outside = scratch.Write("outside.txt", "keep me");
  fs::create_directories(scratch.Path() / "shots");
  fs::create_symlink(outside, scratch.Path() / "shots" / "formula.png");
  const vyntest::ProgramRun run = app({"--screenshot", (scratch.Path() / "shots").string(), kb()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(vyntest::ReadFile(outside), "keep me");
  // is_symlink looks at the name itself and does not follow it. Together with the load below it
  // shows that a real picture took the link's place.
  EXPECT_FALSE(fs::is_symlink(scratch.Path() / "shots" / "formula.png"));
  EXPECT_FALSE(QImage(QString::fromStdString((scratch.Path() / "shots" / "formula.png").string())).isNull());
}

TEST_F(AppWindow, ABadKnowledgeBaseIsRefusedAndTheOpenOneStays) {
  // Text is typed before the attempts so that each refusal can be seen to leave the formula
  // untouched.
  QTest::keyClicks(editor(), "Result = 1");
  struct Case {
    const char* what;
    // Prepares one kind of bad path inside the given scratch folder and returns it. The missing
    // folder is simply not created.
    std::function<fs::path(vyntest::TempDir&)> folder;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"one that does not check",
       [](vyntest::TempDir& dir) {
         dir.Write("broken/knowledge.json", "{\"packages\": [{\"name\": \"P\", \"types\": [{\"name\": 7}]}]}");
         return dir.Path() / "broken";
       },
       "knowledge.json: "},
      {"a folder that is not a knowledge base",
       [](vyntest::TempDir& dir) {
         dir.Write("plain/notes.txt", "nothing");
         return dir.Path() / "plain";
       },
       "is not a knowledge base"},
      {"a missing folder", [](vyntest::TempDir& dir) { return dir.Path() / "missing"; }, "does not exist"},
      {"a file", [](vyntest::TempDir& dir) { return dir.Write("file.json", "{}"); }, "is not a folder"},
  };
  for (const Case& attempt : cases) {
    // Each attempt gets a folder of its own, so nothing left by one case can change the reason
    // another one is refused for.
    vyntest::TempDir dir;
    // No timer waits here to close a dialog, so the second argument is true. The dialog test
    // further down leaves it out and does get a modal dialog.
    EXPECT_FALSE(window->OpenKnowledgeBase(QString::fromStdString(attempt.folder(dir).string()), true)) << attempt.what;
    EXPECT_TRUE(window->LastErrors().join('\n').contains(attempt.says))
        << attempt.what << ": " << window->LastErrors().join('\n').toStdString();
    // The window reports an absolute path, so the fixture's path is made absolute before the two
    // are compared.
    EXPECT_EQ(window->KnowledgeBaseFolder(), QFileInfo(kb()).absoluteFilePath()) << attempt.what;
    EXPECT_TRUE(VYNKnowledgeBase::IsOpen()) << attempt.what;
    EXPECT_EQ(editor()->toPlainText(), "Result = 1") << attempt.what;
  }
  // The one that stayed still works: the browser opens on it.
  window->Action("browser")->trigger();
  // Opening a dialog leaves events queued, so they are handled before the open windows are looked
  // at.
  settle();
  EXPECT_FALSE(VYNDialogToolkit::OpenWindows().empty());
}

TEST_F(AppWindow, TheBadKnowledgeBaseDialogListsTheCheckersLines) {
  vyntest::TempDir dir;
  dir.Write("broken/knowledge.json", "{\"packages\": [{\"name\": \"P\", \"types\": [{\"name\": 7}]}]}");
  QString shown;
  QString title;
  // The dialog is modal: it is read and closed from inside its own event loop.
  const auto reading = whenModal([&](QWidget* dialog) {
    title = dialog->windowTitle();
    // If the dialog has no child called "problems", the text stays empty and the comparison with
    // LastErrors below fails, so a renamed widget is noticed.
    if (auto* problems = dialog->findChild<QPlainTextEdit*>("problems")) shown = problems->toPlainText();
  });
  // The call returns once the timer has read the dialog and sent Esc. The title and text are
  // therefore filled in by the next line, and the timer in `reading` has to live until then.
  EXPECT_FALSE(window->OpenKnowledgeBase(QString::fromStdString((dir.Path() / "broken").string())));
  EXPECT_EQ(title, "The knowledge base does not check");
  EXPECT_EQ(shown, window->LastErrors().join('\n'));
  // The place is a path into the JSON: first package, first type, its "name", which holds the
  // number 7 where a string is needed.
  EXPECT_TRUE(shown.contains("knowledge.json: packages[0].types[0].name: must be a string")) << shown.toStdString();
  EXPECT_NE(window->Formula(), nullptr);
}

// Markup in the knowledge base's texts and in folder names is shown as written: the help box,
// the status bar and the dialog of a refused knowledge base hold plain text.
TEST_F(AppWindow, TextsOfTheKnowledgeBaseAreShownAsPlainText) {
  vyntest::TempDir dir;
  // The folder's own name is markup, so a label that interprets rich text would swallow the "<b>"
  // and show only "kb" in bold.
  const fs::path hostile = dir.Path() / "<b>kb";
  fs::copy(vyntest::SourceDir() / "kb", hostile, fs::copy_options::recursive);
  // This replaces the help catalog in the copy, leaving the sample untouched. "formula" is the
  // help topic the window shows at the start, so Help displays this text.
  dir.Write("<b>kb/rsc/VYNHelp.json", R"({"formula": "<img src=\"/local/file\"><b>help</b>"})");
  ASSERT_TRUE(window->OpenKnowledgeBase(QString::fromStdString(hostile.string()), true))
      << window->LastErrors().join('\n').toStdString();
  for (const char* name : {"helpId", "knowledgeBase"}) {
    auto* label = window->findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
  }
  QStringList helpTexts;
  // The flag turns false at the first label with text that is not plain, and stays true if no box
  // appears. The search for the help text below covers that second case, as the list would be
  // empty.
  bool plain = true;
  // Showing the help blocks in the box's own event loop. A zero timer set beforehand fires inside
  // that loop, where it can read the box and close it.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    for (QLabel* label : box->findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      helpTexts << label->text();
      plain = plain && label->textFormat() == Qt::PlainText;
    }
    QTest::keyClick(box, Qt::Key_Escape);
  });
  window->Action("help")->trigger();
  EXPECT_TRUE(plain);
  EXPECT_TRUE(helpTexts.contains(R"(<img src="/local/file"><b>help</b>)")) << helpTexts.join('|').toStdString();

  dir.Write("<b>bad/knowledge.json", "{\"packages\": 3}");
  QString intro;
  // The format starts as something other than plain text, so a dialog without an "intro" label
  // fails the check.
  Qt::TextFormat introFormat = Qt::AutoText;
  const auto reading = whenModal([&](QWidget* dialog) {
    if (auto* label = dialog->findChild<QLabel*>("intro")) {
      intro = label->text();
      introFormat = label->textFormat();
    }
  });
  EXPECT_FALSE(window->OpenKnowledgeBase(QString::fromStdString((dir.Path() / "<b>bad").string())));
  EXPECT_TRUE(intro.contains("<b>bad was not opened")) << intro.toStdString();
  EXPECT_EQ(introFormat, Qt::PlainText);
}

TEST_F(AppWindow, TabOrderFollowsTheLayout) {
  window->Action("browser")->trigger();
  settle();
  VYNDlgWindow* browser = nullptr;
  for (VYNDlgWindow* open : VYNDialogToolkit::OpenWindows())
    if (open->GetName() == "VYNLQBrowserDlg") browser = open;
  ASSERT_NE(browser, nullptr);
  // Made as sectionList, subSectionList, dicoList; shown left to right as dicoList,
  // sectionList, subSectionList.
  std::vector<QWidget*> order;
  for (const char* name : {"back", "dicoList", "sectionList", "subSectionList", "close"})
    order.push_back(window->Toolkit().WidgetOf(browser->FindChild(name)));
  // For each neighbouring pair the focus chain is followed from the first widget until the second
  // turns up. Widgets outside the list may lie between them. With i = 1 the walk starts at "back"
  // and must meet "dicoList" before "sectionList", "subSectionList" or "close".
  for (std::size_t i = 1; i < order.size(); ++i) {
    bool reached = false;
    // The focus chain is a ring, so coming back to the start means the wanted widget is not in it.
    for (QWidget* at = order[i - 1]->nextInFocusChain(); at != order[i - 1]; at = at->nextInFocusChain()) {
      if (at == order[i]) {
        reached = true;
        break;
      }
      // The search begins one place after the wanted widget, so it finds just those that should
      // come later.
      const bool later = std::find(order.begin() + static_cast<std::ptrdiff_t>(i) + 1, order.end(), at) != order.end();
      EXPECT_FALSE(later) << "Tab reaches " << at->objectName().toStdString() << " before "
                          << order[i]->objectName().toStdString();
      // One widget out of order is enough; stopping keeps the same mistake from being reported
      // again along the ring.
      if (later) break;
    }
    EXPECT_TRUE(reached) << order[i]->objectName().toStdString();
  }
}

TEST_F(AppWindow, ReloadKeepsTheFormulaAndRemembersTheKnowledgeBase) {
  QTest::keyClicks(editor(), "Length = 3");
  ASSERT_TRUE(window->Reload());
  EXPECT_EQ(editor()->toPlainText(), "Length = 3");
  // The list of recent folders has the latest one first. value(0) gives an empty string for an
  // empty list, so a missing entry fails the comparison and does not crash.
  EXPECT_EQ(settings->value("knowledgeBases/recent").toStringList().value(0), QFileInfo(kb()).absoluteFilePath());
}

TEST_F(AppWindow, ExtensionsAreToldAfterEveryUserAction) {
  int told = 0;
  // The callback captures a local counter by reference. It is called twice for the two letters and
  // once more for the menu command, which makes 3.
  window->OnRefresh([&told] { ++told; });
  QTest::keyClicks(editor(), "ab");
  EXPECT_EQ(told, 2) << "one keystroke, one user action";
  window->Action("browser")->trigger();
  EXPECT_EQ(told, 3);
}

TEST_F(AppWindow, MenusFollowTheEditorAndTheCommands) {
  EXPECT_FALSE(window->Action("undo")->isEnabled());
  QTest::keyClicks(editor(), "x = 1 ");
  EXPECT_TRUE(window->Action("undo")->isEnabled());
  QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
  // The key press may leave work in the event queue, so it is handled before the menu's state is
  // read.
  settle();
  EXPECT_TRUE(window->Action("redo")->isEnabled());

  window->Action("chooseType")->trigger();
  settle();
  // The command stays disabled for as long as its chooser is open and comes back after Esc closes
  // it.
  EXPECT_FALSE(window->Action("chooseType")->isEnabled()) << "one type-selection command at a time";
  QWidget* chooser = nullptr;
  for (VYNDlgWindow* open : VYNDialogToolkit::OpenWindows())
    if (open->GetName() == "VYNLQBrowserTypeDlg") chooser = window->Toolkit().WindowWidgetOf(open);
  ASSERT_NE(chooser, nullptr);
  QTest::keyClick(chooser, Qt::Key_Escape);
  settle();
  // Esc counts as choosing nothing: the last chosen type is empty and the status bar says so.
  EXPECT_EQ(window->LastChosenType(), "");
  EXPECT_EQ(window->statusBar()->currentMessage(), "No type was chosen");
  EXPECT_TRUE(window->Action("chooseType")->isEnabled());
  EXPECT_EQ(window->ShownHelpId(), "formula");
}

// Edit › Undo shows what the editor says; the key in the editor goes to the editor's log
// whatever the menu shows, as the embedding dialog's undo does, and the log decides.
TEST_F(AppWindow, TheUndoKeyInTheEditorGoesToItsLogWhileTheMenuShowsNothingToUndo) {
  VYNLQEditorDlg* formula = window->Formula()->Editor();
  {
    VYNCallbackScope scope;
    // The text is set from code and not typed, so the editor can hold an entry in its log while
    // the Undo menu item stays disabled.
    formula->SetText("abc", 0);
    formula->SetInternalText("abc", 1, 0, 1);
    formula->SetCurseur(-1);
  }
  // Setting text from code is not a user action, so the menus have to be refreshed by hand before
  // their state is checked.
  window->Refresh();
  // The rest of the test means something only while the menu offers no undo, so it stops here
  // otherwise.
  ASSERT_FALSE(window->Action("undo")->isEnabled());
  editor()->setFocus();
  QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
  settle();
  // The log's only entry went to the redo log: the words typed next record no step.
  QTest::keyClicks(editor(), "x y");
  settle();
  // The letters stand directly after "abc", so Ctrl+Z changed neither the text nor the caret's
  // place at its end.
  EXPECT_EQ(formula->GetText().ConvertToChar(), "abcx y");
  // Typing "x y" would normally make Undo available. It stays off in both the menu and the formula
  // dialog, which shows that the key reached the log.
  EXPECT_FALSE(window->Action("undo")->isEnabled());
  EXPECT_FALSE(window->Formula()->UndoAvailable());
}

}  // namespace
