// The dictionary browser dialog: its control tree, the lists it fills, the description line,
// the context help, closing and destruction, and its internal-consistency guards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYNLQBrowserDlgClosedNotification.h"
#include "VYNLQBrowserDlgFixture.h"
#include "VYNLQBrowserTypeFrm.h"

namespace {

using vyntest::BrowserDlgFixture;
using vyntest::Strings;
using vyntest::VYNLQTestEntry;
using vyntest::EditorWindow;
using vyntest::HelpCommand;
using vyntest::VYNLQTestDescription;
using vyntest::kCircleAttributes;

using VT = VYNLQBrowserSimpleType;

// Drives the dictionary browser dialog through its controls and checks what its lists, description
// line, context help and buttons then show. A test scripts the description first and then calls
// Open: the constructor registers the dictionaries in the shared factory, and Build makes the
// controls and shows the first dictionary and section. Picks and presses run the dialog's own
// handlers, which load each dictionary when it is shown. Later tests close or delete the dialog
// and look at the state it shares with others: the factory's cache, the active command's help
// identifier and the attached editor. The fixture's helpers read the dialog opened last unless
// given another.
class BrowserDlgTest : public BrowserDlgFixture {};

// --- Building -------------------------------------------------------------------------------

TEST_F(BrowserDlgTest, BuildMakesTheEighteenControlsWithTheirLayout) {
  AddDrawingWorld();
  Open();

  struct Control {
    const char* name;
    const char* kind;
    const char* parent;
    // The column span comes before the row span: "infos" with 3, 0, 3, 1 stands in row 3, column 0
    // and covers three columns and one row.
    int row, column, columns, rows, justification;
    unsigned long long style;
  };
  const std::vector<Control> controls = {
      {"Frame037", "VYNDlgFrame", "VYNLQBrowserDlg", 0, 0, 1, 1, 30, 0x80001},
      {"dictionnary", "VYNDlgLabel", "Frame037", 1, 0, 1, 1, 30, 0},
      {"sectionTitle", "VYNDlgLabel", "Frame037", 1, 1, 1, 1, 30, 0},
      {"subSectionTitle", "VYNDlgLabel", "Frame037", 1, 2, 1, 1, 30, 0},
      {"sectionList", "VYNDlgSelectorList", "Frame037", 2, 1, 1, 1, 30, 0},
      {"subSectionList", "VYNDlgSelectorList", "Frame037", 2, 2, 1, 1, 30, 0},
      {"dicoList", "VYNDlgSelectorList", "Frame037", 2, 0, 1, 1, 30, 0},
      {"Frame040", "VYNDlgFrame", "Frame037", 0, 0, 3, 1, 30, 0x80001},
      {"back", "VYNDlgPushButton", "Frame040", 0, 0, 1, 1, 0, 0},
      {"forward", "VYNDlgPushButton", "Frame040", 0, 1, 1, 1, 0, 0},
      {"browseType", "VYNDlgPushButton", "Frame040", 0, 2, 1, 1, 0, 0},
      {"browseSuperType", "VYNDlgPushButton", "Frame040", 0, 3, 1, 1, 0, 0},
      {"insertDefinition", "VYNDlgPushButton", "Frame040", 0, 4, 1, 1, 0, 0},
      {"inheritedAttrs", "VYNDlgCheckButton", "Frame040", 0, 5, 1, 1, 28, 0},
      {"infos", "VYNDlgFrame", "Frame037", 3, 0, 3, 1, 30, 1},
      {"bidon", "VYNDlgEditor", "infos", 1, 0, 1, 1, 30, 0x4000000},
      {"commentName1", "VYNDlgLabel", "infos", 0, 0, 3, 1, 10, 0},
      {"close", "VYNDlgPushButton", "VYNLQBrowserDlg", 1, 0, 1, 1, 124, 0},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    VYNDialog* control = Find(c.name);
    // Stops the test at a missing control, since the checks below read through the pointer.
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->IsA(), c.kind);
    EXPECT_STREQ(control->GetParent()->GetName().CastToCharPtr(), c.parent);
    EXPECT_EQ(control->GetStyle(), c.style);
    EXPECT_EQ(control->GetGridRow(), c.row);
    EXPECT_EQ(control->GetGridColumn(), c.column);
    EXPECT_EQ(control->GetGridColumnSpan(), c.columns);
    EXPECT_EQ(control->GetGridRowSpan(), c.rows);
    EXPECT_EQ(control->GetGridJustification(), c.justification);
  }

