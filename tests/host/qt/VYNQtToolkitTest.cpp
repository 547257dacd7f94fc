// The Qt back-end of the dialog toolkit, driven through real widget events: after every step
// of a session the widgets show exactly what the toolkit's snapshot says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VYNApplicationFrame.h"
#include "VYNCallbackManager.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNFormulaDialog.h"
#include "VYNKnowledgeBase.h"
#include "VYNLQBrowserTypeCmd.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQEditorDlg.h"
#include "VYNQtToolkit.h"
#include "VYNStateCommand.h"
#include "VYNTestSupport.h"
#include "VYNQtStyle.h"

namespace {

// Called after simulated input so that its consequences are finished before a test looks.
// processEvents() alone does not deliver DeferredDelete events, so widgets released with
// deleteLater() would linger; the second call sends those explicitly, for every receiver.
void settle() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A formula dialog on the sample knowledge base, rendered by the Qt back-end.
class QtSession : public vyntest::LiveObjectTest {
 public:
  // The back-end exists before the formula dialog does, and Flush() brings its widgets up to date
  // before the first step. The settings live in an ini file in the scratch directory, so no run
  // reads geometry left by another.
  void SetUp() override {
    LiveObjectTest::SetUp();
    settings = std::make_unique<QSettings>(QString::fromStdString((scratch.Path() / "settings.ini").string()),
                                           QSettings::IniFormat);
    std::vector<std::string> errors;
    ASSERT_TRUE(VYNKnowledgeBase::Open(vyntest::SourceDir() / "kb", errors));
    toolkit = std::make_unique<VYNQtToolkit>(settings.get());
    formula = new VYNFormulaDialog(VYNApplicationFrame::GetFrame()->GetMainWindow());
    toolkit->Flush();
  }

  // The order matters. The command goes first, since the formula dialog is its father; deleting it
  // is a no-op when its end callback has already cleared the pointer. The frame then takes the
  // dialogs down while the back-end still exists, settle() finishes the deferred deletions, and
  // only then does the back-end itself go.
  void TearDown() override {
    delete typeCommand;
    // Deleted while the back-end watches: every widget goes with its control.
    VYNApplicationFrame::DestroyFrame();
    settle();
    toolkit.reset();
    VYNLQBrowserTypeFactory::deleteFactory();
    VYNKnowledgeBase::Close();
    LiveObjectTest::TearDown();
  }

  // --- Windows and widgets ---

  VYNDlgWindow* window(const char* name) const {
    // "formula" is a short name for the fixture's own dialog, so it is answered without a search;
    // other windows are matched by their toolkit name. Null means that the window is not open.
    if (std::string(name) == "formula") return formula;
    for (VYNDlgWindow* open : VYNDialogToolkit::OpenWindows())
      if (open->GetName() == name) return open;
    return nullptr;
  }
  // Finds the control in the toolkit first and then asks the back-end for its widget. It returns a
  // value, so it cannot use ASSERT; it records a failure and returns null instead, and callers
  // have to check for that.
  QWidget* widget(const char* windowName, const char* control) {
    VYNDlgWindow* shown = window(windowName);
    EXPECT_NE(shown, nullptr) << windowName << " is not open";
    if (shown == nullptr) return nullptr;
    QWidget* found = toolkit->WidgetOf(shown->FindChild(control));
    EXPECT_NE(found, nullptr) << windowName << "." << control << " has no widget";
    return found;
  }
  QPlainTextEdit* editor() { return qobject_cast<QPlainTextEdit*>(toolkit->WidgetOf(formula->Editor())); }

  // --- What a person does ---

