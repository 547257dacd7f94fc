// The formula editor: its internal text, the undo/redo log recorded word by word with its
// availability notification, the changed-since-first-set test, insertion with the caret
// marker, the caret, the link to a browser dialog, and its two events.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "VYNCallbackManager.h"
#include "VYNCommand.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQEditorDlgTestAccess.h"
#include "VYNTestSupport.h"

namespace {

using Access = VYNLQEditorDlgTestAccess;
using Texts = std::vector<std::string>;

// Both logs and both flags of an editor, compared at once.
struct LogState {
  Texts undo;
  Texts redo;
  int undoAvailable = 0;
  int redoAvailable = 0;
  bool operator==(const LogState&) const = default;
};

// GoogleTest finds this overload by argument type and uses it when a comparison fails. Logs print
// oldest entry first and the flags as two digits, undo before redo, for example: undo {"A" "B" }
// redo {"C" } flags 11.
void PrintTo(const LogState& state, std::ostream* out) {
  auto list = [out](const Texts& texts) {
    *out << '{';
    for (const std::string& text : texts) *out << '"' << text << "\" ";
    *out << '}';
  };
  *out << "undo ";
  list(state.undo);
  *out << " redo ";
  list(state.redo);
  *out << " flags " << state.undoAvailable << state.redoAvailable;
}

// The flags are read from the editor's own notification object, so they hold the values last
// stored there whether or not anything was sent. That is what lets tests check them after calls
// that must stay silent.
LogState StateOf(const VYNLQEditorDlg& editor) {
  const VYNLqeUndoRedoAvailabilityChanged* flags = editor.GetUndoRedoAvailNotification();
  // The braces fill LogState in declaration order. Both logs have one type and both flags another,
  // so swapped entries would still compile.
  return {Access::UndoLog(editor), Access::RedoLog(editor), flags->_undoAvailable, flags->_redoAvailable};
}

// One delivery of the availability notification to the editor's parent command.
struct Sent {
  int undoAvailable;
  int redoAvailable;
  std::string shown;  // the editor's displayed text when it arrived
  // Kept only to compare identity; the record doesn't own it.
  VYNNotification* object;
};

// An embedding dialog's window with a formula editor in it, whose parent command is a
// receiver that records every availability notification.
class EditorTest : public vyntest::LiveObjectTest {
 protected:
  void SetUp() override {
    LiveObjectTest::SetUp();
    _window = new VYNDlgDialog(nullptr, "formula");
    _receiver = new VYNCommand(nullptr, "receiver");
    _editor = MakeEditor("editor");
  }

  void TearDown() override {
    // The window goes while the receiver, the editor's father, still exists. The base's TearDown
    // comes last, after the objects made by this fixture have been deleted.
    delete _window;
    delete _receiver;
    LiveObjectTest::TearDown();
  }

  VYNLQEditorDlg* MakeEditor(const char* name) {
    auto* editor = new VYNLQEditorDlg(_window, name, 0);
    // The editor is built on the window but then gets the receiver as its father, which makes the
    // receiver the parent command its notifications reach.
    editor->SetFather(_receiver);
    // Every editor made here reports into the same _sent, so a test with several editors must
    // clear it before it counts.
    _receiver->AddAnalyseNotificationCB(
        editor, "VYNLqeUndoRedoAvailabilityChanged",
        [this, editor](VYNCommand*, VYNNotification* notification, void*) {
          auto* flags = static_cast<VYNLqeUndoRedoAvailabilityChanged*>(notification);
          // The values are copied at delivery because the editor sends the same object again with
          // new flags; a stored pointer alone would show only the latest state. The displayed text
          // is also read now, to reveal whether it changed before or after the notification.
          _sent.push_back(
              {flags->_undoAvailable, flags->_redoAvailable, editor->GetText().ConvertToChar(), notification});
        },
        nullptr);
    return editor;
  }

  // Shows and sets `text` as an embedding dialog loads a formula, caret at the end.
  void Load(const std::string& text) {
    // SetText changes only what is displayed and SetInternalText only the internal text and its
    // log, so loading a formula takes both calls.
    _editor->SetText(text, 0);
    // A new step with the clear flag leaves exactly {text} in the undo log, an empty redo log and
    // both flags 0, whatever the test did before. Tests can therefore call Load again midway.
    _editor->SetInternalText(text, 1, 0, 1);
    _editor->SetCurseur(-1);
    // Setting the text has just notified; dropping that record lets tests count from zero.
    _sent.clear();
  }

  std::string Shown() const { return _editor->GetText().ConvertToChar(); }
  std::string Internal() const { return _editor->GetInternalText().ConvertToChar(); }

  VYNDlgDialog* _window = nullptr;
  VYNCommand* _receiver = nullptr;
  VYNLQEditorDlg* _editor = nullptr;
  std::vector<Sent> _sent;
};

// One action on the editor and everything that must hold after it.
struct Step {
  std::string action;
  std::function<void(VYNLQEditorDlg*)> act;
  bool typed;  // a user edit: its notifications go out inside the verify hook, before the toolkit shows it
  std::string shown;
  std::string internal;
  LogState state;
  int notifications;  // sent by this step
};

// Steps build on each other: each starts from the text, logs and caret the previous one left.
// `sent` must be the fixture's live vector, since it grows while act runs and the difference in
// size is the number of notifications for the step.
void RunSteps(VYNLQEditorDlg* editor, const std::vector<Sent>& sent, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.action);
    const std::size_t before = sent.size();
    step.act(editor);
    EXPECT_EQ(editor->GetText().ConvertToChar(), step.shown);
    EXPECT_EQ(editor->GetInternalText().ConvertToChar(), step.internal);
    EXPECT_EQ(StateOf(*editor), step.state);
    // A wrong count ends the run here, because the later steps start from this one's state and the
    // checks below read sent.back().
    ASSERT_EQ(static_cast<int>(sent.size() - before), step.notifications);
    // With nothing sent by this step, sent.back() would be an earlier step's record, or would not
    // exist at all.
    if (step.notifications == 0) continue;
    EXPECT_EQ(sent.back().undoAvailable, step.state.undoAvailable);
    EXPECT_EQ(sent.back().redoAvailable, step.state.redoAvailable);
    // Undo and Redo show the text before they notify.
    for (std::size_t i = before; i < sent.size() && !step.typed; ++i) EXPECT_EQ(sent[i].shown, step.shown);
  }
}

