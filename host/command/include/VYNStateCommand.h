#ifndef VYNStateCommand_H
#define VYNStateCommand_H

// The dialog engine: state commands whose states wait for agents.
//
// A state command is a graph of dialog states built by its `BuildGraph`. Agents are attached
// to states. An agent is valued by a notification of a sender it accepts
// (`VYNDialogAgent::AcceptOnNotify`) or, for a path-element agent, by a design object that
// the user selects (`VYNDesignSelection::Select`). Each valuation evaluates the transitions
// that leave the current state, in the order they were added: the first whose condition
// holds runs its action, then moves the command to its target state, or ends the command
// when it has none. Only the agents of the current state of a running command take input,
// and an agent takes one input: it stays valued until `InitializeAcquisition` re-arms it.
// Nothing re-arms an agent by itself, so an action re-arms the agents that must wait again.
//
// Use from a host module or a driver:
//
//   auto* command = new VYNLQBrowserTypeCmd(nullptr);      // any VYNStateCommand
//   command->SetFather(myCommand);                         // optional: to hear of its end
//   myCommand->AddAnalyseNotificationCB(command, VYNStateCommandEndNotification::ClassName(),
//                                       onCommandEnded, nullptr);
//   command->Start();                                      // BuildGraph, initial state, Activate
//
//   // While it runs, the user works in its dialogs (VYNUser::PressOK, Close, ...) and
//   // selects objects of the design:
//   auto* pad = new VYNDesignInstance("Pad.1", "Pad");     // VYNIInstance.h
//   auto* path = new VYNPathElement({document, pad});      // VYNPathElement.h
//   VYNDesignSelection::Select(path);                      // VYNDesignSelection.h: values the agents
//   path->Release();
//   pad->Release();
//
//   // Its end: the end notification reaches its father, and from then on
//   // command->IsEnded() answers true. Read the result, then let the command go:
//   VYNUnicodeString type = command->GetTypeSelected();
//   command->RequestDelayedDestruction();                  // never a plain delete inside a callback
//
// A command that is deleted while it runs simply stops: no end notification is sent.
// Everything runs on the user-interface thread; valuations and transitions run inside the
// callback that valued the agent (one callback scope), so objects whose delayed destruction
// an action requests go when that callback is over.

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "VYNCommand.h"
#include "VYNNotification.h"
#include "VYNPathElement.h"
#include "VYNUnicodeString.h"

class VYNStateCommand;
class VYNDialogState;

/// Sent by a state command to its father when it ends, with the command as sender.
class VYNStateCommandEndNotification : public VYNNotification {
  VYN_DECLARE_CLASS
 public:
  VYNStateCommandEndNotification();

 protected:
  ~VYNStateCommandEndNotification() override;
};

/// An agent of the dialog engine: it is valued by input and keeps that input (its output)
/// until it is re-armed. Agents are commands: their maker deletes them, with
/// `VYNCommandDeletion` or `RequestDelayedDestruction`, after or with their state command.
///
/// A plain dialog agent is valued by notifications (`AcceptOnNotify`); its output is the
/// notification that valued it. The behaviour and mode values are kept for whoever reads them;
/// the engine gives them no meaning.
class VYNDialogAgent : public VYNCommand {
  VYN_DECLARE_CLASS
 public:
  VYNDialogAgent(const VYNString& iName, int iBehavior = 0, int iMode = 0);
  ~VYNDialogAgent() override;

  void SetBehavior(int iBehavior) { _behavior = iBehavior; }
  int GetBehavior() const { return _behavior; }
  int GetMode() const { return _mode; }

  /// Values the agent when `iSender` sends a notification of the class kind of
  /// `iNotification` (the object itself is not kept). The agent listens where the sender's
  /// notifications start their way: at the sender itself (the toolkit's controls and windows
  /// send starting at themselves) and at its father (for commands that send to their
  /// father). A null sender or notification does nothing. A sender that is destroyed takes
  /// the registration along.
  void AcceptOnNotify(VYNCommand* iSender, VYNNotification* iNotification);
  /// The same with the notification's class name.
  void AcceptOnNotify(VYNCommand* iSender, const char* iNotificationClassName);

  /// Drops the output: the agent takes input again.
  virtual void InitializeAcquisition();
  bool IsOutputSet() const { return _outputSet; }
  /// What valued the agent (for this class the notification, for a path-element agent the
  /// path); null while the output is not set. No reference is added.
  VYNBaseUnknown* GetOutput() const { return _output.Get(); }

  /// The state command whose states hold the agent, null before it is attached and after that
  /// command is destroyed.
  VYNStateCommand* GetStateCommand() const { return _command; }
  /// Whether the agent takes input now: its command runs, the current state holds the agent
  /// and its output is not set.
  bool IsActive() const;

 protected:
  /// Values the agent with `iOutput` (one reference taken) and lets its command evaluate the
  /// transitions, inside one callback scope. Answers false, and takes nothing, when the agent
  /// is not active.
  bool Valuate(VYNBaseUnknown* iOutput);

