// The toolbar beside a formula editor: its buttons and their sensitivity, the browser dialog
// it opens on the editor's token, the type wizard it opens and the wizard choices it pastes
// under each insertion flag, the reports it passes on to the wizard, its broken invariants,
// and what is left when the toolbar or the editor goes first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYNApplicationFrame.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNKnowledge.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQTestKnowledgeBase.h"
#include "VYNLQToolbarDlg.h"
#include "VYNLqeTypeWizard.h"
#include "VYNTestSupport.h"

namespace {

using Lines = std::vector<std::string>;
using vyntest::Utf8;

// "Aero" sorts before Constants, Functions and Units: the browser's Build selects it first
// and so loads it, which is what the keyword jump searches.
vyntest::VYNLQTestKnowledge SmallKnowledge() {
  // Attributes go to the type last added, so Length belongs to Shape and Radius to Circle. The two
  // methods go into the package and are tied to Shape by their first argument alone; tests that
  // pick "Shape.Scale(f: Real)" while Circle is selected rely on Circle having Shape as its super
  // type.
  vyntest::VYNLQTestKnowledge knowledge;
  knowledge.Package("Aero")
      .Type("Shape", "Feature")
      .Attribute("Name", "String")
      .Attribute("Length", "Length")
      .Type("Circle", "Shape", true)
      .Attribute("Radius", "Length")
      .Method("Area", "Shape.Area(): Real", {"Shape"})
      .Method("Scale", "Shape.Scale(f: Real)", {"Shape", "Real"})
      .Function("Sqrt", "Sqrt(x: Real): Real", {"Real"});
  knowledge.Constant("PI").Magnitude("LENGTH", {"mm"});
  // Each message text equals its key, so the names in kDictionaries read the same as the keys
  // here.
  for (const char* name : {"Functions", "Units", "Constants"}) knowledge.Message("VYNLQEWizardDescription", name, name);
  return knowledge;
}

// Keeps the open windows whose class is `className` or derives from it, in the toolkit's order.
// The pointers are not owned and dangle once their window closes, so tests call this afresh after
// each closing instead of keeping the answer.
std::vector<VYNDlgWindow*> WindowsOf(const char* className) {
  std::vector<VYNDlgWindow*> found;
  for (VYNDlgWindow* window : VYNDialogToolkit::OpenWindows())
    if (window->IsAKindOf(className)) found.push_back(window);
  return found;
}

// Goes together with SmallKnowledge: "Aero" is its one package, and the other three have their
// messages there. The order matters, since tests compare it with the whole content of the
// browser's "dicoList".
const Lines kDictionaries{"Aero", "Constants", "Functions", "Units"};

// Tests read an empty answer as "no line selected", as for the type list of a wizard that has just
// been opened.
std::string Selected(VYNDialog* window, const char* listName) {
  return vyntest::SelectedLine(dynamic_cast<VYNDlgSelectorList*>(window->FindChild(listName)));
}

// Each test starts with an editor and a toolbar side by side under one host dialog, not yet
// attached to each other: a test that needs the buttons calls SetEditor first. The three members
// are plain pointers to windows in the host's tree, so a test that deletes one of them must also
// set it to null before anything uses it again.
class ToolbarTest : public vyntest::VYNLQKnowledgeTest {
 protected:
  // The base SetUp comes first because it closes leftover frames, which would take a host made
  // earlier with them. The knowledge base is opened before the toolbar gets its default
  // description, whose dictionaries are filled from that base.
  void SetUp() override {
    VYNLQKnowledgeTest::SetUp();
    Open(SmallKnowledge());
    host = new VYNDlgDialog(VYNApplicationFrame::GetFrame()->GetMainWindow(), "formula", 0);
    editor = new VYNLQEditorDlg(host, "editor", 0);
    toolbar = new VYNLQToolbarDlg(host, "toolbar", VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription(),
                                  0);
  }
  // The windows must go before the base TearDown: the toolbar holds a reference on its
  // description, which would still be alive when the live objects are counted.
  void TearDown() override {
    VYNApplicationFrame::DestroyFrame();
    VYNLQKnowledgeTest::TearDown();  // drops the factory, closes the knowledge base, counts
  }

