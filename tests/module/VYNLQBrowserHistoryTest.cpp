// The browser's history: the state record, how entries are appended and dropped, the back
// and forward buttons, and how a recorded entry is put back into the lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYNLQBrowserDlgFixture.h"
#include "VYNLQBrowserState.h"

namespace {

using vyntest::BrowserDlgFixture;
using vyntest::Strings;
using vyntest::VYNLQTestEntry;
using vyntest::kCircleAttributes;
using vyntest::kCircleOwnAttributes;

// --- The state record -------------------------------------------------------------------------

using BrowserStateTest = vyntest::LiveObjectTest;

VYNLQBrowserState_var makeState(const char* dictionary, const char* section, const char* subSection) {
  return VYNLQBrowserState_var::Adopt(new VYNLQBrowserState(dictionary, section, subSection));
}

// Joins the three names with bars, the same form the history checks use. An empty sub-section
// leaves a trailing bar, as in "Points|Point|".
std::string names(const VYNLQBrowserState& state) {
  VYNUnicodeString d, s, ss;
  state.getState(d, s, ss);
  return d.ConvertToChar() + "|" + s.ConvertToChar() + "|" + ss.ConvertToChar();
}

// Each unequal row differs from its partner in exactly one name, so a comparison that skipped a
// name would fail on one of them. The "drawing" row shows that case counts, and the last row
// covers names outside ASCII.
TEST_F(BrowserStateTest, StatesAreEqualWhenTheirThreeNamesAre) {
  struct Case {
    std::vector<const char*> left, right;
    // Compared by value with the operator's result, so the operator has to yield exactly 1 or 0;
    // another non-zero value for "equal" would fail.
    unsigned char equal;
  };
  const std::vector<Case> cases = {
      {{"Drawing", "Circle", "Radius"}, {"Drawing", "Circle", "Radius"}, 1},
      {{"", "", ""}, {"", "", ""}, 1},
      {{"Drawing", "Circle", "Radius"}, {"Drawing", "Circle", ""}, 0},
      {{"Drawing", "Circle", "Radius"}, {"Drawing", "Shape", "Radius"}, 0},
      {{"Drawing", "Circle", "Radius"}, {"Points", "Circle", "Radius"}, 0},
      {{"Drawing", "Circle", "Radius"}, {"drawing", "Circle", "Radius"}, 0},
      {{"Éclair", "東京", "ü"}, {"Éclair", "東京", "ü"}, 1},
  };
  for (const Case& c : cases) {
    const VYNLQBrowserState_var left = makeState(c.left[0], c.left[1], c.left[2]);
    const VYNLQBrowserState_var right = makeState(c.right[0], c.right[1], c.right[2]);
    EXPECT_EQ(*left == *right, c.equal) << names(*left) << " against " << names(*right);
    // Equality has to hold the same way round from either side, and below, for a record against
    // itself.
    EXPECT_EQ(*right == *left, c.equal);
    EXPECT_EQ(*left == *left, 1);
  }
}

TEST_F(BrowserStateTest, CopiesHoldTheSameNamesAndEachNameCanBeReadAlone) {
  const VYNLQBrowserState_var original = makeState("Drawing", "Circle", "Radius");
  const auto copy = VYNLQBrowserState_var::Adopt(new VYNLQBrowserState(*original));
  EXPECT_EQ(*copy == *original, 1);
  // All three starting names differ from those of the original, so a name that the assignment
  // missed would show in the joined text.
  const VYNLQBrowserState_var assigned = makeState("Points", "Point", "");
  *assigned = *original;
  EXPECT_EQ(names(*assigned), "Drawing|Circle|Radius");

  // One string serves all three getters. Each has to overwrite what the previous one left, and the
  // starting text exposes a getter that returns 0 without writing.
  VYNUnicodeString text = "untouched";
  EXPECT_EQ(original->getDico(text), 0);
  EXPECT_EQ(text, "Drawing");
  EXPECT_EQ(original->getSection(text), 0);
  EXPECT_EQ(text, "Circle");
  EXPECT_EQ(original->getSubSection(text), 0);
  EXPECT_EQ(text, "Radius");
  EXPECT_STREQ(original->IsA(), "VYNLQBrowserState");
}

class BrowserHistoryTest : public BrowserDlgFixture {};

// --- Appending ----------------------------------------------------------------------------------

TEST_F(BrowserHistoryTest, EveryHandledSelectionAppendsUnlessItShowsTheLastEntryAgain) {
  AddDrawingWorld();
  Open();
  // Build has already recorded the first section of the first dictionary, so the steps below start
  // from one entry at position 1.
  ASSERT_EQ(History(), (Strings{"Drawing|Circle|"}));

  struct Step {
    const char* list;
    const char* line;
    Strings history;
    // The digits read back, forward, type and super type. The last is 1 for Circle and Marker and
    // 0 for Point.
    const char* buttons;
  };
  // The first and third steps pick again what the last entry already shows, so the history stays
  // as it was. The steps run in one dialog, and each expected history builds on the one before.
  const std::vector<Step> steps = {
      {"sectionList", "Circle", {"Drawing|Circle|"}, "0 0 0 1"},
      {"subSectionList", "Radius", {"Drawing|Circle|", "Drawing|Circle|Radius"}, "1 0 0 1"},
      {"subSectionList", "Radius", {"Drawing|Circle|", "Drawing|Circle|Radius"}, "1 0 0 1"},
      // The dictionary records nothing of its own: its first section does.
      {"dicoList", "Points", {"Drawing|Circle|", "Drawing|Circle|Radius", "Points|Marker|"}, "1 0 0 1"},
      {"sectionList", "Point", {"Drawing|Circle|", "Drawing|Circle|Radius", "Points|Marker|", "Points|Point|"}, "1 0 0 0"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.list) + " " + step.line);
    ASSERT_TRUE(Pick(step.list, step.line));
    EXPECT_EQ(History(), step.history);
    // Positions count from 1, so a position equal to the size means that the last entry is the one
    // shown.
    EXPECT_EQ(dialog->GetHistoryPosition(), dialog->GetHistorySize());
    EXPECT_EQ(Buttons(), step.buttons);
  }
}

