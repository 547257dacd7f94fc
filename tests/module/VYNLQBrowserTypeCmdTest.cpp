// The type selection command, driven as a host module and a user drive it: starting it,
// browsing its dialog, selecting design objects meanwhile, OK, Cancel and closing, what it
// answers then, its description, and what goes when it goes; and the typed selection agent.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "VYNApplicationFrame.h"
#include "VYNDesignSelection.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNIInstance.h"
#include "VYNLQBrowserTypeCmd.h"
#include "VYNLQBrowserTypeDlg.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQTestDescription.h"
#include "VYNLQTestKnowledgeBase.h"
#include "VYNObjTypedSelectAgent.h"
#include "VYNPathElement.h"
#include "VYNStateCommand.h"

namespace {

using Strings = std::vector<std::string>;

using vyntest::Utf8;

// Solid and Hole are kinds of Shape, Sketch2D too (from another package); Vacant is an
// installed package without types, so its dictionary is empty.
vyntest::VYNLQTestKnowledge World() {
  // Tests below depend on this layout. Picking the dictionary of Mech lands on Hole although Shape
  // is declared before it, Hole is a Solid and Solid is a Shape, and Sketch2D reaches Shape across
  // packages. Adding or renaming a type can change which entry comes first, and so the expected
  // answers.
  vyntest::VYNLQTestKnowledge knowledge;
  knowledge.Package("Mech")
      .Type("Shape", "Feature")
      .Attribute("Name", "String")
      .Type("Solid", "Shape", true)
      .Type("Hole", "Solid", true)
      .Package("Sketch")
      .Type("Sketch2D", "Shape", true)
      .Package("Vacant")
      .Index(VYNPymIndexKind::Types, {"Mech", "Sketch", "Vacant"})
      .Magnitude("LENGTH", {"mm"})
      .Constant("PI");
  // Mech has a display name, so its dictionary is picked as "Mechanical". Sketch and Vacant have
  // no such message and are listed under their package names.
  knowledge.Message("VYNPackageMech", "PackageName", "Mechanical")
      .Message("VYNLQEWizardDescription", "Functions", "Functions")
      .Message("VYNLQEWizardDescription", "Units", "Units")
      .Message("VYNLQEWizardDescription", "Constants", "Constants")
      .Message("VYNLQELQBrowserDescription", "Mech.SectionTitle", "Mechanical features");
  return knowledge;
}

// The host module that starts the commands: it hears of their end and may let them go then.
class HostModule : public VYNCommand {
 public:
  HostModule() : VYNCommand(nullptr, "host module") {}
  // Must be called before the command starts, so that its end cannot be missed. The callback keeps
  // the raw command pointer and this host, so both must be alive whenever the notification is
  // sent.
  void Listen(VYNLQBrowserTypeCmd* command) {
    command->SetFather(this);
    AddAnalyseNotificationCB(command, VYNStateCommandEndNotification::ClassName(),
                             [this, command](VYNCommand*, VYNNotification*, void*) {
                               // The answer is read during the notification itself, so the command
                               // must have settled its result before it announces its end.
                               results.push_back(Utf8(command->GetTypeSelected()));
                               // The command is still sending its notification here, so it is
                               // asked to go later instead of being deleted under its own call.
                               if (letGoAtEnd) command->RequestDelayedDestruction();
                             },
                             nullptr);
  }
  // One string for each end heard, in order. A cancelled command adds an empty string, while a
  // command deleted without ending adds nothing, so {""} and {} mean different things.
  Strings results;
  bool letGoAtEnd = false;
};

// Runs real commands against the World knowledge base. Each command gets the host as its father
// and is remembered for cleanup, and the dialog is looked up by name among the toolkit's open
// windows, so a test works with one command at a time.
class TypeCmdTest : public vyntest::VYNLQKnowledgeTest {
 protected:
  void SetUp() override {
    VYNLQKnowledgeTest::SetUp();
    Open(World());
    host = new HostModule;
  }
  // Takes things down from the dependent to what they depend on: commands, windows left over, the
  // host that the commands call back, the frame whose main window is the dialog's parent, and the
  // knowledge base last.
  void TearDown() override {
    // Many tests delete their command themselves and leave its pointer in the list, so each one is
    // checked before it is deleted a second time.
    for (VYNCommand* command : _commands)
      if (VYNCommand::IsAlive(command)) delete command;
    // A window goes with its parent, so one from this list may be gone by the time its turn comes.
    for (VYNDlgWindow* window : VYNDialogToolkit::OpenWindows())
      if (VYNCommand::IsAlive(window)) delete window;
    delete host;
    VYNApplicationFrame::DestroyFrame();
    VYNLQKnowledgeTest::TearDown();
  }