// The lambda keeps the pointer and not a copy, so the text must outlive the step; string literals
// do.
std::function<void(VYNLQEditorDlg*)> Typing(const char* text) {
  return [text](VYNLQEditorDlg* editor) { EXPECT_TRUE(VYNUser::Type(editor, text)); };
}
void UndoIt(VYNLQEditorDlg* editor) { editor->Undo(); }
void RedoIt(VYNLQEditorDlg* editor) { editor->Redo(); }

// --- A new editor and its notification ------------------------------------------------------

TEST_F(EditorTest, ANewEditorAnswersItsDisplayedTextAndHasNothingToUndoOrRedo) {
  // Only the displayed text is set. GetInternalText then answers that text, and the undo log stays
  // empty because nothing has been recorded.
  _editor->SetText("x = 1", 0);
  EXPECT_EQ(Internal(), "x = 1");
  EXPECT_EQ(_editor->ContainsChanges(), 0);
  EXPECT_EQ(StateOf(*_editor), LogState{});
  // With both logs empty, Undo and Redo change neither text nor flags and send nothing.
  _editor->Undo();
  _editor->Redo();
  EXPECT_EQ(Shown(), "x = 1");
  EXPECT_EQ(StateOf(*_editor), LogState{});
  EXPECT_TRUE(_sent.empty());

  // The editor is the toolkit's editor control to class-kind queries, and verifies edits itself.
  EXPECT_STREQ(_editor->IsA(), "VYNDlgEditor");
  EXPECT_EQ(_editor->GetVerifyCallback(), &EditorVerifyCallback);
  // The hook is a free function and gets its editor through the client data; with null there it
  // returns 0.
  EXPECT_EQ(_editor->GetVerifyClientData(), _editor);
}

TEST_F(EditorTest, TheAvailabilityNotificationIsOneObjectOfItsOwnClassKindSentAgainAndAgain) {
  VYNLqeUndoRedoAvailabilityChanged* notification = _editor->GetUndoRedoAvailNotification();
  ASSERT_NE(notification, nullptr);
  EXPECT_STREQ(notification->IsA(), "VYNLqeUndoRedoAvailabilityChanged");
  EXPECT_EQ(notification->IsAKindOf(VYNNotification::ClassName()), 1);
  const VYNMetaObject* meta = fct_RetrieveMetaObject("VYNLqeUndoRedoAvailabilityChanged");
  ASSERT_EQ(meta, notification->GetMetaObject());
  EXPECT_EQ(meta->Base(), VYNNotification::MetaObject());
  EXPECT_STREQ(meta->ParentName(), "VYNNull");
  EXPECT_STREQ(meta->Framework(), "Morvane");

  Load("a");
  // Two entries in the log give Undo and then Redo something to move, so the loop below sees
  // notifications from several different operations.
  _editor->SetInternalText("a b", 1, 0, 0);
  _editor->Undo();
  _editor->Redo();
  // Without a record the loop below would pass without checking anything.
  ASSERT_FALSE(_sent.empty());
  for (const Sent& sent : _sent) EXPECT_EQ(sent.object, notification);
  EXPECT_EQ(notification->GetRefCount(), 1u) << "sending must neither keep nor drop a reference";
}

TEST_F(EditorTest, EachNotifyingReachesTheParentOnceAndThenTheEditorItself) {
  std::vector<std::string> order;
  _receiver->AddAnalyseNotificationCB(
      _editor, "VYNLqeUndoRedoAvailabilityChanged",
      [&order](VYNCommand*, VYNNotification*, void*) { order.push_back("parent"); }, nullptr);
  _editor->AddAnalyseNotificationCB(
      _editor, "VYNLqeUndoRedoAvailabilityChanged",
      [&order](VYNCommand*, VYNNotification*, void*) { order.push_back("editor"); }, nullptr);
  // A single recording is one delivery, which the parent command sees first and the editor second.
  // The fixture's own callback on the receiver stays registered beside the two added here.
  _editor->SetInternalText("a", 1, 0, 1);
  EXPECT_EQ(order, Texts({"parent", "editor"}));
}

// --- SetInternalText --------------------------------------------------------------------------

TEST_F(EditorTest, ClearingTheLogLeavesTheTextAsItsOnlyStepAndNotifiesOnce) {
  _editor->SetInternalText("T", 1, 0, 1);
  // The only entry is the present text itself. Nothing older exists, so undo is unavailable
  // although the log isn't empty.
  EXPECT_EQ(StateOf(*_editor), (LogState{{"T"}, {}, 0, 0}));
  ASSERT_EQ(_sent.size(), 1u);
  EXPECT_EQ(Internal(), "T");
}

TEST_F(EditorTest, ClearingAlsoEmptiesTheRedoLogAndResetsBothFlagsBeforeItNotifies) {
  Load("A");
  _editor->SetInternalText("B", 1, 0, 0);
  _editor->SetInternalText("C", 1, 0, 0);
  // Undo moves the last entry to the redo log: {A, B, C} becomes {A, B} and {C}, and both flags
  // are 1. The clearing call below thus has something to reset on each side.
  _editor->Undo();
  ASSERT_EQ(StateOf(*_editor), (LogState{{"A", "B"}, {"C"}, 1, 1}));
  _sent.clear();

  _editor->SetInternalText("U", 1, 0, 1);
  EXPECT_EQ(StateOf(*_editor), (LogState{{"U"}, {}, 0, 0}));
  ASSERT_EQ(_sent.size(), 1u);
  EXPECT_EQ(_sent[0].undoAvailable, 0);
  EXPECT_EQ(_sent[0].redoAvailable, 0);
  // The redo log was emptied by the clearing call, so this finds nothing and the text stays "U".
  _editor->Redo();
  EXPECT_EQ(Internal(), "U");
}

