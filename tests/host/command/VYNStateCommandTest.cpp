// The dialog engine: starting a state command, agents valued by notifications and by
// selected design objects, conditions, transitions and their actions, the end of a command,
// and agents, senders and commands destroyed in every order; with the design objects and
// paths that selections carry.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "VYNCallbackManager.h"
#include "VYNDesignSelection.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNIInstance.h"
#include "VYNKnowledge.h"
#include "VYNMsgCatalog.h"
#include "VYNPathElement.h"
#include "VYNStateCommand.h"
#include "VYNTestSupport.h"

namespace {

using Log = std::vector<std::string>;

// Solid and Hole are kinds of Shape; Sketch is not.
const char* const kKnowledge = R"json({
  "format": 1,
  "packages": [
    { "name": "Mech",
      "types": [
        {"name": "Shape", "super": "Feature"},
        {"name": "Solid", "super": "Shape", "instantiable": true},
        {"name": "Hole", "super": "Solid", "instantiable": true},
        {"name": "Sketch", "super": "Feature"}
      ]}
  ]
})json";

// A null current state occurs both before the start and after the end of a command, so "none"
// alone does not tell the two apart.
std::string StateName(const VYNStateCommand& command) {
  const VYNDialogState* state = command.GetCurrentState();
  return state == nullptr ? "none" : state->GetName().Str();
}

// A state command whose graph a test writes; it logs its start and what its actions do.
class ScriptedCommand : public VYNStateCommand {
 public:
  using Graph = std::function<void(ScriptedCommand&)>;
  // The two numbers are handed on to the base class and come back unchanged from GetBehavior and
  // GetMode in the first test. The graph function is only stored here; it runs when Start calls
  // BuildGraph.
  explicit ScriptedCommand(Graph graph) : VYNStateCommand("Scripted", 64, 3), _graph(std::move(graph)) {}

  void BuildGraph() override {
    log.push_back("BuildGraph");
    // An empty graph function is allowed, for tests that never start the command or need no
    // states.
    if (_graph) _graph(*this);
  }
  HRESULT Activate(VYNCommand*, VYNNotification*) override {
    log.push_back("Activate in " + StateName(*this));
    return S_OK;
  }
  const char* GetResourceFilename(int iLevel) const override {
    // Level 0 is this class's own catalog. Higher levels go to the base class with one level taken
    // off, so level 1 here is level 0 there; a further subclass should continue the chain in the
    // same way.
    if (iLevel <= 0) return "VYNSCTScripted";
    return VYNStateCommand::GetResourceFilename(iLevel - 1);
  }
  /// An action that logs `text` with the state it runs in, then runs `then`.
  VYNAction* Logging(const std::string& text, std::function<void()> then = {}) {
    // `text` and `then` are copied into the action, since it runs long after this call. The state
    // is read before `then` runs, so the log names the state the transition leaves: an action on
    // the way from First to Second logs "in First".
    return Action([this, text, then](void*) -> unsigned char {
      log.push_back(text + " in " + StateName(*this));
      if (then) then();
      return 1;
    });
  }

  Log log;

 private:
  Graph _graph;
};

// The father of the commands under test: it hears of their end.
class Father : public VYNCommand {
 public:
  Father() : VYNCommand(nullptr, "father") {}
  void Listen(VYNStateCommand* command, std::function<void()> then = {}) {
    // The command must have this object as its father, because its end notification is sent up to
    // the father. The registration names the command as source, so the end of another command does
    // not reach this callback.
    command->SetFather(this);
    AddAnalyseNotificationCB(command, VYNStateCommandEndNotification::ClassName(),
                             [this, command, then](VYNCommand* sender, VYNNotification*, void*) {
                               ends.push_back(sender == command ? "ended" : "ended by another");
                               // Records IsEnded at the moment of hearing, which lets a test check
                               // that the command is already marked as ended when its father is
                               // told.
                               endedWhenHeard.push_back(command->IsEnded());
                               if (then) then();
                             },
                             nullptr);
  }
  Log ends;
  std::vector<bool> endedWhenHeard;
};

class StateCommandTest : public vyntest::LiveObjectTest {
 protected:
  void SetUp() override {
    LiveObjectTest::SetUp();
    father = new Father;
    dialog = new VYNFrmDialog(nullptr, "dialog");
    button = new VYNDlgPushButton(dialog, "go");
  }
  void TearDown() override {
    // Goes backwards through creation order, so a command made after its agents is deleted before
    // them. The IsAlive test is needed because many tests delete owned commands themselves or let
    // a delayed destruction do it.
    for (auto command = _owned.rbegin(); command != _owned.rend(); ++command)
      if (VYNCommand::IsAlive(*command)) delete *command;
    if (VYNCommand::IsAlive(dialog)) delete dialog;
    delete father;
    // Only some tests open the knowledge base, and one closes it itself. Since it is reached
    // through static calls, it must not stay open for the next test.
    if (VYNKnowledgeBase::IsOpen()) VYNKnowledgeBase::Close();
    LiveObjectTest::TearDown();
  }