  // Creation order shows in the order of each parent's children.
  const std::vector<std::pair<const char*, Strings>> children = {
      {"VYNLQBrowserDlg", {"Frame037", "close"}},
      {"Frame037",
       {"dictionnary", "sectionTitle", "subSectionTitle", "sectionList", "subSectionList", "dicoList", "Frame040",
        "infos"}},
      {"Frame040", {"back", "forward", "browseType", "browseSuperType", "insertDefinition", "inheritedAttrs"}},
      {"infos", {"bidon", "commentName1"}},
  };
  for (const auto& [parentName, expected] : children) {
    // Find searches below the dialog, so the dialog itself has to be taken directly.
    VYNDialog* parentControl = std::string(parentName) == "VYNLQBrowserDlg" ? dialog : Find(parentName);
    Strings names;
    for (VYNDialog* child : parentControl->GetChildren()) names.push_back(child->GetName().CastToCharPtr());
    EXPECT_EQ(names, expected) << parentName;
  }

  EXPECT_EQ(dialog->IsGridRowResizable(0), 1);
  EXPECT_EQ(dialog->IsGridColumnResizable(0), 1);
  EXPECT_EQ(dialog->IsGridRowResizable(1), 0) << "the close button's row keeps its height";
  VYNDialog* frame037 = Find("Frame037");
  for (int column = 0; column < 3; ++column) EXPECT_EQ(frame037->IsGridColumnResizable(column), 1) << column;
  // Of the four rows only row 2, which holds the three lists, takes up extra height.
  for (int row = 0; row < 4; ++row) EXPECT_EQ(frame037->IsGridRowResizable(row), row == 2 ? 1 : 0) << row;
  EXPECT_EQ(Find("infos")->IsGridColumnResizable(0), 1);

  auto* bidon = Find<VYNDlgEditor>("bidon");
  EXPECT_EQ(bidon->GetVisibility(), VYNDlgHide);
  EXPECT_EQ(bidon->GetVisibleTextWidth(), 40);
  EXPECT_EQ(bidon->GetMaxWidth(), 50);
  for (const Control& c : controls) {
    // The hidden editor is the one exception; every other control in the table must be visible.
    if (std::string(c.name) == "bidon") continue;
    EXPECT_EQ(Find(c.name)->GetVisibility(), VYNDlgShow) << c.name;
  }

  EXPECT_STREQ(dialog->GetName().CastToCharPtr(), "VYNLQBrowserDlg");
  EXPECT_EQ(dialog->GetStyle(), 0x1004001u);
  EXPECT_EQ(dialog->GetParent(), VYNApplicationFrame::GetFrame()->GetMainWindow());
  // Level 0 and the negative level both name the dialog's own catalog; from 1 on the levels belong
  // to the toolkit.
  EXPECT_STREQ(dialog->GetResourceFilename(0), "VYNLQBrowserDlg");
  EXPECT_STREQ(dialog->GetResourceFilename(-3), "VYNLQBrowserDlg");
  EXPECT_STREQ(dialog->GetResourceFilename(1), "") << "then the toolkit's levels, which end at once";
  EXPECT_TRUE(dialog->SizeAndPositionRestored());
}

TEST_F(BrowserDlgTest, BuildSelectsTheFirstDictionaryAndSectionAndStartsWithInheritedAttributes) {
  AddDrawingWorld();
  Open();

  EXPECT_EQ(Lines("dicoList"), (Strings{"Drawing", "Functions", "Points", "Units"}));
  EXPECT_EQ(Lines("sectionList"), (Strings{"Circle", "Shape", "area(Shape)"}));
  EXPECT_EQ(Lines("subSectionList"), kCircleAttributes) << "the inherited attributes are listed";
  // The last part is empty because Build selects a dictionary and a section but no sub-section.
  EXPECT_EQ(Shown(), "Drawing|Circle|");
  EXPECT_EQ(Find<VYNDlgCheckButton>("inheritedAttrs")->GetState(), VYNDlgCheck);
  EXPECT_EQ(History(), (Strings{"Drawing|Circle|"})) << "ticking the inherited attributes recorded nothing";
  // History positions count from 1. The only entry is both first and last, so back and forward are
  // insensitive.
  EXPECT_EQ(dialog->GetHistoryPosition(), 1);
  // Showing Circle again for the inherited attributes set its super-type button after Build
  // had cleared it.
  EXPECT_EQ(Buttons(), "0 0 0 1");
  EXPECT_FALSE(Sensitive("insertDefinition")) << "no editor is attached";
  EXPECT_EQ(Comment(), "Type: Circle (A round shape)");
  EXPECT_EQ(description->LoadDictionariesCalls(), 1);
  EXPECT_EQ(description->LoadDictionaryCalls("units"), 0) << "only what is shown is loaded";
}