  // An empty description makes the command use its default one. The start is checked with EXPECT
  // because the ASSERT macros of gtest need a function that returns void.
  VYNLQBrowserTypeCmd* StartCommand(VYNILQBrowserDescription_var description = {}) {
    auto* command = new VYNLQBrowserTypeCmd(std::move(description));
    // Remembered before anything can fail, so that TearDown frees the command even when an ASSERT
    // ends the test early.
    _commands.push_back(command);
    host->Listen(command);
    EXPECT_TRUE(command->Start());
    return command;
  }

  // Finds hidden dialogs too, which lets tests check the visibility after OK or Cancel. It gives
  // null once the dialog is destroyed, and searches anew on each call, so no stale pointer is kept
  // between steps.
  static VYNLQBrowserTypeDlg* Dialog() {
    for (VYNDlgWindow* window : VYNDialogToolkit::OpenWindows())
      if (window->GetName() == "VYNLQBrowserTypeDlg") return dynamic_cast<VYNLQBrowserTypeDlg*>(window);
    return nullptr;
  }
  // Needs an open dialog, as the result of Dialog() is used unchecked. A child that is missing or
  // is no selector list gives null.
  static VYNDlgSelectorList* List(const char* name) {
    return dynamic_cast<VYNDlgSelectorList*>(Dialog()->FindChild(name));
  }
  static Strings Lines(const VYNDlgSelectorList* list) { return vyntest::Lines(list); }
  static std::string EditorText() {
    return Utf8(dynamic_cast<VYNDlgEditor*>(Dialog()->FindChild("typeSelected"))->GetText());
  }

  /// The user selects, in the design, an object of that knowledge type ("" for none) below a
  /// document; null type: the document itself, which is no instance.
  static int SelectObject(const char* typeName) {
    auto* document = new VYNDesignObject("Document");
    auto* path = new VYNPathElement({document});
    VYNDesignInstance* object = typeName == nullptr ? nullptr : new VYNDesignInstance("Object.1", typeName);
    if (object != nullptr) path->AddChildElement(object);
    // The selection reports how many took the path: 1 when the waiting command's agent accepts it,
    // 0 when it is refused or no command waits.
    const int taken = VYNDesignSelection::Select(path);
    // The path holds its own references to its objects, so the references made by new are given
    // back here separately, one for each object created.
    path->Release();
    document->Release();
    if (object != nullptr) object->Release();
    return taken;
  }

  // Owned by the fixture and created anew for each test. It has to outlive the commands, whose
  // callbacks point to it.
  HostModule* host = nullptr;

 private:
  // Entries are not removed when a test deletes its command, so a pointer here may be dangling and
  // must pass IsAlive before use.
  std::vector<VYNCommand*> _commands;
};

// --- Starting and OK ----------------------------------------------------------------------------------

TEST_F(TypeCmdTest, StartShowsTheDialogAndOkRightAwayAnswersTheFirstEntry) {
  VYNLQBrowserTypeCmd* command = StartCommand();
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Dialog()->GetVisibility(), VYNDlgShow);
  EXPECT_EQ(Dialog()->GetParent(), VYNApplicationFrame::GetFrame()->GetMainWindow());
  EXPECT_EQ(Dialog()->GetStyle(), 0x1000c01u);
  EXPECT_EQ(Utf8(Dialog()->GetTitle()), "Choose a type");
  EXPECT_EQ(Utf8(command->GetTitle()), "Type selection");
  EXPECT_EQ(Lines(List("dicoList")), (Strings{"Constants", "Mechanical", "Sketch", "Units", "Vacant"}));
  // The dialog already shows a first entry, but the command answers nothing until OK.
  EXPECT_EQ(Utf8(command->GetTypeSelected()), "");
  EXPECT_TRUE(command->IsRunning());
  EXPECT_EQ(command->GetCurrentState()->GetName(), "StateDialogInstanceSelection");

