// The headless dialog toolkit: control trees and their ownership, the controls' own rules
// (selector lists, editors, check buttons), titles from resource catalogs, windows and the
// application frame, delayed destruction of dialogs, snapshots, observers and the
// simulated user.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VYNApplicationFrame.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNMsgCatalog.h"
#include "VYNTestSupport.h"

namespace {

using Log = std::vector<std::string>;

// Copies the name into a std::string before the temporary returned by GetName dies, so a log entry
// stays valid after the control itself is gone. The destruction reports depend on that.
std::string NameOf(const VYNDialog* control) { return control->GetName().CastToCharPtr(); }

// Records what the toolkit reports, as "name event" lines.
class Recorder : public VYNDialogObserver {
 public:
  // The toolkit is handed the bare address of this object, so registration is tied to the object's
  // lifetime. A Recorder made halfway through a test sees nothing of what was created before it,
  // and several tests rely on that to keep their logs short.
  Recorder() { VYNDialogToolkit::AddObserver(this); }
  ~Recorder() override { VYNDialogToolkit::RemoveObserver(this); }
  // A copy would not pass through the registering constructor, yet its destructor would still ask
  // the toolkit to remove an address that was never added.
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void OnCreated(VYNDialog* control) override { log.push_back(NameOf(control) + " created"); }
  void OnDestroyed(VYNDialog* control) override { log.push_back(NameOf(control) + " destroyed"); }
  void OnChanged(VYNDialog* control, VYNDialogChange what) override {
    // Indexed by the numeric value of VYNDialogChange, so the eight names must stay in the order
    // of the enumerators. A new enumerator needs a name here too, or the lookup reads past the
    // array.
    static const char* const names[] = {"Title",     "Sensitivity", "Visibility", "Lines",
                                        "Selection", "Text",        "State",      "Layout"};
    log.push_back(NameOf(control) + " " + names[static_cast<int>(what)]);
  }
  Log log;
};

// Every test ends by destroying the frame, so that the main window and whatever was left
// under it are counted back.
class HostDialogTest : public vyntest::LiveObjectTest {
 protected:
  // Destroying the frame reaches only what hangs under the main window. A control made with a null
  // parent must be deleted by its test. The base TearDown comes last, after the controls are gone.
  void TearDown() override {
    VYNApplicationFrame::DestroyFrame();
    vyntest::LiveObjectTest::TearDown();
  }
  // Asks for the window anew on each call, because DestroyFrame leaves earlier pointers dangling.
  // GetFrame makes a fresh frame when there is none, so calling this after DestroyFrame brings a
  // new main window to life.
  static VYNDlgWindow* Main() { return VYNApplicationFrame::GetFrame()->GetMainWindow(); }
};

// A dialog with a callback that appends to a log for each notification of a control.
class Listener {
 public:
  explicit Listener(VYNDialog* dialog) : _dialog(dialog) {}
  // The callback holds a pointer to this Listener and its own copy of the entry, so the Listener
  // must still exist whenever the dialog can receive the notification. A null source stands for
  // any sender, which the user reach fixture uses.
  void Listen(VYNDialog* source, VYNNotification* notification, const std::string& entry) {
    _dialog->AddAnalyseNotificationCB(
        source, notification, [this, entry](VYNCommand*, VYNNotification*, void*) { log.push_back(entry); }, nullptr);
  }
  Log log;