struct RecordCase {
  const char* name;
  Texts seed;  // recorded first: the first entry clears the log
  const char* text;
  // These three flags go to SetInternalText in this order. The other two act only together with
  // newStep: clear without it leaves the log as it was.
  unsigned char newStep;
  unsigned char replaceLast;
  unsigned char clear;
  Texts undo;
  int undoAvailable;
  int notifications;
};

TEST_F(EditorTest, SetInternalTextRecordsAStepByItsFlagsAndTheLogItFinds) {
  // In this table the undo flag is 1 exactly when two entries remain, the older one being what
  // Undo returns to. An empty log and a log holding an empty text differ: without newStep, {}
  // stays {}, but {""} becomes {"", "B"}. Recording the text that is already last adds nothing and
  // sends nothing.
  const std::vector<RecordCase> cases = {
      {"a step on a new editor", {}, "A", 1, 0, 0, {"A"}, 0, 1},
      {"a second step makes undo available", {"A"}, "B", 1, 0, 0, {"A", "B"}, 1, 1},
      {"no step keeps the log", {"A"}, "B", 0, 0, 0, {"A"}, 0, 0},
      {"no step on an empty log records nothing", {}, "B", 0, 0, 0, {}, 0, 0},
      {"no step after an empty formula still records", {""}, "B", 0, 0, 0, {"", "B"}, 1, 1},
      {"the last step again is no step", {"A", "B"}, "B", 1, 0, 0, {"A", "B"}, 1, 0},
      {"replacing the last step", {"A", "B"}, "C", 1, 1, 0, {"A", "C"}, 1, 1},
      {"replacing the only step", {"A"}, "C", 1, 1, 0, {"C"}, 0, 1},
      {"clearing needs a step", {"A", "B"}, "C", 0, 0, 1, {"A", "B"}, 1, 0},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new editor for each case, because some cases need a log in which nothing was ever
    // recorded.
    VYNLQEditorDlg* editor = MakeEditor("case");
    // The clear flag goes only with the first seed; on a later one it would wipe the earlier
    // seeds.
    for (std::size_t i = 0; i < c.seed.size(); ++i) editor->SetInternalText(c.seed[i], 1, 0, i == 0 ? 1 : 0);
    // Seeding notifies too, so its records are dropped to count only the call under test.
    _sent.clear();
    editor->SetInternalText(c.text, c.newStep, c.replaceLast, c.clear);
    EXPECT_EQ(Access::UndoLog(*editor), c.undo);
    EXPECT_EQ(editor->GetUndoRedoAvailNotification()->_undoAvailable, c.undoAvailable);
    EXPECT_EQ(static_cast<int>(_sent.size()), c.notifications);
    EXPECT_EQ(editor->GetInternalText(), c.text) << "the internal text is set in every case";
    delete editor;
  }
}

// --- Typing, undo and redo --------------------------------------------------------------------

TEST_F(EditorTest, TypingRecordsAWholeWordAtItsSeparatorAndUndoAndRedoWalkTheWords) {
  Load("F");
  // Letters wait until a separator ends the word, so "x" and the blank become one entry, "Fx ",
  // and one Undo removes both. The blank sends two notifications, one for the redo flush and one
  // for the recording. Undo and Redo that move a step also send two each, while a Redo with
  // nothing undone sends none.
  RunSteps(_editor, _sent,
           {
               // Every change flushes the redo log, which notifies; the letter records nothing.
               {"type x", Typing("x"), true, "Fx", "Fx", {{"F"}, {}, 0, 0}, 1},
               {"type a blank", Typing(" "), true, "Fx ", "Fx ", {{"F", "Fx "}, {}, 1, 0}, 2},
               {"undo", UndoIt, false, "F", "F", {{"F"}, {"Fx "}, 0, 1}, 2},
               // The present is the last step already: redo does not append it twice.
               {"redo", RedoIt, false, "Fx ", "Fx ", {{"F", "Fx "}, {}, 1, 0}, 2},
               {"redo with nothing undone", RedoIt, false, "Fx ", "Fx ", {{"F", "Fx "}, {}, 1, 0}, 0},
           });
}

TEST_F(EditorTest, AFormulaStartingEmptyRecordsItsFirstLetterAndUndoStopsAtTheEmptyText) {
  // The last step is the empty text, so the first letter is recorded at once, while "b" waits for
  // the blank. The redo log grows at its end, {"ab ", "a"}, and Redo takes from that end, which
  // brings steps back in reverse order of undoing. Undo at the first step still moves that entry
  // across, leaving the undo log empty, and the next Redo brings it back.
  Load("");
  RunSteps(_editor, _sent,
           {
               {"type a", Typing("a"), true, "a", "a", {{"", "a"}, {}, 1, 0}, 2},
               {"type b", Typing("b"), true, "ab", "ab", {{"", "a"}, {}, 1, 0}, 1},
               {"type a blank", Typing(" "), true, "ab ", "ab ", {{"", "a", "ab "}, {}, 1, 0}, 2},
               {"undo the word", UndoIt, false, "a", "a", {{"", "a"}, {"ab "}, 1, 1}, 2},
               {"undo the letter", UndoIt, false, "", "", {{""}, {"ab ", "a"}, 0, 1}, 2},
               // Nothing older than the present: the text stays and the redo flag keeps its value.
               {"undo past the first step", UndoIt, false, "", "", {{}, {"ab ", "a", ""}, 0, 1}, 1},
               {"redo into an empty log", RedoIt, false, "", "", {{""}, {"ab ", "a"}, 1, 1}, 1},
               {"redo the letter", RedoIt, false, "a", "a", {{"", "a"}, {"ab "}, 1, 1}, 2},
               {"redo the word", RedoIt, false, "ab ", "ab ", {{"", "a", "ab "}, {}, 1, 0}, 2},
           });
}