  // Nothing was picked, so the answer comes from the first dictionary in the list, Constants,
  // whose entry is PI.
  ASSERT_TRUE(VYNUser::PressOK(Dialog()));
  EXPECT_TRUE(command->IsEnded());
  EXPECT_EQ(Utf8(command->GetTypeSelected()), "PI");
  EXPECT_EQ(host->results, Strings{"PI"});
  // OK hides the dialog without destroying it. It stays until the command goes, which is why
  // Dialog() still finds it here.
  EXPECT_EQ(Dialog()->GetVisibility(), VYNDlgHide);
  EXPECT_FALSE(VYNUser::PressOK(Dialog())) << "a hidden dialog takes no press";
}

TEST_F(TypeCmdTest, OkAnswersWhatTheUserBrowsedToAndTheEditorShows) {
  using Action = std::function<bool()>;
  // The actions are stored and not run, because the table is built before any dialog exists. List
  // and Dialog are evaluated when an action is called, so each case acts on its own command's
  // dialog.
  auto dictionary = [](const char* name) -> Action { return [name] { return VYNUser::PickText(List("dicoList"), name); }; };
  auto entry = [](const char* name) -> Action { return [name] { return VYNUser::PickText(List("sectionList"), name); }; };
  auto press = [](const char* name) -> Action {
    return [name] { return VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(Dialog()->FindChild(name))); };
  };
  struct Case {
    const char* name;
    std::vector<Action> actions;
    const char* answer;
  };
  // Picking a dictionary also selects its first entry, and that counts as a step in the history.
  // In "back into another dictionary", Mechanical selects Hole, Units replaces it, and back
  // returns to Hole although no entry was ever picked by hand. An empty dictionary is a step too,
  // with an empty answer.
  const std::vector<Case> cases = {
      {"an entry", {dictionary("Mechanical"), entry("Solid")}, "Solid"},
      {"back", {dictionary("Mechanical"), entry("Solid"), entry("Hole"), press("back")}, "Solid"},
      {"back then forward", {dictionary("Mechanical"), entry("Hole"), press("back"), press("forward")}, "Hole"},
      {"back into another dictionary", {dictionary("Mechanical"), dictionary("Units"), press("back")}, "Hole"},
      {"a super type", {dictionary("Mechanical"), entry("Hole"), press("browseSuperType")}, "Solid"},
      {"a super type in a dictionary never shown", {dictionary("Sketch"), entry("Sketch2D"), press("browseSuperType")},
       "Shape"},
      {"an empty dictionary", {dictionary("Vacant")}, ""},
      {"back to an empty dictionary", {dictionary("Vacant"), dictionary("Units"), press("back")}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VYNLQBrowserTypeCmd* command = StartCommand();
    for (const Action& action : c.actions) ASSERT_TRUE(action());
    // Checked before OK, so that the editor and the answer are compared with the same text on both
    // sides of the press.
    EXPECT_EQ(EditorText(), c.answer);
    ASSERT_TRUE(VYNUser::PressOK(Dialog()));
    EXPECT_EQ(Utf8(command->GetTypeSelected()), c.answer);
    // The next round opens a dialog with the same name, and Dialog() returns the first match, so
    // this one has to be gone by then.
    delete command;
    EXPECT_EQ(Dialog(), nullptr);
  }
}