TEST_F(BrowserDlgTest, ConstructionRegistersTheDictionariesButMakesNoControl) {
  AddDrawingWorld();
  VYNLQBrowserDlg* made = Make();
  EXPECT_EQ(description->LoadDictionariesCalls(), 1);
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(dictionaries);
  EXPECT_EQ(vyntest::TableContent(dictionaries),
            (Strings{"Drawing=Drawing", "Functions=Functions", "Points=Points", "Units=Units"}));
  // Registering the dictionaries must not load the content of any of them.
  EXPECT_EQ(description->LoadDictionaryCalls(), 0);
  EXPECT_EQ(made->FindChild("dicoList"), nullptr);
  EXPECT_EQ(made->GetHistorySize(), 0);
  // Goes through the destructor of a dialog that was never built and so has no controls.
  delete made;
}

TEST_F(BrowserDlgTest, AddingDictionaryLinesBeforeTheListExistsIsABrokenInvariant) {
  for (bool withDictionaries : {true, false}) {
    SCOPED_TRACE(withDictionaries ? "with dictionaries" : "without");
    // A new description for each pass, so the second one has no dictionary to register. The first
    // pass's dialog was the last user of the factory, so its dictionaries are gone as well.
    description = VYNLQTestDescription::Create();
    if (withDictionaries) AddDrawingWorld();
    VYNLQBrowserDlg* made = Make();
    if (withDictionaries) {
      // Each dictionary is to become a line of a list that only Build makes, so the first line
      // already hits the assertion.
      const vyntest::FatalErrorRaised raised = vyntest::ExpectFatalError([&] { made->UpdateDataRepresention(); });
      EXPECT_EQ(raised.message, "AssertionFailed:iSelector");
      EXPECT_EQ(raised.sourceFile, "Morvane/VYNLQBrowser.m/src/VYNLQBrowserDlg");
    } else {
      // No line is added, so the missing list is never reached.
      vyntest::ScopedFatalErrorTrap trap;
      EXPECT_NO_THROW(made->UpdateDataRepresention());
    }
    delete made;
  }
}

TEST_F(BrowserDlgTest, WithoutDictionariesBuildShowsEmptyListsAndLeavesTheHelp) {
  Open();
  for (const char* list : {"dicoList", "sectionList", "subSectionList"}) EXPECT_EQ(Lines(list), Strings{}) << list;
  EXPECT_EQ(dialog->GetHistorySize(), 0);
  EXPECT_EQ(Buttons(), "0 0 0 0");
  EXPECT_EQ(Help(), "formula") << "no dictionary is selected, so no help was computed";
  // The record logs every identifier that was set, so this also rules out setting the same
  // "formula" once more.
  EXPECT_TRUE(help->record.set.empty());
}

// --- Lists ------------------------------------------------------------------------------------

TEST_F(BrowserDlgTest, ListsFollowTheStringOrderWithoutFoldingAndEqualLinesKeepTheirArrival) {
  for (const char* name : {"zeta", "Zeta", "Éclair", "東京", "Ärger", "alpha", "Alpha", "a b"})
    description->AddDictionary(name, name);
  // Entries go under the internal name, which the loop above made equal to the displayed one.
  // Alpha sorts first, so Build shows its sections.
  description->AddDictionaryEntry("Alpha", VYNLQTestEntry::Simple("ü", VT::String));
  description->AddDictionaryEntry("Alpha", VYNLQTestEntry::Simple("u", VT::String));
  description->AddDictionaryEntry("Alpha", VYNLQTestEntry::Simple("U", VT::String));
  Open();

  // The order is that of the character codes: capitals come before small letters, the space puts
  // "a b" before "alpha", and the accented letters follow "z", with Ä (U+00C4) before É (U+00C9).
  const Strings sorted = {"Alpha", "Zeta", "a b", "alpha", "zeta", "Ärger", "Éclair", "東京"};
  EXPECT_EQ(Lines("dicoList"), sorted);
  EXPECT_EQ(Selected("dicoList"), "Alpha");
  EXPECT_EQ(Lines("sectionList"), (Strings{"U", "u", "ü"}));

  // The list is filled only once; a second fill adds every line again after its equal, so
  // the line selected first stays the first of its pair.
  dialog->UpdateDataRepresention();
  Strings doubled;
  for (const std::string& line : sorted) doubled.insert(doubled.end(), {line, line});
  EXPECT_EQ(Lines("dicoList"), doubled);
  int row = -1;
  // Checks the row and not the text, since rows 0 and 1 now both read "Alpha".
  List("dicoList")->GetSelect(&row, 1);
  EXPECT_EQ(row, 0);
}