  template <class C>
  C* Own(C* command) {
    // Registers the command for clean-up only. A test may still delete it earlier, because
    // TearDown asks IsAlive first.
    _owned.push_back(command);
    return command;
  }
  ScriptedCommand* Command(ScriptedCommand::Graph graph) { return Own(new ScriptedCommand(std::move(graph))); }
  VYNDialogAgent* Agent(const char* name) { return Own(new VYNDialogAgent(name, 4, 3)); }
  VYNPathElementAgent* PathAgent(const char* name, const char* elementType) {
    return Own(new VYNPathElementAgent(name, elementType, 0));
  }

  void OpenKnowledge() {
    // The file has to be written before Open reads the folder. The folder is a member of the
    // fixture, so it stays in place for the whole test.
    _folder.Write("knowledge.json", kKnowledge);
    std::vector<std::string> errors;
    ASSERT_TRUE(VYNKnowledgeBase::Open(_folder.Path(), errors)) << (errors.empty() ? "" : errors.front());
  }

  /// The command of the usual test: state "Wait" with `agent` valued by the OK of the dialog;
  /// OK ends the command.
  ScriptedCommand* OkCommand(VYNDialogAgent* agent) {
    // The graph function runs at Start and not here, so the agent must still be alive when the
    // command starts. The null target of the transition is what makes it end the command.
    return Command([this, agent](ScriptedCommand& c) {
      VYNDialogState* wait = c.GetInitialState("Wait");
      agent->AcceptOnNotify(dialog, dialog->GetDiaOKNotification());
      wait->AddDialogAgent(agent);
      c.AddTransition(wait, nullptr, c.IsOutputSetCondition(agent), c.Logging("OK"));
    });
  }

  Father* father = nullptr;
  VYNFrmDialog* dialog = nullptr;
  VYNDlgPushButton* button = nullptr;

 private:
  std::vector<VYNCommand*> _owned;
  vyntest::TempDir _folder;
};

// --- Starting and ending --------------------------------------------------------------------

TEST_F(StateCommandTest, StartBuildsTheGraphEntersTheInitialStateThenActivatesOnce) {
  VYNDialogAgent* agent = Agent("OKAgent");
  ScriptedCommand* command = OkCommand(agent);
  EXPECT_EQ(command->GetStatus(), VYNStateCommand::Status::Created);
  EXPECT_EQ(command->GetCurrentState(), nullptr);
  EXPECT_EQ(command->GetBehavior(), 64);
  EXPECT_EQ(command->GetMode(), 3);

  // Start builds the graph, enters the initial state and then activates. The log proves the order:
  // "Activate in Wait" could not name Wait if the state were entered later.
  EXPECT_TRUE(command->Start());
  EXPECT_EQ(command->log, (Log{"BuildGraph", "Activate in Wait"}));
  EXPECT_TRUE(command->IsRunning());
  EXPECT_EQ(agent->GetStateCommand(), command);
  EXPECT_EQ(VYNStateCommand::RunningCommands(), std::vector<VYNStateCommand*>{command});

  // A second start is refused and has no effect; the log still holds its two entries, so neither
  // the graph nor the activation is repeated.
  EXPECT_FALSE(command->Start());
  EXPECT_EQ(command->log.size(), 2u);
}

TEST_F(StateCommandTest, EndingRunsTheActionThenTellsTheFatherOnce) {
  VYNDialogAgent* agent = Agent("OKAgent");
  ScriptedCommand* command = OkCommand(agent);
  father->Listen(command);
  command->Start();

  // One press goes the whole way: the dialog sends OK, the agent takes it as its value, the
  // transition's condition holds, the action logs in Wait, the null target ends the command and
  // the father hears of it.
  EXPECT_TRUE(VYNUser::PressOK(dialog));
  EXPECT_EQ(command->log.back(), "OK in Wait");
  EXPECT_TRUE(command->IsEnded());
  EXPECT_EQ(command->GetCurrentState(), nullptr);
  EXPECT_TRUE(VYNStateCommand::RunningCommands().empty());
  EXPECT_EQ(father->ends, Log{"ended"});
  EXPECT_EQ(father->endedWhenHeard, std::vector<bool>{true});
  EXPECT_TRUE(agent->IsOutputSet());
  EXPECT_STREQ(agent->GetOutput()->IsA(), "VYNDiaOKNotification");

  // An ended command takes no more input.
  agent->InitializeAcquisition();
  VYNUser::PressOK(dialog);
  // The agent was re-armed just before this press, so a value left from the first one cannot be
  // the reason for refusing. It stays empty because its command has ended.
  EXPECT_FALSE(agent->IsOutputSet());
  EXPECT_EQ(father->ends.size(), 1u);
}