  // The formula as the embedding dialog loads it, with the caret at its end.
  void LoadFormula(const char* text) {
    // The displayed and the internal text get the same string, so a test can compare both with one
    // expected value after a paste.
    editor->SetText(text, 0);
    editor->SetInternalText(text, 1, 0, 1);
    editor->SetCurseur(-1);
  }
  // Answers null for an unknown name as well as for a child that is not a push button, since
  // dynamic_cast passes a null pointer through.
  VYNDlgPushButton* Button(const char* name) const {
    return dynamic_cast<VYNDlgPushButton*>(toolbar->FindChild(name));
  }
  static VYNDlgSelectorList* List(VYNDialog* window, const char* name) {
    return dynamic_cast<VYNDlgSelectorList*>(window->FindChild(name));
  }
  // Needs an attached editor, because the press is refused while the button is disabled. It uses
  // EXPECT, as the ASSERT macros of GoogleTest work only in functions returning void; callers
  // therefore check the answer for null before they use it.
  VYNLQBrowserDlg* PressBrowser() {
    EXPECT_TRUE(VYNUser::Press(Button("browser")));
    return toolbar->GetBrowser();
  }
  VYNLqeTypeWizard* PressWizard() {
    EXPECT_TRUE(VYNUser::Press(Button("browser2")));
    return toolbar->GetTypeWizard();
  }
  // Both buttons are read as one pair, browser first, so that one comparison with kEnabled or
  // kDisabled also catches a state where just one of them changed.
  std::pair<int, int> Sensitivities() const {
    return {Button("browser")->GetSensitivity(), Button("browser2")->GetSensitivity()};
  }

  VYNDlgDialog* host = nullptr;
  VYNLQEditorDlg* editor = nullptr;
  VYNLQToolbarDlg* toolbar = nullptr;
};

const std::pair<int, int> kEnabled{VYNDlgEnable, VYNDlgEnable};
const std::pair<int, int> kDisabled{VYNDlgDisable, VYNDlgDisable};

// ---------------------------------------------------------------------------------------
// The frame and its buttons

TEST_F(ToolbarTest, TheFrameHoldsTwoButtonsSideBySideInOneRow) {
  // The class answers IsAKindOf for the frame class although its meta object names "VYNNull" as
  // parent, so the two are checked separately.
  EXPECT_STREQ(toolbar->IsA(), "VYNLQToolbarDlg");
  EXPECT_TRUE(toolbar->IsAKindOf(VYNDlgFrame::ClassName()));
  EXPECT_STREQ(toolbar->GetMetaObject()->ParentName(), "VYNNull");
  EXPECT_STREQ(toolbar->GetMetaObject()->Framework(), "Morvane");
  EXPECT_EQ(VYNLQToolbarDlg::CreateItself(), nullptr);
  EXPECT_EQ(toolbar->GetName(), "toolbar");
  EXPECT_EQ(toolbar->GetStyle(), 0xc0000u);
  EXPECT_EQ(toolbar->GetParent(), host);

  // The fixture has not called Build on the toolbar, so these children come from its construction.
  // A wrong count stops the test here, before the first child is read by index.
  ASSERT_EQ(toolbar->GetChildren().size(), 2u);
  VYNDlgPushButton* browser = Button("browser");
  VYNDlgPushButton* browser2 = Button("browser2");
  ASSERT_NE(browser, nullptr);
  ASSERT_NE(browser2, nullptr);
  EXPECT_EQ(toolbar->GetChildren()[0], browser);
  EXPECT_EQ(browser->GetStyle(), 0u);
  EXPECT_EQ(browser->GetVisibility(), VYNDlgShow);
  EXPECT_EQ(browser2->GetVisibility(), VYNDlgShow);
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // commas inside them would split the macro's arguments.
  EXPECT_EQ((std::pair{browser->GetGridRow(), browser->GetGridColumn()}), (std::pair{0, 0}));
  EXPECT_EQ((std::pair{browser2->GetGridRow(), browser2->GetGridColumn()}), (std::pair{0, 1}));
  EXPECT_EQ(Sensitivities(), kDisabled);

  toolbar->Build();
  EXPECT_EQ(toolbar->GetChildren().size(), 2u) << "a second Build makes nothing";
}

TEST_F(ToolbarTest, ResourceFilesAreTheToolbarsThenTheFramesLevels) {
  // Level 0 and a negative level both answer the toolbar's own name; level 1 is passed on to the
  // frame, which has no resource file of its own to name.
  EXPECT_STREQ(toolbar->GetResourceFilename(0), "VYNLQToolbarDlg");
  EXPECT_STREQ(toolbar->GetResourceFilename(-3), "VYNLQToolbarDlg");
  EXPECT_STREQ(toolbar->GetResourceFilename(1), "");
}

TEST_F(ToolbarTest, TheToolbarHoldsOneReferenceOnItsDescriptionUntilItGoes) {
  VYNILQBrowserDescription_var description = VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription();
  // The count is compared with the one read just before, so the test does not depend on how many
  // references the services keep.
  const ULONG before = description->GetRefCount();
  auto* other = new VYNLQToolbarDlg(host, "other", description, 0);
  EXPECT_EQ(description->GetRefCount(), before + 1);
  delete other;
  EXPECT_EQ(description->GetRefCount(), before);

  // The description handle is empty, so there is nothing to fill the dictionary list from, yet the
  // press still has the token "PI" to look for. The browser opened here outlives `bare` and goes
  // with the frame in TearDown.
  auto* bare = new VYNLQToolbarDlg(host, "bare", VYNILQBrowserDescription_var(), 0);
  bare->SetEditor(editor, 7);
  LoadFormula("PI");
  VYNLQBrowserDlg* browser = nullptr;
  EXPECT_TRUE(VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(bare->FindChild("browser"))));
  browser = bare->GetBrowser();
  ASSERT_NE(browser, nullptr) << "a toolbar without a description still opens a browser";
  EXPECT_TRUE(vyntest::Lines(List(browser, "dicoList")).empty());
  delete bare;
}