  void click(const char* windowName, const char* control) {
    // With no position given, QTest clicks the centre of the widget. The widget may be gone once
    // settle() returns, so callers look it up again instead of keeping it.
    if (QWidget* button = widget(windowName, control)) QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }
  // Aims at the box itself, because the centre of a wide check box can lie beyond its label, where
  // a click does nothing. With an indicator 13 pixels wide, x is 13 / 2 + 1 = 7, at half the
  // height.
  void tick(const char* windowName, const char* control) {
    auto* box = qobject_cast<QCheckBox*>(widget(windowName, control));
    ASSERT_NE(box, nullptr);
    const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(indicator / 2 + 1, box->height() / 2));
    settle();
  }
  // Gives the centre of the line in viewport coordinates. Scrolling comes first because
  // visualItemRect() depends on the scroll position. If the line is missing, a failure is recorded
  // and the null point returned, which QTest treats as the centre of the widget.
  QPoint linePoint(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    EXPECT_FALSE(found.isEmpty()) << "no line " << text.toStdString();
    if (found.isEmpty()) return {};
    list->scrollToItem(found.first());
    return list->visualItemRect(found.first()).center();
  }
  void pick(const char* windowName, const char* control, const QString& text) {
    auto* list = qobject_cast<QListWidget*>(widget(windowName, control));
    ASSERT_NE(list, nullptr);
    // The click goes to the viewport, since that is the child widget that receives the mouse
    // events of a scroll area and whose coordinates linePoint() uses.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, linePoint(list, text));
    settle();
  }
  // Plays the sequence a real double click produces: press, release, double click, release. The
  // point is computed once, before the first click can change the list.
  void doubleClick(const char* windowName, const char* control, const QString& text) {
    auto* list = qobject_cast<QListWidget*>(widget(windowName, control));
    ASSERT_NE(list, nullptr);
    const QPoint at = linePoint(list, text);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The double click may have closed the window, and the list with it, so the window is looked
    // up afresh and the last release is sent only if it is still alive.
    if (VYNCommand::IsAlive(window(windowName))) QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
  }
  // Sends the press and the release straight to the control's widget, whichever widget has the
  // focus.
  void key(const char* windowName, const char* control, Qt::Key pressed, Qt::KeyboardModifiers modifiers = {}) {
    if (QWidget* target = widget(windowName, control)) QTest::keyClick(target, pressed, modifiers);
    settle();
  }
  // Works on a cursor of its own, so measuring a position does not move the editor's caret. The
  // result is in viewport coordinates, as the mouse calls need. Positions count UTF-16 units here.
  QPoint caretPoint(int position) {
    QTextCursor cursor(editor()->document());
    cursor.setPosition(position);
    return editor()->cursorRect(cursor).center();
  }
  // Selects with the mouse between two character positions. from may be greater than to: drag(3,
  // 1) starts behind the third character and ends behind the first. The events are processed only
  // after the release.
  void drag(int from, int to) {
    QTest::mousePress(editor()->viewport(), Qt::LeftButton, Qt::NoModifier, caretPoint(from));
    QTest::mouseMove(editor()->viewport(), caretPoint(to));
    QTest::mouseRelease(editor()->viewport(), Qt::LeftButton, Qt::NoModifier, caretPoint(to));
    settle();
  }
  // Each character is sent directly as a press and a release, and events are settled once after
  // the last one. The test with queued keystrokes posts its events instead.
  void typeKeys(const QString& text) {
    QTest::keyClicks(editor(), text);
    settle();
  }
  // QWidget::close() sends the close event that the window frame's own button would cause, so this
  // path differs from clicking a "close" control inside the dialog.
  void closeWindow(const char* name) {
    if (QWidget* shown = toolkit->WindowWidgetOf(window(name))) shown->close();
    settle();
  }
  void escape(const char* name) {
    if (QWidget* shown = toolkit->WindowWidgetOf(window(name))) QTest::keyClick(shown, Qt::Key_Escape);
    settle();
  }
  // Looks the button up by its Qt object name below the window's widget, not through the toolkit's
  // FindChild() as widget() does. The ASSERTs leave only this helper; the calling test goes on.
  void dialogButton(const char* name, const char* button) {
    QWidget* shown = toolkit->WindowWidgetOf(window(name));
    ASSERT_NE(shown, nullptr);
    auto* pressed = shown->findChild<QAbstractButton*>(button);
    ASSERT_NE(pressed, nullptr);
    QTest::mouseClick(pressed, Qt::LeftButton);
    settle();
  }

  // --- What the host does ---

  void loadFormula(const char* text) {
    VYNCallbackScope scope;
    formula->Editor()->SetText(text, 0);
    formula->Editor()->SetInternalText(text, 1, 0, 1);
    formula->Editor()->SetCurseur(-1);
  }
  // undo(false) takes a change back and undo(true) repeats it. The inner block ends the callback
  // scope before settle() runs, so the widgets are examined only after the scope has closed.
  void undo(bool redo) {
    {
      VYNCallbackScope scope;
      if (redo) {
        formula->Editor()->Redo();
      } else {
        formula->Editor()->Undo();
      }
    }
    settle();
  }
  // Runs the type-selection command as a host would, with the formula dialog as father. The end
  // callback is registered before Start(), so that no answer can be missed.
  void startTypeCommand() {
    typeCommand = new VYNLQBrowserTypeCmd(VYNILQBrowserDescription_var());
    typeCommand->SetFather(formula);
    formula->AddAnalyseNotificationCB(
        typeCommand, VYNStateCommandEndNotification::ClassName(),
        [this](VYNCommand*, VYNNotification*, void*) {
          // The answer is copied out first, while the command still exists. The command is in the
          // middle of notifying, so its destruction is requested for later, and clearing the
          // pointer keeps TearDown() from deleting it a second time.
          chosen = typeCommand->GetTypeSelected().ConvertToChar();
          typeCommand->RequestDelayedDestruction();
          typeCommand = nullptr;
        },
        nullptr);
    ASSERT_TRUE(typeCommand->Start());
    toolkit->Flush();
    settle();
  }