TEST_F(StateCommandTest, AGraphWithoutInitialStateEndsAtItsStart) {
  // AddDialogState does not make a state initial. Start therefore still returns true, but the
  // command ends without ever being activated, and the father is told as for any other end.
  ScriptedCommand* command = Command([](ScriptedCommand& c) { c.AddDialogState("Orphan"); });
  father->Listen(command);
  EXPECT_TRUE(command->Start());
  EXPECT_TRUE(command->IsEnded());
  EXPECT_EQ(command->log, Log{"BuildGraph"});
  EXPECT_EQ(father->ends, Log{"ended"});
}

TEST_F(StateCommandTest, TheFatherMayLetTheCommandGoWhenItHearsOfTheEnd) {
  VYNDialogAgent* agent = Agent("OKAgent");
  ScriptedCommand* command = OkCommand(agent);
  bool aliveInCallback = false;
  father->Listen(command, [&] {
    // Asked for inside the father's callback, so the command is queued and survives until the
    // outermost delivery is over. That leaves it intact while its own ending code is still on the
    // stack.
    command->RequestDelayedDestruction();
    aliveInCallback = VYNCommand::IsAlive(command);
  });
  command->Start();
  VYNUser::PressOK(dialog);
  EXPECT_TRUE(aliveInCallback);
  EXPECT_FALSE(VYNCommand::IsAlive(command));
  // The agent outlives its command and must have forgotten it. Pressing OK again below checks that
  // no registration still leads to the destroyed command.
  EXPECT_EQ(agent->GetStateCommand(), nullptr);
  agent->InitializeAcquisition();
  VYNUser::PressOK(dialog);
  EXPECT_FALSE(agent->IsOutputSet());
}

// --- Agents valued by notifications ------------------------------------------------------------