// The order is: cut everything after the current position, then compare the new entry with the
// last one left. With P, Q, R at P, picking P cuts Q and R, finds P last and appends nothing,
// which leaves P alone. Comparing before the cut would set P against R and give P, P.
TEST_F(BrowserHistoryTest, AppendingFromInsideTheHistoryDropsTheLaterEntriesFirst) {
  AddDrawingWorld();
  // This local type hides the fixture's method of the same name, which is why the calls below go
  // through this->.
  struct Pick {
    const char* list;
    const char* line;
  };
  struct Case {
    const char* what;
    std::vector<Pick> before;
    // How many times back is pressed before the new pick. Three presses from the fourth entry lead
    // to position 1.
    int backs;
    Pick appended;
    Strings history;
  };
  // P is Build's entry; Q, R and S follow it.
  const Pick q = {"sectionList", "Shape"};
  // A sub-section is recorded under the section selected at that moment, so this pick gives
  // "Drawing|Shape|Name" only while Shape is selected. It has to follow Q.
  const Pick r = {"subSectionList", "Name"};
  // Recorded as "Points|Marker|", the first section of that dictionary. Going back from it has to
  // refill the section list with Drawing's lines, or the later pick of "area(Shape)" would find no
  // line.
  const Pick s = {"dicoList", "Points"};
  const std::vector<Case> cases = {
      {"P, Q, R at P, plus P: P alone", {q, r}, 2, {"sectionList", "Circle"}, {"Drawing|Circle|"}},
      {"P, Q, R, S at P, plus T: P, T",
       {q, r, s},
       3,
       {"sectionList", "area(Shape)"},
       {"Drawing|Circle|", "Drawing|area(Shape)|"}},
      {"P, Q, R at Q, plus R: R is dropped, then appended again as new",
       {q, r},
       1,
       r,
       {"Drawing|Circle|", "Drawing|Shape|", "Drawing|Shape|Name"}},
      {"P, Q at the end, plus Q: nothing", {q}, 0, q, {"Drawing|Circle|", "Drawing|Shape|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh dialog, since the history belongs to the dialog; it is deleted at
    // the end of the loop and the pointer cleared.
    Open();
    for (const Pick& pick : c.before) ASSERT_TRUE(this->Pick(pick.list, pick.line));
    for (int back = 0; back < c.backs; ++back) ASSERT_TRUE(Press("back"));
    ASSERT_TRUE(this->Pick(c.appended.list, c.appended.line));
    EXPECT_EQ(History(), c.history);
    EXPECT_EQ(dialog->GetHistoryPosition(), static_cast<int>(c.history.size()));
    EXPECT_FALSE(Sensitive("forward"));
    // Back needs an earlier entry to go to, so it stays insensitive when P alone is left.
    EXPECT_EQ(Sensitive("back"), c.history.size() > 1);
    delete dialog;
    dialog = nullptr;
  }
}

TEST_F(BrowserHistoryTest, TheFirstAppendToAnEmptyHistoryLeavesTheBackButtonAsItWas) {
  Open();
  ASSERT_EQ(dialog->GetHistorySize(), 0) << "no dictionary, so Build recorded nothing";
  // Both buttons are switched on by hand, so that the checks can tell a button left alone from one
  // switched off: the append turns forward off and does not touch back.
  Button("back")->SetSensitivity(VYNDlgEnable);
  Button("forward")->SetSensitivity(VYNDlgEnable);
  // The names are recorded as given; no dictionary "A" exists here.
  dialog->AppendStateWithContext("A", "B", "C");
  EXPECT_EQ(History(), (Strings{"A|B|C"}));
  EXPECT_EQ(dialog->GetHistoryPosition(), 1);
  EXPECT_TRUE(Sensitive("back"));
  EXPECT_FALSE(Sensitive("forward"));
}

// --- Back and forward ---------------------------------------------------------------------------

TEST_F(BrowserHistoryTest, BackAndForwardShowTheRecordedEntriesStepByStep) {
  AddDrawingWorld();
  Open();
  ASSERT_TRUE(Pick("sectionList", "Shape"));
  ASSERT_TRUE(Pick("subSectionList", "Name"));
  ASSERT_TRUE(Pick("dicoList", "Points"));
  // Three picks after Build's entry make four entries, so the walk starts at position 4.
  const Strings recorded = {"Drawing|Circle|", "Drawing|Shape|", "Drawing|Shape|Name", "Points|Marker|"};
  ASSERT_EQ(History(), recorded);

  struct Step {
    const char* button;
    int position;
    const char* shown;
    Strings sections;
    // The text describes the sub-section when the entry has one, otherwise the section.
    const char* comment;
    bool back, forward;
  };
  const Strings drawing = {"Circle", "Shape", "area(Shape)"};
  // The first and last steps cross between the two dictionaries, so the section list has to be
  // refilled and not just reselected.
  const std::vector<Step> steps = {
      {"back", 3, "Drawing|Shape|Name", drawing, "Type: Name (String)", true, true},
      {"back", 2, "Drawing|Shape|", drawing, "Type: Shape (Any shape)", true, true},
      {"back", 1, "Drawing|Circle|", drawing, "Type: Circle (A round shape)", false, true},
      {"forward", 2, "Drawing|Shape|", drawing, "Type: Shape (Any shape)", true, true},
      {"forward", 3, "Drawing|Shape|Name", drawing, "Type: Name (String)", true, true},
      {"forward", 4, "Points|Marker|", {"Marker", "Point"}, "Type: Marker (A marker)", true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.button) + " to " + std::to_string(step.position));
    ASSERT_TRUE(Press(step.button));
    EXPECT_EQ(dialog->GetHistoryPosition(), step.position);
    EXPECT_EQ(Shown(), step.shown);
    EXPECT_EQ(Lines("sectionList"), step.sections);
    EXPECT_EQ(Comment(), step.comment);
    EXPECT_EQ(Sensitive("back"), step.back);
    EXPECT_EQ(Sensitive("forward"), step.forward);
    EXPECT_EQ(History(), recorded) << "showing an entry records nothing";
  }
  EXPECT_FALSE(Press("forward")) << "the button is insensitive at the end";
  // The steps ended at position 4; three presses reach position 1, where the fourth is refused.
  ASSERT_TRUE(Press("back"));
  ASSERT_TRUE(Press("back"));
  ASSERT_TRUE(Press("back"));
  EXPECT_FALSE(Press("back")) << "and at the start";
}

// --- Showing a recorded entry -------------------------------------------------------------------

TEST_F(BrowserHistoryTest, ARestoredSubSectionSetsTheTypeButtonForFeatureTypesOnly) {
  AddDrawingWorld();
  struct Case {
    const char* subSection;
    bool typeWhenPicked, typeWhenRestored;
    const char* comment;
  };
  const std::vector<Case> cases = {
      {"Radius", false, false, "Type: Radius (Double)"},
      {"Centre", true, false, "Type: Point"},
      {"Ghost", true, false, "Type: Ghost"},
      {"Origin", true, true, "Type: Point (A point)"},
      {"Name", false, false, "Type: Name (String)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subSection);
    Open();
    ASSERT_TRUE(Pick("subSectionList", c.subSection));
    EXPECT_EQ(Sensitive("browseType"), c.typeWhenPicked);
    // Back and then forward brings the same entry up by restoring it instead of picking it, which
    // is what the second column needs.
    ASSERT_TRUE(Press("back"));
    EXPECT_EQ(Shown(), "Drawing|Circle|");
    EXPECT_FALSE(Sensitive("browseType")) << "no sub-section is restored";
    ASSERT_TRUE(Press("forward"));
    EXPECT_EQ(Shown(), std::string("Drawing|Circle|") + c.subSection);
    EXPECT_EQ(Lines("subSectionList"), kCircleAttributes);
    EXPECT_EQ(Sensitive("browseType"), c.typeWhenRestored);
    EXPECT_TRUE(Sensitive("browseSuperType")) << "Circle has a base type";
    EXPECT_EQ(Comment(), c.comment);
    delete dialog;
    dialog = nullptr;
  }
}

TEST_F(BrowserHistoryTest, ARecordedSubSectionThatIsGoneSelectsNothing) {
  AddDrawingWorld();
  Open();
  ASSERT_TRUE(Pick("subSectionList", "Name")) << "an inherited attribute";
  // Hides inherited attributes, so "Name" leaves Circle's list while its entry stays in the
  // history. The toggle itself records nothing, as the three entries below show.
  ASSERT_TRUE(VYNUser::Toggle(Find<VYNDlgCheckButton>("inheritedAttrs")));
  // Moves on to another entry, so that pressing back has to restore "Drawing|Circle|Name". With no
  // such line left, the section alone is selected and described.
  ASSERT_TRUE(Pick("sectionList", "Shape"));
  ASSERT_EQ(History(), (Strings{"Drawing|Circle|", "Drawing|Circle|Name", "Drawing|Shape|"}));

  ASSERT_TRUE(Press("back"));
  EXPECT_EQ(Lines("subSectionList"), kCircleOwnAttributes);
  EXPECT_EQ(Shown(), "Drawing|Circle|");
  EXPECT_EQ(Comment(), "Type: Circle (A round shape)");
}

TEST_F(BrowserHistoryTest, ARestoredEntryThatIsNotAFeatureTypeClearsTheSuperTypeButton) {
  AddDrawingWorld();
  Open();
  ASSERT_TRUE(Pick("sectionList", "area(Shape)"));
  ASSERT_TRUE(Sensitive("browseSuperType")) << "a selection of a function leaves it";
  // Circle is recorded a second time, because a new entry is compared with the last one only. It
  // also has a base type, so the super type button is on before the restore has to clear it.
  ASSERT_TRUE(Pick("sectionList", "Circle"));
  ASSERT_TRUE(Press("back"));
  EXPECT_EQ(Shown(), "Drawing|area(Shape)|");
  EXPECT_EQ(Lines("subSectionList"), Strings{});
  EXPECT_EQ(Buttons(), "1 1 0 0");
  EXPECT_EQ(Comment(), "Signature: area(s: Shape): Real");
}

TEST_F(BrowserHistoryTest, AnEntryWhoseSectionIsGoneShowsTheDictionaryWithNothingDescribed) {
  AddDrawingWorld();
  Open();
  ASSERT_TRUE(Pick("sectionList", "Shape"));
  dialog->AppendStateWithContext("Drawing", "Vanished", "Radius");
  // Back shows the entry before the last, so one more is needed for the vanished section to be
  // restored: from position 4 to 3.
  dialog->AppendStateWithContext("Points", "Point", "");
  ASSERT_TRUE(Press("back"));
  EXPECT_EQ(Shown(), "Drawing||") << "no section line holds the recorded name";
  EXPECT_EQ(Lines("subSectionList"), Strings{});
  // The recorded "Radius" is not looked for elsewhere: without its section the sub-section list
  // stays empty and nothing is described.
  EXPECT_EQ(Comment(), "No description");
  EXPECT_EQ(Buttons(), "1 1 0 0");
}

}  // namespace