 private:
  friend class VYNStateCommand;
  void OnAcceptedNotification(VYNCommand* iSender, VYNNotification* iNotification);

  struct Registration {
    VYNCommand* on;
    VYNCallbackId id;
  };
  std::vector<Registration> _registrations;
  VYNStateCommand* _command = nullptr;
  VYNBaseUnknown_var _output;
  bool _outputSet = false;
  int _behavior;
  int _mode;
};

/// An agent valued by a path of selected design objects (`VYNDesignSelection::Select`).
///
/// `CheckPath` decides: the plain agent takes any path when it has no element type, and
/// otherwise a path that holds an object offering the interface (or of the class kind) that
/// the element type names. Subclasses override `CheckPath` to choose otherwise.
class VYNPathElementAgent : public VYNDialogAgent {
  VYN_DECLARE_CLASS
 public:
  /// `iElementType`, when not null, is set as the element type.
  VYNPathElementAgent(const VYNString& iName, const char* iElementType = nullptr, int iBehavior = 0);
  ~VYNPathElementAgent() override;

  /// The name of the interface (or class kind) that selected objects must offer; "" takes any.
  void SetElementType(const char* iElementType);
  const VYNString& GetElementType() const { return _elementType; }

  /// The path to keep as output, with one reference for the agent (usually `iPath` itself,
  /// AddRef'ed), or null to refuse the selection. `iMode` is passed as 0 and not read here.
  virtual VYNPathElement* CheckPath(VYNPathElement* iPath, int iMode);

  /// Offers a selected path: when the agent is active and `CheckPath` takes it, the agent is
  /// valued with what `CheckPath` answered. Answers whether it was taken.
  bool OfferPath(VYNPathElement* iPath);
  /// The path kept as output, null while the output is not set. No reference is added.
  VYNPathElement* GetValue() const;

 private:
  VYNString _elementType;
};

/// A condition of a transition, owned by its state command.
class VYNStateCondition {
 public:
  explicit VYNStateCondition(std::function<bool()> iTest) : _test(std::move(iTest)) {}
  virtual ~VYNStateCondition() = default;
  VYNStateCondition(const VYNStateCondition&) = delete;
  VYNStateCondition& operator=(const VYNStateCondition&) = delete;
  virtual bool Evaluate() const { return _test && _test(); }

 private:
  std::function<bool()> _test;
};

/// What a transition runs, owned by its state command. The undo and redo methods are kept
/// but never run: the headless host keeps no undo stack.
class VYNAction {
 public:
  using Method = std::function<unsigned char(void*)>;
  VYNAction(Method iDo, Method iUndo, Method iRedo, void* iData)
      : _do(std::move(iDo)), _undo(std::move(iUndo)), _redo(std::move(iRedo)), _data(iData) {}
  VYNAction(const VYNAction&) = delete;
  VYNAction& operator=(const VYNAction&) = delete;
  /// Runs the method with the data; answers its answer, 1 when there is no method.
  unsigned char Run() { return _do ? _do(_data) : 1; }
  bool HasUndo() const { return static_cast<bool>(_undo); }
  bool HasRedo() const { return static_cast<bool>(_redo); }

 private:
  Method _do;
  Method _undo;
  Method _redo;
  void* _data;
};

/// A transition from a state to a state, or to the end of the command (null target).
struct VYNTransition {
  VYNDialogState* source;
  VYNDialogState* target;
  VYNStateCondition* condition;  ///< null: always
  VYNAction* action;             ///< null: none
};

/// A state of a state command, made and owned by the command.
class VYNDialogState {
 public:
  VYNDialogState(const VYNDialogState&) = delete;
  VYNDialogState& operator=(const VYNDialogState&) = delete;

  const VYNString& GetName() const { return _name; }
  VYNStateCommand* GetStateCommand() const { return _command; }
  /// Attaches an agent; attaching one twice keeps one place. An agent serves one state
  /// command: attaching it to a state of another command moves it there.
  void AddDialogAgent(VYNDialogAgent* iAgent);
  const std::vector<VYNDialogAgent*>& GetAgents() const { return _agents; }
  bool Holds(const VYNDialogAgent* iAgent) const;

 private:
  friend class VYNStateCommand;
  VYNDialogState(VYNStateCommand* iCommand, const VYNString& iName) : _command(iCommand), _name(iName) {}

  VYNStateCommand* _command;
  VYNString _name;
  std::vector<VYNDialogAgent*> _agents;
};

/// A command driven by a graph of dialog states (see the top of this header).
class VYNStateCommand : public VYNCommand {
  VYN_DECLARE_CLASS
 public:
  enum class Status { Created, Running, Ended };

  /// The behaviour and mode values are kept for whoever reads them; the engine gives them no
  /// meaning.
  VYNStateCommand(const VYNString& iName, int iBehavior = 0, int iMode = 0);
  ~VYNStateCommand() override;

  // --- Running the command ---------------------------------------------------------------------