TEST_F(StateCommandTest, AnAgentHearsItsSenderWhereverTheSenderSendsFirst) {
  struct Case {
    const char* name;
    // Stored as functions and not as values because `plain` is made anew for each case. The
    // lambdas hold it by reference and so read the current command when they are called.
    std::function<VYNCommand*()> sender;
    std::function<VYNNotification*()> notification;
    std::function<void()> act;
  };
  VYNCommand* plain = nullptr;
  const std::vector<Case> cases = {
      {"a window sending to itself", [this]() -> VYNCommand* { return dialog; },
       [this] { return dialog->GetDiaCANCELNotification(); }, [this] { VYNUser::PressCancel(dialog); }},
      {"a window closed", [this]() -> VYNCommand* { return dialog; },
       [this] { return dialog->GetWindCloseNotification(); }, [this] { VYNUser::Close(dialog); }},
      {"a control", [this]() -> VYNCommand* { return button; },
       [this] { return button->GetPushBActivateNotification(); }, [this] { VYNUser::Press(button); }},
      {"a command sending to its father", [&plain] { return plain; }, []() -> VYNNotification* { return nullptr; },
       [&plain] {
         // Creates, sends and releases its own notification; the agent is not the addressee, yet
         // it is expected to hear its sender. The next case sends from the command to itself, to
         // show that the destination makes no difference.
         auto* notification = new VYNNotification;
         plain->SendNotification(plain->GetFather(), notification);
         notification->Release();
       }},
      {"a command sending to itself", [&plain] { return plain; }, []() -> VYNNotification* { return nullptr; },
       [&plain] {
         auto* notification = new VYNNotification;
         plain->SendNotification(plain, notification);
         notification->Release();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plain = Own(new VYNCommand(father, "plain"));
    VYNDialogAgent* agent = Agent("Agent");
    ScriptedCommand* command = Command([&](ScriptedCommand& s) {
      VYNDialogState* wait = s.GetInitialState("Wait");
      VYNNotification* notification = c.notification();
      // The window and control cases register with a notification object, the plain command cases
      // with a class name. A null result from `notification` selects the second form, so the table
      // covers both overloads.
      if (notification != nullptr) agent->AcceptOnNotify(c.sender(), notification);
      if (notification == nullptr) agent->AcceptOnNotify(c.sender(), "VYNNotification");
      wait->AddDialogAgent(agent);
      s.AddTransition(wait, nullptr, s.IsOutputSetCondition(agent), s.Logging("valued"));
    });
    command->Start();
    // Another notification of the same sender values nothing.
    if (c.sender() == dialog) VYNUser::PressOK(dialog);
    // For the two dialog cases OK has just been pressed, so an empty agent shows that it tells
    // notifications of one sender apart by class. For the other cases this only shows that
    // starting the command values nothing.
    EXPECT_FALSE(agent->IsOutputSet());
    c.act();
    EXPECT_TRUE(agent->IsOutputSet());
    EXPECT_TRUE(command->IsEnded());
    // Both are deleted before the next round so that they no longer listen to the shared dialog
    // and button. TearDown skips them, as it asks IsAlive first.
    delete command;
    delete agent;
  }
}

TEST_F(StateCommandTest, OnlyTheAgentsOfTheCurrentStateTakeInputAndEachTakesOneUntilRearmed) {
  VYNDialogAgent* ok = Agent("OKAgent");
  VYNDialogAgent* cancel = Agent("CancelAgent");
  ScriptedCommand* command = Command([&](ScriptedCommand& c) {
    VYNDialogState* first = c.GetInitialState("First");
    VYNDialogState* second = c.AddDialogState("Second");
    ok->AcceptOnNotify(dialog, dialog->GetDiaOKNotification());
    cancel->AcceptOnNotify(dialog, dialog->GetDiaCANCELNotification());
    first->AddDialogAgent(ok);
    second->AddDialogAgent(cancel);
    c.AddTransition(first, second, c.IsOutputSetCondition(ok), c.Logging("to second"));
    // Only the OK agent is re-armed on the way back. The cancel agent is deliberately left with
    // its value, which the second half of the test relies on.
    c.AddTransition(second, first, c.IsOutputSetCondition(cancel),
                    c.Logging("to first", [ok] { ok->InitializeAcquisition(); }));
  });

  VYNUser::PressOK(dialog);
  EXPECT_FALSE(ok->IsOutputSet()) << "before the start";
  command->Start();
  VYNUser::PressCancel(dialog);
  EXPECT_FALSE(cancel->IsOutputSet()) << "an agent of another state";
  EXPECT_TRUE(ok->IsActive());

  // OK values the active agent and moves the command to Second, where OK's agent is no longer
  // active. Cancel then leads back to First, and that transition's action re-arms OK, so the next
  // OK works again.
  VYNUser::PressOK(dialog);
  EXPECT_EQ(StateName(*command), "Second");
  EXPECT_FALSE(ok->IsActive());
  VYNUser::PressCancel(dialog);
  EXPECT_EQ(StateName(*command), "First");
  // Cancel was not re-armed: in Second again, it takes nothing until it is.
  VYNUser::PressOK(dialog);
  EXPECT_EQ(StateName(*command), "Second");
  VYNUser::PressCancel(dialog);
  EXPECT_EQ(StateName(*command), "Second");
  // Re-arming does not fire anything by itself. The agent merely becomes ready for another value,
  // and it takes the next press to move the command.
  cancel->InitializeAcquisition();
  VYNUser::PressCancel(dialog);
  EXPECT_EQ(StateName(*command), "First");
  EXPECT_EQ(command->log, (Log{"BuildGraph", "Activate in First", "to second in First", "to first in Second",
                               "to second in First", "to first in Second"}));
}

// --- Transitions ---------------------------------------------------------------------------------

TEST_F(StateCommandTest, TheFirstTransitionWhoseConditionHoldsFiresAndOnlyThatOne) {
  VYNDialogAgent* agent = Agent("Agent");
  bool secondHolds = false;
  ScriptedCommand* command = Command([&](ScriptedCommand& c) {
    VYNDialogState* wait = c.GetInitialState("Wait");
    VYNDialogState* elsewhere = c.AddDialogState("Elsewhere");
    agent->AcceptOnNotify(button, button->GetPushBActivateNotification());
    wait->AddDialogAgent(agent);
    // Transitions are tried in the order they were added. This one never holds and must be passed
    // over without running its action.
    c.AddTransition(wait, elsewhere, c.Condition([] { return false; }), c.Logging("never"));
    // A transition from a state to itself. Its action must re-arm the agent, or the second press
    // would not be taken and the remaining transitions would never be tried.
    c.AddTransition(wait, wait, c.Condition([&] { return secondHolds; }),
                    c.Logging("loop", [agent] { agent->InitializeAcquisition(); }));
    // A null condition always holds, so this acts as the fallback when the ones before it fail.
    c.AddTransition(wait, elsewhere, nullptr, c.Logging("always"));
    // Also without a condition, yet it does not fire: entering a state does not set off its
    // transitions, and Elsewhere has no agent whose value could do so. The command therefore stays
    // in Elsewhere.
    c.AddTransition(elsewhere, nullptr, nullptr, c.Logging("unreached"));
    // Refused: no source, or a state of another command.
    EXPECT_EQ(c.AddTransition(nullptr, wait, nullptr, nullptr), nullptr);
  });
  command->Start();
  secondHolds = true;
  // With secondHolds true the press takes the loop and stays in Wait, although the unconditional
  // transition after it would hold as well. With false, the next press falls through to that one
  // and leaves for Elsewhere.
  VYNUser::Press(button);
  EXPECT_EQ(StateName(*command), "Wait");
  secondHolds = false;
  VYNUser::Press(button);
  EXPECT_EQ(StateName(*command), "Elsewhere");
  EXPECT_EQ(command->log, (Log{"BuildGraph", "Activate in Wait", "loop in Wait", "always in Wait"}));
  // The refused transition is not kept, so only the four accepted ones are counted.
  EXPECT_EQ(command->GetTransitions().size(), 4u);
}

TEST_F(StateCommandTest, TransitionsOfAnotherCommandsStatesAreRefused) {
  VYNDialogState* foreign = nullptr;
  ScriptedCommand* other = Command([&](ScriptedCommand& c) { foreign = c.GetInitialState("Foreign"); });
  // `foreign` is filled in while this command's graph is being built, so it must start before the
  // command that tries to use the state.
  other->Start();
  ScriptedCommand* command = Command([&](ScriptedCommand& c) {
    VYNDialogState* wait = c.GetInitialState("Wait");
    // A command has a single initial state. Asking again returns the same one, whatever name is
    // passed.
    EXPECT_EQ(c.GetInitialState("Renamed"), wait);
    // A state of another command is refused both as source and as target, and neither attempt
    // leaves an entry in the list of transitions.
    EXPECT_EQ(c.AddTransition(foreign, wait, nullptr, nullptr), nullptr);
    EXPECT_EQ(c.AddTransition(wait, foreign, nullptr, nullptr), nullptr);
  });
  command->Start();
  EXPECT_TRUE(command->GetTransitions().empty());
}

TEST_F(StateCommandTest, AValuationDuringAnActionIsEvaluatedWhenTheActionIsOver) {
  VYNDialogAgent* first = Agent("First");
  VYNDialogAgent* second = Agent("Second");
  ScriptedCommand* command = Command([&](ScriptedCommand& c) {
    VYNDialogState* wait = c.GetInitialState("Wait");
    VYNDialogState* next = c.AddDialogState("Next");
    first->AcceptOnNotify(button, button->GetPushBActivateNotification());
    second->AcceptOnNotify(dialog, dialog->GetDiaOKNotification());
    wait->AddDialogAgent(first);
    next->AddDialogAgent(second);
    // The action presses OK while the command is still in Wait: Second is not active yet.
    c.AddTransition(wait, next, c.IsOutputSetCondition(first),
                    c.Logging("pressing OK", [this] { VYNUser::PressOK(dialog); }));
    c.AddTransition(next, nullptr, c.IsOutputSetCondition(second), c.Logging("end"));
  });
  command->Start();
  VYNUser::Press(button);
  EXPECT_EQ(StateName(*command), "Next");
  // The OK pressed inside the action reached nobody, since Second belongs to Next and was not
  // active then. It is not saved up either: the command waits in Next until OK is pressed again.
  EXPECT_FALSE(second->IsOutputSet());
  VYNUser::PressOK(dialog);
  EXPECT_TRUE(command->IsEnded());
  EXPECT_EQ(command->log, (Log{"BuildGraph", "Activate in Wait", "pressing OK in Wait", "end in Next"}));
}

TEST_F(StateCommandTest, ActionsKeepTheirUndoAndRedoAndAnswerThroughRun) {
  ScriptedCommand* command = Command({});
  struct Methods : ScriptedCommand {
    using ScriptedCommand::ScriptedCommand;
    // Answers with the number behind the data pointer, so the 7 returned by Run shows both that
    // the method was called and that it received the pointer given to Action.
    unsigned char Do(void* data) { return static_cast<unsigned char>(*static_cast<int*>(data)); }
    unsigned char Undo(void*) { return 0; }
  };
  auto* methods = Own(new Methods(ScriptedCommand::Graph{}));
  int answer = 7;
  // The redo method is passed as null, so HasUndo is true and HasRedo false. Neither command is
  // started, which shows that actions can be made and run without a running dialog.
  VYNAction* bound = methods->Action(&Methods::Do, &Methods::Undo, nullptr, &answer);
  EXPECT_EQ(bound->Run(), 7);
  EXPECT_TRUE(bound->HasUndo());
  EXPECT_FALSE(bound->HasRedo());
  // An action without a method still runs and answers 1, the same value that the Logging actions
  // return.
  EXPECT_EQ(command->Action(VYNAction::Method{})->Run(), 1);
}

// --- Destruction in every order -------------------------------------------------------------------

TEST_F(StateCommandTest, AnAgentDeletedWhileItsCommandRunsLeavesItsStateAndItsCondition) {
  VYNDialogAgent* ok = Agent("OKAgent");
  ScriptedCommand* command = OkCommand(ok);
  command->Start();
  VYNDialogState* wait = command->GetCurrentState();
  // Takes the pointer by reference and sets it to null. No callback is running, so the agent is
  // gone at once and has left the state's list, while the state itself remains with the command.
  VYNCommandDeletion(ok);
  EXPECT_EQ(ok, nullptr);
  EXPECT_TRUE(wait->GetAgents().empty());
  EXPECT_TRUE(VYNUser::PressOK(dialog));
  // The transition still exists, but its condition was tied to the deleted agent and no longer
  // holds. OK therefore passes without ending the command.
  EXPECT_TRUE(command->IsRunning());
  VYNDialogAgent* none = nullptr;
  VYNCommandDeletion(none);
}

TEST_F(StateCommandTest, AnActionMayDeleteTheAgentThatValuedItOnceTheCallbackIsOver) {
  VYNDialogAgent* ok = Agent("OKAgent");
  bool aliveInAction = false;
  ScriptedCommand* command = Command([&](ScriptedCommand& c) {
    VYNDialogState* wait = c.GetInitialState("Wait");
    ok->AcceptOnNotify(dialog, dialog->GetDiaOKNotification());
    wait->AddDialogAgent(ok);
    // A second pointer is needed because VYNCommandDeletion clears the one it is given. `ok` keeps
    // the address for the IsAlive checks, and the lambda is mutable because its copy of `doomed`
    // gets changed.
    VYNDialogAgent* doomed = ok;
    c.AddTransition(wait, wait, c.IsOutputSetCondition(ok), c.Logging("deleting", [&, doomed]() mutable {
      VYNCommandDeletion(doomed);
      aliveInAction = VYNCommand::IsAlive(ok);
    }));
  });
  command->Start();
  VYNUser::PressOK(dialog);
  // The action runs within the delivery of the very notification that valued the agent, so
  // deletion is put off until that delivery ends. Only then does the agent leave the list of its
  // state.
  EXPECT_TRUE(aliveInAction);
  EXPECT_FALSE(VYNCommand::IsAlive(ok));
  EXPECT_TRUE(command->GetCurrentState()->GetAgents().empty());
}

TEST_F(StateCommandTest, AgentsAndSendersOutliveOrPrecedeTheCommandWithoutHarm) {
  VYNDialogAgent* ok = Agent("OKAgent");
  ScriptedCommand* command = OkCommand(ok);
  command->Start();
  // The command goes before its agent. The agent must drop its link to it, and OK afterwards must
  // value nothing, because no running state holds the agent any more.
  delete command;
  EXPECT_EQ(ok->GetStateCommand(), nullptr);
  EXPECT_TRUE(VYNStateCommand::RunningCommands().empty());
  VYNUser::PressOK(dialog);
  EXPECT_FALSE(ok->IsOutputSet());

  // The sender goes first: the agent's registrations go with it.
  delete dialog;
  // Cleared so that TearDown does not ask about an address that no longer belongs to this dialog.
  dialog = nullptr;
  delete ok;
}

// --- Selections of design objects -------------------------------------------------------------------

TEST_F(StateCommandTest, PathsOfferedToPathAgentsByTheirElementType) {
  OpenKnowledge();
  // Adopt takes over the reference that came with new, so these objects are released when the
  // handles leave scope. The cases hold raw pointers to them and must not outlive the handles.
  auto document = VYNBaseUnknown_var::Adopt(new VYNDesignObject("Document"));
  auto pad = VYNBaseUnknown_var::Adopt(new VYNDesignInstance("Hole.1", "Hole"));
  auto untyped = VYNBaseUnknown_var::Adopt(new VYNDesignInstance("Loose.1", ""));
  struct Case {
    const char* elementType;
    std::vector<VYNBaseUnknown*> path;
    int taken;
  };
  // No element type, null or empty, accepts a path of any content, even an empty one. Otherwise
  // some element must answer to the named type: an instance without a knowledge type still counts
  // as VYNIInstance, while a design instance alone is not taken for "VYNDesignObject".
  const std::vector<Case> cases = {
      {nullptr, {document.Get()}, 1},
      {"", {}, 1},
      {"VYNIInstance", {document.Get(), pad.Get()}, 1},
      {"VYNIInstance", {document.Get(), untyped.Get()}, 1},
      {"VYNIInstance", {document.Get()}, 0},
      {"VYNDesignObject", {document.Get(), pad.Get()}, 1},
      {"VYNDesignObject", {pad.Get()}, 0},
      {"NoSuchInterface", {document.Get(), pad.Get()}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elementType == nullptr ? "(none)" : c.elementType);
    VYNPathElementAgent* agent = PathAgent("Pick", c.elementType);
    ScriptedCommand* command = Command([&](ScriptedCommand& s) {
      VYNDialogState* wait = s.GetInitialState("Wait");
      wait->AddDialogAgent(agent);
      s.AddTransition(wait, wait, s.IsOutputSetCondition(agent), s.Logging("picked"));
    });
    command->Start();
    auto* path = new VYNPathElement;
    for (VYNBaseUnknown* element : c.path) path->AddChildElement(element);
    EXPECT_EQ(VYNDesignSelection::Select(path), c.taken);
    EXPECT_EQ(agent->GetValue(), c.taken == 1 ? path : nullptr);
    // The test holds one reference. An agent that took the path holds another, which makes 2; a
    // refused path is left at 1.
    EXPECT_EQ(path->GetRefCount(), c.taken == 1 ? 2u : 1u);
    path->Release();
    delete command;
    delete agent;
  }
}

TEST_F(StateCommandTest, ASelectionValuesEveryWaitingAgentOnceAndRunsTheirTransitions) {
  OpenKnowledge();
  VYNPathElementAgent* first = PathAgent("First", "VYNIInstance");
  VYNPathElementAgent* second = PathAgent("Second", "VYNIInstance");
  VYNPathElementAgent* idle = PathAgent("Idle", "");
  auto makeCommand = [&](VYNPathElementAgent* agent, bool rearm) {
    return Command([=](ScriptedCommand& c) {
      VYNDialogState* wait = c.GetInitialState("Wait");
      // The idle agent belongs to a state that neither command ever enters. It accepts any path,
      // so its staying empty can only come from its state not being current.
      c.AddDialogState("Other")->AddDialogAgent(idle);
      wait->AddDialogAgent(agent);
      c.AddTransition(wait, wait, c.IsOutputSetCondition(agent), c.Logging("picked", [agent, rearm] {
        if (rearm) agent->InitializeAcquisition();
      }));
    });
  };
  ScriptedCommand* rearming = makeCommand(first, true);
  ScriptedCommand* keeping = makeCommand(second, false);
  auto* pad = new VYNDesignInstance("Pad.1", "Solid");
  auto* path = new VYNPathElement({pad});
  // Both commands exist but neither has been started, so no agent is waiting and the selection
  // counts 0.
  EXPECT_EQ(VYNDesignSelection::Select(path), 0) << "no command runs";
  rearming->Start();
  keeping->Start();

  // The result is the number of agents that took the path. Both do the first time; the second time
  // only the re-armed one is free, which is why its log has two "picked" entries and the other's
  // has one.
  EXPECT_EQ(VYNDesignSelection::Select(path), 2);
  EXPECT_EQ(VYNDesignSelection::Select(path), 1) << "the agent that was not re-armed keeps its first path";
  EXPECT_EQ(VYNDesignSelection::Select(nullptr), 0);
  EXPECT_EQ(rearming->log, (Log{"BuildGraph", "Activate in Wait", "picked in Wait", "picked in Wait"}));
  EXPECT_EQ(keeping->log, (Log{"BuildGraph", "Activate in Wait", "picked in Wait"}));
  EXPECT_FALSE(idle->IsOutputSet());
  path->Release();
  pad->Release();
}

TEST_F(StateCommandTest, WhatAnActionLetsGoDuringASelectionGoesWhenTheSelectionIsOver) {
  VYNPathElementAgent* agent = PathAgent("Pick", "");
  auto* doomed = Own(new VYNCommand(nullptr, "doomed"));
  bool aliveInAction = false;
  ScriptedCommand* command = Command([&](ScriptedCommand& c) {
    VYNDialogState* wait = c.GetInitialState("Wait");
    wait->AddDialogAgent(agent);
    c.AddTransition(wait, nullptr, c.IsOutputSetCondition(agent), c.Logging("picked", [&] {
      // No notification is being delivered here, so it is the selection that must act as the
      // callback scope. The unrelated command is still alive in the action and gone once Select
      // has returned.
      doomed->RequestDelayedDestruction();
      aliveInAction = VYNCommand::IsAlive(doomed);
    }));
  });
  command->Start();
  auto* path = new VYNPathElement;
  EXPECT_EQ(VYNDesignSelection::Select(path), 1);
  EXPECT_TRUE(aliveInAction);
  EXPECT_FALSE(VYNCommand::IsAlive(doomed));
  EXPECT_TRUE(command->IsEnded());
  path->Release();
}

TEST_F(StateCommandTest, APathOfferedOutsideAnyCallbackLetsTheCommandGoOnlyAfterItsTransition) {
  VYNPathElementAgent* agent = PathAgent("Pick", "");
  bool aliveInAction = false;
  ScriptedCommand* command = Command([&](ScriptedCommand& c) {
    VYNDialogState* wait = c.GetInitialState("Wait");
    wait->AddDialogAgent(agent);
    // `c` refers to the command itself and not to a local of the graph function, so capturing it
    // by reference stays valid after the graph has been built.
    c.AddTransition(wait, wait, c.IsOutputSetCondition(agent), c.Logging("picked", [&c, &aliveInAction] {
      c.RequestDelayedDestruction();
      aliveInAction = VYNCommand::IsAlive(&c);
    }));
  });
  command->Start();
  // Makes sure that no outer scope delays the destruction. OfferPath has to provide that
  // protection itself, or the command would be deleted in the middle of its own transition.
  ASSERT_EQ(VYNCallbackScope::Depth(), 0);
  auto path = VYNPathElement_var::Adopt(new VYNPathElement);
  EXPECT_TRUE(agent->OfferPath(path));
  EXPECT_TRUE(aliveInAction);
  EXPECT_FALSE(VYNCommand::IsAlive(command));
  EXPECT_EQ(agent->GetStateCommand(), nullptr);
}

TEST_F(StateCommandTest, TitlesComeFromTheCommandsResourceCatalogs) {
  vyntest::TempDir root;
  // The file name is the one that ScriptedCommand's GetResourceFilename gives for level 0. Titles
  // are looked up by the name of the command or agent followed by ".Title".
  root.Write("rsc/VYNSCTScripted.json", R"({"Scripted.Title": "A scripted command", "Pick.Title": "Pick one"})");
  // The list of roots is shared beyond this test, so the folder is taken out again at the end,
  // before TempDir goes away.
  VYNCatalogRoots::Prepend(root.Path());
  ScriptedCommand* command = Command({});
  VYNPathElementAgent* agent = PathAgent("Pick", nullptr);
  VYNDialogAgent* untitled = Agent("Untitled");
  EXPECT_EQ(command->GetTitle(), "A scripted command");
  EXPECT_EQ(command->GetAgentTitle(agent), "Pick one");
  // An agent without an entry in the catalogs, like a null agent, yields an empty title and not an
  // error.
  EXPECT_EQ(command->GetAgentTitle(untitled), "");
  EXPECT_EQ(command->GetAgentTitle(nullptr), "");
  VYNCatalogRoots::Remove(root.Path());
}

// --- Design objects and paths -------------------------------------------------------------------------

TEST_F(StateCommandTest, InstancesAnswerTheirTypeFromTheOpenKnowledgeBase) {
  OpenKnowledge();
  auto find = [](const char* name) { return vyntest::KnowledgeType(name); };
  struct Case {
    const char* typeName;
    const char* askedType;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"Solid", "Solid", true},   {"Hole", "Shape", true},   {"Hole", "Feature", true},
      {"Shape", "Solid", false},  {"Sketch", "Shape", false}, {"", "Solid", false},
      {"Unknown", "Solid", false}, {"Solid", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typeName) + " asked " + (c.askedType ? c.askedType : "(null)"));
    auto* instance = new VYNDesignInstance("object", c.typeName);
    auto own = VYNIType_var::Adopt(instance->InstanceType());
    // Only the empty name and "Unknown" are missing from the test's knowledge, so only those
    // instances may answer a null type of their own.
    const bool known = std::string(c.typeName) != "" && std::string(c.typeName) != "Unknown";
    EXPECT_EQ(own.IsNull(), !known);
    auto matching = VYNIType_var::Adopt(instance->MatchesType(c.askedType ? find(c.askedType) : VYNIType_var()));
    EXPECT_EQ(!matching.IsNull(), c.matches);
    if (c.matches) {
      // A match answers the instance's own type and not the one asked for: a Hole asked whether it
      // is a Shape returns Hole. GetImpl(0) is compared because the two handles need not hold the
      // same interface pointer.
      EXPECT_EQ(matching.Get()->GetImpl(0), own.Get()->GetImpl(0));
    }
    instance->Release();
  }
  // With the knowledge base closed, a type name names nothing.
  auto* solid = new VYNDesignInstance("object", "Solid");
  // Fetched while the knowledge base is still open, so the null answer after closing cannot be
  // blamed on a missing argument.
  VYNIType_var solidType = find("Solid");
  VYNKnowledgeBase::Close();
  EXPECT_EQ(VYNIType_var::Adopt(solid->InstanceType()).IsNull(), true);
  EXPECT_EQ(VYNIType_var::Adopt(solid->MatchesType(solidType)).IsNull(), true);
  solid->Release();
}