  // Every open window's widgets against the toolkit's snapshot of it.
  void expectMirrored(const std::string& step) {
    // The formula dialog is put in front by hand and skipped in the loop, so it is compared
    // exactly once whether or not OpenWindows() lists it.
    std::vector<VYNDlgWindow*> windows{formula};
    for (VYNDlgWindow* open : VYNDialogToolkit::OpenWindows())
      if (open != formula) windows.push_back(open);
    for (VYNDlgWindow* shown : windows)
      EXPECT_EQ(toolkit->WidgetSnapshot(shown), VYNDialogToolkit::Snapshot(shown)) << "after: " << step;
  }
  // Joins the widget snapshots of the open windows into one text, in which a step's expected text
  // is searched and which is printed when it is not found.
  std::string shown() {
    std::string all;
    for (VYNDlgWindow* open : VYNDialogToolkit::OpenWindows()) all += toolkit->WidgetSnapshot(open);
    return all;
  }

  // Members are destroyed in reverse order, so the back-end goes before the settings it holds a
  // raw pointer to, and the settings before the directory that contains their file.
  vyntest::TempDir scratch;
  std::unique_ptr<QSettings> settings;
  std::unique_ptr<VYNQtToolkit> toolkit;
  // Not deleted by the fixture: the dialog is created under the frame's main window and goes when
  // TearDown() destroys the frame.
  VYNFormulaDialog* formula = nullptr;
  // Owned by the fixture only while the command runs. The end callback sets it to null when it
  // hands the command over for delayed destruction.
  VYNLQBrowserTypeCmd* typeCommand = nullptr;
  // The start value tells "no command ever answered" from a cancelled command, which leaves an
  // empty text here.
  std::string chosen = "(none)";
};

// One step of a session: what the person does, and a text that the widgets then show.
struct Step {
  // Names the step in the failure messages.
  const char* what;
  // Gets the running fixture as an argument, because the table of sessions is built once and
  // outlives each fixture object.
  std::function<void(QtSession&)> act;
  // A part of the widget snapshot, not the whole of it. An empty text means that nothing
  // particular is looked for; the comparison with the toolkit's snapshot still takes place.
  const char* shows;
};

// Steps build on one another: each starts from the windows, selections and text that the previous
// one left, so moving or removing one changes what the later ones meet.
struct Session {
  const char* name;
  std::vector<Step> steps;
  // What the type-selection command answered at the end, when the session runs it.
  const char* chosen = "(none)";
};

// GoogleTest finds this by argument-dependent lookup and prints the session's name as the
// parameter, where it would otherwise dump the bytes of the struct.
void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