  /// Starts a command that was never started, inside one callback scope: `BuildGraph`, then
  /// the initial state becomes the current one, then `Activate`. A graph without an initial
  /// state ends the command at once. Answers false (and does nothing) for a command started
  /// before.
  bool Start();
  Status GetStatus() const { return _status; }
  bool IsRunning() const { return _status == Status::Running; }
  bool IsEnded() const { return _status == Status::Ended; }
  /// The current state; null before the start and after the end.
  VYNDialogState* GetCurrentState() const { return _current; }
  /// The commands started and not ended yet, in start order.
  static std::vector<VYNStateCommand*> RunningCommands();

  // --- What subclasses give ---------------------------------------------------------------------

  /// Builds the states, agents and transitions; called once by `Start`.
  virtual void BuildGraph();
  /// Called by `Start` once the initial state is current. Answers S_OK here.
  virtual HRESULT Activate(VYNCommand* iFromClient, VYNNotification* iNotification);
  /// The command's resource catalog at `iLevel`; "" here (no catalog), which ends the levels.
  virtual const char* GetResourceFilename(int iLevel) const;
  /// The resource `<name>.Title` of the first catalog of `GetResourceFilename` that holds it;
  /// "" when none does. Agents are titled the same way by `GetAgentTitle`.
  VYNUnicodeString GetTitle() const;
  VYNUnicodeString GetAgentTitle(const VYNDialogAgent* iAgent) const;

  int GetBehavior() const { return _behavior; }
  int GetMode() const { return _mode; }

  // --- Building the graph -------------------------------------------------------------------------

  /// The initial state, made with that name on the first call; later calls answer it as it is.
  VYNDialogState* GetInitialState(const VYNString& iName);
  /// A further state.
  VYNDialogState* AddDialogState(const VYNString& iName);
  const std::vector<VYNDialogState*>& GetStates() const { return _stateList; }

  /// A condition that holds while `iAgent` has its output set; it no longer holds once the
  /// agent is destroyed.
  VYNStateCondition* IsOutputSetCondition(VYNDialogAgent* iAgent);
  VYNStateCondition* Condition(std::function<bool()> iTest);

  /// An action from member functions of this command (called on `static_cast<C*>(this)`);
  /// undo and redo may be null.
  template <class C>
  VYNAction* Action(unsigned char (C::*iDo)(void*), std::type_identity_t<unsigned char (C::*)(void*)> iUndo = nullptr,
                    std::type_identity_t<unsigned char (C::*)(void*)> iRedo = nullptr, void* iData = nullptr) {
    return Action(Bind(iDo), Bind(iUndo), Bind(iRedo), iData);
  }
  VYNAction* Action(VYNAction::Method iDo, VYNAction::Method iUndo = {}, VYNAction::Method iRedo = {},
                    void* iData = nullptr);

  /// Adds a transition of this command's states; a null target ends the command. Answers null
  /// (and adds nothing) for a null source or a state of another command.
  VYNTransition* AddTransition(VYNDialogState* iSource, VYNDialogState* iTarget, VYNStateCondition* iCondition,
                               VYNAction* iAction);
  const std::vector<std::unique_ptr<VYNTransition>>& GetTransitions() const { return _transitions; }

 private:
  friend class VYNDialogAgent;
  friend class VYNDialogState;

  template <class C>
  VYNAction::Method Bind(unsigned char (C::*iMethod)(void*)) {
    if (iMethod == nullptr) return {};
    C* self = static_cast<C*>(this);
    return [self, iMethod](void* iData) { return (self->*iMethod)(iData); };
  }

  void AgentValued();
  /// Fires the first transition of the current state whose condition holds; answers whether
  /// the command ended.
  bool FireTransition();
  void End();
  void AgentAttached(VYNDialogAgent* iAgent);
  void AgentDestroyed(VYNDialogAgent* iAgent);

  Status _status = Status::Created;
  VYNDialogState* _initial = nullptr;
  VYNDialogState* _current = nullptr;
  std::vector<std::unique_ptr<VYNDialogState>> _states;
  std::vector<VYNDialogState*> _stateList;
  std::vector<std::unique_ptr<VYNStateCondition>> _conditions;
  std::vector<std::unique_ptr<VYNAction>> _actions;
  std::vector<std::unique_ptr<VYNTransition>> _transitions;
  std::vector<VYNDialogAgent*> _agents;
  // Agents watched by the output-set conditions, cleared when an agent goes.
  std::vector<std::pair<VYNDialogAgent*, std::shared_ptr<VYNDialogAgent*>>> _watched;
  bool _evaluating = false;
  bool _evaluationPending = false;
  int _behavior;
  int _mode;
};

/// Deletes a command that its owner made (an agent, a sub-command) and clears the owner's
/// pointer: at once outside callbacks, and when the outermost callback scope ends inside
/// one, so that an agent may be deleted from the action its own valuation runs. A null
/// pointer is harmless.
template <class C>
void VYNCommandDeletion(C*& ioCommand) {
  C* command = ioCommand;
  ioCommand = nullptr;
  if (command != nullptr) command->RequestDelayedDestruction();
}

#endif