TEST_F(StateCommandTest, APathAnswersTheInstanceNearestThePickedObject) {
  auto* document = new VYNDesignObject("Document");
  auto* outer = new VYNDesignInstance("Product.1", "Product");
  auto* inner = new VYNDesignInstance("Pad.1", "Pad");
  auto* geometry = new VYNDesignObject("Face.1");
  // The null element is dropped: five entries are given and the path has four. Positions count
  // from 1, so 1 to 4 are valid, while 0 and 5 answer null.
  auto* path = new VYNPathElement({document, nullptr, outer, inner, geometry});
  EXPECT_EQ(path->GetSize(), 4);
  EXPECT_EQ(path->GetElement(1), document);
  EXPECT_EQ(path->GetElement(0), nullptr);
  EXPECT_EQ(path->GetElement(5), nullptr);

  // FindElement returns an untyped pointer with a reference that the caller has to give back,
  // hence the cast followed by Adopt.
  auto found = VYNIInstance_var::Adopt(static_cast<VYNIInstance*>(path->FindElement(VYNIInstance::ClassId())));
  ASSERT_FALSE(found.IsNull());
  // The search begins at the picked end of the path. Face.1 is no instance, Pad.1 is, and the
  // outer Product.1 is never the answer although it would qualify.
  EXPECT_EQ(found.Get()->GetImpl(0), inner);
  EXPECT_EQ(path->FindElement(IID_VYNIType), nullptr);

  auto* plain = new VYNPathElement({document, geometry});
  EXPECT_EQ(plain->FindElement(VYNIInstance::ClassId()), nullptr);
  plain->Release();
  // Lets go of the reference obtained from FindElement. Together with the releases of both paths,
  // this leaves the test's own reference as the last on each object, so each final Release must
  // return 0.
  found = nullptr;
  path->Release();
  for (VYNBaseUnknown* object : std::vector<VYNBaseUnknown*>{document, outer, inner, geometry})
    EXPECT_EQ(object->Release(), 0u);
}

}  // namespace