TEST_F(EditorTest, EveryTypedChangeEmptiesTheRedoLogAndSaysRedoIsUnavailable) {
  Load("a = ");
  // "b" is only a letter and records nothing; ";" ends the word and records "a = b;" as one step.
  ASSERT_TRUE(VYNUser::Type(_editor, "b;"));
  _editor->Undo();
  ASSERT_EQ(StateOf(*_editor), (LogState{{"a = "}, {"a = b;"}, 0, 1}));
  // The caret goes back to the end so that the next keystroke is appended after "a = ".
  _editor->SetCurseur(-1);
  _sent.clear();

  ASSERT_TRUE(VYNUser::Type(_editor, "c"));
  // "c" ends no word, so the undo log gains nothing. The one notification comes from emptying the
  // redo log.
  EXPECT_EQ(StateOf(*_editor), (LogState{{"a = "}, {}, 0, 0}));
  ASSERT_EQ(_sent.size(), 1u);
  EXPECT_EQ(_sent[0].redoAvailable, 0);

  // Even with nothing to flush, the keystroke notifies.
  ASSERT_TRUE(VYNUser::Erase(_editor));
  // Erasing "c" brings the text back to the last step, "a = ", which is not recorded twice. Only
  // the flush notifies, so the count goes from 1 to 2.
  EXPECT_EQ(_sent.size(), 2u);
  EXPECT_EQ(Internal(), "a = ");
}

struct WordEndCase {
  const char* name;
  const char* typed;
  bool endsWord;
};
// Cases print by name, so that test listings stay the same from run to run.
void PrintTo(const WordEndCase& c, std::ostream* out) { *out << c.name; }

// Each character runs as a test of its own on a new window and editor, so no log carries over from
// one to the next.
class WordEndTest : public EditorTest, public ::testing::WithParamInterface<WordEndCase> {};

TEST_P(WordEndTest, TypingTheCharacterAfterAWordRecordsAStepOnlyForAWordEnd) {
  const WordEndCase& c = GetParam();
  // The seed must not be empty: after an empty last step even a letter is recorded, and the cases
  // that expect no step would fail.
  Load("ab");
  ASSERT_TRUE(VYNUser::Type(_editor, c.typed));
  const std::string typed = std::string("ab") + c.typed;
  EXPECT_EQ(Internal(), typed);
  EXPECT_EQ(Access::UndoLog(*_editor), c.endsWord ? Texts({"ab", typed}) : Texts({"ab"}));
  EXPECT_EQ(_editor->GetUndoRedoAvailNotification()->_undoAvailable, c.endsWord ? 1 : 0);
}

// Operators are not all alike: "<", ">" and "=" end a word, but "+", "-", "*" and "/" do not, so
// "ab+" stays one unfinished word. The last two cases are single characters of two and three UTF-8
// bytes. The case names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Characters, WordEndTest,
    ::testing::Values(WordEndCase{"Blank", " ", true}, WordEndCase{"Tab", "\t", true},
                      WordEndCase{"LineFeed", "\n", true}, WordEndCase{"CarriageReturn", "\r", true},
                      WordEndCase{"Less", "<", true}, WordEndCase{"Greater", ">", true},
                      WordEndCase{"Equals", "=", true}, WordEndCase{"Dot", ".", true},
                      WordEndCase{"Semicolon", ";", true}, WordEndCase{"DoubleQuote", "\"", true},
                      WordEndCase{"Backslash", "\\", true}, WordEndCase{"OpenBrace", "{", true},
                      WordEndCase{"CloseBrace", "}", true}, WordEndCase{"OpenParen", "(", true},
                      WordEndCase{"CloseParen", ")", true}, WordEndCase{"Letter", "x", false},
                      WordEndCase{"Digit", "1", false}, WordEndCase{"Underscore", "_", false},
                      WordEndCase{"Hash", "#", false}, WordEndCase{"Plus", "+", false},
                      WordEndCase{"Minus", "-", false}, WordEndCase{"Star", "*", false},
                      WordEndCase{"Comma", ",", false}, WordEndCase{"Colon", ":", false},
                      WordEndCase{"Slash", "/", false}, WordEndCase{"Bracket", "[", false},
                      WordEndCase{"Apostrophe", "'", false}, WordEndCase{"Backquote", "`", false},
                      WordEndCase{"AccentedLetter", "\xC3\xA9", false}, WordEndCase{"CjkCharacter", "\xE6\x97\xA5", false}),
    [](const ::testing::TestParamInfo<WordEndCase>& tested) { return std::string(tested.param.name); });

TEST_F(EditorTest, TheVerifyHookRecordsAtTheStartOfTheTextAndNowhereBeforeIt) {
  // Without an editor as client data the hook returns 0; the calls with an editor below return 1.
  EXPECT_EQ(EditorVerifyCallback("x", nullptr), 0);

  // Erasing the first character leaves the caret at 0: a step.
  Load("ab");
  // With the caret at 1, the erase removes "a" and leaves "b" with the caret at 0. No separator is
  // involved; the start of the text alone makes it a step.
  ASSERT_TRUE(VYNUser::MoveCaret(_editor, 1));
  ASSERT_TRUE(VYNUser::Erase(_editor));
  EXPECT_EQ(Access::UndoLog(*_editor), Texts({"ab", "b"}));

  // A selection from 0 that does not end there looks before the text: never a word end, not
  // even when the text begins with one.
  Load("ab");
  _editor->SetSelection(0, 2);
  // The hook is called directly, so the selection 0 to 2 is still in place when it runs. The
  // internal text becomes " b" although no step is recorded.
  EXPECT_EQ(EditorVerifyCallback(" b", _editor), 1);
  EXPECT_EQ(Access::UndoLog(*_editor), Texts({"ab"}));
  EXPECT_EQ(Internal(), " b");
}