// A text such as ["Hole"] is how a snapshot writes a list's selected line, so searching for it
// with the brackets and quotes tells the selected line from one that is merely listed.
const std::vector<Session>& sessions() {
  // The positions in a drag depend on the loaded formula. In "Result = Coinc" the part "Result = "
  // takes 9 characters, so drag(9, 14) covers exactly "Coinc", the word that the insert step then
  // meets as the selection.
  static const std::vector<Session> table = {
      {"BrowserWholeUse",
       {
           {"load a formula", [](QtSession& s) { s.loadFormula("Result = Coinc"); }, ""},
           {"open the browser on the token", [](QtSession& s) { s.click("formula", "browser"); }, "[\"Coincidence\"]"},
           {"pick a dictionary", [](QtSession& s) { s.pick("VYNLQBrowserDlg", "dicoList", "Part Design"); },
            "[\"Part Design\"]"},
           {"pick a section", [](QtSession& s) { s.pick("VYNLQBrowserDlg", "sectionList", "Hole"); }, "[\"Hole\"]"},
           {"pick an attribute", [](QtSession& s) { s.pick("VYNLQBrowserDlg", "subSectionList", "Diameter"); },
            "[\"Diameter\"]"},
           {"back", [](QtSession& s) { s.click("VYNLQBrowserDlg", "back"); }, ""},
           {"forward", [](QtSession& s) { s.click("VYNLQBrowserDlg", "forward"); }, "[\"Diameter\"]"},
           {"pick a typed attribute", [](QtSession& s) { s.pick("VYNLQBrowserDlg", "subSectionList", "Support"); },
            "[\"Support\"]"},
           {"browse its type", [](QtSession& s) { s.click("VYNLQBrowserDlg", "browseType"); }, "[\"Plane\"]"},
           {"back again", [](QtSession& s) { s.click("VYNLQBrowserDlg", "back"); }, "[\"Hole\"]"},
           {"browse the super type", [](QtSession& s) { s.click("VYNLQBrowserDlg", "browseSuperType"); }, ""},
           {"back from the super type", [](QtSession& s) { s.click("VYNLQBrowserDlg", "back"); }, "[\"Hole\"]"},
           {"inherited off", [](QtSession& s) { s.tick("VYNLQBrowserDlg", "inheritedAttrs"); }, "Inherited members\" off"},
           {"inherited on", [](QtSession& s) { s.tick("VYNLQBrowserDlg", "inheritedAttrs"); }, "Inherited members\" on"},
           {"pick with the keyboard", [](QtSession& s) { s.key("VYNLQBrowserDlg", "subSectionList", Qt::Key_Down); }, ""},
           {"pick the attribute to insert", [](QtSession& s) { s.pick("VYNLQBrowserDlg", "subSectionList", "Depth"); },
            "[\"Depth\"]"},
           {"select the word in the editor", [](QtSession& s) { s.drag(9, 14); }, ""},
           {"insert", [](QtSession& s) { s.click("VYNLQBrowserDlg", "insertDefinition"); }, ""},
           {"type", [](QtSession& s) { s.typeKeys(" + 2 * x"); }, ""},
           {"undo", [](QtSession& s) { s.undo(false); }, ""},
           {"redo", [](QtSession& s) { s.undo(true); }, ""},
           {"close with the window's button", [](QtSession& s) { s.closeWindow("VYNLQBrowserDlg"); }, ""},
           {"open again", [](QtSession& s) { s.click("formula", "browser"); }, "Dictionary browser"},
           {"close with its own button", [](QtSession& s) { s.click("VYNLQBrowserDlg", "close"); }, ""},
           {"open once more", [](QtSession& s) { s.click("formula", "browser"); }, "Dictionary browser"},
           {"Esc closes it", [](QtSession& s) { s.escape("VYNLQBrowserDlg"); }, ""},
       }},
      {"WizardChoices",
       {
           {"load a formula", [](QtSession& s) { s.loadFormula("Result = "); }, ""},
           {"open the wizard", [](QtSession& s) { s.click("formula", "browser2"); }, "Type wizard"},
           {"pick a type", [](QtSession& s) { s.pick("VYNLqeTypeWizard", "typeList", "Hole"); }, "[\"Hole\"]"},
           {"pick an attribute", [](QtSession& s) { s.pick("VYNLqeTypeWizard", "attributeList", "Diameter"); },
            "[\"Diameter\"]"},
           {"choose the attribute", [](QtSession& s) { s.click("VYNLqeTypeWizard", "chooseAttribute"); }, ""},
           {"pick a method", [](QtSession& s) { s.pick("VYNLqeTypeWizard", "methodList", "Hole.SetDiameter(d: Length)"); },
            ""},
           {"choose the method", [](QtSession& s) { s.click("VYNLqeTypeWizard", "chooseMethod"); }, ""},
           {"choose the type", [](QtSession& s) { s.click("VYNLqeTypeWizard", "chooseType"); }, ""},
           {"Enter on a type line chooses it", [](QtSession& s) { s.key("VYNLqeTypeWizard", "typeList", Qt::Key_Return); },
            ""},
           {"a double click chooses too", [](QtSession& s) { s.doubleClick("VYNLqeTypeWizard", "typeList", "Pad"); }, ""},
           {"close", [](QtSession& s) { s.closeWindow("VYNLqeTypeWizard"); }, ""},
           {"a new one", [](QtSession& s) { s.click("formula", "browser2"); }, "Type wizard"},
       }},
      {"TypeChooserOK",
       {
           {"start the command", [](QtSession& s) { s.startTypeCommand(); }, "Choose a type"},
           {"pick a dictionary", [](QtSession& s) { s.pick("VYNLQBrowserTypeDlg", "dicoList", "Part Design"); },
            "[\"Part Design\"]"},
           {"pick a type", [](QtSession& s) { s.pick("VYNLQBrowserTypeDlg", "sectionList", "Hole"); }, "[\"Hole\"]"},
           {"OK", [](QtSession& s) { s.dialogButton("VYNLQBrowserTypeDlg", "OK"); }, ""},
       },
       "Hole"},
      {"TypeChooserCancel",
       {
           {"start the command", [](QtSession& s) { s.startTypeCommand(); }, "Choose a type"},
           {"pick a dictionary", [](QtSession& s) { s.pick("VYNLQBrowserTypeDlg", "dicoList", "Part Design"); }, ""},
           {"pick a type", [](QtSession& s) { s.pick("VYNLQBrowserTypeDlg", "sectionList", "Pad"); }, "[\"Pad\"]"},
           {"Cancel", [](QtSession& s) { s.dialogButton("VYNLQBrowserTypeDlg", "Cancel"); }, ""},
       },
       ""},
  };
  return table;
}

// Adds the session parameter in a class of its own, so that the tests written directly on
// QtSession stay ordinary ones that run once.
class QtMirror : public QtSession, public ::testing::WithParamInterface<Session> {};