TEST_F(ToolbarTest, TheButtonsAreSensitiveOnlyWhileAnEditorIsAttached) {
  EXPECT_FALSE(VYNUser::Press(Button("browser")));
  toolbar->SetEditor(editor, 0);
  EXPECT_EQ(Sensitivities(), kEnabled) << "whatever the flags";
  EXPECT_EQ(toolbar->GetEditor(), editor);
  // The flags are stored even when the editor is null: 7 is kept here while both buttons turn
  // insensitive.
  toolbar->SetEditor(nullptr, 7);
  EXPECT_EQ(Sensitivities(), kDisabled);
  EXPECT_EQ(toolbar->GetInsertionFlags(), 7u);
  toolbar->SetEditor(editor, 5);
  EXPECT_EQ(Sensitivities(), kEnabled);
  EXPECT_EQ(toolbar->GetInsertionFlags(), 5u);
}

TEST_F(ToolbarTest, SetEditorRelinksTheBrowserToTheNewEditorOrLetsItGo) {
  toolbar->SetEditor(editor, 7);
  VYNLQBrowserDlg* browser = PressBrowser();
  ASSERT_NE(browser, nullptr);
  // The link has two ends, the browser's insertion editor and the editor's browser. Both are
  // checked at each step, since a change that updates one end alone would leave a stale pointer in
  // the other.
  EXPECT_EQ(browser->GetInsertionEditor(), editor);
  EXPECT_EQ(editor->GetBrowser(), browser);

  toolbar->SetEditor(nullptr, 7);
  EXPECT_EQ(browser->GetInsertionEditor(), nullptr);
  EXPECT_EQ(editor->GetBrowser(), nullptr);
  EXPECT_EQ(toolbar->GetBrowser(), browser) << "the browser stays open and known";

  auto* second = new VYNLQEditorDlg(host, "second", 0);
  toolbar->SetEditor(second, 7);
  EXPECT_EQ(browser->GetInsertionEditor(), second);
  EXPECT_EQ(second->GetBrowser(), browser);
}