TEST_F(EditorTest, TheVerifyHookLeavesTheRedoLogAloneWhenTheTextDoesNotChange) {
  Load("a b");
  _editor->SetInternalText("a b c", 1, 0, 0);
  // Undo leaves "a b" as the present and "a b c" to redo. The hook then gets the same "a b", which
  // counts as no change, so the redo log must survive.
  _editor->Undo();
  _sent.clear();
  EXPECT_EQ(EditorVerifyCallback("a b", _editor), 1);
  EXPECT_EQ(StateOf(*_editor), (LogState{{"a b"}, {"a b c"}, 0, 1}));
  EXPECT_TRUE(_sent.empty());
}

// --- The 100-entry cap --------------------------------------------------------------------------

TEST_F(EditorTest, TheUndoLogKeepsTheLast99RecordingsAndHoldsAtAHundredAfterAnUntrimmedRedo) {
  _editor->SetInternalText("t0", 1, 0, 1);
  for (int i = 1; i < 100; ++i) _editor->SetInternalText("t" + std::to_string(i), 1, 0, 0);
  Texts undo = Access::UndoLog(*_editor);
  // The hundred recordings t0 to t99 leave 99 entries: the one that brings the log to 100 drops
  // the oldest, t0.
  ASSERT_EQ(undo.size(), 99u);
  EXPECT_EQ(undo.front(), "t1");
  EXPECT_EQ(undo.back(), "t99");

  _editor->Undo();
  // Undo moved t99 away and left t1 to t98, so "u" makes 99 again and nothing is dropped.
  // Recording through SetInternalText leaves the redo log alone, so t99 can still be redone below.
  _editor->SetInternalText("u", 1, 0, 0);
  ASSERT_EQ(Access::UndoLog(*_editor).size(), 99u);
  // A present that is not the last step: Redo appends it without trimming.
  _editor->SetInternalText("v", 0, 0, 0);
  _editor->Redo();
  undo = Access::UndoLog(*_editor);
  // Redo first appends the unrecorded "v" without trimming, 99 to 100, then t99, which makes 101
  // and drops t1. The log now runs from t2 to t98, followed by u, v and t99.
  ASSERT_EQ(undo.size(), 100u);
  EXPECT_EQ(undo.front(), "t2");
  EXPECT_EQ(Texts(undo.end() - 3, undo.end()), Texts({"u", "v", "t99"}));

  _editor->SetInternalText("w", 1, 0, 0);
  undo = Access::UndoLog(*_editor);
  // A recording drops one entry at most: "w" makes 101, t2 goes, and the log stays at 100 instead
  // of returning to 99.
  ASSERT_EQ(undo.size(), 100u);
  EXPECT_EQ(undo.front(), "t3");
  EXPECT_EQ(undo.back(), "w");
}

// --- Recording mode -----------------------------------------------------------------------------

TEST_F(EditorTest, WithRecordingOffTheLogsAndFlagsFreezeAndSwitchingItOnRecordsThePresent) {
  Load("A");
  _editor->SetInternalText("B", 1, 0, 0);
  _editor->SetInternalText("C", 1, 0, 0);
  _editor->Undo();
  const LogState frozen{{"A", "B"}, {"C"}, 1, 1};
  ASSERT_EQ(StateOf(*_editor), frozen);
  _editor->SetCurseur(-1);
  _sent.clear();

  // From here neither typing, Undo, Redo, a flush nor a clearing SetInternalText may touch the
  // logs, the flags or the notification count. Typing a word with its blank is included because it
  // would otherwise both flush and record.
  _editor->SetUndoRedoMode(0);
  ASSERT_TRUE(VYNUser::Type(_editor, "x "));
  _editor->Undo();
  _editor->Redo();
  _editor->FlushRedoLog();
  _editor->SetInternalText("Bx y", 1, 0, 1);
  EXPECT_EQ(StateOf(*_editor), frozen);
  // Undo and Redo did nothing, so the typed text is still shown. SetInternalText changed only the
  // internal text, hence "Bx " here and "Bx y" below.
  EXPECT_EQ(Shown(), "Bx ");
  EXPECT_EQ(Internal(), "Bx y") << "the internal text is still set";
  EXPECT_TRUE(_sent.empty());

  _editor->SetUndoRedoMode(1);
  // The present, "Bx y", differs from the last step "B" and is appended, with one notification.
  // The redo log keeps "C", since switching the mode on does not flush it.
  EXPECT_EQ(StateOf(*_editor), (LogState{{"A", "B", "Bx y"}, {"C"}, 1, 1}));
  EXPECT_EQ(_sent.size(), 1u);
  _editor->SetUndoRedoMode(1);
  EXPECT_EQ(_sent.size(), 1u) << "the present is the last step already";
}

// --- ContainsChanges ------------------------------------------------------------------------------

struct ChangesCase {
  const char* name;
  std::function<void(VYNLQEditorDlg*)> act;
  int changed;
};