TEST_F(BrowserDlgTest, ADictionaryOfHiddenEntriesShowsEmptyLists) {
  description->AddDictionary("Hidden", "hidden");
  description->AddDictionary("Visible", "visible");
  description->AddDictionaryEntry("hidden", VYNLQTestEntry::Feature("Secret"));
  description->AddDictionaryEntry("hidden", VYNLQTestEntry::Simple("secret()", VT::Described, "secret()"));
  description->AddDictionaryEntry("visible", VYNLQTestEntry::Feature("Open"));
  description->AddAttribute("Open", VYNLQTestEntry::Simple("Door", VT::Boolean));
  // Set before Open because Build already loads "Hidden", the first dictionary in the list. The
  // entries are in the dictionary when the hook runs, so it can look them up and hide them.
  description->OnLoadDictionary([](const VYNLQBrowserDictionnary_var& loading) {
    VYNUnicodeString internalName;
    loading->getInternalName(internalName);
    // The hook runs for each dictionary that loads, so the others are left as they are.
    if (internalName != "hidden") return;
    for (const char* key : {"Secret", "secret()"}) {
      VYNLQBrowserCompositeType_var entry;
      loading->getTypeForKey(entry, key);
      entry->Show(0);
    }
  });
  Open();
  EXPECT_EQ(Selected("dicoList"), "Hidden");
  EXPECT_EQ(Lines("sectionList"), Strings{});
  EXPECT_EQ(Lines("subSectionList"), Strings{});
  // The toolkit still runs the section handler for the empty list, which records the
  // dictionary alone.
  EXPECT_EQ(History(), (Strings{"Hidden||"}));

  // Shows a dictionary with a visible section first, so that going back to "Hidden" has a filled
  // sub-section list to empty.
  ASSERT_TRUE(Pick("dicoList", "Visible"));
  EXPECT_EQ(Lines("subSectionList"), (Strings{"Door"}));
  ASSERT_TRUE(Pick("dicoList", "Hidden"));
  EXPECT_EQ(Lines("subSectionList"), Strings{}) << "emptied with the section list";
}

TEST_F(BrowserDlgTest, ASectionThatIsNotAFeatureTypeLeavesTheSuperTypeButtonAsItWas) {
  AddDrawingWorld();
  Open();
  ASSERT_EQ(Buttons(), "0 0 0 1");
  ASSERT_TRUE(Pick("sectionList", "area(Shape)"));
  EXPECT_EQ(Lines("subSectionList"), Strings{});
  EXPECT_EQ(Comment(), "Signature: area(s: Shape): Real");
  // Only the back button changed, because the pick added a second history entry. The super-type
  // mark is still the one Circle left, as a function does not touch it.
  EXPECT_EQ(Buttons(), "1 0 0 1");

  // Shape is a feature type, so this pick does set the super-type button anew.
  ASSERT_TRUE(Pick("sectionList", "Shape"));
  EXPECT_EQ(Buttons(), "1 0 0 0") << "Shape has no base type";
  EXPECT_EQ(Lines("subSectionList"), (Strings{"Name", "ShapeKind", "Tools", "Visible"}));
}

// --- Description line -------------------------------------------------------------------------