// ---------------------------------------------------------------------------------------
// The browser dialog

enum class CloseBy { WindowClose, CloseButton };

TEST_F(ToolbarTest, OneBrowserAtATimeAndANewOneOnANewFactoryAfterItCloses) {
  // Both ways of closing must end in the same state: browser destroyed, toolbar and editor
  // unlinked, factory gone. The second round runs on the same toolbar and editor, so it also shows
  // that the first left nothing behind.
  for (CloseBy closeBy : {CloseBy::WindowClose, CloseBy::CloseButton}) {
    SCOPED_TRACE(closeBy == CloseBy::WindowClose ? "window close" : "close button");
    toolbar->SetEditor(editor, 7);
    VYNLQBrowserDlg* first = PressBrowser();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PressBrowser(), first);
    EXPECT_EQ(WindowsOf("VYNLQBrowserDlg"), std::vector<VYNDlgWindow*>{first});
    EXPECT_EQ(first->GetFather(), toolbar);
    EXPECT_EQ(first->GetParent(), host) << "made under the editor's window";
    EXPECT_EQ(first->GetVisibility(), VYNDlgShow);
    EXPECT_EQ(vyntest::Lines(List(first, "dicoList")), kDictionaries);

    if (closeBy == CloseBy::WindowClose) {
      ASSERT_TRUE(VYNUser::Close(first));
    } else {
      ASSERT_TRUE(VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(first->FindChild("close"))));
    }
    // From here on `first` is only an address to look up; the dialog behind it has been destroyed
    // and must not be dereferenced.
    EXPECT_FALSE(VYNCommand::IsAlive(first));
    EXPECT_EQ(toolbar->GetBrowser(), nullptr);
    EXPECT_EQ(editor->GetBrowser(), nullptr);
    EXPECT_TRUE(WindowsOf("VYNLQBrowserDlg").empty());
    // E_FAIL means that there was no factory to delete. The call is not a mere query: had a
    // factory been left, it would be deleted here and the check would fail.
    EXPECT_EQ(VYNLQBrowserTypeFactory::deleteFactory(), E_FAIL) << "the closing dropped the factory";

    VYNLQBrowserDlg* second = PressBrowser();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(WindowsOf("VYNLQBrowserDlg").size(), 1u);
    EXPECT_EQ(vyntest::Lines(List(second, "dicoList")), kDictionaries) << "registered afresh in a new factory";
    EXPECT_EQ(second->GetInsertionEditor(), editor);
    // Without this closing, the first press of the next round would answer this browser instead of
    // making a new one.
    ASSERT_TRUE(VYNUser::Close(second));
  }
}

TEST_F(ToolbarTest, EachPressJumpsToTheEditorsTokenAtThatMoment) {
  toolbar->SetEditor(editor, 7);
  // The caret stands at the end, so the token is "Sha"; it is no full name, and the jump lands on
  // the first part match, Shape, in the loaded "Aero".
  LoadFormula("x = Sha");
  VYNLQBrowserDlg* browser = PressBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(Selected(browser, "dicoList"), "Aero");
  EXPECT_EQ(Selected(browser, "sectionList"), "Shape");

  LoadFormula("Circle + 1");
  // LoadFormula leaves the caret after the "1"; position 3 puts it inside "Circle", the word that
  // the second press has to find.
  editor->SetCurseur(3);
  EXPECT_EQ(PressBrowser(), browser);
  EXPECT_EQ(Selected(browser, "sectionList"), "Circle");

  LoadFormula("x = ");
  EXPECT_EQ(PressBrowser(), browser);
  EXPECT_EQ(Selected(browser, "sectionList"), "Circle") << "an empty token jumps nowhere";
}

