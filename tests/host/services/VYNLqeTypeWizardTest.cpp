// The literals editor's type wizard (its lists, selections, choices, closing and the
// selections reported from outside) and the text pasted for a signature.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "VYNApplicationFrame.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNKnowledge.h"
#include "VYNLqeTypeWizard.h"
#include "VYNMrvServices.h"
#include "VYNTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Two packages. Circle redeclares Name, which must come once and from Circle; Selfish is its
// own super type; methods come from both packages, some of them not listed.
const char* const kWizardBase = R"json({
  "format": 1,
  "packages": [
    { "name": "Shapes",
      "types": [
        {"name": "Shape", "super": "Feature", "attributes": [
          {"name": "Name", "type": "String"}, {"name": "Id", "type": "Integer", "visible": false}]},
        {"name": "Circle", "super": "Shape", "attributes": [
          {"name": "Radius", "type": "Length"}, {"name": "Name", "type": "String", "writable": false}]},
        {"name": "Arc", "super": "Circle", "attributes": [{"name": "Sweep", "type": "Angle"}]},
        {"name": "Selfish", "super": "Selfish", "attributes": [{"name": "Me", "type": "Selfish"}]},
        {"name": "Finish", "super": "Enum"}
      ],
      "signatures": [
        {"name": "Area", "text": "Shape.Area(): Real", "kind": 2, "arguments": ["Shape"], "flags": 64, "available": true},
        {"name": "Grow", "text": "Circle.Grow(d: Length)", "kind": 2, "arguments": ["Circle", "Length"],
         "flags": 128, "available": true},
        {"name": "Secret", "text": "Shape.Secret()", "kind": 2, "arguments": ["Shape"], "flags": 1, "available": true},
        {"name": "Gone", "text": "Shape.Gone()", "kind": 2, "arguments": ["Shape"], "flags": 64, "available": false},
        {"name": "Sqrt", "text": "Sqrt(x: Real): Real", "kind": 1, "arguments": ["Shape"], "flags": 64, "available": true},
        {"name": "Mirror", "text": "Selfish.Mirror()", "kind": 2, "arguments": ["Selfish"], "flags": 64, "available": true}
      ]},
    { "name": "Extra",
      "types": [ {"name": "Bolt", "super": "Shape"} ],
      "signatures": [
        {"name": "Scale", "text": "Shape.Scale(f: Real)", "kind": 2, "arguments": ["Shape", "Real"], "flags": 64,
         "available": true}
      ]}
  ]
})json";

using vyntest::Utf8;

// Gives an empty string when there is no type: the closing test expects "type=" with nothing after
// it while no type is selected.
std::string NameOf(const VYNIType_var& type) { return vyntest::KnowledgeTypeName(type); }

// What the father command heard from the wizard, with the selection at that moment:
// "Class type=T attribute=A method=M".
class FatherRecorder {
 public:
  // Creates a command without a parent, makes it the wizard's father and subscribes it to the
  // wizard. The null class name is no filter: choices and window closes all reach the callback and
  // are told apart by IsA().
  explicit FatherRecorder(VYNLqeTypeWizard* wizard) : _command(new VYNCommand(nullptr, "father")) {
    wizard->SetFather(_command);
    _command->AddAnalyseNotificationCB(
        wizard, static_cast<const char*>(nullptr),
        [this, wizard](VYNCommand*, VYNNotification* notification, void*) {
          // The selection is read while the notification is being delivered, so each line shows
          // what a real father could ask the wizard at that point, not what is selected by the end
          // of the test.
          const VYNAttributeInfos* attribute = wizard->GetSelectedAttribute();
          VYNIPymSignature_var method = wizard->GetSelectedMethod();
          heard.push_back(std::string(notification->IsA()) + " type=" + NameOf(wizard->GetSelectedType()) +
                          " attribute=" + (attribute != nullptr ? Utf8(attribute->Name()) : "") +
                          " method=" + (!method ? "" : Utf8(method->Name())));
        },
        nullptr);
  }
  // Touches only the command, because the wizard may already be gone: the choice test deletes its
  // wizard before the recorder leaves scope.
  ~FatherRecorder() { delete _command; }
  // The callback captures this, and the destructor deletes the command, so a copy would delete it
  // twice and record into the wrong object.
  FatherRecorder(const FatherRecorder&) = delete;
  FatherRecorder& operator=(const FatherRecorder&) = delete;

  // One line per notification, in order of arrival; an empty list means that the father heard
  // nothing.
  Lines heard;