 private:
  VYNDialog* _dialog;
};

// ---------------------------------------------------------------------------------------
// Trees, ownership, class kinds

TEST_F(HostDialogTest, ParentsOwnTheirChildrenAndDeleteThemLastMadeFirst) {
  auto* dialog = new VYNDlgDialog(Main(), "dialog");
  auto* frame = new VYNDlgFrame(dialog, "frame");
  auto* a = new VYNDlgLabel(frame, "a");
  new VYNDlgLabel(frame, "b");
  auto* c = new VYNDlgPushButton(dialog, "c");
  EXPECT_EQ(a->GetParent(), frame);
  EXPECT_EQ(a->GetFather(), frame) << "the father command is the parent";
  EXPECT_EQ(dialog->GetChildren(), (std::vector<VYNDialog*>{frame, c}));

  // Starts only here, so the five controls created above do not appear in the log.
  Recorder recorder;
  delete a;
  EXPECT_EQ(frame->GetChildren().size(), 1u) << "a child's destructor takes it out of its parent";
  new VYNDlgLabel(frame, "d");
  // At this point the dialog holds frame and c, and the frame holds b and d. Going backwards at
  // each level gives c first, then d and b, then the frame, and the dialog last, since a control
  // is reported after its children.
  delete dialog;
  EXPECT_EQ(recorder.log, (Log{"a destroyed", "d created", "c destroyed", "d destroyed", "b destroyed",
                               "frame destroyed", "dialog destroyed"}));
  EXPECT_TRUE(Main()->GetChildren().empty());
}

TEST_F(HostDialogTest, FindChildSearchesDepthFirstInCreationOrder) {
  auto* dialog = new VYNDlgDialog(Main(), "dialog");
  auto* frame = new VYNDlgFrame(dialog, "frame");
  auto* deep = new VYNDlgLabel(new VYNDlgFrame(frame, "inner"), "twin");
  new VYNDlgLabel(dialog, "twin");
  // The other "twin" is a direct child of the dialog but was created later. A breadth-first search
  // would find that one first, so getting the deeper label shows that the whole frame branch is
  // searched before its next sibling.
  EXPECT_EQ(dialog->FindChild("twin"), deep);
  EXPECT_EQ(dialog->FindChild("inner"), deep->GetParent());
  EXPECT_EQ(dialog->FindChild("dialog"), nullptr) << "the control itself is no child";
  EXPECT_EQ(dialog->FindChild("missing"), nullptr);
  // A null name is a legal question and finds nothing.
  EXPECT_EQ(dialog->FindChild(nullptr), nullptr);
}

TEST_F(HostDialogTest, ControlsRegisterTheirClassKinds) {
  auto* frm = new VYNFrmDialog(Main(), "frm");
  auto* remember = new VYNLqeRememberSizePositionDlg(Main(), "remember", 0, 0);
  auto* list = new VYNDlgSelectorList(frm, "list");
  // The first name in each list is the object's own class, which IsA must answer exactly. The
  // names after it are ancestors, and a list need not be complete: the one for the remembering
  // dialog stops at VYNDlgWindow.
  const std::vector<std::pair<VYNBaseUnknown*, std::vector<const char*>>> cases = {
      {Main(), {"VYNDlgMainWindow", "VYNDlgWindow", "VYNDialog", "VYNCommand", "VYNEventSubscriber"}},
      {frm, {"VYNFrmDialog", "VYNDlgDialog", "VYNDlgWindow", "VYNDialog", "VYNCommand"}},
      {remember, {"VYNLqeRememberSizePositionDlg", "VYNDlgDialog", "VYNDlgWindow"}},
      {list, {"VYNDlgSelectorList", "VYNDialog", "VYNCommand"}},
      {list->GetListSelectNotification(), {"VYNListSelectNotification", "VYNNotification"}},
      {frm->GetDiaCANCELNotification(), {"VYNDiaCANCELNotification", "VYNNotification"}},
  };
  for (const auto& [object, kinds] : cases) {
    SCOPED_TRACE(object->IsA());
    EXPECT_STREQ(object->IsA(), kinds.front());
    for (const char* kind : kinds) EXPECT_TRUE(object->IsAKindOf(kind)) << kind;
    // None of the objects is an editor. Without this negative check an IsAKindOf that always
    // answered true would pass.
    EXPECT_FALSE(object->IsAKindOf(VYNDlgEditor::ClassName()));
  }
  // Callers register callbacks with the pointer they get from the getter, so asking twice must
  // give the same object.
  EXPECT_EQ(list->GetListSelectNotification(), list->GetListSelectNotification()) << "one object per kind";
  // Compared as void pointers, so that two notifications of different static types can be checked
  // for being distinct objects.
  EXPECT_NE(static_cast<void*>(list->GetListSelectNotification()), list->GetListActivateNotification());
}

TEST_F(HostDialogTest, ControlsStartShownSensitiveAndInTheFirstGridCell) {
  auto* frame = new VYNDlgFrame(Main(), "frame", 0x10);
  EXPECT_EQ(frame->GetVisibility(), VYNDlgShow);
  EXPECT_EQ(frame->GetSensitivity(), VYNDlgEnable);
  EXPECT_EQ(frame->GetStyle(), 0x10u);
  EXPECT_EQ(frame->GetGridRow(), 0);
  EXPECT_EQ(frame->GetGridColumnSpan(), 1);
  // A row that was never configured answers 0, just like one that was switched off.
  EXPECT_EQ(frame->IsGridRowResizable(3), 0);

  // The five values are all different and are read back below in the order of the arguments: row,
  // column, column span, row span, justification. Two swapped fields would therefore show up.
  frame->SetGridConstraints(2, 3, 4, 5, 6);
  frame->SetGridRowResizable(1);
  // The second argument switches resizing off. Leaving it out, as in the row call above, switches
  // it on.
  frame->SetGridColumnResizable(2, 0);
  EXPECT_EQ((std::vector<int>{frame->GetGridRow(), frame->GetGridColumn(), frame->GetGridColumnSpan(),
                              frame->GetGridRowSpan(), frame->GetGridJustification()}),
            (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(frame->IsGridRowResizable(1), 1);
  EXPECT_EQ(frame->IsGridColumnResizable(2), 0);
}

TEST_F(HostDialogTest, TheFatherWindowIsTheNearestWindowAtOrAboveTheControl) {
  auto* dialog = new VYNDlgDialog(Main(), "dialog");
  auto* label = new VYNDlgLabel(new VYNDlgFrame(dialog, "frame"), "label");
  auto* orphan = new VYNDlgLabel(nullptr, "orphan");
  EXPECT_EQ(label->GetFatherWindow(), dialog);
  // The search starts at the control itself, so a window is its own father window. For the label
  // it passes over the frame, which is not a window, and stops at the dialog.
  EXPECT_EQ(dialog->GetFatherWindow(), dialog);
  EXPECT_EQ(Main()->GetFatherWindow(), Main());
  EXPECT_EQ(orphan->GetFatherWindow(), nullptr);
  // The orphan has no parent and so no owner. Destroying the frame in TearDown would not reach it.
  delete orphan;
}

TEST_F(HostDialogTest, TheFrameOwnsTheMainWindowAndEverythingUnderIt) {
  VYNDlgWindow* main = Main();
  EXPECT_EQ(main->GetName(), "MainWindow");
  EXPECT_STREQ(main->IsA(), "VYNDlgMainWindow");
  auto* label = new VYNDlgLabel(new VYNDlgDialog(main, "dialog"), "label");
  VYNApplicationFrame::DestroyFrame();
  // Both pointers dangle by now. They serve only as the question put to IsAlive and must not be
  // dereferenced.
  EXPECT_FALSE(VYNCommand::IsAlive(label));
  EXPECT_FALSE(VYNCommand::IsAlive(main));
  VYNApplicationFrame::DestroyFrame();  // harmless without a frame
  EXPECT_TRUE(Main()->GetChildren().empty()) << "a fresh frame has a fresh main window";
}

TEST_F(HostDialogTest, OpenWindowsListsLiveWindowsButTheMainOneInCreationOrder) {
  auto* first = new VYNFrmDialog(Main(), "first");
  auto* topLevel = new VYNDlgDialog(nullptr, "top-level");
  auto* nested = new VYNDlgDialog(first, "nested");
  // The order is that of creation and not of the tree: nested is a child of first, yet it comes
  // after topLevel. A window without a parent is listed as well.
  EXPECT_EQ(VYNDialogToolkit::OpenWindows(), (std::vector<VYNDlgWindow*>{first, topLevel, nested}));
  EXPECT_TRUE(VYNUser::Close(first));
  EXPECT_EQ(VYNDialogToolkit::OpenWindows().size(), 3u) << "closing notifies; the owner destroys";
  // Takes nested along as its child, which is why only topLevel is left in the list.
  delete first;
  EXPECT_EQ(VYNDialogToolkit::OpenWindows(), (std::vector<VYNDlgWindow*>{topLevel}));
  // Made with a null parent, so the test has to delete it.
  delete topLevel;
}

TEST_F(HostDialogTest, BuildOfTheRememberingDialogRestoresItsSizeAndPosition) {
  auto* dialog = new VYNLqeRememberSizePositionDlg(Main(), "remember", 0, 0);
  // Constructing the dialog restores nothing. The flag changes in Build, so code that needs the
  // restored geometry has to call Build first.
  EXPECT_FALSE(dialog->SizeAndPositionRestored());
  dialog->Build();
  EXPECT_TRUE(dialog->SizeAndPositionRestored());
}

// ---------------------------------------------------------------------------------------
// Notifications of the controls

TEST_F(HostDialogTest, ControlNotificationsReachTheDialogThroughTheFatherChain) {
  auto* dialog = new VYNDlgDialog(Main(), "dialog");
  auto* frame = new VYNDlgFrame(dialog, "frame");
  auto* button = new VYNDlgPushButton(frame, "button");
  auto* check = new VYNDlgCheckButton(frame, "check");
  auto* list = new VYNDlgSelectorList(frame, "list");
  list->SetLine("alpha");
  list->SetLine("beta");
  // The callbacks sit on the dialog, two levels above the controls. The frame in between has none,
  // so each notification must pass through it to be logged.
  Listener listener(dialog);
  listener.Listen(button, button->GetPushBActivateNotification(), "pressed");
  listener.Listen(check, check->GetChkBModifyNotification(), "toggled");
  listener.Listen(list, list->GetListSelectNotification(), "selected");
  listener.Listen(list, list->GetListActivateNotification(), "activated");

  EXPECT_TRUE(VYNUser::Press(button));
  EXPECT_TRUE(VYNUser::Toggle(check));
  EXPECT_EQ(check->GetState(), VYNDlgCheck);
  EXPECT_TRUE(VYNUser::Toggle(check));
  EXPECT_EQ(check->GetState(), VYNDlgUncheck);
  // One double click gives two entries, first the selection and then the activation. The Pick that
  // follows adds a single selection, so the log ends with selected, activated, selected.
  EXPECT_TRUE(VYNUser::DoubleClickText(list, "beta"));
  EXPECT_TRUE(VYNUser::Pick(list, 0));
  EXPECT_EQ(listener.log, (Log{"pressed", "toggled", "toggled", "selected", "activated", "selected"}));
  int row = -1;
  // The buffer has room for one row. The answer is the number of selected lines, and the row
  // written is 0, the one picked last.
  EXPECT_EQ(list->GetSelect(&row, 1), 1);
  EXPECT_EQ(row, 0);
}

TEST_F(HostDialogTest, SettingFromCodeRaisesNoNotificationButForNotifyOne) {
  auto* dialog = new VYNDlgDialog(Main(), "dialog");
  auto* check = new VYNDlgCheckButton(dialog, "check");
  auto* list = new VYNDlgSelectorList(dialog, "list");
  auto* editor = new VYNDlgEditor(dialog, "editor");
  Listener listener(dialog);
  listener.Listen(check, check->GetChkBModifyNotification(), "check modified");
  listener.Listen(list, list->GetListSelectNotification(), "list selected");
  listener.Listen(editor, editor->GetEditModifyNotification(), "editor modified");
  listener.Listen(editor, editor->GetEditSelectionChangeNotification(), "editor selection");

  check->SetState(VYNDlgCheck);
  list->SetLine("line");
  int row = 0;
  list->SetSelect(&row, 1);
  // The 1 passed to the editor's two setters raises no notification either, unlike the 1 given to
  // SetState and SetSelect further down.
  editor->SetText("text", 1);
  editor->SetSelection(0, 2, 1);
  dialog->SetTitle("title");
  EXPECT_TRUE(listener.log.empty());

  check->SetState(VYNDlgUncheck, 1);
  // Row 0 is already selected, so this notification comes from the notify argument and not from a
  // change of the selection.
  list->SetSelect(&row, 1, 1);
  EXPECT_EQ(listener.log, (Log{"check modified", "list selected"}));
}

TEST_F(HostDialogTest, AWindowSendsItsNotificationsStartingAtItself) {
  auto* owner = new VYNDlgDialog(Main(), "owner");
  auto* frm = new VYNFrmDialog(owner, "frm");
  // Both listeners register for OK but only this one sits on the sender. The walk begins at frm,
  // finds a match there and ends, so the owner's OK entry never appears. Cancel has no match on
  // frm and goes on to the owner.
  Listener onItself(frm);
  onItself.Listen(frm, frm->GetDiaOKNotification(), "OK on itself");
  onItself.Listen(frm, frm->GetWindCloseNotification(), "close on itself");
  Listener onOwner(owner);
  onOwner.Listen(frm, frm->GetDiaCANCELNotification(), "cancel on the owner");
  onOwner.Listen(frm, frm->GetDiaOKNotification(), "OK on the owner");

  EXPECT_TRUE(VYNUser::PressOK(frm));
  EXPECT_TRUE(VYNUser::PressCancel(frm));
  EXPECT_TRUE(VYNUser::Close(frm));
  EXPECT_EQ(onItself.log, (Log{"OK on itself", "close on itself"}));
  EXPECT_EQ(onOwner.log, Log{"cancel on the owner"}) << "the dialog's own match stops the walk";
}

// ---------------------------------------------------------------------------------------
// Delayed destruction of dialogs

TEST_F(HostDialogTest, ADialogDestroysItselfFromItsOwnCallbackAfterItReturns) {
  // The callback below captures these local pointers by reference. That holds because it runs
  // inside PressOK, while the test body is still on the stack.
  auto* frm = new VYNFrmDialog(Main(), "frm");
  auto* label = new VYNDlgLabel(frm, "label");
  auto* child = new VYNDlgDialog(frm, "child");
  Log log;
  frm->AddAnalyseNotificationCB(
      frm, frm->GetDiaOKNotification(),
      [&](VYNCommand*, VYNNotification*, void*) {
        child->RequestDelayedDestruction();  // deleted with its parent before the queue is flushed
        // The request only queues the dialog. Deleting it on the spot would destroy the object
        // whose callback is running, together with the label used on the next line.
        frm->RequestDelayedDestruction();
        label->SetTitle("still usable");
        log.push_back(label->GetTitle().ConvertToChar());
      },
      nullptr);
  // The queue has been worked off by the time the user action returns, so the checks below need no
  // extra flush.
  EXPECT_TRUE(VYNUser::PressOK(frm));
  EXPECT_EQ(log, Log{"still usable"});
  EXPECT_FALSE(VYNCommand::IsAlive(frm));
  EXPECT_FALSE(VYNCommand::IsAlive(label));
  EXPECT_TRUE(VYNDialogToolkit::OpenWindows().empty());
}

TEST_F(HostDialogTest, AQueuedChildDeletedWithItsParentLeavesTheQueue) {
  auto* owner = new VYNDlgDialog(Main(), "owner");
  auto* doomed = new VYNDlgDialog(Main(), "doomed");
  auto* child = new VYNDlgPushButton(doomed, "child");
  Recorder recorder;
  // Registered with a null source and the notification's class name instead of an object. It
  // therefore matches a button that does not exist yet, and the trigger can be created afterwards.
  owner->AddAnalyseNotificationCB(
      nullptr, "VYNPushBActivateNotification",
      [&](VYNCommand*, VYNNotification*, void*) {
        child->RequestDelayedDestruction();
        owner->RequestDelayedDestruction();
        // Deletes the queued child at once along with its parent. If its entry stayed in the
        // queue, the later flush would delete the child a second time.
        delete doomed;
      },
      nullptr);
  auto* trigger = new VYNDlgPushButton(owner, "trigger");
  EXPECT_TRUE(VYNUser::Press(trigger));
  // Exactly one "child destroyed", ahead of its parent, shows that the child was not deleted
  // twice. The owner and its trigger go after the callback has returned.
  EXPECT_EQ(recorder.log,
            (Log{"trigger created", "child destroyed", "doomed destroyed", "trigger destroyed", "owner destroyed"}));
}

// ---------------------------------------------------------------------------------------
// Selector lists

struct ListCase {
  const char* title;
  int selectedBefore;  // in the list "a", "b", "c"
  // Receives the list with the lines "a", "b", "c" and the selection already set, and may change
  // lines and selection alike.
  std::function<void(VYNDlgSelectorList*)> change;
  std::vector<std::string> lines;
  int selectedAfter;  // -1: nothing selected
};

TEST_F(HostDialogTest, SelectorListLinesAndTheSelection) {
  // SetLine inserts before the given row when its last argument is VYNDlgListInsert and otherwise
  // replaces that row. A row of -1 or one past the end appends in both modes. The selection
  // follows its line: with "b" selected at row 1, inserting at row 0 or 1 moves it to 2, while
  // inserting at row 2 leaves it at 1. Replacing the selected line drops the selection.
  const std::vector<ListCase> cases = {
      {"insert before the selected line moves it down",
       1,
       [](VYNDlgSelectorList* l) { l->SetLine("x", 0, VYNDlgListInsert); },
       {"x", "a", "b", "c"},
       2},
      {"insert at the selected row moves it down",
       1,
       [](VYNDlgSelectorList* l) { l->SetLine("x", 1, VYNDlgListInsert); },
       {"a", "x", "b", "c"},
       2},
      {"insert after the selected line keeps its row",
       1,
       [](VYNDlgSelectorList* l) { l->SetLine("x", 2, VYNDlgListInsert); },
       {"a", "b", "x", "c"},
       1},
      {"insert at -1 appends",
       1,
       [](VYNDlgSelectorList* l) { l->SetLine("x", -1, VYNDlgListInsert); },
       {"a", "b", "c", "x"},
       1},
      {"insert past the end appends",
       0,
       [](VYNDlgSelectorList* l) { l->SetLine("x", 9, VYNDlgListInsert); },
       {"a", "b", "c", "x"},
       0},
      {"replacing the selected line deselects it",
       1,
       [](VYNDlgSelectorList* l) { l->SetLine("x", 1); },
       {"a", "x", "c"},
       -1},
      {"replacing another line keeps the selection",
       1,
       [](VYNDlgSelectorList* l) { l->SetLine("x", 2, 0); },
       {"a", "b", "x"},
       1},
      {"replace at -1 appends", -1, [](VYNDlgSelectorList* l) { l->SetLine("x"); }, {"a", "b", "c", "x"}, -1},
      {"replace past the end appends",
       2,
       [](VYNDlgSelectorList* l) { l->SetLine("x", 3, 0); },
       {"a", "b", "c", "x"},
       2},
      {"clearing removes the lines and the selection", 0, [](VYNDlgSelectorList* l) { l->ClearLine(); }, {}, -1},
      {"ClearSelect keeps the lines", 2, [](VYNDlgSelectorList* l) { l->ClearSelect(); }, {"a", "b", "c"}, -1},
      {"selecting a text selects its first line",
       -1,
       [](VYNDlgSelectorList* l) {
         // Now rows 1 and 3 both hold "b". The first text asked for, "zz", matches no line, so the
         // second one decides, and the lower of its two rows wins.
         l->SetLine("b");
         VYNUnicodeString texts[] = {"zz", "b"};
         l->SetSelect(texts, 2);
       },
       {"a", "b", "c", "b"},
       1},
      {"the first row that exists is selected",
       0,
       [](VYNDlgSelectorList* l) {
         // Rows -1 and 7 lie outside 0..2 and are skipped. Row 2 is the first that exists, so it
         // is taken and the valid row 1 after it is ignored: at most one line is selected.
         int rows[] = {-1, 7, 2, 1};
         l->SetSelect(rows, 4);
       },
       {"a", "b", "c"},
       2},
      {"a missing row clears the selection",
       1,
       [](VYNDlgSelectorList* l) {
         // One past the last row. Asking for a row that does not exist removes the old selection
         // instead of keeping it.
         int row = 3;
         l->SetSelect(&row, 1);
       },
       {"a", "b", "c"},
       -1},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.title);
    auto* list = new VYNDlgSelectorList(Main(), "list");
    for (const char* line : {"a", "b", "c"}) list->SetLine(line);
    int selected = c.selectedBefore;
    // A selectedBefore of -1 needs no call, since a new list has nothing selected.
    if (selected >= 0) list->SetSelect(&selected, 1);
    c.change(list);
    std::vector<std::string> lines;
    for (int row = 0; row < list->GetLineCount(); ++row) {
      VYNUnicodeString text;
      EXPECT_EQ(list->GetLine(text, row), 1);
      lines.push_back(text.ConvertToChar());
    }
    EXPECT_EQ(lines, c.lines);
    // The starting values double as expected results. When nothing is selected GetSelect leaves
    // its outputs alone, so row stays -1, which equals selectedAfter, and the text stays
    // "untouched".
    int row = -1;
    VYNUnicodeString text = "untouched";
    const int count = list->GetSelect(&row, 1);
    // The overload for texts has to agree with the one for rows: the text it writes is compared
    // with the expected line at the selected row.
    list->GetSelect(&text, 1);
    EXPECT_EQ(count, c.selectedAfter < 0 ? 0 : 1);
    EXPECT_EQ(list->GetSelectCount(), count);
    EXPECT_EQ(row, c.selectedAfter);
    const std::string expectedText =
        c.selectedAfter < 0 ? "untouched" : c.lines[static_cast<std::size_t>(c.selectedAfter)];
    EXPECT_EQ(text.ConvertToChar(), expectedText);
    // Each case gets a list of its own, so no lines or selection carry over to the next one.
    delete list;
  }
}

TEST_F(HostDialogTest, GetLineOfAMissingRowAnswersNothing) {
  auto* list = new VYNDlgSelectorList(Main(), "list");
  list->SetLine("only");
  // Covers a negative row, the first row past the single line, and one further out.
  for (int row : {-1, 1, 5}) {
    VYNUnicodeString text = "stale";
    EXPECT_EQ(list->GetLine(text, row), 0) << row;
    // A missing row empties the output instead of leaving "stale" in it. GetSelect behaves the
    // other way round and leaves its outputs as they were, so callers must not treat the two
    // alike.
    EXPECT_EQ(text, "") << row;
  }
}

TEST_F(HostDialogTest, GetSelectWithNothingSelectedLeavesTheOutputsUntouched) {
  auto* list = new VYNDlgSelectorList(Main(), "list");
  list->SetLine("a");
  // Marker values that no row number in this test equals, so an unwanted write would be noticed.
  int rows[2] = {42, 43};
  VYNUnicodeString texts[2] = {"keep", "these"};
  EXPECT_EQ(list->GetSelect(rows, 2), 0);
  EXPECT_EQ(list->GetSelect(texts, 2), 0);
  EXPECT_EQ(rows[0], 42);
  EXPECT_EQ(texts[0], "keep");
  int row = 0;
  list->SetSelect(&row, 1);
  EXPECT_EQ(list->GetSelect(rows, 2), 1);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[1], 43) << "one line at most is written";
  // With no buffer at all the call still answers the number of selected lines, so it can be used
  // just to count. The cast picks the overload for rows, because a bare nullptr would fit the one
  // for texts equally well.
  EXPECT_EQ(list->GetSelect(static_cast<int*>(nullptr), 0), 1);
}

TEST_F(HostDialogTest, SelectingWhatDoesNotExistWithNotifyStillNotifiesAnEmptySelection) {
  struct Case {
    const char* title;
    std::vector<const char*> lines;
    std::function<void(VYNDlgSelectorList*)> select;
  };
  const std::vector<Case> cases = {
      {"line 0 of an empty list",
       {},
       [](VYNDlgSelectorList* l) {
         int row = 0;
         l->SetSelect(&row, 1, 1);
       }},
      {"a row past the end",
       {"a", "b"},
       [](VYNDlgSelectorList* l) {
         int row = 2;
         l->SetSelect(&row, 1, 1);
       }},
      {"a text no line holds",
       {"a", "b"},
       [](VYNDlgSelectorList* l) {
         VYNUnicodeString text = "c";
         l->SetSelect(&text, 1, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto* dialog = new VYNDlgDialog(Main(), "dialog");
    auto* list = new VYNDlgSelectorList(dialog, "list");
    for (const char* line : c.lines) list->SetLine(line);
    // Selects row 1 first, so that the count has to fall from 1 to 0. The empty list has no line
    // that could be selected.
    if (!c.lines.empty()) {
      int row = 1;
      list->SetSelect(&row, 1);
    }
    std::vector<int> countsSeen;
    // Reads the count from inside the callback, which shows that the selection is already cleared
    // when the notification goes out, and not some time later.
    dialog->AddAnalyseNotificationCB(
        list, list->GetListSelectNotification(),
        [&](VYNCommand*, VYNNotification*, void*) { countsSeen.push_back(list->GetSelectCount()); }, nullptr);
    c.select(list);
    // One entry with the value 0 means exactly one notification, sent with nothing selected.
    EXPECT_EQ(countsSeen, std::vector<int>{0});
    delete dialog;
  }
}

// ---------------------------------------------------------------------------------------
// Editors

int verifyCalls = 0;
// Accepts every proposal and counts the calls. The counter is shared by the whole file, so each
// case has to set it back to 0 before it starts.
int CountingVerify(const VYNUnicodeString&, void*) {
  ++verifyCalls;
  return 1;
}

TEST_F(HostDialogTest, EditorSetTextKeepsTheSelectionClampedAndNeverVerifies) {
  struct Case {
    const char* title;
    int start, end;
    const char* text;
    int expectedStart, expectedEnd;
  };
  // The first text, "hello world", has 11 characters. With 2..8 selected, the new text "hello" has
  // only 5, so the end is cut to 5 and the start stays at 2. With 6..11 and "hey", both ends lie
  // past 3 and meet there as a caret.
  const std::vector<Case> cases = {
      {"a longer text keeps it", 6, 11, "hello world, again", 6, 11},
      {"a text ending inside it cuts its end", 2, 8, "hello", 2, 5},
      {"a text ending before it leaves a caret at the end", 6, 11, "hey", 3, 3},
      {"an empty text leaves the caret at 0", 4, 4, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto* dialog = new VYNDlgDialog(Main(), "dialog");
    auto* editor = new VYNDlgEditor(dialog, "editor");
    Listener listener(dialog);
    listener.Listen(editor, editor->GetEditModifyNotification(), "modified");
    listener.Listen(editor, editor->GetEditSelectionChangeNotification(), "selection");
    verifyCalls = 0;
    // Installed before the first SetText, so that both calls from code would be counted if either
    // of them asked the callback.
    editor->SetVerifyCallback(CountingVerify, nullptr);
    editor->SetText("hello world");
    editor->SetSelection(c.start, c.end);
    editor->SetText(c.text);
    int start = -1;
    int end = -1;
    editor->GetSelection(start, end);
    EXPECT_EQ(start, c.expectedStart);
    EXPECT_EQ(end, c.expectedEnd);
    EXPECT_EQ(editor->GetText(), c.text);
    EXPECT_EQ(verifyCalls, 0);
    // Although the selection may have been cut by the new text, neither a modification nor a
    // selection change is notified.
    EXPECT_TRUE(listener.log.empty());
    delete dialog;
  }
}

TEST_F(HostDialogTest, EditorSetSelectionIsOrderedAndClamped) {
  auto* editor = new VYNDlgEditor(Main(), "editor");
  editor->SetText("héllo");  // five characters
  // Each pair holds the positions asked for and those expected. They are put in order and limited
  // to 0..5: 99 and -1 become -1..99 and then 0..5. Positions count characters. The accented
  // letter takes two bytes in UTF-8, so a limit in bytes would give 6.
  const std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> cases = {
      {{1, 3}, {1, 3}}, {{4, 2}, {2, 4}}, {{-3, 2}, {0, 2}}, {{2, 99}, {2, 5}}, {{99, -1}, {0, 5}}, {{5, 5}, {5, 5}}};
  for (const auto& [asked, expected] : cases) {
    editor->SetSelection(asked.first, asked.second);
    int start = -1;
    int end = -1;
    editor->GetSelection(start, end);
    EXPECT_EQ(std::make_pair(start, end), expected) << asked.first << ".." << asked.second;
  }
}

// What the verify callback saw: the proposed text, the editor's text and selection then.
struct Verification {
  std::string proposed;
  std::string current;
  // This is already the selection the edit would leave, while the text is still the old one.
  // Typing one letter at position 1 of "ab" is recorded with the text "ab" and the caret at 2.
  int start;
  int end;
  // Lets EXPECT_EQ compare whole vectors of these records, with all four members taking part.
  bool operator==(const Verification&) const = default;
};

struct VerifyProbe {
  // Must be set before the first keystroke, because ProbeVerify dereferences it without a check.
  VYNDlgEditor* editor = nullptr;
  std::vector<Verification> seen;
  std::string refuseWhenHolding;  // refuses proposals holding this text
};

// The data pointer must be the address of a VerifyProbe. The proposal is recorded before the
// decision, so refused edits show up in seen as well. Returning 0 refuses the edit and 1 accepts
// it.
int ProbeVerify(const VYNUnicodeString& proposed, void* data) {
  auto* probe = static_cast<VerifyProbe*>(data);
  int start = -1;
  int end = -1;
  probe->editor->GetSelection(start, end);
  const std::string text = proposed.ConvertToChar();
  probe->seen.push_back({text, probe->editor->GetText().ConvertToChar(), start, end});
  // Emptiness is tested first because find locates an empty string in any text. Without that test
  // the default probe would refuse everything.
  if (!probe->refuseWhenHolding.empty() && text.find(probe->refuseWhenHolding) != std::string::npos) return 0;
  return 1;
}

// A dialog with one editor, a listener for its two notifications and a probe as verify callback.
// The editor and the dialog keep pointers to the probe and the listener. Both are members, so they
// outlive TearDown, which destroys the controls.
class HostEditorTypingTest : public HostDialogTest {
 protected:
  void SetUp() override {
    HostDialogTest::SetUp();
    dialog = new VYNDlgDialog(Main(), "dialog");
    editor = new VYNDlgEditor(dialog, "editor");
    // Built here and not as a plain member, since a Listener needs the dialog, which exists only
    // once SetUp has made it.
    listener = std::make_unique<Listener>(dialog);
    listener->Listen(editor, editor->GetEditModifyNotification(), "modified");
    listener->Listen(editor, editor->GetEditSelectionChangeNotification(), "selection");
    probe.editor = editor;
    editor->SetVerifyCallback(ProbeVerify, &probe);
  }
  std::pair<int, int> Selection() const {
    int start = -1;
    int end = -1;
    editor->GetSelection(start, end);
    return {start, end};
  }
  VYNDlgDialog* dialog = nullptr;
  VYNDlgEditor* editor = nullptr;
  std::unique_ptr<Listener> listener;
  VerifyProbe probe;
};

TEST_F(HostEditorTypingTest, EachKeystrokeIsVerifiedWithTheAfterEditSelectionThenNotified) {
  editor->SetText("ab");
  editor->SetSelection(1, 1);
  EXPECT_TRUE(VYNUser::Type(editor, "Xé"));
  // The caret starts at 1 in "ab". X gives "aXb" with the caret at 2, and the next letter gives
  // "aXéb" with the caret at 3. Each keystroke is verified by itself, against the text the one
  // before it left.
  EXPECT_EQ(probe.seen, (std::vector<Verification>{{"aXb", "ab", 2, 2}, {"aXéb", "aXb", 3, 3}}));
  EXPECT_EQ(editor->GetText(), "aXéb");
  EXPECT_EQ(Selection(), std::make_pair(3, 3));
  EXPECT_EQ(listener->log, (Log{"modified", "selection", "modified", "selection"}));

  probe.seen.clear();
  listener->log.clear();
  // Given backwards, 3 and 0 select the first three characters "aXé". The single Z replaces them,
  // which leaves "Zb" with the caret at 1.
  EXPECT_TRUE(VYNUser::Select(editor, 3, 0));
  EXPECT_TRUE(VYNUser::Type(editor, "Z"));
  EXPECT_EQ(probe.seen, (std::vector<Verification>{{"Zb", "aXéb", 1, 1}})) << "a keystroke replaces the selection";
  // The leading entry comes from Select, which notifies because it is a user action. The fixture's
  // own SetSelection calls add nothing.
  EXPECT_EQ(listener->log, (Log{"selection", "modified", "selection"}));
}

TEST_F(HostEditorTypingTest, ARefusedKeystrokeRestoresTheSelectionAndTypingGoesOn) {
  editor->SetText("12");
  editor->SetSelection(0, 1);
  probe.refuseWhenHolding = "!";
  // One refused keystroke is enough for the answer false, although the "a" after it is accepted
  // and changes the text.
  EXPECT_FALSE(VYNUser::Type(editor, "!a"));
  // With 0..1 selected in "12", the "!" proposes "!2" and is refused. The selection goes back to
  // 0..1, so "a" proposes "a2". Had the caret stayed at 1, the proposal would have been "1a2".
  EXPECT_EQ(probe.seen, (std::vector<Verification>{{"!2", "12", 1, 1}, {"a2", "12", 1, 1}}))
      << "after the refusal the second keystroke starts from the restored selection";
  EXPECT_EQ(editor->GetText(), "a2");
  EXPECT_EQ(listener->log, (Log{"modified", "selection"}));

  listener->log.clear();
  editor->SetSelection(2, 2);
  // Repeats the refusal with a bare caret at the end of the text. Text, caret and log must all
  // stay as they were.
  EXPECT_FALSE(VYNUser::Type(editor, "!"));
  EXPECT_EQ(Selection(), std::make_pair(2, 2));
  EXPECT_EQ(editor->GetText(), "a2");
  EXPECT_TRUE(listener->log.empty());
}

TEST_F(HostEditorTypingTest, EraseDeletesTheSelectionOrTheCharacterBeforeTheCaret) {
  editor->SetText("abcd");
  editor->SetSelection(1, 3);
  EXPECT_TRUE(VYNUser::Erase(editor));
  EXPECT_EQ(editor->GetText(), "ad");
  EXPECT_EQ(Selection(), std::make_pair(1, 1));
  EXPECT_TRUE(VYNUser::Erase(editor));
  EXPECT_EQ(editor->GetText(), "d");
  // Erasing 1..3 of "abcd" removes "bc" and leaves the caret at 1. The second call has no
  // selection and removes the "a" before the caret, which leaves "d" with the caret at 0.
  EXPECT_EQ(probe.seen, (std::vector<Verification>{{"ad", "abcd", 1, 1}, {"d", "ad", 0, 0}}));
  EXPECT_FALSE(VYNUser::Erase(editor)) << "nothing before the caret";
  EXPECT_EQ(probe.seen.size(), 2u) << "nor anything to verify";

  editor->SetText("xy");
  editor->SetSelection(2, 2);
  // Set only after the text is in place. Erasing the "y" proposes "x", which the probe now
  // refuses.
  probe.refuseWhenHolding = "x";
  EXPECT_FALSE(VYNUser::Erase(editor)) << "a refused erase";
  EXPECT_EQ(editor->GetText(), "xy");
  EXPECT_EQ(Selection(), std::make_pair(2, 2));
  // Two pairs for the two erases that went through. The one at the start of the text and the
  // refused one add nothing.
  EXPECT_EQ(listener->log, (Log{"modified", "selection", "modified", "selection"}));
}

TEST_F(HostEditorTypingTest, APasteIsOneVerifiedEditWithTheCaretAfterTheText) {
  editor->SetText("abcd");
  // Given backwards, so the selection is 1..3. The pasted text has five characters and replaces
  // "bc", which puts the caret at 1 + 5 = 6.
  editor->SetSelection(3, 1);
  EXPECT_TRUE(VYNUser::Paste(editor, "X Y.é"));
  EXPECT_EQ(probe.seen, (std::vector<Verification>{{"aX Y.éd", "abcd", 6, 6}}))
      << "one call with the whole text, the selection replaced, the caret after the text";
  EXPECT_EQ(editor->GetText(), "aX Y.éd");
  EXPECT_EQ(Selection(), std::make_pair(6, 6));
  EXPECT_EQ(listener->log, (Log{"modified", "selection"}));

  probe.seen.clear();
  listener->log.clear();
  probe.refuseWhenHolding = "!";
  EXPECT_FALSE(VYNUser::Paste(editor, "ok!"));
  EXPECT_EQ(probe.seen.size(), 1u);
  EXPECT_EQ(editor->GetText(), "aX Y.éd") << "a refused paste changes nothing";
  EXPECT_EQ(Selection(), std::make_pair(6, 6));
  EXPECT_FALSE(VYNUser::Paste(editor, "")) << "an empty paste is no edit";
  // Still the one call for the refused paste, so the empty one never reached the verify callback.
  EXPECT_EQ(probe.seen.size(), 1u);
  EXPECT_TRUE(listener->log.empty());
}

TEST_F(HostEditorTypingTest, WithoutAVerifyCallbackEveryKeystrokeIsAccepted) {
  // Takes away the probe installed by SetUp. A null callback means that nothing is asked.
  editor->SetVerifyCallback(nullptr, nullptr);
  EXPECT_TRUE(VYNUser::Type(editor, "ok"));
  EXPECT_EQ(editor->GetText(), "ok");
  EXPECT_TRUE(VYNUser::MoveCaret(editor, 1));
  // A position past the two characters is refused for a user action, whereas SetSelection from
  // code would limit it to the end.
  EXPECT_FALSE(VYNUser::MoveCaret(editor, 3));
  EXPECT_FALSE(VYNUser::Select(editor, -1, 1));
  // The caret is where the last accepted action put it. The two refused ones did not move it.
  EXPECT_EQ(Selection(), std::make_pair(1, 1));
}

// ---------------------------------------------------------------------------------------
// The simulated user refuses what a user could not do

// A dialog with one control of each kind inside a frame, and a listener for all their
// notifications.
class HostUserReachTest : public HostDialogTest {
 protected:
  void SetUp() override {
    HostDialogTest::SetUp();
    dialog = new VYNFrmDialog(Main(), "dialog");
    frame = new VYNDlgFrame(dialog, "frame");
    button = new VYNDlgPushButton(frame, "button");
    check = new VYNDlgCheckButton(frame, "check");
    list = new VYNDlgSelectorList(frame, "list");
    // A single line, so row 0 can be picked and row 1 is the first that does not exist. Likewise
    // the four characters of "text" make 5 an invalid position.
    list->SetLine("a");
    editor = new VYNDlgEditor(frame, "editor");
    editor->SetText("text");
    listener = std::make_unique<Listener>(dialog);
    for (VYNNotification* n :
         {button->GetPushBActivateNotification(), check->GetChkBModifyNotification(), list->GetListSelectNotification(),
          list->GetListActivateNotification(), editor->GetEditModifyNotification(),
          editor->GetEditSelectionChangeNotification(), dialog->GetDiaOKNotification(),
          dialog->GetDiaCANCELNotification(), dialog->GetWindCloseNotification()}) {
      // The null source accepts any sender, and the class name of the notification becomes the
      // entry. An empty log therefore means that none of the nine kinds listed here was raised.
      listener->Listen(nullptr, n, n->IsA());
    }
  }
  struct Action {
    const char* name;
    VYNDialog* control;  // the control acted on
    // Reads the fixture's pointers when it is called and not when the table is built, and may be
    // run more than once.
    std::function<bool()> act;
  };
  // Every action on every control; each answers what the user action answered.
  std::vector<Action> Actions() {
    return {{"Press", button, [this] { return VYNUser::Press(button); }},
            {"Toggle", check, [this] { return VYNUser::Toggle(check); }},
            {"Pick", list, [this] { return VYNUser::Pick(list, 0); }},
            {"PickText", list, [this] { return VYNUser::PickText(list, "a"); }},
            {"DoubleClick", list, [this] { return VYNUser::DoubleClick(list, 0); }},
            {"DoubleClickText", list, [this] { return VYNUser::DoubleClickText(list, "a"); }},
            {"MoveCaret", editor, [this] { return VYNUser::MoveCaret(editor, 1); }},
            {"Select", editor, [this] { return VYNUser::Select(editor, 0, 2); }},
            {"Type", editor, [this] { return VYNUser::Type(editor, "x"); }},
            {"Erase", editor,
             [this] {
               // Erase needs a character before the caret, and the actions run earlier may have
               // left the caret or a selection elsewhere. Setting it from code raises no
               // notification, so the log shows just what Erase did.
               editor->SetSelection(2, 2);
               return VYNUser::Erase(editor);
             }},
            {"Close", dialog, [this] { return VYNUser::Close(dialog); }},
            {"PressOK", dialog, [this] { return VYNUser::PressOK(dialog); }},
            {"PressCancel", dialog, [this] { return VYNUser::PressCancel(dialog); }}};
  }
  VYNFrmDialog* dialog = nullptr;
  VYNDlgFrame* frame = nullptr;
  VYNDlgPushButton* button = nullptr;
  VYNDlgCheckButton* check = nullptr;
  VYNDlgSelectorList* list = nullptr;
  VYNDlgEditor* editor = nullptr;
  std::unique_ptr<Listener> listener;
};

TEST_F(HostUserReachTest, EveryActionWorksOnUsableControls) {
  // The actions run one after another on the same controls. Close comes before the two button
  // presses and they still work, because closing a dialog only notifies.
  for (const Action& action : Actions()) {
    listener->log.clear();
    EXPECT_TRUE(action.act()) << action.name;
    EXPECT_FALSE(listener->log.empty()) << action.name;
  }
}

TEST_F(HostUserReachTest, NothingHappensWhenTheControlOrAnAncestorIsInsensitiveOrHidden) {
  // Each entry blocks in a different place: at the control, at its parent, or at the top of the
  // tree. For Close, PressOK and PressCancel the parent is the main window.
  const std::vector<std::pair<const char*, std::function<void(VYNDialog*)>>> blocks = {
      {"the control insensitive", [](VYNDialog* control) { control->SetSensitivity(VYNDlgDisable); }},
      {"the control hidden", [](VYNDialog* control) { control->SetVisibility(VYNDlgHide); }},
      {"its parent insensitive", [](VYNDialog* control) { control->GetParent()->SetSensitivity(VYNDlgDisable); }},
      {"the main window hidden", [](VYNDialog*) { Main()->SetVisibility(VYNDlgHide); }},
  };
  for (const auto& [title, block] : blocks) {
    for (const Action& action : Actions()) {
      SCOPED_TRACE(std::string(title) + ": " + action.name);
      // The Erase action sets its caret to 2 from code even though the user action is then
      // refused. Starting from 2..2 keeps that from appearing as a difference between the
      // snapshots.
      editor->SetSelection(2, 2);
      const std::string before = VYNDialogToolkit::Snapshot(Main());
      block(action.control);
      listener->log.clear();
      EXPECT_FALSE(action.act());
      EXPECT_TRUE(listener->log.empty());
      // Undoes the block on every control it could have touched, including the main window.
      // Without this the next action would be refused because of a leftover, and the snapshot
      // would differ by the block itself. The vector type is spelled out because the pointers have
      // different classes.
      for (VYNDialog* control : std::vector<VYNDialog*>{Main(), dialog, frame, button, check, list, editor}) {
        control->SetSensitivity(VYNDlgEnable);
        control->SetVisibility(VYNDlgShow);
      }
      EXPECT_EQ(VYNDialogToolkit::Snapshot(Main()), before) << "nothing changed";
    }
  }
}

TEST_F(HostUserReachTest, RowsTextsAndPositionsThatDoNotExistAreRefused) {
  const std::vector<std::pair<const char*, std::function<bool()>>> refused = {
      {"Pick -1", [this] { return VYNUser::Pick(list, -1); }},
      {"Pick past the end", [this] { return VYNUser::Pick(list, 1); }},
      {"PickText missing", [this] { return VYNUser::PickText(list, "zz"); }},
      {"DoubleClick past the end", [this] { return VYNUser::DoubleClick(list, 4); }},
      {"DoubleClickText missing", [this] { return VYNUser::DoubleClickText(list, "zz"); }},
      {"MoveCaret past the end", [this] { return VYNUser::MoveCaret(editor, 5); }},
      {"MoveCaret negative", [this] { return VYNUser::MoveCaret(editor, -1); }},
      {"Select past the end", [this] { return VYNUser::Select(editor, 1, 5); }},
      {"null button", [] { return VYNUser::Press(nullptr); }},
      {"null window", [] { return VYNUser::Close(nullptr); }},
  };
  // A null control or window is answered with false, in the same way as a row or position that
  // does not exist.
  for (const auto& [title, action] : refused) EXPECT_FALSE(action()) << title;
  EXPECT_TRUE(listener->log.empty());
  // A refused pick must not leave a selection behind, even one that went without a notification.
  EXPECT_EQ(list->GetSelectCount(), 0);
}

// ---------------------------------------------------------------------------------------
// Titles from resource catalogs

// A button whose resource catalogs are given per level.
class VYNDLTResourcedFrame : public VYNDlgFrame {
 public:
  VYNDLTResourcedFrame(VYNDialog* parent, const char* name, std::vector<std::string> iCatalogs)
      : VYNDlgFrame(parent, name), catalogs(std::move(iCatalogs)) {}
  // An empty name tells the lookup that there are no more levels, so any level outside the vector
  // answers "". The pointer returned for a valid level belongs to the string in catalogs and holds
  // until that vector is changed.
  const char* GetResourceFilename(int level) const override {
    if (level < 0 || level >= static_cast<int>(catalogs.size())) return "";
    return catalogs[static_cast<std::size_t>(level)].c_str();
  }
  std::vector<std::string> catalogs;
};

class HostDialogTitleTest : public HostDialogTest {
 protected:
  void SetUp() override {
    HostDialogTest::SetUp();
    // A catalog that exists but has no keys, as opposed to a name for which no file is written at
    // all. The cases below use both.
    catalogs.Write("rsc/VYNDLTEmpty.json", "{}");
    // "Button.Title" stands here and in the dialog's catalog with different values, so the title
    // found tells which catalog answered.
    catalogs.Write("rsc/VYNDLTSecond.json", R"({"Button.Title": "from the second level", "Other.Title": "x"})");
    catalogs.Write("rsc/VYNDLTDialog.json", R"({"Button.Title": "from the dialog", "Label.Title": "Étiquette"})");
    // Puts the temporary directory ahead of the other roots, and the catalogs are then found by
    // name under its rsc directory.
    VYNCatalogRoots::Prepend(catalogs.Path());
  }
  void TearDown() override {
    // The root has to be withdrawn here, since the directory is a member of the fixture and goes
    // away soon after TearDown.
    VYNCatalogRoots::Remove(catalogs.Path());
    HostDialogTest::TearDown();
  }
  vyntest::TempDir catalogs;
};

TEST_F(HostDialogTitleTest, TitlesAreLookedUpThroughTheLevelsOfEachAncestor) {
  struct Case {
    const char* title;
    std::vector<std::string> dialogCatalogs;
    std::vector<std::string> frameCatalogs;
    const char* control;
    std::string expected;
  };
  // The key is the control's name followed by ".Title". The lookup begins at the nearest parent,
  // tries its levels 0, 1 and so on until an empty name, and then moves to the next ancestor. With
  // the levels "" and "VYNDLTSecond" the frame's search ends at level 0, so the dialog's catalog
  // answers. A missing file, by contrast, does not end the levels.
  const std::vector<Case> cases = {
      {"the frame's second level",
       {"VYNDLTDialog"},
       {"VYNDLTEmpty", "VYNDLTSecond"},
       "Button",
       "from the second level"},
      {"the frame names none: the dialog's", {"VYNDLTDialog"}, {}, "Button", "from the dialog"},
      {"an empty level ends the frame's levels", {"VYNDLTDialog"}, {"", "VYNDLTSecond"}, "Button", "from the dialog"},
      {"a missing catalog is passed over",
       {"VYNDLTDialog"},
       {"VYNDLTMissing", "VYNDLTSecond"},
       "Button",
       "from the second level"},
      {"the key is the control's own name", {"VYNDLTDialog"}, {"VYNDLTSecond"}, "Label", "Étiquette"},
      {"no catalog holds the key", {"VYNDLTEmpty"}, {"VYNDLTSecond"}, "Label", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto* dialog = new VYNDLTResourcedFrame(Main(), "dialog", c.dialogCatalogs);
    auto* frame = new VYNDLTResourcedFrame(dialog, "frame", c.frameCatalogs);
    auto* control = new VYNDlgLabel(frame, c.control);
    EXPECT_EQ(control->GetTitle().ConvertToChar(), c.expected);
    delete dialog;
  }
}

TEST_F(HostDialogTitleTest, AnExplicitTitleWinsEvenWhenEmpty) {
  auto* dialog = new VYNDLTResourcedFrame(Main(), "dialog", {"VYNDLTDialog"});
  auto* button = new VYNDlgPushButton(dialog, "Button");
  EXPECT_EQ(button->GetTitle(), "from the dialog");
  button->SetTitle("Explicit");
  EXPECT_EQ(button->GetTitle(), "Explicit");
  // An empty title that was set must be kept apart from one that was never set. If the two were
  // treated alike, the button would fall back to "from the dialog".
  button->SetTitle("");
  EXPECT_EQ(button->GetTitle(), "");
  // The base class names no catalog even at level 0, so a control that does not override the
  // method adds nothing to the lookup. Wrapping the answer as a std::string compares contents and
  // not pointers.
  EXPECT_EQ(VYNDialog(nullptr, "plain").GetResourceFilename(0), std::string());
}

// ---------------------------------------------------------------------------------------
// Snapshots and observers

TEST_F(HostDialogTest, ASnapshotShowsTheTreeAndTheStateOfEachControl) {
  auto* dialog = new VYNFrmDialog(Main(), "Browser");
  // The quotes here, the backslash in a list line and the newline in the editor's text check that
  // each quoted value is escaped and stays on one line.
  dialog->SetTitle("Dictionary \"browser\"");
  auto* frame = new VYNDlgFrame(dialog, "Frame");
  auto* list = new VYNDlgSelectorList(frame, "Types");
  for (const char* line : {"Length", "Mass", "Back\\slash"}) list->SetLine(line);
  int row = 1;
  list->SetSelect(&row, 1);
  new VYNDlgSelectorList(frame, "Empty");
  auto* editor = new VYNDlgEditor(frame, "Formula");
  editor->SetText("x = 1\ny");
  editor->SetSelection(2, 5);
  editor->SetSensitivity(VYNDlgDisable);
  auto* check = new VYNDlgCheckButton(dialog, "Sorted");
  check->SetTitle("Sorted");
  check->SetState(VYNDlgCheck);
  check->SetVisibility(VYNDlgHide);
  new VYNDlgCheckButton(dialog, "Plain");
  new VYNDlgPushButton(dialog, "Go");
  // One line per control, indented by two spaces per level: class, name and quoted title, then
  // "insensitive" or "hidden" only where that applies, then the state of its kind. The selected
  // line stands in brackets, a list without lines shows "(empty)", and a plain button adds
  // nothing.
  EXPECT_EQ(VYNDialogToolkit::Snapshot(dialog),
            "VYNFrmDialog Browser \"Dictionary \\\"browser\\\"\"\n"
            "  VYNDlgFrame Frame \"\"\n"
            "    VYNDlgSelectorList Types \"\" lines: \"Length\" [\"Mass\"] \"Back\\\\slash\"\n"
            "    VYNDlgSelectorList Empty \"\" lines: (empty)\n"
            "    VYNDlgEditor Formula \"\" insensitive text: \"x = 1\\ny\" selection: 2..5\n"
            "  VYNDlgCheckButton Sorted \"Sorted\" hidden on\n"
            "  VYNDlgCheckButton Plain \"\" off\n"
            "  VYNDlgPushButton Go \"\"\n");
  EXPECT_EQ(VYNDialogToolkit::Snapshot(nullptr), "");
}

TEST_F(HostDialogTest, ObserversSeeEveryChangeAfterItHappened) {
  Recorder recorder;
  auto* dialog = new VYNDlgDialog(Main(), "dialog");
  auto* list = new VYNDlgSelectorList(dialog, "list");
  auto* editor = new VYNDlgEditor(dialog, "editor");
  auto* check = new VYNDlgCheckButton(dialog, "check");
  // Drops the four creation entries, so the steps start from an empty log.
  recorder.log.clear();

  // Each step with what it reports.
  const std::vector<std::pair<std::function<void()>, Log>> steps = {
      {[&] { dialog->SetTitle("t"); }, {"dialog Title"}},
      {[&] { dialog->SetTitle("t"); }, {}},
      {[&] { list->SetSensitivity(VYNDlgDisable); }, {"list Sensitivity"}},
      {[&] { list->SetSensitivity(VYNDlgDisable); }, {}},
      {[&] { list->SetVisibility(VYNDlgHide); }, {"list Visibility"}},
      {[&] { list->SetLine("a"); }, {"list Lines"}},
      {[&] {
         int row = 0;
         list->SetSelect(&row, 1);
       },
       {"list Selection"}},
      {[&] { list->SetLine("b", 0); }, {"list Lines", "list Selection"}},
      {[&] { list->ClearLine(); }, {"list Lines"}},
      {[&] { editor->SetText("abc"); }, {"editor Text"}},
      {[&] { editor->SetSelection(3, 3); }, {"editor Selection"}},
      {[&] { editor->SetText("a"); }, {"editor Text", "editor Selection"}},
      {[&] { editor->SetFirstLine(2); }, {"editor Layout"}},
      {[&] { check->SetState(VYNDlgCheck); }, {"check State"}},
      {[&] { check->SetGridConstraints(1, 0, 1, 1, 0); }, {"check Layout"}},
      {[&] { EXPECT_TRUE(VYNUser::Toggle(check)); }, {"check State"}},
      {[&] {
         // The editor was never disabled, so this call reports nothing and the two entries come
         // from Type alone.
         editor->SetSensitivity(VYNDlgEnable);
         EXPECT_TRUE(VYNUser::Type(editor, "b"));
       },
       {"editor Text", "editor Selection"}},
      {[&] { new VYNDlgLabel(dialog, "label"); }, {"label created"}},
      {[&] { delete dialog; },
       {"label destroyed", "check destroyed", "editor destroyed", "list destroyed", "dialog destroyed"}},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Cleared before each step, so that a mismatch is charged to the step that caused it.
    recorder.log.clear();
    steps[i].first();
    EXPECT_EQ(recorder.log, steps[i].second) << "step " << i;
  }
}

TEST_F(HostDialogTest, AnObserverMayRemoveItselfWhileItIsTold) {
  class Leaving : public VYNDialogObserver {
   public:
    void OnChanged(VYNDialog*, VYNDialogChange) override {
      ++told;
      // Changes the toolkit's set of observers while it is going through them. The round in
      // progress must survive that and still reach the observers that come later.
      VYNDialogToolkit::RemoveObserver(this);
    }
    int told = 0;
  } leaving;
  // Fetched before any observer is registered, so the creation of the main window does not get
  // into the log.
  VYNDlgWindow* main = Main();
  VYNDialogToolkit::AddObserver(&leaving);
  // Added a second time on purpose. The count must still be 1, so a single removal has to be
  // enough to end all further calls.
  VYNDialogToolkit::AddObserver(&leaving);
  // Registered after the one that leaves, so it is the observer that would be skipped if the
  // removal upset the round. It must see both title changes.
  Recorder staying;
  auto* label = new VYNDlgLabel(main, "label");
  label->SetTitle("one");
  label->SetTitle("two");
  EXPECT_EQ(leaving.told, 1);
  EXPECT_EQ(staying.log, (Log{"label created", "label Title", "label Title"}));
}

}  // namespace