TEST_F(ToolbarTest, ABrowserAttachedFromOutsideIsUsedAndLinkedOnThePress) {
  // This browser is made by the test, so the test must also build it: the press reuses a known
  // browser and its lists have to be filled by then.
  auto* outside = new VYNLQBrowserDlg(host, VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription(), 0);
  outside->Build();
  toolbar->SetBrowser(outside);
  EXPECT_EQ(toolbar->GetBrowser(), outside);
  EXPECT_EQ(outside->GetInsertionEditor(), nullptr) << "SetBrowser does not link the editor";
  EXPECT_EQ(Sensitivities(), kDisabled);

  toolbar->SetEditor(editor, 7);
  EXPECT_EQ(outside->GetInsertionEditor(), editor);
  LoadFormula("Circ");
  EXPECT_EQ(PressBrowser(), outside);
  EXPECT_EQ(WindowsOf("VYNLQBrowserDlg").size(), 1u);
  EXPECT_EQ(Selected(outside, "sectionList"), "Circle");
  delete outside;
}

TEST_F(ToolbarTest, BrokenInvariantsStopWithTheirMessagesAndPlaces) {
  // The message, source file and line number are compared literally, so the values that the
  // toolbar reports are part of its expected behaviour.
  vyntest::FatalErrorRaised raised = vyntest::ExpectFatalError([&] { toolbar->SetBrowser(nullptr); });
  EXPECT_EQ(raised.message, "AssertionFailed:iBrowser");
  EXPECT_EQ(raised.sourceFile, "Morvane/VYNLQBrowser.m/src/VYNLQToolbarDlg");
  EXPECT_EQ(raised.line, 161);
  EXPECT_EQ(toolbar->GetBrowser(), nullptr);

  // Called directly because no editor is attached: the disabled button would refuse the press, and
  // the check on the editor would not be reached.
  raised = vyntest::ExpectFatalError([&] { toolbar->onBrowserNotification(nullptr, nullptr, nullptr); });
  EXPECT_EQ(raised.message, "AssertionFailed:_editorDlg!= NULL");
  EXPECT_EQ(raised.sourceFile, "Morvane/VYNLQBrowser.m/src/VYNLQToolbarDlg");
  EXPECT_EQ(raised.line, 197);
  EXPECT_TRUE(WindowsOf("VYNLQBrowserDlg").empty());
}

// ---------------------------------------------------------------------------------------
// The type wizard

TEST_F(ToolbarTest, OneWizardAtATimeAndANewOneAfterItCloses) {
  for (CloseBy closeBy : {CloseBy::WindowClose, CloseBy::CloseButton}) {
    SCOPED_TRACE(closeBy == CloseBy::WindowClose ? "window close" : "close button");
    toolbar->SetEditor(editor, 7);
    VYNLqeTypeWizard* first = PressWizard();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFather(), toolbar);
    EXPECT_EQ(first->GetParent(), host) << "made under the toolbar's window";
    EXPECT_EQ(first->GetVisibility(), VYNDlgShow);
    EXPECT_EQ(vyntest::Lines(List(first, "typeList")), (Lines{"Circle", "Shape"})) << "built";
    // The picked type serves as a marker: it must survive the second press, which answers the same
    // wizard, and must be gone in the wizard made after the closing.
    ASSERT_TRUE(VYNUser::PickText(List(first, "typeList"), "Circle"));

    EXPECT_EQ(PressWizard(), first);
    EXPECT_EQ(WindowsOf("VYNLqeTypeWizard"), std::vector<VYNDlgWindow*>{first});
    EXPECT_EQ(Selected(first, "typeList"), "Circle") << "the second press changes nothing";

    if (closeBy == CloseBy::WindowClose) {
      ASSERT_TRUE(VYNUser::Close(first));
    } else {
      ASSERT_TRUE(VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(first->FindChild("close"))));
    }
    EXPECT_FALSE(VYNCommand::IsAlive(first)) << "destroyed after the close callback";
    EXPECT_EQ(toolbar->GetTypeWizard(), nullptr);

    VYNLqeTypeWizard* second = PressWizard();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(WindowsOf("VYNLqeTypeWizard").size(), 1u);
    EXPECT_EQ(Selected(second, "typeList"), "");
    ASSERT_TRUE(VYNUser::Close(second));
    EXPECT_EQ(toolbar->GetTypeWizard(), nullptr);
  }
}

