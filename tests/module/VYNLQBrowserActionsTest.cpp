// What the browser does besides showing lists: the keyword jump, browsing to an attribute's
// type and to a super type, the inherited-attributes button, insertion into the attached
// formula editor and the editor link.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserDlgFixture.h"
#include "VYNLQTestKnowledgeBase.h"

namespace {

using vyntest::BrowserDlgFixture;
using vyntest::Strings;
using vyntest::VYNLQTestEntry;
using vyntest::EditorWindow;
using vyntest::kCircleAttributes;
using vyntest::kCircleOwnAttributes;

using VT = VYNLQBrowserSimpleType;

// Adds two readings of a formula editor to the browser fixture. The tests follow one pattern: fill
// the description first, open a dialog on it, drive it as a user would through Pick, Press and
// Show, then compare the shown entry, the history and the editor as strings. Loops over cases
// delete the dialog after each round, so no case inherits the history of the one before.
class BrowserActionsTest : public BrowserDlgFixture {
 protected:
  // Meant for comparison with a count taken before a browser is attached; only the difference says
  // what the browser subscribed.
  int Callbacks(VYNLQEditorDlg* editor) { return editor->GetCallbackManager()->CallbackCount(); }
  // Gives text, selection start and selection end in one string, so a single comparison covers
  // both the inserted text and where the caret ended up. Equal offsets are a bare caret:
  // "a+.Radius@9..9" is the caret after the ninth character.
  std::string EditorState(VYNLQEditorDlg* editor) {
    int start = 0, end = 0;
    editor->GetSelection(start, end);
    return editor->GetText().ConvertToChar() + "@" + std::to_string(start) + ".." + std::to_string(end);
  }
};

// The entry shown after Build on the drawing world, written dictionary|section|subsection. The
// empty part after the last bar means that no subsection is selected, so appending a name to this
// string gives the entry of that attribute.
const char* const kBuilt = "Drawing|Circle|";

// --- The keyword jump ---------------------------------------------------------------------------

TEST_F(BrowserActionsTest, AJumpShowsTheFirstMatchOfTheLoadedDictionaries) {
  AddDrawingWorld();
  // Begins with a real name but runs to 5006 characters, so a lookup that compared only the length
  // of the name would wrongly find Circle. The table below keeps a pointer into this string, which
  // therefore has to outlive it.
  const std::string longKeyword = "Circle" + std::string(5000, 'x');
  struct Case {
    const char* keyword;
    const char* shown;  // null: no jump
  };
  // A keyword matches as a prefix, and case counts: "Rad" finds Radius, while "area(S" misses the
  // pastable text "area(s)". The empty keyword would be a prefix of every name, yet it has to find
  // nothing.
  const std::vector<Case> cases = {
      {"Rad", "Drawing|Circle|Radius"},
      // Circle comes before Shape, so its attribute wins over Shape's own name.
      {"Sha", "Drawing|Circle|Shade"},
      // Within Shape its own name comes before its attribute ShapeKind; Circle's inherited
      // ShapeKind is not searched.
      {"Shape", "Drawing|Shape|"},
      {"area(s", "Drawing|area(Shape)|"},
      // A function is found by its pastable text, not by its key.
      {"area(S", nullptr},
      // A type without pastable text is found by its key, in any loaded dictionary.
      {"Geo", "Functions|Geometry|"},
      {"Mark", "Points|Marker|"},
      // Units was never shown, so it is not loaded; Geometry and Point were reached through
      // references only, so their attributes are not loaded either.
      {"LENGTH", nullptr},
      {"mm", nullptr},
      {"dist", nullptr},
      {"X", nullptr},
      {"", nullptr},
      {"`", nullptr},
      {". ->", nullptr},
      {"Circlex", nullptr},
      {longKeyword.c_str(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("keyword \"") + c.keyword + "\"");
    Open();
    dialog->jumpToKeyword(c.keyword);
    if (c.shown == nullptr) {
      // A failed jump leaves both the shown entry and the history as Build made them.
      EXPECT_EQ(Shown(), kBuilt);
      EXPECT_EQ(History(), (Strings{kBuilt}));
    } else {
      EXPECT_EQ(Shown(), c.shown);
      EXPECT_EQ(History(), (Strings{kBuilt, c.shown}));
      // The position counts from one, so 2 is the last of the two entries.
      EXPECT_EQ(dialog->GetHistoryPosition(), 2);
      // Only the back and forward digits are compared; the two browse digits after them depend on
      // the entry the jump reached.
      EXPECT_EQ(Buttons().substr(0, 3), "1 0");
    }
    // Checked for the successful jumps as well: the search is limited to what is already loaded,
    // whatever the keyword.
    EXPECT_EQ(description->LoadDictionaryCalls("units"), 0) << "a jump loads nothing";
    delete dialog;
    // Open sets the member again for the next case; until then it must not keep pointing at the
    // deleted dialog.
    dialog = nullptr;
  }
}

TEST_F(BrowserActionsTest, AJumpIsAHistoryEntryOfItsOwn) {
  AddDrawingWorld();
  Open();
  // "Circ" leads to Circle, which Build has already selected, so this jump succeeds without any
  // visible change.
  dialog->jumpToKeyword("Circ");
  EXPECT_EQ(History(), (Strings{kBuilt})) << "the shown entry is not recorded again";
  EXPECT_EQ(Shown(), kBuilt);
  EXPECT_EQ(Lines("subSectionList"), kCircleAttributes);

  dialog->jumpToKeyword("Rad");
  ASSERT_EQ(Shown(), "Drawing|Circle|Radius");
  EXPECT_EQ(Comment(), "Type: Radius (Double)");
  ASSERT_TRUE(Press("back"));
  EXPECT_EQ(Shown(), kBuilt);
  // The digits stand for back, forward, browse type and browse super type. At the first of two
  // entries only forward is possible, and Circle itself has a base type but is no attribute whose
  // type could be browsed.
  EXPECT_EQ(Buttons(), "0 1 0 1");
  ASSERT_TRUE(Press("forward"));
  EXPECT_EQ(Shown(), "Drawing|Circle|Radius");

  // From inside the history a jump drops what came after the shown entry.
  ASSERT_TRUE(Press("back"));
  dialog->jumpToKeyword("Mark");
  // Radius was the entry after the shown one, so it is cut off before Marker is appended and the
  // size stays at two.
  EXPECT_EQ(History(), (Strings{kBuilt, "Points|Marker|"}));
  EXPECT_EQ(Buttons(), "1 0 0 1");
  EXPECT_EQ(Comment(), "Type: Marker (A marker)");
}

TEST_F(BrowserActionsTest, AJumpReachesTheAttributesOfAFeatureTypeOnceItIsLoaded) {
  AddDrawingWorld();
  Open();
  // X is an attribute of Point, which so far is known only through references, so the first jump
  // must leave the single entry of Build alone.
  dialog->jumpToKeyword("X");
  ASSERT_EQ(dialog->GetHistorySize(), 1);
  // Showing Point loads its attributes, which is what makes X findable from here on.
  ASSERT_TRUE(Show("Points", "Point"));
  // Moves away from Points so that the second jump has to change dictionary, section and
  // subsection together.
  ASSERT_TRUE(Pick("dicoList", "Drawing"));
  dialog->jumpToKeyword("X");
  EXPECT_EQ(Shown(), "Points|Point|X");
  EXPECT_EQ(Lines("sectionList"), (Strings{"Marker", "Point"}));
  EXPECT_EQ(Lines("subSectionList"), (Strings{"X"}));
}

TEST_F(BrowserActionsTest, AJumpIntoADictionaryMadeAfterBuildGivesItItsLine) {
  AddDrawingWorld();
  Open();
  // Pins the list before the jump, so that the extra line below can only come from the jump
  // itself.
  ASSERT_EQ(Lines("dicoList"), (Strings{"Drawing", "Functions", "Points", "Units"}));
  dialog->jumpToKeyword("Anc");
  // The new line goes to its place in name order, ahead of Drawing, and is not appended at the
  // end.
  EXPECT_EQ(Lines("dicoList"), (Strings{"DefaultPackage", "Drawing", "Functions", "Points", "Units"}));
  EXPECT_EQ(Shown(), "DefaultPackage|Anchor|");
  EXPECT_EQ(Lines("sectionList"), (Strings{"Anchor"}));
  EXPECT_EQ(Comment(), "Type: Anchor (An anchor)");
  ASSERT_TRUE(Press("back"));
  EXPECT_EQ(Shown(), kBuilt);
  ASSERT_TRUE(Pick("dicoList", "DefaultPackage")) << "the line stays and works like any other";
  EXPECT_EQ(Shown(), "DefaultPackage|Anchor|");
}

// --- Browse type and browse super type ----------------------------------------------------------

TEST_F(BrowserActionsTest, BrowseTypeShowsTheTypeOfTheAttributeAsOneHistoryEntry) {
  AddDrawingWorld();
  // Sensitivity and outcome are separate columns because they can differ: for Tools and Ghost the
  // button can be pressed, but no type is found to show. The last column is the dictionary list
  // expected after the press.
  struct Case {
    const char* subSection;
    bool sensitive;
    const char* shown;  // null: nothing happens
    Strings dictionaries;
  };
  const Strings four = {"Drawing", "Functions", "Points", "Units"};
  const std::vector<Case> cases = {
      // Points' first entry is Marker: the switch of dictionary on the way records nothing.
      {"Centre", true, "Points|Point|", four},
      {"Origin", true, "Points|Point|", four},
      {"Anchor", true, "DefaultPackage|Anchor|", {"DefaultPackage", "Drawing", "Functions", "Points", "Units"}},
      // Geometry lives in the functions dictionary only, which browse type skips.
      {"Tools", true, nullptr, four},
      {"Ghost", true, nullptr, four},
      {"Radius", false, nullptr, four},
      {"Grow()", false, nullptr, four},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subSection);
    Open();
    ASSERT_TRUE(Pick("subSectionList", c.subSection));
    const std::string picked = std::string(kBuilt) + c.subSection;
    EXPECT_EQ(Sensitive("browseType"), c.sensitive);
    // Press reports whether the button took the press, so an insensitive button has to give false
    // here.
    EXPECT_EQ(Press("browseType"), c.sensitive);
    EXPECT_EQ(Lines("dicoList"), c.dictionaries);
    if (c.shown == nullptr) {
      EXPECT_EQ(Shown(), picked);
      // The pick of the attribute is recorded as usual; the fruitless browse adds nothing after
      // it.
      EXPECT_EQ(History(), (Strings{kBuilt, picked}));
    } else {
      EXPECT_EQ(Shown(), c.shown);
      EXPECT_EQ(History(), (Strings{kBuilt, picked, c.shown}));
      // The type is shown as a section with no attribute selected, which leaves nothing whose type
      // could be browsed.
      EXPECT_FALSE(Sensitive("browseType"));
      ASSERT_TRUE(Press("back"));
      // One step back has to restore the attribute as well as the section, which would fail if the
      // switch of dictionary had left an entry in between.
      EXPECT_EQ(Shown(), picked);
    }
    delete dialog;
    dialog = nullptr;
  }
}

TEST_F(BrowserActionsTest, BrowseSuperTypeShowsTheBaseTypeAsOneHistoryEntry) {
  AddDrawingWorld();
  Open();
  ASSERT_TRUE(Press("browseSuperType"));
  EXPECT_EQ(Shown(), "Drawing|Shape|");
  EXPECT_EQ(History(), (Strings{kBuilt, "Drawing|Shape|"}));
  EXPECT_EQ(Buttons(), "1 0 0 0") << "Shape has no base type";
  EXPECT_FALSE(Press("browseSuperType"));

  // A base type in another dictionary: the switch back to Drawing selects Circle on the way,
  // which records nothing.
  ASSERT_TRUE(Show("Points", "Marker"));
  ASSERT_TRUE(Press("browseSuperType"));
  EXPECT_EQ(Shown(), "Drawing|Shape|");
  // Shape appears twice because only a repeat of the entry being shown is dropped; Marker lies
  // between the two visits.
  EXPECT_EQ(History(), (Strings{kBuilt, "Drawing|Shape|", "Points|Marker|", "Drawing|Shape|"}));
  EXPECT_EQ(Lines("sectionList"), (Strings{"Circle", "Shape", "area(Shape)"}));
  EXPECT_EQ(Comment(), "Type: Shape (Any shape)");
}

TEST_F(BrowserActionsTest, BothBrowsesTakeTheFirstLoadedDictionaryThatHoldsTheName) {
  AddDrawingWorld();
  // Visited before Drawing and Points, and loaded by Build as the first dictionary.
  description->AddDictionary("Aliases", "aliases");
  // Both names repeat types of the drawing world, but as described entries with pastable text, so
  // each lookup has to choose between two holders of the same name.
  description->AddDictionaryEntry("aliases", VYNLQTestEntry::Simple("Point", VT::Described, "Point()"));
  description->AddDictionaryEntry("aliases", VYNLQTestEntry::Simple("Shape", VT::Described, "Shape()"));
  Open();
  // Aliases comes first in the list, so the state after Build is not kBuilt in this test.
  ASSERT_EQ(Shown(), "Aliases|Point|");

  // Browse type wants a feature type: the function named Point is passed over.
  ASSERT_TRUE(Show("Drawing", "Circle", "Centre"));
  ASSERT_TRUE(Press("browseType"));
  EXPECT_EQ(Shown(), "Points|Point|");

  // Browse super type takes any entry of the base type's name.
  ASSERT_TRUE(Show("Drawing", "Circle"));
  ASSERT_TRUE(Press("browseSuperType"));
  EXPECT_EQ(Shown(), "Aliases|Shape|");
  // Tells the two Shapes apart: the one in Drawing would give "Type: Shape (Any shape)".
  EXPECT_EQ(Comment(), "No description");
}

// --- Inherited attributes -----------------------------------------------------------------------

TEST_F(BrowserActionsTest, TheInheritedAttributesButtonSwitchesTheListWithoutRecording) {
  AddDrawingWorld();
  Open();
  ASSERT_TRUE(Pick("subSectionList", "Radius"));
  auto* inherited = Find<VYNDlgCheckButton>("inheritedAttrs");
  // Taken after the pick, so it ends with Radius. The toggle below shows the bare section again
  // without recording it, which leaves the shown entry different from the last one in the history.
  const Strings history = History();

  ASSERT_TRUE(VYNUser::Toggle(inherited));
  EXPECT_EQ(inherited->GetState(), VYNDlgUncheck);
  EXPECT_EQ(Lines("subSectionList"), kCircleOwnAttributes);
  EXPECT_EQ(Shown(), kBuilt) << "the section is shown again";
  EXPECT_EQ(History(), history);

  ASSERT_TRUE(VYNUser::Toggle(inherited));
  EXPECT_EQ(Lines("subSectionList"), kCircleAttributes);
  EXPECT_EQ(History(), history);
  EXPECT_EQ(Comment(), "Type: Circle (A round shape)");

  // The button's own state is not read: what it was set to from code does not matter.
  inherited->SetState(VYNDlgUncheck);
  // The list still holds the inherited attributes here, so this toggle has to remove them although
  // it leaves the button checked. The browser flips a state of its own on each toggle.
  ASSERT_TRUE(VYNUser::Toggle(inherited));
  EXPECT_EQ(inherited->GetState(), VYNDlgCheck);
  EXPECT_EQ(Lines("subSectionList"), kCircleOwnAttributes);

  // Later selections follow the switch.
  ASSERT_TRUE(Pick("sectionList", "Shape"));
  ASSERT_TRUE(Pick("sectionList", "Circle"));
  EXPECT_EQ(Lines("subSectionList"), kCircleOwnAttributes);
}

// --- Insertion ----------------------------------------------------------------------------------

TEST_F(BrowserActionsTest, InsertionReplacesTheEditorsSelectionWithTheDefinition) {
  // The three extra attributes are put on Shape but picked under Circle below, so they are
  // inserted as inherited ones. Reset gets an empty pastable text and a separate key to force the
  // fallback to the key.
  AddDrawingWorld();
  description->AddAttribute("Shape", VYNLQTestEntry::Simple("Steps", VT::Integer));
  description->AddAttribute("Shape", VYNLQTestEntry::Simple("Edges", VT::List));
  description->AddAttribute("Shape", VYNLQTestEntry::Simple("Reset", VT::Described, "").Key("Reset()"));
  struct Case {
    const char* dictionary;
    const char* section;
    const char* subSection;
    int prefix;
    const char* text;
    int start, end;
    const char* result;  // text@start..end
  };
  // With prefix 1 a "." goes before attributes such as Radius or Edges, but not before sections,
  // methods, units or the attributes Centre and Origin. The text replaces the selection and the
  // caret lands behind it: in "abcdef" with 1..4 selected, "bcd" gives way to the seven characters
  // of ".Radius", so the caret is at 1 + 7 = 8. Offsets count characters, not bytes, as the
  // accented and Japanese rows show.
  const std::vector<Case> cases = {
      {"Drawing", "area(Shape)", nullptr, 1, "x=", 2, 2, "x=area(s)@9..9"},
      {"Drawing", "Circle", nullptr, 1, "x=", 2, 2, "x=Circle@8..8"},
      {"Drawing", "Circle", "Radius", 1, "a+", 2, 2, "a+.Radius@9..9"},
      {"Drawing", "Circle", "Radius", 0, "a+", 2, 2, "a+Radius@8..8"},
      {"Drawing", "Circle", "Visible", 1, "", 0, 0, ".Visible@8..8"},
      {"Drawing", "Circle", "ShapeKind", 1, "", 0, 0, ".ShapeKind@10..10"},
      {"Drawing", "Circle", "Name", 1, "", 0, 0, ".Name@5..5"},
      {"Drawing", "Circle", "Steps", 1, "", 0, 0, ".Steps@6..6"},
      {"Drawing", "Circle", "Edges", 1, "", 0, 0, ".Edges@6..6"},
      {"Drawing", "Circle", "Grow()", 1, "c.", 2, 2, "c.Grow(factor)@14..14"},
      // A method without pastable text goes in by its key, still without the ".".
      {"Drawing", "Circle", "Reset()", 1, "c.", 2, 2, "c.Reset()@9..9"},
      {"Drawing", "Circle", "Centre", 1, "", 0, 0, "Centre@6..6"},
      {"Drawing", "Circle", "Origin", 1, "", 0, 0, "Origin@6..6"},
      {"Units", "LENGTH", "mm", 1, "3", 1, 1, "3mm@3..3"},
      {"Functions", "Geometry", "dist(Point, Point)", 1, "", 0, 0, "dist(a, b)@10..10"},
      {"Drawing", "Circle", "Radius", 1, "abcdef", 1, 4, "a.Radiusef@8..8"},
      {"Drawing", "Circle", "Radius", 1, "abc", 0, 3, ".Radius@7..7"},
      {"Drawing", "Circle", "Radius", 1, "ab", 0, 0, ".Radiusab@7..7"},
      {"Drawing", "Circle", "Radius", 1, "ab", 1, 1, "a.Radiusb@8..8"},
      {"Drawing", "Circle", "Radius", 1, "é→", 2, 2, "é→.Radius@9..9"},
      {"Drawing", "Circle", "Radius", 1, "東京都", 1, 2, "東.Radius都@8..8"},
  };
  for (const Case& c : cases) {
    // A null subSection becomes an empty string first, since appending a null pointer to a
    // std::string is undefined.
    SCOPED_TRACE(std::string(c.section) + "/" + (c.subSection ? c.subSection : "") + " into \"" + c.text + "\"");
    EditorWindow formula = MakeEditor();
    Open(c.prefix);
    dialog->SetInsertionEditor(formula.editor);
    formula.editor->SetText(c.text);
    // Has to follow SetText, because the offsets refer to the text just set.
    formula.editor->SetSelection(c.start, c.end);
    ASSERT_TRUE(Show(c.dictionary, c.section, c.subSection));
    ASSERT_TRUE(Press("insertDefinition"));
    EXPECT_EQ(EditorState(formula.editor), c.result);
    delete dialog;
    dialog = nullptr;
    delete formula.window;
  }
}

TEST_F(BrowserActionsTest, ADoubleClickInsertsTheLineItSelects) {
  AddDrawingWorld();
  EditorWindow formula = MakeEditor();
  Open();
  dialog->SetInsertionEditor(formula.editor);
  // The double click does both steps: it selects the line, which records it, and then inserts what
  // has become the selection.
  ASSERT_TRUE(VYNUser::DoubleClickText(List("sectionList"), "area(Shape)"));
  EXPECT_EQ(EditorState(formula.editor), "area(s)@7..7");
  ASSERT_TRUE(Pick("sectionList", "Circle"));
  ASSERT_TRUE(VYNUser::DoubleClickText(List("subSectionList"), "Radius"));
  // The second insertion starts from the caret the first one left at 7, and ".Radius" adds seven
  // more characters.
  EXPECT_EQ(EditorState(formula.editor), "area(s).Radius@14..14");
  // Four entries for two double clicks and one pick: each double click records its line once, and
  // the insertion itself records nothing.
  EXPECT_EQ(History(), (Strings{kBuilt, "Drawing|area(Shape)|", kBuilt, "Drawing|Circle|Radius"}));
}

TEST_F(BrowserActionsTest, NothingIsInsertedWithoutAnEditorOrIntoAnInsensitiveOne) {
  AddDrawingWorld();
  Open();
  ASSERT_TRUE(Pick("subSectionList", "Radius"));
  EXPECT_FALSE(Press("insertDefinition"));
  // Calls the handler directly, past the insensitive button, because it has to cope with a missing
  // editor by itself.
  dialog->onInsertDefinitionNotification(nullptr, nullptr, nullptr);

  EditorWindow formula = MakeEditor();
  dialog->SetInsertionEditor(formula.editor);
  formula.editor->SetText("a+");
  formula.editor->SetSelection(2, 2);
  formula.editor->SetSensitivity(VYNDlgDisable);
  // The button stays sensitive although the editor is not, so the press goes through and the
  // refusal has to come from the insertion.
  ASSERT_TRUE(Press("insertDefinition"));
  EXPECT_EQ(EditorState(formula.editor), "a+@2..2");

  formula.editor->SetSensitivity(VYNDlgEnable);
  ASSERT_TRUE(Press("insertDefinition"));
  EXPECT_EQ(EditorState(formula.editor), "a+.Radius@9..9");
}

TEST_F(BrowserActionsTest, AnInsertionIsOneEditThatUndoTakesBack) {
  AddDrawingWorld();
  EditorWindow formula = MakeEditor();
  Open();
  dialog->SetInsertionEditor(formula.editor);
  // The embedding dialog loads its formula this way.
  formula.editor->SetText("a+", 0);
  formula.editor->SetInternalText("a+", 1, 0, 1);
  formula.editor->SetSelection(2, 2);
  ASSERT_TRUE(Show("Drawing", "Circle", "Radius"));
  ASSERT_TRUE(Press("insertDefinition"));
  // The editor's internal text has to follow the insertion together with the visible one;
  // otherwise the two would disagree after Undo.
  EXPECT_EQ(formula.editor->GetInternalText(), "a+.Radius");
  EXPECT_EQ(formula.editor->GetUndoRedoAvailNotification()->_undoAvailable, 1);
  EXPECT_EQ(formula.editor->GetUndoRedoAvailNotification()->_redoAvailable, 0);

  // A single Undo has to restore both texts, so the insertion may not be split into several steps.
  formula.editor->Undo();
  EXPECT_EQ(formula.editor->GetText(), "a+");
  EXPECT_EQ(formula.editor->GetInternalText(), "a+");
  formula.editor->Redo();
  EXPECT_EQ(formula.editor->GetText(), "a+.Radius");
  EXPECT_EQ(formula.editor->GetInternalText(), "a+.Radius");
}

// --- The editor link ----------------------------------------------------------------------------

TEST_F(BrowserActionsTest, TheInsertionButtonFollowsTheAttachedEditor) {
  AddDrawingWorld();
  EditorWindow first = MakeEditor("first");
  EditorWindow second = MakeEditor("second");
  // Each editor has its own baseline, taken before any browser is attached, so the checks do not
  // depend on how many callbacks an editor starts with.
  const int firstAlone = Callbacks(first.editor);
  const int secondAlone = Callbacks(second.editor);
  Open();
  ASSERT_FALSE(Sensitive("insertDefinition"));

  dialog->SetInsertionEditor(first.editor);
  EXPECT_TRUE(Sensitive("insertDefinition"));
  EXPECT_EQ(dialog->GetInsertionEditor(), first.editor);
  EXPECT_EQ(first.editor->GetBrowser(), dialog);
  EXPECT_EQ(Callbacks(first.editor), firstAlone + 2) << "its modify and selection-change events";
  dialog->SetInsertionEditor(first.editor);
  EXPECT_EQ(Callbacks(first.editor), firstAlone + 2) << "attaching it again subscribes nothing more";

  dialog->SetInsertionEditor(second.editor);
  // Attaching the second editor has to undo the whole link to the first: its pointer to the
  // browser as well as both subscriptions. A subscription left behind would keep calling into a
  // browser that no longer belongs to that editor.
  EXPECT_EQ(first.editor->GetBrowser(), nullptr);
  EXPECT_EQ(Callbacks(first.editor), firstAlone);
  EXPECT_EQ(second.editor->GetBrowser(), dialog);
  EXPECT_EQ(Callbacks(second.editor), secondAlone + 2);
  ASSERT_TRUE(Pick("subSectionList", "Radius"));
  ASSERT_TRUE(Press("insertDefinition"));
  // The insertion goes to the current editor only; the former one stays empty.
  EXPECT_EQ(second.editor->GetText(), ".Radius");
  EXPECT_EQ(first.editor->GetText(), "");

  // Null is the way to detach: it clears the link on both sides and makes the button insensitive
  // again.
  dialog->SetInsertionEditor(nullptr);
  EXPECT_FALSE(Sensitive("insertDefinition"));
  EXPECT_EQ(dialog->GetInsertionEditor(), nullptr);
  EXPECT_EQ(second.editor->GetBrowser(), nullptr);
  EXPECT_EQ(Callbacks(second.editor), secondAlone);
}

TEST_F(BrowserActionsTest, AnEditorAttachedBeforeBuildEnablesInsertion) {
  AddDrawingWorld();
  EditorWindow formula = MakeEditor();
  dialog = Make();
  dialog->SetInsertionEditor(formula.editor);
  // The editor is set before the dialog is built, so Build has to derive the button's sensitivity
  // from the link that already exists.
  dialog->Build();
  EXPECT_TRUE(Sensitive("insertDefinition"));
  EXPECT_EQ(formula.editor->GetBrowser(), dialog);
}

TEST_F(BrowserActionsTest, AnEditorBelongsToOneBrowserAtATime) {
  AddDrawingWorld();
  EditorWindow formula = MakeEditor();
  const int alone = Callbacks(formula.editor);
  VYNLQBrowserDlg* first = Open();
  first->SetInsertionEditor(formula.editor);
  // The first browser stays alive next to the second, which is why its state can still be checked
  // below.
  VYNLQBrowserDlg* second = Open();
  second->SetInsertionEditor(formula.editor);
  EXPECT_EQ(formula.editor->GetBrowser(), second);
  EXPECT_EQ(first->GetInsertionEditor(), nullptr);
  EXPECT_FALSE(Sensitive("insertDefinition", first));
  EXPECT_TRUE(Sensitive("insertDefinition", second));
  // Two subscriptions and not four: those of the first browser went when the second took the
  // editor over.
  EXPECT_EQ(Callbacks(formula.editor), alone + 2);

  // An editor that goes lets its browser go too.
  delete formula.window;
  EXPECT_EQ(second->GetInsertionEditor(), nullptr);
  EXPECT_FALSE(Sensitive("insertDefinition", second));
}

TEST_F(BrowserActionsTest, TheEditorsEventsChangeNothingInTheDialog) {
  AddDrawingWorld();
  EditorWindow formula = MakeEditor();
  Open();
  dialog->SetInsertionEditor(formula.editor);
  // Centre makes browse type sensitive and adds a history entry, so there is a selection an
  // unwanted reaction could disturb.
  ASSERT_TRUE(Pick("subSectionList", "Centre"));
  const std::string before = VYNDialogToolkit::Snapshot(dialog);
  const Strings history = History();
  // The two events are first sent bare, with null arguments, and then raised by real typing and a
  // caret move.
  formula.editor->GetCallbackManager()->DispatchCallbacks(VYNLQEditorDlg::EditorModify(), nullptr, nullptr);
  formula.editor->GetCallbackManager()->DispatchCallbacks(VYNLQEditorDlg::SelectionChange(), nullptr, nullptr);
  VYNUser::Type(formula.editor, "Ra");
  VYNUser::MoveCaret(formula.editor, 0);
  EXPECT_EQ(VYNDialogToolkit::Snapshot(dialog), before);
  EXPECT_EQ(History(), history);
}

// --- On a knowledge base ---------------------------------------------------------------------

TEST_F(BrowserActionsTest, OnAKnowledgeBaseTheDictionaryMadeWhileLoadingGetsItsLineWhenShown) {
  vyntest::VYNLQTestKnowledge knowledge;
  knowledge.Package("Shapes")
      .Type("Shape", "Feature")
      .Attribute("Name", "String")
      .Type("Circle", "Shape", true)
      .Attribute("Radius", "Length")
      .Function("Area", "Area(s: Shape): Real", {"Shape"});
  knowledge.Magnitude("LENGTH", {"mm", "in"});
  knowledge.Message("VYNLQEWizardDescription", "Functions", "Functions")
      .Message("VYNLQEWizardDescription", "Units", "Units")
      .Message("VYNLQEWizardDescription", "Constants", "Constants");
  vyntest::VYNLQTestKnowledgeBase base(knowledge);
  EditorWindow formula = MakeEditor();
  // Uses the default description, which reads the open knowledge base, so the base has to exist
  // before the dialog is opened.
  Open(1, VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription());
  dialog->SetInsertionEditor(formula.editor);
  const Strings dictionaries = {"Constants", "Functions", "Shapes", "Units"};
  ASSERT_EQ(Lines("dicoList"), dictionaries);

  // Loading Shapes builds the standard base type Feature into "DefaultPackage", which the
  // list was filled without.
  ASSERT_TRUE(Show("Shapes", "Shape"));
  // The load has created DefaultPackage by now, but the list gets the line only when something in
  // that dictionary is shown.
  EXPECT_EQ(Lines("dicoList"), dictionaries);
  ASSERT_TRUE(Press("browseSuperType"));
  EXPECT_EQ(Lines("dicoList"), (Strings{"Constants", "DefaultPackage", "Functions", "Shapes", "Units"}));
  EXPECT_EQ(Shown(), "DefaultPackage|Feature|");
  ASSERT_TRUE(Press("back"));
  EXPECT_EQ(Shown(), "Shapes|Shape|");
  dialog->jumpToKeyword("Feat");
  EXPECT_EQ(Shown(), "DefaultPackage|Feature|");

  ASSERT_TRUE(Show("Units", "LENGTH", "mm"));
  ASSERT_TRUE(Press("insertDefinition"));
  ASSERT_TRUE(Show("Shapes", "Circle", "Radius"));
  // Puts the caret before "mm", so ".Radius" goes in front of it and the caret ends at 7, not at
  // the end of the text.
  formula.editor->SetSelection(0, 0);
  ASSERT_TRUE(Press("insertDefinition"));
  EXPECT_EQ(EditorState(formula.editor), ".Radiusmm@7..7");

  // Deleted here because the local knowledge base is destroyed at the end of this body, before the
  // fixture is torn down; the dialog must not outlive it.
  delete dialog;
  dialog = nullptr;
}

}  // namespace