TEST_F(EditorTest, ContainsChangesComparesWithTheFirstTextSetOrShown) {
  // The comparison is by content and not by history: typing a letter and erasing it answers 0
  // again. The text to compare with is the first one set, or the one on display when the first
  // edit comes.
  const std::vector<ChangesCase> cases = {
      {"a letter typed after the first text",
       [](VYNLQEditorDlg* e) {
         e->SetText("a", 0);
         e->SetInternalText("a", 1, 0, 0);
         e->SetCurseur(-1);
         VYNUser::Type(e, "b");
       },
       1},
      {"the letter erased again",
       [](VYNLQEditorDlg* e) {
         e->SetText("a", 0);
         e->SetInternalText("a", 1, 0, 0);
         e->SetCurseur(-1);
         VYNUser::Type(e, "b");
         VYNUser::Erase(e);
       },
       0},
      {"typing into a text that was only shown",
       [](VYNLQEditorDlg* e) {
         // No internal text is set here, so the displayed "abc" must serve as the first text when
         // the edit arrives.
         e->SetText("abc", 0);
         e->SetCurseur(-1);
         VYNUser::Type(e, "d");
       },
       1},
      {"typing and erasing in a text that was only shown",
       [](VYNLQEditorDlg* e) {
         e->SetText("abc", 0);
         e->SetCurseur(-1);
         VYNUser::Type(e, "d");
         VYNUser::Erase(e);
       },
       0},
      {"a later cleared log keeps the first text",
       [](VYNLQEditorDlg* e) {
         e->SetInternalText("a", 1, 0, 1);
         // The second call empties the log down to "b", but the text compared with is still "a",
         // so the editor counts as changed.
         e->SetInternalText("b", 1, 0, 1);
       },
       1},
      {"back at the first text",
       [](VYNLQEditorDlg* e) {
         e->SetInternalText("a", 1, 0, 1);
         e->SetInternalText("b", 1, 0, 0);
         e->Undo();
       },
       0},
  };
  for (const ChangesCase& c : cases) {
    SCOPED_TRACE(c.name);
    VYNLQEditorDlg* editor = MakeEditor("case");
    // Before any text is set or shown there is nothing to differ from, so the answer is 0.
    EXPECT_EQ(editor->ContainsChanges(), 0);
    c.act(editor);
    EXPECT_EQ(editor->ContainsChanges(), c.changed);
    delete editor;
  }
}

// --- AddText and ReplaceTextAsEdit ------------------------------------------------------------------

struct AddCase {
  const char* name;
  const char* text;
  // Selection bounds and the caret count characters, not bytes. Equal bounds mean a caret without
  // a selection.
  int start;
  int end;
  const char* added;
  const char* result;
  int caret;
};

TEST_F(EditorTest, AddTextReplacesTheSelectionOrInsertsAtTheCaretAndPlacesTheCaretAtTheMarker) {
  // The marker is taken out of the inserted text and the caret goes where it stood; without one
  // the caret ends after the insertion. Over "def" in "abc def", "g(" plus the marker puts it at 4
  // + 2 = 6. In the last case two characters of 2 and 3 bytes give way to two of 3 bytes each, and
  // the caret is at 2, not at 6.
  const std::vector<AddCase> cases = {
      {"a function with the marker into an empty editor", "", 0, 0, "f(Mets_toi_la_petit_curseur)", "f()", 2},
      {"over a selection", "abc def", 4, 7, "xyz", "abc xyz", 7},
      {"at the caret", "abc def", 3, 3, "xyz", "abcxyz def", 6},
      {"over a selection from the start", "abc def", 0, 3, "X", "X def", 1},
      {"at the start", "abc", 0, 0, "x.", "x.abc", 2},
      {"at the end", "abc", 3, 3, "()", "abc()", 5},
      {"over a selection, the marker inside", "abc def", 4, 7, "g(Mets_toi_la_petit_curseur, 1)", "abc g(, 1)", 6},
      {"the marker alone", "ab", 1, 1, "Mets_toi_la_petit_curseur", "ab", 1},
      {"over non-ASCII text", "\xC3\xA9\xE2\x82\xAC x", 0, 2, "\xE6\x97\xA5\xE6\x9C\xAC",
       "\xE6\x97\xA5\xE6\x9C\xAC x", 2},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.text);
    // The selection is set after Load, which leaves the caret at the end.
    _editor->SetSelection(c.start, c.end);
    // A first visible line other than the top shows that the insertion keeps the scroll position.
    _editor->SetFirstLine(3);
    _editor->AddText(c.added);
    EXPECT_EQ(Shown(), c.result);
    int start = -1, end = -1;
    _editor->GetSelection(start, end);
    EXPECT_EQ(start, c.caret);
    EXPECT_EQ(end, c.caret);
    EXPECT_EQ(_editor->GetFirstLine(), 3);
    // An insertion is one edit of the user's: what is shown is the internal text, one Undo
    // takes it back.
    EXPECT_EQ(Internal(), c.result);
    _editor->Undo();
    EXPECT_EQ(Shown(), c.text);
  }
}

TEST_F(EditorTest, ReplaceTextAsEditRecordsTheShownTextThenTheNewOneAndEmptiesTheRedoLog) {
  Load("a = ");
  ASSERT_TRUE(VYNUser::Type(_editor, "b."));
  // After this Undo the shown text "a = " is already the last step, so the replacement adds only
  // its new text, and the undone "a = b." is dropped from the redo log.
  _editor->Undo();
  ASSERT_EQ(StateOf(*_editor), (LogState{{"a = "}, {"a = b."}, 0, 1}));
  _sent.clear();
  _editor->ReplaceTextAsEdit("a = d + e");
  EXPECT_EQ(Shown(), "a = d + e");
  EXPECT_EQ(Internal(), "a = d + e");
  EXPECT_EQ(StateOf(*_editor), (LogState{{"a = ", "a = d + e"}, {}, 1, 0}));
  ASSERT_FALSE(_sent.empty());
  EXPECT_EQ(_sent.back().redoAvailable, 0);
  _editor->Undo();
  EXPECT_EQ(Shown(), "a = ");

  // A word typed but not ended is recorded before the change, so it comes back on its own.
  Load("a = ");
  // "c" ends no word, so at this point the displayed "a = c" is in no log. A replacement that
  // recorded only its new text would lose it for Undo.
  ASSERT_TRUE(VYNUser::Type(_editor, "c"));
  ASSERT_EQ(StateOf(*_editor), (LogState{{"a = "}, {}, 0, 0}));
  _editor->ReplaceTextAsEdit("a = c + e");
  EXPECT_EQ(StateOf(*_editor), (LogState{{"a = ", "a = c", "a = c + e"}, {}, 1, 0}));
  _editor->Undo();
  EXPECT_EQ(Shown(), "a = c");
  _editor->Undo();
  EXPECT_EQ(Shown(), "a = ");
}