TEST_F(BrowserDlgTest, TheDescriptionCaptionFollowsTheKindOfTheEntry) {
  AddDrawingWorld();
  // "Captions" sorts before "Drawing", so Build selects it and Show needs no dictionary pick for
  // the cases below.
  description->AddDictionary("Captions", "captions");
  description->AddDictionaryEntry("captions", VYNLQTestEntry::Feature("Hole").Description("A hole feature"));
  description->AddDictionaryEntry("captions", VYNLQTestEntry::Feature("Bare"));
  description->AddDictionaryEntry("captions",
                                  VYNLQTestEntry::Simple("fn", VT::Described, "fn(x)").Description("fn(x: Real): Real"));
  // A function without a description gets the "No description" text, while the feature type "Bare"
  // above keeps its caption and name.
  description->AddDictionaryEntry("captions", VYNLQTestEntry::Simple("silent", VT::Described, "silent()"));
  description->AddAttribute("Hole", VYNLQTestEntry::Simple("Depth", VT::Double));
  description->AddAttribute("Hole", VYNLQTestEntry::Simple("Tight", VT::Boolean));
  description->AddAttribute("Hole", VYNLQTestEntry::Simple("Steps", VT::Integer));
  description->AddAttribute("Hole", VYNLQTestEntry::Simple("Label", VT::String));
  description->AddAttribute("Hole", VYNLQTestEntry::Simple("mm", VT::Unit));
  description->AddAttribute("Hole", VYNLQTestEntry::Simple("Fit", VT::Enum));
  description->AddAttribute("Hole", VYNLQTestEntry::Simple("Edges", VT::List));
  description->AddAttribute("Hole", VYNLQTestEntry::Simple("Drill", VT::Described, "Drill()").Description("Drill(): Void"));
  description->AddAttribute("Hole", VYNLQTestEntry::Reference("Point", {"Points", "Point"}).Key("Axis"));
  Open();

  struct Case {
    const char* section;
    const char* subSection;
    const char* comment;
  };
  // A feature type shows its own description in parentheses, a simple attribute one made from its
  // value type: Depth is a Double and gives "Type: Depth (Double)". A unit repeats its name, and a
  // list reads "List of" and its name.
  const std::vector<Case> cases = {
      {"Hole", nullptr, "Type: Hole (A hole feature)"},
      {"Bare", nullptr, "Type: Bare"},
      {"fn", nullptr, "Signature: fn(x: Real): Real"},
      {"silent", nullptr, "No description"},
      {"Hole", "Depth", "Type: Depth (Double)"},
      {"Hole", "Tight", "Type: Tight (Boolean)"},
      {"Hole", "Steps", "Type: Steps (Integer)"},
      {"Hole", "Label", "Type: Label (String)"},
      {"Hole", "mm", "Type: mm (mm)"},
      {"Hole", "Fit", "Type: Fit (Enum)"},
      {"Hole", "Edges", "Type: Edges (List of Edges)"},
      {"Hole", "Drill", "Signature: Drill(): Void"},
      // A reference carries its type's name and no description of its own.
      {"Hole", "Axis", "Type: Point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + (c.subSection ? c.subSection : ""));
    ASSERT_TRUE(Show("Captions", c.section, c.subSection));
    EXPECT_EQ(Comment(), c.comment);
  }

  // Without a dictionary entry for a section the line says there is nothing to describe.
  dialog->updateDescription(VYNLQBrowserCompositeType_var());
  EXPECT_EQ(Comment(), "No description");
}

TEST_F(BrowserDlgTest, TheCaptionDoesNotDependOnWhatTheCatalogSays) {
  // Replaces the catalog written by SetUp, now without the signature caption and with another text
  // for a missing description. The kind of caption must come from the entry and not from comparing
  // these texts.
  WriteCatalog("msg", "VYNLQBrowserDlg", {{"commentName1.Type", "Type:"}, {"commentName1.NoDesc", "-"}});
  AddDrawingWorld();
  Open();
  ASSERT_TRUE(Pick("sectionList", "area(Shape)"));
  // The line is caption, space, description, so an empty caption leaves the leading space.
  EXPECT_EQ(Comment(), " area(s: Shape): Real") << "a function keeps its caption, empty as it is";
  ASSERT_TRUE(Pick("sectionList", "Shape"));
  EXPECT_EQ(Comment(), "Type: Shape (Any shape)");
}

// --- Context help -----------------------------------------------------------------------------

TEST_F(BrowserDlgTest, TheHelpFollowsTheSelectionThroughThePackageCatalogs) {
  description->AddDictionary("Help", "help");
  // The reference name of a section leads to its package catalog: "Help Pkg" is looked up as
  // "VYNPackageHelp_Pkg", with the prefix added and the space replaced by an underscore.
  auto section = [&](const char* name, const char* refName) {
    description->AddDictionaryEntry("help", VYNLQTestEntry::Feature(name, {}, "", refName));
  };
  section("Attrs", "Help Pkg");
  // No catalog is written for this package, so the section ends at "nodoc". "Undocumented" ends
  // there too, but from a catalog that exists and lacks its key.
  section("Lost", "Missing Pkg");
  section("My Type", "Help Pkg");
  section("Orphan", "");
  // This name already starts with the prefix, which must not be added a second time: the catalog
  // is "VYNPackageOwn_Pkg".
  section("Owned", "VYNPackageOwn Pkg");
  section("Plain", "Help Pkg");
  section("Undocumented", "Help Pkg");
  description->AddAttribute("Attrs", VYNLQTestEntry::Simple("Both", VT::Double, "", "Both Ref"));
  description->AddAttribute("Attrs", VYNLQTestEntry::Simple("Own", VT::Double, "", "Own Ref"));
  description->AddAttribute("Attrs", VYNLQTestEntry::Simple("Fallback", VT::Double, "", "Fall Ref"));
  description->AddAttribute("Attrs", VYNLQTestEntry::Simple("NoRef", VT::Double));
  description->AddAttribute("Attrs", VYNLQTestEntry::Simple("Empty", VT::Double, "", "Empty Ref"));
  // Spaces in section and attribute names become underscores in the keys as well, so "My Type" is
  // found under "My_Type".
  WriteCatalog("rsc", "VYNPackageHelp_Pkg",
               {{"VYNKnowledge.Plain.LongHelpId", "plain-help"},
                {"VYNKnowledge.My_Type.LongHelpId", "my-type-help"},
                {"VYNKnowledge.Attrs.LongHelpId", "attrs-help"},
                {"VYNKnowledge.Attrs.Both_Ref.LongHelpId", "both-in-section"},
                {"VYNKnowledge.Both_Ref.LongHelpId", "both-attribute"},
                {"VYNKnowledge.Own_Ref.LongHelpId", "own-attribute"},
                {"VYNKnowledge.Attrs.Empty_Ref.LongHelpId", ""},
                {"VYNKnowledge.Empty_Ref.LongHelpId", "empty-attribute"}});
  WriteCatalog("rsc", "VYNPackage", {{"VYNKnowledge.Orphan.LongHelpId", "orphan-help"}});
  WriteCatalog("rsc", "VYNPackageOwn_Pkg", {{"VYNKnowledge.Owned.LongHelpId", "owned-help"}});
  Open();

  struct Case {
    const char* section;
    const char* subSection;
    const char* help;
  };
  // An attribute's help is searched under section and attribute, then under the attribute alone,
  // then under the section. Both has the first two keys and takes "both-in-section", Own has only
  // the second and takes "own-attribute", and Fallback has neither and takes "attrs-help".
  const std::vector<Case> cases = {
      {"Plain", nullptr, "plain-help"},
      {"My Type", nullptr, "my-type-help"},
      {"Undocumented", nullptr, "nodoc"},
      {"Orphan", nullptr, "orphan-help"},
      {"Owned", nullptr, "owned-help"},
      {"Lost", nullptr, "nodoc"},
      {"Attrs", nullptr, "attrs-help"},
      {"Attrs", "Both", "both-in-section"},
      {"Attrs", "Own", "own-attribute"},
      {"Attrs", "Fallback", "attrs-help"},
      {"Attrs", "NoRef", "attrs-help"},
      // The first key the catalog holds wins, even with an empty text.
      {"Attrs", "Empty", "nodoc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + (c.subSection ? c.subSection : ""));
    // Picking a sub-section picks its section first, so the help is computed more than once here;
    // the check reads the last identifier set.
    ASSERT_TRUE(Show("Help", c.section, c.subSection));
    EXPECT_EQ(Help(), c.help);
  }
}

TEST_F(BrowserDlgTest, WhileNoSectionIsChosenTheHelpIsTheOneForNoEntry) {
  // The entries' lines arrive one by one before the first is chosen; the help computed after
  // each must not be that of the line standing at the dictionary's own index.
  description->AddDictionary("Alpha", "alpha");
  description->AddDictionary("Beta", "beta");
  description->AddDictionaryEntry("alpha", VYNLQTestEntry::Feature("Only", {}, "", "Help Pkg"));
  for (const char* name : {"First", "Second", "Third"})
    description->AddDictionaryEntry("beta", VYNLQTestEntry::Feature(name, {}, "", "Help Pkg"));
  WriteCatalog("rsc", "VYNPackageHelp_Pkg",
               {{"VYNKnowledge.First.LongHelpId", "first-help"},
                {"VYNKnowledge.Second.LongHelpId", "second-help"},
                {"VYNKnowledge.Third.LongHelpId", "third-help"}});
  Open();
  // Forgets what Build set, so the log below holds only the pick of Beta.
  help->record.set.clear();

  ASSERT_TRUE(Pick("dicoList", "Beta"));
  // Three lines arrive while no section is chosen and give "nodoc" each, then choosing the first
  // gives its help. Beta stands at index 1, so using that index for the section would have put
  // "second-help" into the log.
  EXPECT_EQ(help->record.set, (Strings{"nodoc", "nodoc", "nodoc", "first-help"}));
  EXPECT_EQ(Help(), "first-help");
}

TEST_F(BrowserDlgTest, TheHelpIsSavedAtConstructionAndGivenBackAtDestruction) {
  AddDrawingWorld();
  WriteCatalog("rsc", "VYNPackageDrawing_Pkg", {{"VYNKnowledge.Circle.LongHelpId", "circle-help"}});
  // Has to be set before Open, because the constructor saves the identifier it finds.
  help->record.id = "before";
  Open();
  EXPECT_EQ(Help(), "circle-help");
  delete dialog;
  dialog = nullptr;
  EXPECT_EQ(Help(), "before");

  // The saved identifier goes to whichever command is active when the dialog goes.
  Open();
  auto* other = new HelpCommand("other");
  // Changes the active command while the dialog is open, so the command that gets the identifier
  // back is not the one it was read from.
  VYNCommandSelector::GetDefaultCommandSelectorInstance()->SetActivatedCommand(other);
  delete dialog;
  dialog = nullptr;
  EXPECT_EQ(other->record.id, "before");
  // The first command is no longer active and keeps the last help the dialog gave it.
  EXPECT_EQ(Help(), "circle-help");
  delete other;

  // Without an active command, or with one that offers no help, nothing is saved or set.
  auto* plain = new VYNCommand(nullptr, "plain");
  // The cast gives both elements of the list the same pointer type, which the loop needs.
  for (VYNCommand* active : {static_cast<VYNCommand*>(nullptr), plain}) {
    VYNCommandSelector::GetDefaultCommandSelectorInstance()->SetActivatedCommand(active);
    Open();
    // Moves the selection while there is nowhere to put the help; the dialog has to work
    // regardless.
    ASSERT_TRUE(Pick("sectionList", "Shape"));
    // The help command becomes active again only now, so the one call counted below can come from
    // nothing but the destructor.
    VYNCommandSelector::GetDefaultCommandSelectorInstance()->SetActivatedCommand(help);
    const std::size_t calls = help->record.set.size();
    delete dialog;
    dialog = nullptr;
    ASSERT_EQ(help->record.set.size(), calls + 1) << "the help comes back from the destructor";
    EXPECT_EQ(Help(), "") << "nothing was saved at construction";
    // Puts back a text, so that the empty identifier expected in the next pass is again the
    // destructor's doing.
    help->record.id = "before";
  }
  delete plain;
}

// --- Closing and destruction ------------------------------------------------------------------

TEST_F(BrowserDlgTest, ClosingTellsTheParentOnceAndDestroysTheDialogAfterTheCallback) {
  AddDrawingWorld();
  struct Case {
    const char* how;
    // A plain function pointer is enough because the lambdas below capture nothing.
    bool (*close)(VYNLQBrowserDlg*);
  };
  const std::vector<Case> cases = {
      {"close button", [](VYNLQBrowserDlg* d) { return VYNUser::Press(static_cast<VYNDlgPushButton*>(d->FindChild("close"))); }},
      {"window closed", [](VYNLQBrowserDlg* d) { return VYNUser::Close(d); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The parent command serves both passes and keeps adding to its lists, so they start empty for
    // each way of closing.
    parent->closed.clear();
    parent->aliveInCallback.clear();
    parent->senderWasDialog.clear();
    // Set before Open so that the dialog saves this identifier and can give it back when it goes.
    help->record.id = "formula";
    EditorWindow formula = MakeEditor();
    Open();
    dialog->SetInsertionEditor(formula.editor);
    ASSERT_TRUE(Pick("sectionList", "Shape"));
    // Makes sure the help really changed; otherwise finding "formula" again at the end would prove
    // nothing.
    ASSERT_NE(Help(), "formula");

    // Closing destroys the dialog, so the fixture's pointer is cleared beforehand and the address
    // kept only for comparison.
    VYNLQBrowserDlg* closing = dialog;
    dialog = nullptr;
    ASSERT_TRUE(c.close(closing));
    EXPECT_EQ(parent->closed, (Strings{"VYNLQBrowserDlgClosedNotification"}));
    EXPECT_EQ(parent->senderWasDialog, std::vector<bool>{true});
    EXPECT_EQ(parent->aliveInCallback, std::vector<bool>{true}) << "the dialog is deleted after the callback";
    // Only the address is asked about here; the object is gone and must not be read through this
    // pointer.
    EXPECT_FALSE(VYNCommand::IsAlive(closing));
    // The editor outlives the dialog, which has to detach itself so that no dangling pointer stays
    // behind.
    EXPECT_EQ(formula.editor->GetBrowser(), nullptr);
    EXPECT_EQ(Help(), "formula");
    const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
    // With the old factory deleted, getFactory makes a new one, whose table is there but empty.
    VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(dictionaries);
    EXPECT_EQ(dictionaries->Size(), 0) << "the last browser took the factory with it";
    delete formula.window;
  }
}

TEST_F(BrowserDlgTest, TheFactoryStaysWhileAnotherBrowserIsOpen) {
  AddDrawingWorld();
  VYNLQBrowserDlg* first = Open();
  // The fixture's pointer now means the second dialog, which the picks below therefore drive.
  VYNLQBrowserDlg* second = Open();
  ASSERT_TRUE(VYNUser::Close(first));
  ASSERT_FALSE(VYNCommand::IsAlive(first));

  // Leaves Drawing and comes back, so its types have to be read again after the first dialog has
  // gone.
  ASSERT_TRUE(Pick("dicoList", "Points"));
  EXPECT_EQ(Lines("sectionList", second), (Strings{"Marker", "Point"}));
  ASSERT_TRUE(Pick("dicoList", "Drawing"));
  EXPECT_EQ(Lines("subSectionList", second), kCircleAttributes);
  EXPECT_EQ(description->LoadDictionaryCalls("drawing"), 1) << "the open browser goes on with the same cache";

  ASSERT_TRUE(VYNUser::Close(second));
  dialog = nullptr;
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(dictionaries);
  EXPECT_EQ(dictionaries->Size(), 0);

  // The next browser registers and loads everything again.
  Open();
  EXPECT_EQ(Lines("dicoList"), (Strings{"Drawing", "Functions", "Points", "Units"}));
  EXPECT_EQ(Lines("subSectionList"), kCircleAttributes);
  // One load for the cache the first two dialogs shared and one for the new factory's.
  EXPECT_EQ(description->LoadDictionaryCalls("drawing"), 2);
}

TEST_F(BrowserDlgTest, TheFactoryStaysWhileATypeBrowserFrameIsOpen) {
  AddDrawingWorld();
  // The frame gets a window of its own, so closing the dialog does not take it along.
  auto* window = new VYNDlgDialog(VYNApplicationFrame::GetFrame()->GetMainWindow(), "typedlg", 0);
  auto* frame = new VYNLQBrowserTypeFrm(window, "BrowserFrm", Description());
  frame->Build();
  Open();
  ASSERT_TRUE(VYNUser::Close(dialog));
  dialog = nullptr;
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(dictionaries);
  // At least four, because loading Drawing registers DefaultPackage on top of the four
  // dictionaries listed at first.
  EXPECT_GE(dictionaries->Size(), 4) << "the frame still reads the cache";

  // The frame goes with its window, and as the last user of the factory it takes the cache with
  // it.
  delete window;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(dictionaries);
  EXPECT_EQ(dictionaries->Size(), 0);
}

// Counts the back notifications and passes each on to the base class, so the dialog still goes
// back as usual.
class OverridingBrowserDlg : public VYNLQBrowserDlg {
 public:
  using VYNLQBrowserDlg::VYNLQBrowserDlg;
  void onBackNotification(VYNCommand* sender, VYNNotification* notification, void* data) override {
    ++backs;
    VYNLQBrowserDlg::onBackNotification(sender, notification, data);
  }
  int backs = 0;
};

TEST_F(BrowserDlgTest, HandlersAreRegisteredThroughTheVirtualOperations) {
  AddDrawingWorld();
  // Made by hand because the fixture's Make creates only the plain dialog. It has no parent
  // command, which this test does not need, and is stored in the fixture's pointer for the
  // helpers.
  auto* overriding =
      new OverridingBrowserDlg(VYNApplicationFrame::GetFrame()->GetMainWindow(), Description(), 1);
  dialog = overriding;
  overriding->Build();
  // Adds a second history entry; without it the back button would be insensitive.
  ASSERT_TRUE(Pick("sectionList", "Shape"));
  ASSERT_TRUE(Press("back"));
  // Stays 0 if the button's callback is bound to the base class function and bypasses the
  // override.
  EXPECT_EQ(overriding->backs, 1);
  EXPECT_EQ(Shown(), "Drawing|Circle|");
}

TEST_F(BrowserDlgTest, AValueTypeOutsideTheEnumerationIsABrokenInvariant) {
  AddDrawingWorld();
  // No enumerator has this value. Showing such an attribute still works, and only inserting its
  // definition needs to know the value type.
  description->AddAttribute("Shape", VYNLQTestEntry::Simple("Odd", static_cast<VT::VYNValueType>(9)));
  Open();
  ASSERT_TRUE(Show("Drawing", "Shape", "Odd"));
  EXPECT_EQ(Comment(), "Type: Odd") << "its description is empty";
  // The handler is called directly because no editor is attached, which leaves the insert button
  // insensitive.
  const vyntest::FatalErrorRaised raised =
      vyntest::ExpectFatalError([&] { dialog->onInsertDefinitionNotification(nullptr, nullptr, nullptr); });
  EXPECT_EQ(raised.message, "AssertionFailed:0");
  EXPECT_EQ(raised.sourceFile, "Morvane/VYNLQBrowser.m/src/VYNLQBrowserDlg");
}

}  // namespace