TEST_F(TypeCmdTest, CancelAndClosingEndTheCommandWithNoType) {
  const std::vector<std::pair<const char*, std::function<bool(VYNLQBrowserTypeDlg*)>>> endings = {
      {"Cancel", [](VYNLQBrowserTypeDlg* dialog) { return VYNUser::PressCancel(dialog); }},
      {"close", [](VYNLQBrowserTypeDlg* dialog) { return VYNUser::Close(dialog); }},
  };
  for (const auto& [name, end] : endings) {
    SCOPED_TRACE(name);
    host->results.clear();
    VYNLQBrowserTypeCmd* command = StartCommand();
    VYNUser::PickText(List("dicoList"), "Mechanical");
    VYNUser::PickText(List("sectionList"), "Solid");
    ASSERT_TRUE(end(Dialog()));
    EXPECT_TRUE(command->IsEnded());
    EXPECT_EQ(Utf8(command->GetTypeSelected()), "");
    // The host still hears of the end, exactly once, but with no type, even though Solid was
    // selected when the dialog was left.
    EXPECT_EQ(host->results, Strings{""});
    EXPECT_EQ(Dialog()->GetVisibility(), VYNDlgHide);
    delete command;
  }
}

TEST_F(TypeCmdTest, ActivateClearsTheResultAndShowsTheDialogAgain) {
  VYNLQBrowserTypeCmd* command = StartCommand();
  VYNUser::PickText(List("dicoList"), "Mechanical");
  VYNUser::PressOK(Dialog());
  ASSERT_EQ(Utf8(command->GetTypeSelected()), "Hole");
  // The command has already ended with Hole. Activating it again must drop that answer, or a
  // caller could read the old type while the user is still choosing.
  EXPECT_EQ(command->Activate(nullptr, nullptr), S_OK);
  EXPECT_EQ(Utf8(command->GetTypeSelected()), "");
  EXPECT_EQ(Dialog()->GetVisibility(), VYNDlgShow);
}

// --- Design objects selected meanwhile -------------------------------------------------------------------

TEST_F(TypeCmdTest, SelectingObjectsAnyNumberOfTimesChangesNeitherTheDialogNorTheResult) {
  VYNLQBrowserTypeCmd* command = StartCommand();
  VYNUser::PickText(List("dicoList"), "Mechanical");
  VYNUser::PickText(List("sectionList"), "Solid");
  // Taken after the user has browsed, so that a selection that resets the lists or the editor
  // shows up as a difference, not just one that closes the dialog.
  const std::string before = VYNDialogToolkit::Snapshot(Dialog());
  struct Selection {
    const char* typeName;
    int taken;
  };
  // Every instance re-arms the command's agent, typed or not; a path without one is refused.
  const std::vector<Selection> selections = {{"Solid", 1}, {"Sketch2D", 1}, {"", 1}, {"Ghost", 1}, {nullptr, 0}};
  // Repeated rounds show that the agent waits again after each object it takes; an agent valued
  // once and left so would answer 0 from the second selection on.
  for (int round = 0; round < 3; ++round) {
    for (const Selection& selection : selections) {
      SCOPED_TRACE(selection.typeName == nullptr ? "(no instance)" : selection.typeName);
      EXPECT_EQ(SelectObject(selection.typeName), selection.taken);
      EXPECT_TRUE(command->IsRunning());
      EXPECT_EQ(Utf8(command->GetTypeSelected()), "");
    }
  }
  EXPECT_EQ(VYNDialogToolkit::Snapshot(Dialog()), before);
  EXPECT_TRUE(host->results.empty());
  VYNUser::PressOK(Dialog());
  EXPECT_EQ(Utf8(command->GetTypeSelected()), "Solid");
  EXPECT_EQ(SelectObject("Solid"), 0) << "an ended command waits for nothing";
}

// --- Descriptions --------------------------------------------------------------------------------------------