// What a choice in the wizard pastes into "x = " under each insertion flag: "" pastes nothing.
struct FlagsCase {
  // A sum of 1 for attributes, 2 for methods and 4 for types. For example 5 is 4 + 1: the
  // attribute and the type are pasted, the method is not.
  unsigned long flags;
  const char* attribute;
  const char* method;
  const char* type;
};

TEST_F(ToolbarTest, EachWizardChoiceIsPastedOnlyUnderItsFlag) {
  const FlagsCase cases[] = {
      {0, "", "", ""},
      {1, ".Radius ", "", ""},
      {2, "", "->Scale() ", ""},
      {3, ".Radius ", "->Scale() ", ""},
      {4, "", "", "Circle "},
      {5, ".Radius ", "", "Circle "},
      {6, "", "->Scale() ", "Circle "},
      {7, ".Radius ", "->Scale() ", "Circle "},
  };
  // Where the caret goes, counted from the end of the pasted text.
  const int caretBack[] = {0, 2, 0};
  // The wizard is closed at the end of each round, so every flag value is tried with a new wizard
  // while the editor stays the same.
  for (const FlagsCase& c : cases) {
    toolbar->SetEditor(editor, c.flags);
    VYNLqeTypeWizard* wizard = PressWizard();
    ASSERT_NE(wizard, nullptr);
    // The type is picked first because the attribute and method lists show the members of the
    // selected type. With all three picked, the flags alone decide what is pasted.
    ASSERT_TRUE(VYNUser::PickText(List(wizard, "typeList"), "Circle"));
    ASSERT_TRUE(VYNUser::PickText(List(wizard, "attributeList"), "Radius"));
    ASSERT_TRUE(VYNUser::PickText(List(wizard, "methodList"), "Shape.Scale(f: Real)"));
    // This array, `pasted` and `caretBack` share one index, in the order attribute, method, type;
    // a change of order in one must be made in all three.
    const char* const buttons[] = {"chooseAttribute", "chooseMethod", "chooseType"};
    const char* const pasted[] = {c.attribute, c.method, c.type};
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE("flags " + std::to_string(c.flags) + ", " + buttons[kind]);
      // Reloaded before each press, so that a paste does not add to the one before it.
      LoadFormula("x = ");
      ASSERT_TRUE(VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(wizard->FindChild(buttons[kind]))));
      const std::string expected = std::string("x = ") + pasted[kind];
      EXPECT_EQ(Utf8(editor->GetText()), expected);
      EXPECT_EQ(Utf8(editor->GetInternalText()), expected) << "pasted as an edit";
      int start = -1, end = -1;
      editor->GetSelection(start, end);
      // For the method under flags 2 the text "x = ->Scale() " has 14 characters, and 14 - 2 = 12
      // puts the caret between the parentheses. When nothing is pasted the caret stays at 4, the
      // end of "x = ". Equal start and end mean a caret without a selection.
      const int caret = static_cast<int>(VYNUnicodeString(expected.c_str()).GetLengthInChar()) -
                        (*pasted[kind] != '\0' ? caretBack[kind] : 0);
      EXPECT_EQ((std::pair{start, end}), (std::pair{caret, caret}));
    }
    ASSERT_TRUE(VYNUser::Close(wizard));
  }
}

TEST_F(ToolbarTest, AChoiceReplacesTheEditorsSelectionAndOneUndoTakesItBack) {
  toolbar->SetEditor(editor, 7);
  VYNLqeTypeWizard* wizard = PressWizard();
  ASSERT_NE(wizard, nullptr);
  LoadFormula("a = b + 1");
  // Covers the "b" alone. The pasted "Shape " brings its own trailing blank in front of the one
  // already there, hence the two blanks before "+" in the expected text.
  editor->SetSelection(4, 5);
  ASSERT_TRUE(VYNUser::DoubleClickText(List(wizard, "typeList"), "Shape"));
  EXPECT_EQ(Utf8(editor->GetText()), "a = Shape  + 1");
  ASSERT_TRUE(VYNUser::DoubleClickText(List(wizard, "methodList"), "Shape.Area(): Real"));
  EXPECT_EQ(Utf8(editor->GetText()), "a = Shape ->Area()  + 1");
  // Takes back the method paste alone; the type pasted before it stays, so each choice is an undo
  // step of its own.
  editor->Undo();
  EXPECT_EQ(Utf8(editor->GetText()), "a = Shape  + 1");
}