TEST_F(EditorTest, ReplaceTextAsEditOnATextThatWasOnlyShownMakesItTheInitialText) {
  _editor->SetText("abc", 0);
  _editor->ReplaceTextAsEdit("abc + 1");
  // Nothing had been recorded before, so "abc" enters the log first. That gives Undo a step to
  // return to and ContainsChanges its text to compare with.
  EXPECT_EQ(StateOf(*_editor), (LogState{{"abc", "abc + 1"}, {}, 1, 0}));
  EXPECT_EQ(_editor->ContainsChanges(), 1);
  _editor->Undo();
  EXPECT_EQ(Shown(), "abc");
  EXPECT_EQ(_editor->ContainsChanges(), 0);
}

// --- Caret ------------------------------------------------------------------------------------------

TEST_F(EditorTest, SetCurseurPutsAnEmptySelectionAtThePositionOrAtTheEnd) {
  // Each pair is the position asked for and the caret expected. The text has ten characters, so
  // both -1 and the too large 1000 end at 10.
  const std::vector<std::pair<int, int>> cases = {{-1, 10}, {1000, 10}, {10, 10}, {9, 9}, {4, 4}, {0, 0}};
  _editor->SetText("0123456789", 0);
  for (const auto& [position, caret] : cases) {
    SCOPED_TRACE(position);
    // Starting each case from a non-empty selection proves that the call collapses it.
    _editor->SetSelection(2, 5);
    _editor->SetCurseur(position);
    int start = -1, end = -1;
    _editor->GetSelection(start, end);
    EXPECT_EQ(start, caret);
    EXPECT_EQ(end, caret);
  }
}

// --- Snapshots of LogModificationForUndoRedo --------------------------------------------------------

TEST_F(EditorTest, TheModificationLogTakesTheShownTextFirstThenEachDifferentText) {
  _editor->SetText("shown", 0);
  _editor->LogModificationForUndoRedo("given");
  // On an empty log the first call stores the displayed text and not its argument, so "given"
  // appears only after the second call.
  EXPECT_EQ(Access::ModificationLog(*_editor), Texts({"shown"}));
  _editor->LogModificationForUndoRedo("given");
  _editor->LogModificationForUndoRedo("given");
  _editor->LogModificationForUndoRedo("other");
  // The third call repeats the last entry and is ignored: four calls leave three entries.
  EXPECT_EQ(Access::ModificationLog(*_editor), Texts({"shown", "given", "other"}));
  EXPECT_EQ(StateOf(*_editor), LogState{}) << "the snapshots take no part in undo";
}

// --- Browser link -------------------------------------------------------------------------------------

class BrowserLinkTest : public EditorTest {
 protected:
  VYNLQBrowserDlg* MakeBrowser() { return new VYNLQBrowserDlg(_window, VYNILQBrowserDescription_var(), 0); }
};

TEST_F(BrowserLinkTest, ABrowserThatTakesTheEditorMakesTheOneBeforeLetItGo) {
  VYNLQBrowserDlg* first = MakeBrowser();
  VYNLQBrowserDlg* second = MakeBrowser();
  // One call on the browser sets both directions of the link, so GetBrowser on the editor answers
  // it at once.
  first->SetInsertionEditor(_editor);
  EXPECT_EQ(_editor->GetBrowser(), first);

  second->SetInsertionEditor(_editor);
  EXPECT_EQ(_editor->GetBrowser(), second);
  EXPECT_EQ(first->GetInsertionEditor(), nullptr);
  EXPECT_EQ(second->GetInsertionEditor(), _editor);
  // Callbacks left behind by the first browser would raise this count.
  EXPECT_EQ(_editor->GetCallbackManager()->CallbackCount(), 2) << "only the linked browser listens";
}

TEST_F(BrowserLinkTest, SetBrowserTellsTheOldBrowserUnlessItIsTheSameOrTheCallComesFromABrowser) {
  VYNLQBrowserDlg* first = MakeBrowser();
  VYNLQBrowserDlg* second = MakeBrowser();
  first->SetInsertionEditor(_editor);

  // A browser that is already linked must not be told to let go, or setting it again would break
  // its own link.
  _editor->SetBrowser(first, 0);
  EXPECT_EQ(first->GetInsertionEditor(), _editor);

  // With 0 as the second argument the editor tells the old browser to let go. Only the editor's
  // side points to the new one, which is why the test links `second` from the browser's side next.
  _editor->SetBrowser(second, 0);
  EXPECT_EQ(_editor->GetBrowser(), second);
  EXPECT_EQ(first->GetInsertionEditor(), nullptr);

  second->SetInsertionEditor(_editor);
  // With 1 the call counts as coming from a browser, so the editor only forgets its pointer and
  // does not call back.
  _editor->SetBrowser(nullptr, 1);
  EXPECT_EQ(_editor->GetBrowser(), nullptr);
  EXPECT_EQ(second->GetInsertionEditor(), _editor) << "forgotten without being called";
  // Restores the editor's side so that both ends agree again before they are destroyed.
  _editor->SetBrowser(second, 1);
}

TEST_F(BrowserLinkTest, EachSideLetsTheOtherGoWhenItIsDestroyed) {
  VYNLQBrowserDlg* browser = MakeBrowser();
  browser->SetInsertionEditor(_editor);
  delete browser;
  EXPECT_EQ(_editor->GetBrowser(), nullptr);

  browser = MakeBrowser();
  browser->SetInsertionEditor(_editor);
  delete _editor;
  // The editor is already deleted, so the fixture must not keep a pointer to it.
  _editor = nullptr;
  EXPECT_EQ(browser->GetInsertionEditor(), nullptr);
}