// Compares once before any step, so that a difference already present after SetUp() is not blamed
// on the first step. The checks are EXPECTs: a failed step is reported and the session continues.
TEST_P(QtMirror, WidgetsShowWhatTheToolkitSaysAfterEveryStep) {
  expectMirrored("the start");
  for (const Step& step : GetParam().steps) {
    step.act(*this);
    expectMirrored(step.what);
    if (*step.shows == '\0') continue;
    // The formula dialog's snapshot is appended explicitly, so a text shown there is found even if
    // shown() does not include that dialog. Finding it twice does no harm.
    EXPECT_NE((shown() + toolkit->WidgetSnapshot(formula)).find(step.shows), std::string::npos)
        << "after: " << step.what << "\n" << shown();
  }
  // Sessions that never start the command must leave "(none)" untouched. The OK session expects
  // "Hole", and the Cancel session an empty answer.
  EXPECT_EQ(chosen, GetParam().chosen);
}

// The session's name becomes the end of the test's name, so it has to be unique in the table and
// consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sessions, QtMirror, ::testing::ValuesIn(sessions()),
                         [](const ::testing::TestParamInfo<Session>& session) { return std::string(session.param.name); });

TEST_F(QtSession, TheWindowsClosedByTheirCallbacksLeaveNoWidgetBehind) {
  click("formula", "browser");
  // A QPointer turns null by itself when its widget is destroyed, so it can be asked after the
  // close without touching freed memory.
  QPointer<QWidget> browser = toolkit->WindowWidgetOf(window("VYNLQBrowserDlg"));
  ASSERT_FALSE(browser.isNull());
  EXPECT_TRUE(browser->isVisible());
  // The close button's callback deletes the window while Qt delivers the click.
  click("VYNLQBrowserDlg", "close");
  // Two separate facts: the toolkit no longer lists the window, and the Qt widget is really
  // destroyed, not just hidden. The second relies on settle() having delivered the deferred
  // deletions.
  EXPECT_EQ(window("VYNLQBrowserDlg"), nullptr);
  EXPECT_TRUE(browser.isNull());
}

// All the input is queued before any of it is handled: 43 characters give 86 events, which a
// single settle() then works through. A keystroke lost or swapped on the way would show in the
// final text.
TEST_F(QtSession, KeystrokesQueuedFasterThanTheCallbacksAllArrive) {
  loadFormula("");
  const QString typed = QStringLiteral("Length = Hole.Diameter * 2 + Pad.Length - 1");
  for (QChar character : typed) {
    // The event queue takes ownership of posted events, so they must be allocated with new. The
    // key code is 0; the character travels in the event's text.
    QCoreApplication::postEvent(editor(), new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(character)));
    QCoreApplication::postEvent(editor(), new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character)));
  }
  settle();
  EXPECT_EQ(formula->Editor()->GetText().ConvertToChar(), typed.toStdString());
  expectMirrored("the queued keystrokes");
}

// The cases share one editor and run in order, each starting from the text and selection the one
// before it left.
TEST_F(QtSession, EditingKeysBecomeTheToolkitsUserActions) {
  loadFormula("x = 12");
  struct Case {
    const char* what;
    std::function<void(QtSession&)> act;
    const char* text;
    // The selection expected after the action, counted in characters from 0, with start not
    // greater than end. Equal values mean a plain caret.
    int start;
    int end;
  };
  // Followed through: "x = 12" has 6 characters, so Shift+End from 1 selects 1 to 6. Typing "y"
  // replaces " = 12" and gives "xy" with the caret at 2; Backspace leaves "x", and Left then
  // Delete leaves nothing.
  const std::vector<Case> cases = {
      {"Home", [](QtSession& s) { s.key("formula", "editor", Qt::Key_Home); }, "x = 12", 0, 0},
      {"Right", [](QtSession& s) { s.key("formula", "editor", Qt::Key_Right); }, "x = 12", 1, 1},
      {"Shift+End", [](QtSession& s) { s.key("formula", "editor", Qt::Key_End, Qt::ShiftModifier); }, "x = 12", 1, 6},
      {"typing replaces the selection", [](QtSession& s) { s.typeKeys("y"); }, "xy", 2, 2},
      {"Backspace", [](QtSession& s) { s.key("formula", "editor", Qt::Key_Backspace); }, "x", 1, 1},
      {"Left then Delete", [](QtSession& s) {
         // Moves the caret from 1 to 0, so that Delete has the "x" in front of it.
         s.key("formula", "editor", Qt::Key_Left);
         s.key("formula", "editor", Qt::Key_Delete);
       }, "", 0, 0},
      {"a click puts the caret", [](QtSession& s) {
         // The editor is empty at this point; this text also serves the mouse cases that follow.
         s.typeKeys("abc");
         QTest::mouseClick(s.editor()->viewport(), Qt::LeftButton, Qt::NoModifier, s.caretPoint(1));
         QApplication::processEvents();
       }, "abc", 1, 1},
      {"a drag backwards selects", [](QtSession& s) { s.drag(3, 1); }, "abc", 1, 3},
      {"a drag from inside the selection selects anew", [](QtSession& s) {
         // Selects all of "abc" first. The next press, at 2, falls inside that selection, where a
         // Qt text editor would normally begin dragging the selected text; here it must start a
         // new selection, 1 to 2.
         s.drag(0, 3);
         s.drag(2, 1);
       }, "abc", 1, 2},
      {"a character beyond the first plane is one keystroke", [](QtSession& s) {
         // Drops the selection left by the drag and puts the caret behind "abc", so that the
         // character is added and replaces nothing.
         s.key("formula", "editor", Qt::Key_End);
         // The character takes two UTF-16 units, which keyClicks() would send as two keys; here
         // both go in one event. The toolkit counts it as one character, so the caret is expected
         // at 4, not 5.
         QTest::sendKeyEvent(QTest::Click, s.editor(), Qt::Key_unknown, QString::fromStdU32String(U"\U0001D538"),
                             Qt::NoModifier);
         settle();
       }, "abc\U0001D538", 4, 4},
  };
  for (const Case& step : cases) {
    step.act(*this);
    // Start values that no case expects, so a GetSelection() that sets nothing makes the checks
    // fail.
    int start = -1;
    int end = -1;
    formula->Editor()->GetSelection(start, end);
    EXPECT_EQ(formula->Editor()->GetText().ConvertToChar(), step.text) << step.what;
    EXPECT_EQ(start, step.start) << step.what;
    EXPECT_EQ(end, step.end) << step.what;
    expectMirrored(step.what);
  }
}