 private:
  // Owned: created in the constructor and deleted in the destructor.
  VYNCommand* _command;
};

// Gives each test an open knowledge base with the two packages above, and helpers that build a
// wizard and find its controls by name.
class TypeWizardTest : public vyntest::LiveObjectTest {
 protected:
  void SetUp() override {
    vyntest::LiveObjectTest::SetUp();
    _folder.Write("knowledge.json", kWizardBase);
    std::vector<std::string> errors;
    // A fatal check, since every list expected below depends on this base. The first error is
    // shown only if there is one, as front() on an empty vector is undefined.
    ASSERT_TRUE(VYNKnowledgeBase::Open(_folder.Path(), errors)) << (errors.empty() ? "" : errors.front());
  }
  // Undoes SetUp in reverse. The frame goes before the base because most tests leave their wizard
  // under the main window, possibly with a type or method of the base still selected.
  void TearDown() override {
    VYNApplicationFrame::DestroyFrame();
    VYNKnowledgeBase::Close();
    vyntest::LiveObjectTest::TearDown();
  }

  // The wizard's parent is the main window, and most tests never delete it. Build must run before
  // the controls are looked up, as it is what fills the dialog.
  VYNLqeTypeWizard* MakeWizard() {
    auto* wizard = new VYNLqeTypeWizard(VYNApplicationFrame::GetFrame()->GetMainWindow());
    wizard->Build();
    return wizard;
  }
  // A missing child and a child of another class both give null and a recorded failure. The check
  // is not fatal because an ASSERT macro cannot be used in a function that returns a value.
  template <class Control>
  static Control* Find(VYNLqeTypeWizard* wizard, const char* name) {
    auto* control = dynamic_cast<Control*>(wizard->FindChild(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  static VYNDlgSelectorList* List(VYNLqeTypeWizard* wizard, const char* name) {
    return Find<VYNDlgSelectorList>(wizard, name);
  }
  static VYNDlgPushButton* Button(VYNLqeTypeWizard* wizard, const char* name) {
    return Find<VYNDlgPushButton>(wizard, name);
  }
  static VYNIType_var FindType(const char* name) { return vyntest::KnowledgeType(name); }

  // Holds knowledge.json. As a member it outlives TearDown, so the folder is still there when the
  // base is closed.
  vyntest::TempDir _folder;
};

// ---------------------------------------------------------------------------------------
// Building

TEST_F(TypeWizardTest, BuildListsTheDeclaredTypesByNameWithNothingToChooseYet) {
  VYNLqeTypeWizard* wizard = MakeWizard();
  EXPECT_STREQ(wizard->IsA(), "VYNLqeTypeWizard");
  EXPECT_TRUE(wizard->IsAKindOf(VYNDlgDialog::ClassName()));
  EXPECT_EQ(wizard->GetName(), "VYNLqeTypeWizard");
  // The types of both packages form one list sorted by name: Bolt, from Extra, falls between Arc
  // and Circle from Shapes.
  EXPECT_EQ(vyntest::Lines(List(wizard, "typeList")), (Lines{"Arc", "Bolt", "Circle", "Finish", "Selfish", "Shape"}))
      << "standard types belong to no package and are not listed";
  EXPECT_EQ(List(wizard, "typeList")->GetSelectCount(), 0);
  EXPECT_TRUE(vyntest::Lines(List(wizard, "attributeList")).empty());
  EXPECT_TRUE(vyntest::Lines(List(wizard, "methodList")).empty());
  for (const char* name : {"chooseType", "chooseAttribute", "chooseMethod"})
    EXPECT_EQ(Button(wizard, name)->GetSensitivity(), VYNDlgDisable) << name;
  // Closing needs no selection, unlike the three choose buttons.
  EXPECT_EQ(Button(wizard, "close")->GetSensitivity(), VYNDlgEnable);
  EXPECT_TRUE(!wizard->GetSelectedType());
  EXPECT_EQ(wizard->GetSelectedAttribute(), nullptr);
  EXPECT_TRUE(!wizard->GetSelectedMethod());

  wizard->Build();
  EXPECT_EQ(List(wizard, "typeList")->GetLineCount(), 6) << "a second Build adds nothing";
  // The ten are three lists, their three titles, three choose buttons and the close button.
  EXPECT_EQ(wizard->GetChildren().size(), 10u);
}

TEST_F(TypeWizardTest, TitlesComeFromTheWizardsResourceCatalog) {
  VYNLqeTypeWizard* wizard = MakeWizard();
  EXPECT_STREQ(wizard->GetResourceFilename(0), "VYNLqeTypeWizard");
  // An empty name marks the end of the catalogs: the wizard has just the one at index 0.
  EXPECT_STREQ(wizard->GetResourceFilename(1), "");
  EXPECT_EQ(Utf8(wizard->GetTitle()), "Type wizard");
  const std::pair<const char*, const char*> titles[] = {
      {"typeTitle", "Types"},           {"attributeTitle", "Attributes"},         {"methodTitle", "Methods"},
      {"chooseType", "Choose type"},    {"chooseAttribute", "Choose attribute"}, {"chooseMethod", "Choose method"},
      {"close", "Close"}};
  for (const auto& [name, title] : titles) EXPECT_EQ(Utf8(wizard->FindChild(name)->GetTitle()), title) << name;
}

TEST_F(TypeWizardTest, WithoutAKnowledgeBaseEveryListStaysEmpty) {
  // Closes the base that SetUp opened. TearDown closes it again, so a second Close has to be
  // harmless.
  VYNKnowledgeBase::Close();
  VYNLqeTypeWizard* wizard = MakeWizard();
  EXPECT_EQ(List(wizard, "typeList")->GetLineCount(), 0);
  // Shape was declared in the closed base, but selection goes by the listed types, and here there
  // are none.
  wizard->OnStringSelection("Shape");
  EXPECT_TRUE(!wizard->GetSelectedType());
  EXPECT_TRUE(VYNUser::Close(wizard));
}

// ---------------------------------------------------------------------------------------
// Members of the selected type

struct MembersCase {
  // The type to pick, then the exact lines expected in the attribute and method lists, order
  // included.
  const char* type;
  Lines attributes;
  Lines methods;
};

TEST_F(TypeWizardTest, PickingATypeListsItsOwnAndInheritedMembersNearestFirst) {
  // Arc shows the walk up the super types: Sweep from Arc, Radius and Name from Circle, then Id
  // from Shape, whose own Name is skipped as already listed. Id appears although it is marked not
  // visible. Of the methods, Secret (flags 1), Gone (not available) and Sqrt (kind 1) are left
  // out, and Scale from Extra follows Area from Shapes.
  const MembersCase cases[] = {
      {"Shape", {"Name", "Id"}, {"Shape.Area(): Real", "Shape.Scale(f: Real)"}},
      {"Circle", {"Radius", "Name", "Id"}, {"Circle.Grow(d: Length)", "Shape.Area(): Real", "Shape.Scale(f: Real)"}},
      {"Arc", {"Sweep", "Radius", "Name", "Id"},
       {"Circle.Grow(d: Length)", "Shape.Area(): Real", "Shape.Scale(f: Real)"}},
      {"Bolt", {"Name", "Id"}, {"Shape.Area(): Real", "Shape.Scale(f: Real)"}},
      // Its chain loops without reaching Feature: no attributes, its method once.
      {"Selfish", {}, {"Selfish.Mirror()"}},
      {"Finish", {}, {}},
  };
  VYNLqeTypeWizard* wizard = MakeWizard();
  // One wizard serves all cases, so each pick must replace the lines of the previous one; Finish,
  // coming last, must empty both lists.
  for (const MembersCase& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(VYNUser::PickText(List(wizard, "typeList"), c.type));
    EXPECT_EQ(NameOf(wizard->GetSelectedType()), c.type);
    EXPECT_EQ(vyntest::Lines(List(wizard, "attributeList")), c.attributes);
    EXPECT_EQ(vyntest::Lines(List(wizard, "methodList")), c.methods);
    EXPECT_EQ(Button(wizard, "chooseType")->GetSensitivity(), VYNDlgEnable);
    EXPECT_EQ(Button(wizard, "chooseAttribute")->GetSensitivity(), VYNDlgDisable);
    EXPECT_EQ(Button(wizard, "chooseMethod")->GetSensitivity(), VYNDlgDisable);
  }
}

TEST_F(TypeWizardTest, TheSelectedAttributeIsTheNearestDeclaration) {
  VYNLqeTypeWizard* wizard = MakeWizard();
  ASSERT_TRUE(VYNUser::PickText(List(wizard, "typeList"), "Circle"));
  ASSERT_TRUE(VYNUser::PickText(List(wizard, "attributeList"), "Name"));
  const VYNAttributeInfos* attribute = wizard->GetSelectedAttribute();
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(Utf8(attribute->Name()), "Name");
  // The two declarations of Name are told apart by this flag: only Circle's says "writable":
  // false.
  EXPECT_FALSE(attribute->IsWritable()) << "Circle's own Name, not Shape's";
  EXPECT_EQ(NameOf(attribute->Type()), "String");
  EXPECT_EQ(Button(wizard, "chooseAttribute")->GetSensitivity(), VYNDlgEnable);

  ASSERT_TRUE(VYNUser::PickText(List(wizard, "methodList"), "Circle.Grow(d: Length)"));
  ASSERT_FALSE(!wizard->GetSelectedMethod());
  EXPECT_EQ(Utf8(wizard->GetSelectedMethod()->Name()), "Grow");
  // The count includes the object the method is called on: Circle and Length make 2, though the
  // text shows only d.
  EXPECT_EQ(wizard->GetSelectedMethod()->ArgumentCount(), 2);
  EXPECT_EQ(Button(wizard, "chooseMethod")->GetSensitivity(), VYNDlgEnable);

  // Shape lists a Name too, yet the attribute selection is dropped rather than carried over to it.
  ASSERT_TRUE(VYNUser::PickText(List(wizard, "typeList"), "Shape"));
  EXPECT_EQ(wizard->GetSelectedAttribute(), nullptr) << "another type drops the member selections";
  EXPECT_TRUE(!wizard->GetSelectedMethod());
  EXPECT_EQ(Button(wizard, "chooseAttribute")->GetSensitivity(), VYNDlgDisable);
  EXPECT_EQ(Button(wizard, "chooseMethod")->GetSensitivity(), VYNDlgDisable);
}

// ---------------------------------------------------------------------------------------
// Choices and closing

struct ChoiceCase {
  // Labels the case in a failure trace.
  const char* name;
  const char* list;    // picked (or double-clicked) in
  const char* line;
  const char* button;  // pressed after the pick; null: the line is double-clicked
  // The single line the recorder must hold, in the format described at FatherRecorder.
  std::string heard;
};

TEST_F(TypeWizardTest, EachChoiceReachesTheFatherWithTheSelection) {
  // The type reported is the one selected, not the one that declares the member: Area belongs to
  // Shape but is heard with type=Circle.
  const ChoiceCase cases[] = {
      {"type button", "typeList", "Arc", "chooseType", "VYNLqeTypeChosenNotification type=Arc attribute= method="},
      {"type double click", "typeList", "Arc", nullptr, "VYNLqeTypeChosenNotification type=Arc attribute= method="},
      {"attribute button", "attributeList", "Radius", "chooseAttribute",
       "VYNLqeAttributeChosenNotification type=Circle attribute=Radius method="},
      {"attribute double click", "attributeList", "Radius", nullptr,
       "VYNLqeAttributeChosenNotification type=Circle attribute=Radius method="},
      {"method button", "methodList", "Shape.Area(): Real", "chooseMethod",
       "VYNLqeMethodChosenNotification type=Circle attribute= method=Area"},
      {"method double click", "methodList", "Shape.Area(): Real", nullptr,
       "VYNLqeMethodChosenNotification type=Circle attribute= method=Area"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new wizard for each case, because a selection left from an earlier one would show up in
    // the heard line.
    VYNLqeTypeWizard* wizard = MakeWizard();
    FatherRecorder father(wizard);
    // The attribute and method lists are empty until a type is selected, so Circle is picked
    // first. The type cases pick their own line instead.
    if (std::string(c.list) != "typeList") {
      ASSERT_TRUE(VYNUser::PickText(List(wizard, "typeList"), "Circle"));
    }
    if (c.button != nullptr) {
      ASSERT_TRUE(VYNUser::PickText(List(wizard, c.list), c.line));
      EXPECT_TRUE(father.heard.empty()) << "a pick alone chooses nothing";
      ASSERT_TRUE(VYNUser::Press(Button(wizard, c.button)));
    } else {
      ASSERT_TRUE(VYNUser::DoubleClickText(List(wizard, c.list), c.line));
    }
    // Compares the whole list, so a double click that was reported twice would fail as well.
    EXPECT_EQ(father.heard, Lines{c.heard});
    // Deleted while the recorder still exists; the recorder's destructor does not use the wizard.
    delete wizard;
  }
}

TEST_F(TypeWizardTest, AChooseButtonWithoutASelectionCannotBePressed) {
  VYNLqeTypeWizard* wizard = MakeWizard();
  FatherRecorder father(wizard);
  // Press returns false for a disabled button, and the check after the loop shows that no
  // notification slipped through.
  for (const char* name : {"chooseType", "chooseAttribute", "chooseMethod"})
    EXPECT_FALSE(VYNUser::Press(Button(wizard, name))) << name;
  EXPECT_TRUE(father.heard.empty());
}

TEST_F(TypeWizardTest, TheCloseButtonAndTheWindowCloseBothSendTheWindowCloseToTheFather) {
  VYNLqeTypeWizard* wizard = MakeWizard();
  FatherRecorder father(wizard);
  ASSERT_TRUE(VYNUser::Press(Button(wizard, "close")));
  // Possible only because the close button left the wizard alive: the request is sent to the
  // father and nothing is destroyed.
  ASSERT_TRUE(VYNUser::Close(wizard));
  EXPECT_EQ(father.heard, (Lines{"VYNWindCloseNotification type= attribute= method=",
                                 "VYNWindCloseNotification type= attribute= method="}));
  EXPECT_TRUE(VYNCommand::IsAlive(wizard)) << "whoever listens to the closing destroys the wizard";
}

// ---------------------------------------------------------------------------------------
// Selections reported from outside

TEST_F(TypeWizardTest, OnStringSelectionSelectsATypeByItsExactName) {
  VYNLqeTypeWizard* wizard = MakeWizard();
  FatherRecorder father(wizard);
  wizard->OnStringSelection("Circle");
  EXPECT_EQ(NameOf(wizard->GetSelectedType()), "Circle");
  EXPECT_EQ(vyntest::Lines(List(wizard, "attributeList")), (Lines{"Radius", "Name", "Id"}));
  EXPECT_EQ(Button(wizard, "chooseType")->GetSensitivity(), VYNDlgEnable);
  // A member selection is set here so that the loop below can detect a needless refill of the
  // lists, which would drop it.
  ASSERT_TRUE(VYNUser::PickText(List(wizard, "attributeList"), "Id"));

  // None of these may change anything: the type already selected, an empty text, another case, a
  // prefix, a standard type that is not listed, an attribute name and a quoted type name.
  for (const char* token : {"Circle", "", "circle", "Circ", "Real", "Radius", "`Shape`"}) {
    wizard->OnStringSelection(token);
    EXPECT_EQ(NameOf(wizard->GetSelectedType()), "Circle") << token;
    ASSERT_NE(wizard->GetSelectedAttribute(), nullptr) << token << ": the member selection stays";
    EXPECT_EQ(Utf8(wizard->GetSelectedAttribute()->Name()), "Id") << token;
  }

  // A different listed type does replace the selection, and Id is dropped even though Shape lists
  // it too.
  wizard->OnStringSelection("Shape");
  EXPECT_EQ(NameOf(wizard->GetSelectedType()), "Shape");
  EXPECT_EQ(vyntest::Lines(List(wizard, "methodList")), (Lines{"Shape.Area(): Real", "Shape.Scale(f: Real)"}));
  EXPECT_EQ(wizard->GetSelectedAttribute(), nullptr);
  EXPECT_TRUE(father.heard.empty()) << "a selection from outside chooses nothing";
}

TEST_F(TypeWizardTest, OnObjectSelectionSelectsOnlyListedTypes) {
  VYNLqeTypeWizard* wizard = MakeWizard();
  // Must have the same effect as picking Bolt in the list, its inherited attributes included.
  wizard->OnObjectSelection(FindType("Bolt").Get());
  EXPECT_EQ(NameOf(wizard->GetSelectedType()), "Bolt");
  EXPECT_EQ(vyntest::Lines(List(wizard, "attributeList")), (Lines{"Name", "Id"}));

  VYNListValVYNBaseUnknown_var signatures;
  VYNGlobalFunctions::GetTypeDictionary()->ListMethods("Shapes", signatures);
  // Fatal, so that an empty list is never indexed below.
  ASSERT_GE(signatures.Size(), 1);
  // A null object, a type that exists but is not listed, and an object that is not a type.
  const VYNBaseUnknown_var others[] = {VYNBaseUnknown_var(), FindType("Real").Get(), signatures[1]};
  for (const VYNBaseUnknown_var& other : others) {
    wizard->OnObjectSelection(other);
    EXPECT_EQ(NameOf(wizard->GetSelectedType()), "Bolt");
  }
}

// ---------------------------------------------------------------------------------------
// The text pasted for a signature

class FakeSignature : public VYNIPymSignature {
 public:
  // The argument count is set freely, without real arguments behind it, so every mix of kind and
  // count can be tried.
  FakeSignature(const char* name, int kind, int arguments) : _name(name), _kind(kind), _arguments(arguments) {}
  VYNUnicodeString Name() const override { return _name; }
  // Deliberately different from the name, so that pasting the text instead of the name would fail
  // the comparison.
  VYNUnicodeString Text() const override { return "text of " + _name; }
  int Kind() const override { return _kind; }
  int ArgumentCount() const override { return _arguments; }
  // Succeeds without filling the list; the pasted text has to be worked out from ArgumentCount().
  HRESULT Arguments(VYNListValVYNBaseUnknown_var&) const override { return S_OK; }
  VYNPym::Boolean Availability() const override { return VYNPym::Boolean(1); }
  // The same value as the 64 that listed methods such as Area carry in the knowledge base.
  unsigned char Flags() const override { return 0x40; }

 private:
  VYNUnicodeString _name;
  int _kind;
  int _arguments;
};

// The name, kind and argument count given to the fake signature, and the exact text expected for
// them.
struct PasteCase {
  const char* name;
  int kind;
  int arguments;
  std::string pasted;
};

// Opens no knowledge base: the first test works on fakes, and the second opens and closes its own.
class PasteTextTest : public vyntest::LiveObjectTest {};

TEST_F(PasteTextTest, ACallIsPastedWithTheCaretWhereItsFirstArgumentGoes) {
  // For kind 2 the first argument is the object before the arrow, so the marker needs at least
  // two: Area with 1 gets empty parentheses, Scale with 2 gets the marker. Kinds 1 and 3 need only
  // one. The marker comes once however many arguments there are, as Max shows. Other kinds give
  // the bare name, and an empty name gives nothing at all.
  const PasteCase cases[] = {
      {"Area", 2, 1, "->Area()"},
      {"Scale", 2, 2, "->Scale(Mets_toi_la_petit_curseur)"},
      {"Orphan", 2, 0, "->Orphan()"},
      {"Sqrt", 1, 1, "Sqrt(Mets_toi_la_petit_curseur)"},
      {"Now", 1, 0, "Now()"},
      {"Max", 3, 2, "Max(Mets_toi_la_petit_curseur)"},
      {"Pi", 3, 0, "Pi()"},
      {"Clear", 0, 1, "Clear"},
      {"Odd", 7, 0, "Odd"},
      {"", 2, 2, ""},
      {"", 1, 0, ""},
  };
  for (const PasteCase& c : cases) {
    // The variable takes over the new object, so nothing is deleted here.
    VYNIPymSignature_var signature = VYNIPymSignature_var::Adopt(new FakeSignature(c.name, c.kind, c.arguments));
    EXPECT_EQ(Utf8(VYNMrvServices::GetStringToPasteInEditor(signature)), c.pasted)
        << c.name << " kind " << c.kind << " with " << c.arguments;
  }
  // A null signature gives an empty text rather than an error.
  EXPECT_EQ(Utf8(VYNMrvServices::GetStringToPasteInEditor(VYNIPymSignature_var())), "");
  EXPECT_STREQ(VYNMrvServices::CaretMarker(), "Mets_toi_la_petit_curseur");
}

TEST_F(PasteTextTest, TheMethodsOfAKnowledgeBaseArePastedByKindAndArguments) {
  vyntest::TempDir folder;
  folder.Write("knowledge.json", kWizardBase);
  std::vector<std::string> errors;
  ASSERT_TRUE(VYNKnowledgeBase::Open(folder.Path(), errors));
  {
    // The inner block releases the signatures before the base they come from is closed.
    VYNListValVYNBaseUnknown_var signatures;
    VYNGlobalFunctions::GetTypeDictionary()->ListMethods("Shapes", signatures);
    Lines pasted;
    for (const VYNBaseUnknown_var& signature : signatures)
      pasted.push_back(Utf8(VYNMrvServices::GetStringToPasteInEditor(VYNIPymSignature_var(signature))));
    // Pasting does not filter as the wizard's list does: Secret and Gone get their text too. The
    // order is that of the declarations, and Scale is absent because it belongs to Extra.
    EXPECT_EQ(pasted, (Lines{"->Area()", "->Grow(Mets_toi_la_petit_curseur)", "->Secret()", "->Gone()",
                             "Sqrt(Mets_toi_la_petit_curseur)", "->Mirror()"}));
  }
  // Needed here because this fixture has no TearDown of its own to close the base.
  VYNKnowledgeBase::Close();
}

}  // namespace