TEST_F(ToolbarTest, AChoiceWithoutASelectionPastesNothing) {
  toolbar->SetEditor(editor, 7);
  VYNLqeTypeWizard* wizard = PressWizard();
  ASSERT_NE(wizard, nullptr);
  LoadFormula("x = ");
  // The notifications are sent straight to the toolbar, without the wizard's buttons. The flags
  // are 7 and allow all three kinds, so only the missing choice can keep the text unchanged.
  for (VYNNotification* choice : {wizard->GetTypeChosenNotification(), wizard->GetAttributeChosenNotification(),
                                  wizard->GetMethodChosenNotification()}) {
    wizard->SendNotification(toolbar, choice);
    EXPECT_EQ(Utf8(editor->GetText()), "x = ") << choice->IsA();
  }
  // With a type selected, the type notification would paste "Shape ", so only the two member
  // notifications are sent.
  ASSERT_TRUE(VYNUser::PickText(List(wizard, "typeList"), "Shape"));
  wizard->SendNotification(toolbar, wizard->GetAttributeChosenNotification());
  wizard->SendNotification(toolbar, wizard->GetMethodChosenNotification());
  EXPECT_EQ(Utf8(editor->GetText()), "x = ") << "a type without a chosen member";
}

TEST_F(ToolbarTest, ReportsFromTheEmbeddingDialogReachOnlyAnOpenWizard) {
  VYNIType_var circle = vyntest::KnowledgeType("Circle");
  // The answer is 0 while no wizard is open and 1 once one has taken the report.
  // OnTokenUnderCursorChange gives no answer to check, so its lack of effect shows later, in the
  // empty selection of the new wizard.
  EXPECT_EQ(toolbar->OnFeatureSelected(VYNBaseUnknown_var(circle.Get())), 0);
  toolbar->OnTokenUnderCursorChange("Circle");

  toolbar->SetEditor(editor, 7);
  VYNLqeTypeWizard* wizard = PressWizard();
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(Selected(wizard, "typeList"), "") << "nothing was kept from before the wizard";
  toolbar->OnTokenUnderCursorChange("Shape");
  EXPECT_EQ(Selected(wizard, "typeList"), "Shape");
  EXPECT_EQ(toolbar->OnFeatureSelected(VYNBaseUnknown_var(circle.Get())), 1);
  EXPECT_EQ(Selected(wizard, "typeList"), "Circle");
  EXPECT_EQ(toolbar->OnFeatureSelected(VYNBaseUnknown_var()), 1) << "taken, though it selects nothing";
  EXPECT_EQ(Selected(wizard, "typeList"), "Circle");

  ASSERT_TRUE(VYNUser::Close(wizard));
  EXPECT_EQ(toolbar->OnFeatureSelected(VYNBaseUnknown_var(circle.Get())), 0);
}

// ---------------------------------------------------------------------------------------
// What goes first

enum class Gone { Toolbar, Editor, Host };

// `browser` and `wizard` say which windows are opened before the one named by `first` is deleted.
struct TeardownCase {
  const char* name;
  bool browser;
  bool wizard;
  Gone first;
};