// The editor's verify hook sees a paste once, with the whole text; the undo log records
// the steps of that one change.
TEST_F(QtSession, APasteIsOneEditAndATooLongOneIsRefused) {
  loadFormula("x = ");
  // Collects the back-end's messages. The accepted paste and its undo are covered too, because
  // exactly one message is expected at the very end.
  std::vector<QString> told;
  toolkit->SetMessageListener([&told](const QString& message) { told.push_back(message); });
  QApplication::clipboard()->setText(QStringLiteral("Hole.Diameter * 2 "));
  // Pastes through the back-end's edit action; the second paste further down uses Ctrl+V, so both
  // ways in are exercised.
  ASSERT_TRUE(VYNQtToolkit::EditAction(editor(), VYNQtToolkit::Edit::Paste));
  settle();
  EXPECT_EQ(formula->Editor()->GetText().ConvertToChar(), "x = Hole.Diameter * 2 ");
  EXPECT_EQ(formula->Editor()->GetInternalText().ConvertToChar(), "x = Hole.Diameter * 2 ");
  expectMirrored("the paste");
  // Typed, it would have made a step at every separator; pasted, one Undo takes it back.
  EXPECT_TRUE(formula->UndoAvailable());
  // If the paste had been recorded as several steps, one undo would leave a part of it behind "x =
  // ".
  undo(false);
  EXPECT_EQ(formula->Editor()->GetText().ConvertToChar(), "x = ");
  expectMirrored("the undo of the paste");

  // A text of exactly kMaxPastedText characters is already expected to be refused, and refused
  // whole: the editor keeps "x = " and takes no shortened part.
  const QString tooLong(VYNUser::kMaxPastedText, QLatin1Char('y'));
  QApplication::clipboard()->setText(tooLong);
  QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
  settle();
  EXPECT_EQ(formula->Editor()->GetText().ConvertToChar(), "x = ");
  ASSERT_EQ(told.size(), 1U);
  EXPECT_TRUE(told.front().contains(QStringLiteral("refused"))) << told.front().toStdString();
  expectMirrored("the refused paste");
}