// --- Events -------------------------------------------------------------------------------------------

struct EventCase {
  const char* (*identifier)();
  const char* className;
};

// No fixture is needed: the events are found in the class registry without an editor being
// created.
TEST(EditorEventKindTest, EachEventIsTheNameHeldByANotificationClassRegisteredForTheModule) {
  const std::vector<EventCase> cases = {{&VYNLQEditorDlg::EditorModify, "VYNLQEditorDlgEditorModifyEvt"},
                                        {&VYNLQEditorDlg::SelectionChange, "VYNLQEditorDlgSelectionChangeEvt"}};
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.className);
    const VYNMetaObject* meta = fct_RetrieveMetaObject(c.className);
    ASSERT_NE(meta, nullptr) << "registered when the module is loaded";
    // Both sides are char pointers, so this compares addresses. The event is the very string the
    // class holds, and the next line checks that another call answers the same address.
    EXPECT_EQ(c.identifier(), meta->Name());
    EXPECT_EQ(c.identifier(), c.identifier());
    EXPECT_EQ(meta->Base(), VYNNotification::MetaObject());
    EXPECT_STREQ(meta->ParentName(), "VYNNull");
    EXPECT_STREQ(meta->Framework(), "Morvane");
    EXPECT_TRUE(meta->IsAKindOf(VYNNotification::ClassName()));
  }
}

// What a subscriber of the editor's events saw.
struct Dispatch {
  std::string event;
  void* publisher;
  VYNNotification* notification;
  std::string shown;
};

class EditorEventTest : public EditorTest {
 protected:
  void SetUp() override {
    // The base must run first, because the subscriptions need its editor.
    EditorTest::SetUp();
    _subscriber = new VYNCommand(nullptr, "subscriber");
    for (const char* event : {VYNLQEditorDlg::EditorModify(), VYNLQEditorDlg::SelectionChange()}) {
      _subscriber->AddCallback(_editor, event, [this](const char* e, void* publisher, VYNNotification* n, void*, long) {
        // The displayed text is read during the dispatch, which lets a test tell whether an event
        // came before or after the keystroke was shown.
        _dispatched.push_back({e, publisher, n, _editor->GetText().ConvertToChar()});
      });
    }
  }
  void TearDown() override {
    // The subscriber goes first, while the editor it subscribed to still exists.
    delete _subscriber;
    EditorTest::TearDown();
  }
  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    for (const Dispatch& d : _dispatched) events.push_back(d.event);
    return events;
  }

  VYNCommand* _subscriber = nullptr;
  std::vector<Dispatch> _dispatched;
};

TEST_F(EditorEventTest, EveryEditTheUserTypesRaisesTheSelectionChangeFromTheVerifyHook) {
  ASSERT_TRUE(VYNUser::Type(_editor, "ab"));
  ASSERT_FALSE(_dispatched.empty());
  // Typing "ab" into the empty editor is two keystrokes. The hook runs for "a" while "" is shown
  // and for "b" while "a" is shown, so both texts must turn up here. The check below asks for a
  // superset, which leaves room for further selection changes.
  std::vector<std::string> shownAtSelectionChange;
  int modifications = 0;
  for (const Dispatch& d : _dispatched) {
    EXPECT_EQ(d.publisher, _editor);
    EXPECT_EQ(d.notification, nullptr);
    if (d.event == VYNLQEditorDlg::EditorModify()) {
      ++modifications;
      continue;
    }
    EXPECT_EQ(d.event, VYNLQEditorDlg::SelectionChange());
    shownAtSelectionChange.push_back(d.shown);
  }
  // The control reports each keystroke's modification once it shows it.
  EXPECT_EQ(modifications, 2);
  // The hook raises its event before the toolkit shows the keystroke.
  EXPECT_THAT(shownAtSelectionChange, ::testing::IsSupersetOf({"", "a"}));

  _dispatched.clear();
  // Calling the hook directly leaves the control out, so exactly one selection change is expected
  // and no modification.
  EXPECT_EQ(EditorVerifyCallback("ab", _editor), 1);
  EXPECT_EQ(Events(), std::vector<std::string>({VYNLQEditorDlg::SelectionChange()})) << "also for an unchanged text";
}

// The headless toolkit sends a control's notifications from its father on, so the editor's own
// handlers are reached here by delivering the notifications to the editor itself.
TEST_F(EditorEventTest, TheControlsNotificationsRaiseTheEventsAndTheSelectionChangeGoesOnToTheParent) {
  int forwarded = 0;
  // Counts only selection change notifications that reach the editor's father.
  _receiver->AddAnalyseNotificationCB(
      _editor, "VYNEditSelectionChangeNotification",
      [&forwarded](VYNCommand*, VYNNotification*, void*) { ++forwarded; }, nullptr);

  // A modification raises its own event alone: no selection change event, and nothing for the
  // counter above.
  _editor->SendNotification(_editor, _editor->GetEditModifyNotification());
  EXPECT_EQ(Events(), std::vector<std::string>({VYNLQEditorDlg::EditorModify()}));
  EXPECT_EQ(forwarded, 0);

  _dispatched.clear();
  _editor->SendNotification(_editor, _editor->GetEditSelectionChangeNotification());
  EXPECT_EQ(Events(), std::vector<std::string>({VYNLQEditorDlg::SelectionChange()}));
  ASSERT_EQ(_dispatched.size(), 1u);
  EXPECT_EQ(_dispatched[0].publisher, _editor);
  EXPECT_EQ(_dispatched[0].notification, nullptr);
  // Raising the event does not use up the notification; the parent command still receives it,
  // once.
  EXPECT_EQ(forwarded, 1);
}

}  // namespace