TEST_F(ToolbarTest, WhatGoesFirstLeavesNothingDanglingAndNothingBehind) {
  const TeardownCase cases[] = {
      {"toolbar with the browser open", true, false, Gone::Toolbar},
      {"toolbar with the wizard open", false, true, Gone::Toolbar},
      {"toolbar with both open", true, true, Gone::Toolbar},
      {"editor with both open", true, true, Gone::Editor},
      {"editor with nothing open", false, false, Gone::Editor},
      {"the embedding dialog with both open", true, true, Gone::Host},
  };
  for (const TeardownCase& c : cases) {
    SCOPED_TRACE(c.name);
    vyntest::ScopedFatalErrorTrap trap;  // a broken invariant fails the case instead of the run
    // True from the second case on, because each case ends by deleting the host. The three windows
    // are made as in SetUp.
    if (host == nullptr) {
      host = new VYNDlgDialog(VYNApplicationFrame::GetFrame()->GetMainWindow(), "formula", 0);
      editor = new VYNLQEditorDlg(host, "editor", 0);
      toolbar = new VYNLQToolbarDlg(host, "toolbar",
                                    VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription(), 0);
    }
    toolbar->SetEditor(editor, 7);
    LoadFormula("x = Sha");
    VYNLQBrowserDlg* browser = c.browser ? PressBrowser() : nullptr;
    VYNLqeTypeWizard* wizard = c.wizard ? PressWizard() : nullptr;
    if (wizard != nullptr) {
      // Gives the later press of "chooseType" a real choice to report, so that the report is tried
      // with the toolbar or the editor gone.
      ASSERT_TRUE(VYNUser::PickText(List(wizard, "typeList"), "Circle"));
    }

    switch (c.first) {
      case Gone::Toolbar:
        // The browser and the wizard have the toolbar as father but the host as parent window, so
        // both outlive it; what must be cleared is their father pointer. The unchanged "x = Sha"
        // afterwards shows that the wizard's choice no longer reaches the editor.
        EXPECT_NO_THROW(delete toolbar);
        toolbar = nullptr;
        if (browser != nullptr) {
          EXPECT_EQ(browser->GetFather(), nullptr);
          EXPECT_EQ(browser->GetInsertionEditor(), editor) << "the browser stays open and linked";
          EXPECT_TRUE(VYNUser::Close(browser));
          EXPECT_FALSE(VYNCommand::IsAlive(browser));
        }
        if (wizard != nullptr) {
          EXPECT_EQ(wizard->GetFather(), nullptr);
          EXPECT_NO_THROW(VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(wizard->FindChild("chooseType"))));
          EXPECT_TRUE(VYNCommand::IsAlive(wizard)) << "left to its parent window";
        }
        EXPECT_EQ(Utf8(editor->GetText()), "x = Sha");
        break;
      case Gone::Editor:
        EXPECT_NO_THROW(delete editor);
        editor = nullptr;
        EXPECT_EQ(toolbar->GetEditor(), nullptr);
        if (browser != nullptr) {
          EXPECT_EQ(browser->GetInsertionEditor(), nullptr);
        }
        if (wizard != nullptr) {
          EXPECT_NO_THROW(VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(wizard->FindChild("chooseType"))));
          EXPECT_NO_THROW(VYNUser::Close(wizard));
          EXPECT_EQ(toolbar->GetTypeWizard(), nullptr);
        }
        // Losing the editor does not disable the buttons by itself. This press notices the loss
        // and disables both, which is why the next press, on "browser2", is refused.
        EXPECT_NO_THROW(VYNUser::Press(Button("browser")));
        EXPECT_EQ(Sensitivities(), kDisabled) << "the press found the editor gone";
        EXPECT_FALSE(VYNUser::Press(Button("browser2")));
        EXPECT_NO_THROW(delete toolbar);
        toolbar = nullptr;
        break;
      // Nothing is deleted early here: the common deletion below takes the editor, the toolbar and
      // both dialogs while all are still linked to each other.
      case Gone::Host:
        break;
    }
    EXPECT_NO_THROW(delete host);
    host = nullptr;
    editor = nullptr;
    toolbar = nullptr;
    EXPECT_TRUE(VYNDialogToolkit::OpenWindows().empty());
    // The result is ignored, since closing a browser may already have dropped the factory. Either
    // way the next case starts without one.
    VYNLQBrowserTypeFactory::deleteFactory();
  }
}

}  // namespace