TEST_F(QtSession, ARememberSizeAndPositionDialogKeepsItsGeometryBetweenRuns) {
  click("formula", "browser");
  QWidget* browser = toolkit->WindowWidgetOf(window("VYNLQBrowserDlg"));
  ASSERT_NE(browser, nullptr);
  // Settled before the close, so that the window has its new geometry by the time the dialog goes
  // and its key is looked for in the settings.
  browser->resize(733, 411);
  browser->move(57, 43);
  settle();
  click("VYNLQBrowserDlg", "close");
  settings->sync();
  EXPECT_TRUE(settings->contains(VYNQtToolkit::GeometryKey("VYNLQBrowserDlg")));

  // A later run: a new back-end on the same settings.
  toolkit = std::make_unique<VYNQtToolkit>(settings.get());
  // The new back-end is constructed before the assignment destroys the old one, so both exist for
  // a moment. Flush() then lets the new one show the formula dialog, whose button the next line
  // clicks.
  toolkit->Flush();
  click("formula", "browser");
  QWidget* again = toolkit->WindowWidgetOf(window("VYNLQBrowserDlg"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->size(), QSize(733, 411));
  // The wizard is not of that kind: it keeps nothing.
  click("formula", "browser2");
  // Checked while the wizard is open and again after its close, since the browser's key above is
  // also looked for only after closing.
  EXPECT_FALSE(settings->contains(VYNQtToolkit::GeometryKey("VYNLqeTypeWizard")));
  closeWindow("VYNLqeTypeWizard");
  EXPECT_FALSE(settings->contains(VYNQtToolkit::GeometryKey("VYNLqeTypeWizard")));
}

// The selections are made through the first back-end's widgets, so the second can only know them
// from the toolkit's own state.
TEST_F(QtSession, ABackEndStartedLateShowsTheWindowsAlreadyOpen) {
  loadFormula("Result = Hole");
  click("formula", "browser");
  pick("VYNLQBrowserDlg", "dicoList", "Part Design");
  pick("VYNLQBrowserDlg", "sectionList", "Pad");
  // The first back-end goes; the dialogs stay in the toolkit and a new one shows them.
  toolkit = std::make_unique<VYNQtToolkit>(settings.get());
  toolkit->Flush();
  ASSERT_NE(window("VYNLQBrowserDlg"), nullptr);
  EXPECT_TRUE(toolkit->WindowWidgetOf(window("VYNLQBrowserDlg"))->isVisible());
  expectMirrored("a new back-end");
  // Shows that the new widgets also pass input on: the pick has to reach the toolkit and come back
  // into the widgets.
  pick("VYNLQBrowserDlg", "sectionList", "Hole");
  expectMirrored("a pick on the new back-end's widgets");
}

TEST_F(QtSession, LongActionsAreAnnouncedBeforeTheyStartAndAfterTheyEnd) {
  std::vector<std::string> told;
  // The first hook runs before an action and the second after it. The cast gives null for a
  // control that is not a list, so a button never gets the suffix; a list gets it only while
  // nothing is selected.
  toolkit->SetBusyHooks(
      [&](const VYNDialog* control, const QString& line) {
        auto* list = dynamic_cast<const VYNDlgSelectorList*>(control);
        told.push_back("begin " + control->GetName().Str() + " " + line.toStdString() +
                       (list != nullptr && list->GetSelectCount() == 0 ? " (nothing picked yet)" : ""));
      },
      [&] { told.push_back("end"); });
  click("formula", "browser");
  VYNDlgWindow* browser = window("VYNLQBrowserDlg");
  ASSERT_NE(browser, nullptr);
  // Cleared from code, so that the hook can tell that it runs before the pick.
  dynamic_cast<VYNDlgSelectorList*>(browser->FindChild("sectionList"))->ClearSelect();
  pick("VYNLQBrowserDlg", "sectionList", "Product");
  // The button has no line, hence the blank at the end of "begin browser ". The suffix on the
  // second action proves that the hook ran before the pick took effect, and the strict begin and
  // end pairs that the actions did not overlap.
  const std::vector<std::string> expected = {"begin browser ", "end", "begin sectionList Product (nothing picked yet)",
                                             "end"};
  EXPECT_EQ(told, expected);
}

TEST_F(QtSession, AControlWithoutATitleShowsNoInternalName) {
  // Only internal names are given and no titles are set, so any text on the widgets could only
  // have come from those names.
  auto* dialog = new VYNDlgDialog(formula, "untitledDialog");
  auto* button = new VYNDlgPushButton(dialog, "internalButtonName");
  button->SetGridConstraints(0, 0, 1, 1, 0);
  toolkit->Flush();
  auto* shown = qobject_cast<QPushButton*>(toolkit->WidgetOf(button));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text(), QString());
  EXPECT_EQ(toolkit->WindowWidgetOf(dialog)->windowTitle(), QString());
  expectMirrored("an untitled dialog");
  // Deleted with the back-end still running, then settled, so that its widgets are gone before the
  // fixture is taken down.
  delete dialog;
  settle();
}