TEST_F(TypeCmdTest, ANullDescriptionGivesTheDefaultOneAndAGivenOneIsUsed) {
  auto given = vyntest::VYNLQTestDescription::Create();
  given->AddDictionary("Only", "only");
  given->AddDictionaryEntry("only", vyntest::VYNLQTestEntry::Feature("Lonely"));
  struct Case {
    const char* name;
    VYNILQBrowserDescription_var description;
    Strings dictionaries;
    const char* answer;
  };
  const std::vector<Case> cases = {
      {"null", {}, {"Constants", "Mechanical", "Sketch", "Units", "Vacant"}, "PI"},
      {"given", VYNILQBrowserDescription_var(static_cast<VYNBaseUnknown*>(given.Get())), {"Only"}, "Lonely"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VYNLQBrowserTypeCmd* command = StartCommand(c.description);
    EXPECT_EQ(Lines(List("dicoList")), c.dictionaries);
    VYNUser::PressOK(Dialog());
    EXPECT_EQ(Utf8(command->GetTypeSelected()), c.answer);
    delete command;
  }
  // The given description outlives the command that used it, and its dictionaries were loaded once
  // for that whole command. The null case does not touch it.
  EXPECT_EQ(given->LoadDictionariesCalls(), 1);
}

// --- What goes when the command goes ---------------------------------------------------------------------------

TEST_F(TypeCmdTest, TheDialogAndTheTypeFactoryGoWithTheCommand) {
  struct Case {
    const char* name;
    std::function<void(VYNLQBrowserTypeCmd*)> end;
    Strings heard;
  };
  const std::vector<Case> cases = {
      {"let go by the host when it hears of the end",
       [this](VYNLQBrowserTypeCmd* command) {
         // Set for this case alone, since the host is shared by all cases. The destruction is
         // requested during the notification and is done by the time PressOK returns, so the
         // command pointer may only be passed to IsAlive afterwards.
         host->letGoAtEnd = true;
         VYNUser::PressOK(Dialog());
         host->letGoAtEnd = false;
         EXPECT_FALSE(VYNCommand::IsAlive(command));
       },
       {"Hole"}},
      {"deleted while it runs", [](VYNLQBrowserTypeCmd* command) { delete command; }, {}},
      {"deleted after its main window went",
       [](VYNLQBrowserTypeCmd* command) {
         // The dialog is a child of the main window and goes with it, taking the type factory
         // along. The command is then left without its dialog and must still be deletable.
         VYNApplicationFrame::DestroyFrame();
         EXPECT_EQ(VYNLQBrowserTypeFactory::deleteFactory(), E_FAIL) << "the dialog took the factory along";
         delete command;
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->results.clear();
    VYNLQBrowserTypeCmd* command = StartCommand();
    VYNUser::PickText(List("dicoList"), "Mechanical");
    c.end(command);
    EXPECT_EQ(Dialog(), nullptr);
    // deleteFactory serves as a probe: E_FAIL means there was no factory left to delete.
    EXPECT_EQ(VYNLQBrowserTypeFactory::deleteFactory(), E_FAIL) << "the factory outlived the dialog";
    EXPECT_TRUE(VYNStateCommand::RunningCommands().empty());
    EXPECT_EQ(host->results, c.heard) << "an end is heard, a deletion is not";
  }
}

// --- The typed selection agent -----------------------------------------------------------------------------------

class TypedAgentTest : public vyntest::VYNLQKnowledgeTest {
 protected:
  void SetUp() override {
    VYNLQKnowledgeTest::SetUp();
    Open(World());
    document = VYNBaseUnknown_var::Adopt(new VYNDesignObject("Document"));
    face = VYNBaseUnknown_var::Adopt(new VYNDesignObject("Face.1"));
  }
  void TearDown() override {
    // The design objects are released before the base fixture takes the knowledge base down.
    document = nullptr;
    face = nullptr;
    VYNLQKnowledgeTest::TearDown();
  }
  static VYNBaseUnknown_var Instance(const char* typeName) {
    return VYNBaseUnknown_var::Adopt(new VYNDesignInstance("Object.1", typeName));
  }
  /// Whether the agent takes the path of these objects, checking what it answers.
  static bool Takes(VYNObjTypedSelectAgent& agent, const std::vector<VYNBaseUnknown_var>& objects) {
    auto* path = new VYNPathElement;
    for (const VYNBaseUnknown_var& object : objects) path->AddChildElement(object.Get());
    VYNPathElement* answer = agent.CheckPath(path, 0);
    const bool taken = answer != nullptr;
    EXPECT_TRUE(answer == nullptr || answer == path);
    // A new path has one reference. An accepted path comes back as the same object with one more
    // reference, which the caller must release; a refused one keeps its count.
    EXPECT_EQ(path->GetRefCount(), taken ? 2u : 1u);
    if (answer != nullptr) answer->Release();
    path->Release();
    return taken;
  }

  VYNBaseUnknown_var document;
  VYNBaseUnknown_var face;
};

TEST_F(TypedAgentTest, TakesOnlyInstancesOfTheSelectionTypeOrOfItsKinds) {
  struct Case {
    const char* selectionType;
    std::vector<VYNBaseUnknown_var> path;
    bool taken;
  };
  // Without a selection type everything passes, even an empty path. With one, the path needs an
  // instance of that type or of a type derived from it, at any position: Sketch2D passes for
  // Feature by way of Shape, but Shape does not pass for Solid, being its super type. Types
  // unknown to the knowledge base match nothing.
  const std::vector<Case> cases = {
      {"", {document}, true},
      {"", {}, true},
      {"Solid", {document, Instance("Solid")}, true},
      {"Solid", {document, Instance("Hole")}, true},
      {"Solid", {Instance("Solid"), face}, true},
      {"Feature", {document, Instance("Sketch2D")}, true},
      {"Solid", {document, Instance("Shape")}, false},
      {"Solid", {document, Instance("Sketch2D")}, false},
      {"Solid", {document, Instance("")}, false},
      {"Solid", {document, Instance("Ghost")}, false},
      {"Solid", {document, face}, false},
      {"Ghost", {document, Instance("Solid")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("selection type \"") + c.selectionType + "\", " + std::to_string(c.path.size()) +
                 " objects");
    auto* agent = new VYNObjTypedSelectAgent("Typed");
    agent->SetSelectionType(c.selectionType);
    EXPECT_EQ(Takes(*agent, c.path), c.taken);
    // A null path is refused by every agent here, including the one without a type that takes an
    // empty path.
    EXPECT_EQ(agent->CheckPath(nullptr, 0), nullptr);
    delete agent;
  }
}

TEST_F(TypedAgentTest, WithTheKnowledgeBaseClosedOnlyAnAgentWithoutTypeTakesAnything) {
  VYNBaseUnknown_var solid = Instance("Solid");
  // The typed agent needs the open knowledge base to compare types. Once it is closed, even an
  // instance whose type name equals the selection type is refused.
  _base->Close();
  auto* typed = new VYNObjTypedSelectAgent("Typed");
  typed->SetSelectionType("Solid");
  auto* untyped = new VYNObjTypedSelectAgent("Untyped");
  EXPECT_FALSE(Takes(*typed, {document, solid}));
  EXPECT_TRUE(Takes(*untyped, {document, solid}));
  delete typed;
  delete untyped;
}

TEST_F(TypedAgentTest, AsTheAgentOfAStateCommandItIsValuedOnlyByTheObjectsItTakes) {
  struct PickCommand : VYNStateCommand {
    PickCommand() : VYNStateCommand("PickCommand") {}
    // Creates the agent, so the agent pointer stays null until the command has been started.
    void BuildGraph() override {
      agent = new VYNObjTypedSelectAgent("PadAgent");
      agent->SetSelectionType("Solid");
      VYNDialogState* wait = GetInitialState("Wait");
      wait->AddDialogAgent(agent);
      // The transition has no target state, so the command ends as soon as the agent holds an
      // object. A refused object leaves the agent without a value and the command waiting.
      AddTransition(wait, nullptr, IsOutputSetCondition(agent), nullptr);
    }
    ~PickCommand() override { VYNCommandDeletion(agent); }
    VYNObjTypedSelectAgent* agent = nullptr;
  };
  auto* command = new PickCommand;
  command->Start();
  EXPECT_STREQ(command->agent->IsA(), "VYNObjTypedSelectAgent");
  EXPECT_TRUE(command->agent->IsAKindOf(VYNPathElementAgent::ClassName()));

  auto select = [this](const char* typeName) {
    VYNBaseUnknown_var object = Instance(typeName);
    auto* path = new VYNPathElement({document.Get(), object.Get()});
    const int taken = VYNDesignSelection::Select(path);
    path->Release();
    return taken;
  };
  EXPECT_EQ(select("Sketch2D"), 0);
  EXPECT_TRUE(command->IsRunning());
  // Hole is accepted because its super type is Solid, and that one selection ends the command.
  EXPECT_EQ(select("Hole"), 1);
  EXPECT_TRUE(command->IsEnded());
  delete command;
}

}  // namespace