// Type-ahead: what is typed within a second picks the first line it begins, as a click would.
TEST_F(QtSession, TypingInAListPicksTheFirstLineThatBeginsWithIt) {
  click("formula", "browser");
  pick("VYNLQBrowserDlg", "dicoList", "Part Design");
  auto* sections = dynamic_cast<VYNDlgSelectorList*>(window("VYNLQBrowserDlg")->FindChild("sectionList"));
  QWidget* list = widget("VYNLQBrowserDlg", "sectionList");
  ASSERT_NE(list, nullptr);
  // Reads the selection from the toolkit, not from the Qt list. The row stays -1 when nothing is
  // selected, and the result is then an empty text.
  auto selected = [sections] {
    int row = -1;
    sections->GetSelect(&row, 1);
    VYNUnicodeString line;
    if (row >= 0) sections->GetLine(line, row);
    return line.ConvertToChar();
  };
  int picks = 0;
  // Counts only actions on the section list, so that the total tells how many keystrokes led to a
  // pick.
  toolkit->SetBusyHooks([&](const VYNDialog* control, const QString&) { picks += control == sections ? 1 : 0; }, [] {});
  struct Typed {
    const char* typed;
    const char* picked;
  };
  // The typed letters add up, without regard to case: "p" finds "Pad", "po" finds "Pocket", and
  // "poX" begins no line, so the selection stays. That makes two picks for three keys.
  for (const Typed& step : std::vector<Typed>{{"p", "Pad"}, {"o", "Pocket"}, {"X", "Pocket"}}) {
    QTest::keyClicks(list, step.typed);
    settle();
    EXPECT_EQ(selected(), std::string(step.picked)) << "after " << step.typed;
  }
  EXPECT_EQ(picks, 2) << "each line found was picked through the toolkit's user action";
  expectMirrored("after type-ahead");
  // After a pause, typing starts a new name.
  QTest::qWait(1100);
  QTest::keyClicks(list, "SHE");
  settle();
  EXPECT_EQ(selected(), "Shell");
  // Keys with Ctrl stay shortcuts.
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(selected(), "Shell");
}

// The list with the focus is framed in the highlight colour, under the back-end's style.
TEST_F(QtSession, TheListWithTheFocusShowsAFrame) {
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  // Style and palette belong to the whole application, so the old style is remembered here and put
  // back at the end for the tests that follow.
  const QString before = QApplication::style()->name();
  VYNQtStyle::Apply(*application, VYNQtStyle::Scheme::Light);
  click("formula", "browser");
  QWidget* shown = toolkit->WindowWidgetOf(window("VYNLQBrowserDlg"));
  // A widget has the keyboard focus only in the active window, so the test waits for activation
  // before it gives the focus to a list.
  shown->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
  QWidget* dictionaries = widget("VYNLQBrowserDlg", "dicoList");
  QWidget* sections = widget("VYNLQBrowserDlg", "sectionList");
  dictionaries->setFocus();
  settle();
  // Read after the style is applied, and from the Active group, because the window is active when
  // the lists are drawn.
  const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
  // Draws the list into an image and samples two points, the middle of the left edge and the
  // middle of the top edge. Both must match the highlight colour exactly, so a frame on one side
  // only does not count.
  auto framed = [&](QWidget* list) {
    const QImage image = list->grab().toImage();
    return image.pixelColor(0, image.height() / 2) == highlight && image.pixelColor(image.width() / 2, 0) == highlight;
  };
  EXPECT_TRUE(framed(dictionaries));
  EXPECT_FALSE(framed(sections));
  sections->setFocus();
  settle();
  EXPECT_FALSE(framed(dictionaries));
  EXPECT_TRUE(framed(sections));
  application->setStyle(before);
  // A default-constructed palette removes the one set by the application, so that the restored
  // style's colours apply again.
  QApplication::setPalette(QPalette());
}

// Both palettes keep every text readable on what it is drawn on.
TEST(QtStyle, LightAndDarkPalettesAreReadable) {
  for (const QPalette& palette : {VYNQtStyle::LightPalette(), VYNQtStyle::DarkPalette()}) {
    // Each pair is a text role and the background it is drawn on. Text appears twice, since lists
    // with alternating rows draw it on either base colour.
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
        {QPalette::Text, QPalette::AlternateBase}, {QPalette::ButtonText, QPalette::Button},
        {QPalette::HighlightedText, QPalette::Highlight}, {QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::Link, QPalette::Base}};
    // Active and inactive windows are both tested, as their colours can differ; the disabled group
    // is not part of this check.
    for (const auto& [text, background] : pairs)
      for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        EXPECT_GE(VYNQtStyle::Contrast(palette.color(group, text), palette.color(group, background)), 4.5)
            << text << " on " << background << " in group " << group;
  }
  // QColor's lightness runs from 0 to 255, so these bounds keep the dark window clearly dark and
  // the light one clearly light, which the contrast checks alone would not notice if the two were
  // swapped.
  EXPECT_LT(VYNQtStyle::DarkPalette().color(QPalette::Window).lightness(), 80);
  EXPECT_GT(VYNQtStyle::LightPalette().color(QPalette::Window).lightness(), 200);
  // Fixes the scale of Contrast(): black against white gives 21, the top of the usual contrast
  // ratio, and the 4.5 demanded above is measured on that same scale.
  EXPECT_NEAR(VYNQtStyle::Contrast(Qt::black, Qt::white), 21.0, 0.01);
}

}  // namespace
