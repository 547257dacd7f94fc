/*
 * Runs a command as a graph of states joined by transitions. Start builds the graph and enters the
 * initial state; from then on each value given to an agent of the current state makes the command
 * try the transitions leaving it. A transition without a target ends the command, which then
 * notifies its father. The command owns its states, conditions, actions and transitions but not
 * its agents, so command and agents clear their links to each other when either is destroyed.
 */
#include "VYNStateCommand.h"

#include <algorithm>

#include "VYNMsgCatalog.h"

VYN_IMPLEMENT_CLASS_IN(VYNStateCommandEndNotification, VYNNotification, "VYNNotification", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNStateCommand, VYNCommand, "VYNCommand", "Host")

namespace {

// Started and not ended, in start order. Leaked on purpose, like the command registry:
// commands may be deleted from static destructors at exit.
std::vector<VYNStateCommand*>& running() {
  static auto* commands = new std::vector<VYNStateCommand*>;
  return *commands;
}

// Bounds the title searches in case an override of GetResourceFilename returns a name for every
// level.
constexpr int maxResourceLevels = 64;

}  // namespace

VYNStateCommandEndNotification::VYNStateCommandEndNotification() = default;

VYNStateCommandEndNotification::~VYNStateCommandEndNotification() = default;

// ---------------------------------------------------------------------------------------
// VYNDialogState

void VYNDialogState::AddDialogAgent(VYNDialogAgent* iAgent) {
  if (iAgent == nullptr || Holds(iAgent)) return;
  _agents.push_back(iAgent);
  // Also detaches the agent from another command that held it, as an agent serves one command at a
  // time.
  _command->AgentAttached(iAgent);
}

bool VYNDialogState::Holds(const VYNDialogAgent* iAgent) const {
  return std::find(_agents.begin(), _agents.end(), iAgent) != _agents.end();
}

// ---------------------------------------------------------------------------------------
// VYNStateCommand

VYNStateCommand::VYNStateCommand(const VYNString& iName, int iBehavior, int iMode)
    : VYNCommand(nullptr, iName), _behavior(iBehavior), _mode(iMode) {}

VYNStateCommand::~VYNStateCommand() {
  CancelDelayedDestruction();
  // A command can be deleted while still running, without passing through End.
  std::erase(running(), this);
  // Agents may outlive the command (their deletion is often delayed): they must not call
  // back into it.
  for (VYNDialogAgent* agent : _agents) {
    if (agent->_command == this) agent->_command = nullptr;
  }
  _agents.clear();
  // The cells are shared with the condition tests; once blanked, a test answers false and does not
  // reach the agent.
  for (auto& [agent, cell] : _watched) *cell = nullptr;
  _watched.clear();
  _current = nullptr;
  _initial = nullptr;
}

bool VYNStateCommand::Start() {
  // A command starts once: a second call, or one after its end, returns false.
  if (_status != Status::Created) return false;
  VYNCallbackScope scope;
  BuildGraph();
  // Set before Activate, so that agents valued from there already find the command running.
  _status = Status::Running;
  running().push_back(this);
  _current = _initial;
  // A graph without an initial state is no failure: the command ends at once and Start still
  // returns true.
  if (_current == nullptr) {
    End();
    return true;
  }
  Activate(nullptr, nullptr);
  return true;
}

std::vector<VYNStateCommand*> VYNStateCommand::RunningCommands() { return running(); }

void VYNStateCommand::BuildGraph() {}

HRESULT VYNStateCommand::Activate(VYNCommand*, VYNNotification*) { return S_OK; }

const char* VYNStateCommand::GetResourceFilename(int) const { return ""; }

// Looks up the command name followed by ".Title", so a command named "Trim" uses "Trim.Title".
// Catalogs are tried from level 0 upwards and the first one with the key wins. A null or empty
// file name ends the search, so without an override of GetResourceFilename the title is empty.
VYNUnicodeString VYNStateCommand::GetTitle() const {
  const VYNString key = GetName() + ".Title";
  for (int level = 0; level < maxResourceLevels; ++level) {
    const char* catalog = GetResourceFilename(level);
    if (catalog == nullptr || *catalog == '\0') break;
    VYNUnicodeString title;
    if (VYNRscCatalog::BuildResource(catalog, key, title) != 0) return title;
  }
  return {};
}

VYNUnicodeString VYNStateCommand::GetAgentTitle(const VYNDialogAgent* iAgent) const {
  if (iAgent == nullptr) return {};
  // The key comes from the agent's name, while the catalogs are those of the command.
  const VYNString key = iAgent->GetName() + ".Title";
  for (int level = 0; level < maxResourceLevels; ++level) {
    const char* catalog = GetResourceFilename(level);
    if (catalog == nullptr || *catalog == '\0') break;
    VYNUnicodeString title;
    if (VYNRscCatalog::BuildResource(catalog, key, title) != 0) return title;
  }
  return {};
}

VYNDialogState* VYNStateCommand::GetInitialState(const VYNString& iName) {
  // The name counts only on the first call; later calls return the same state whatever name they
  // pass.
  if (_initial == nullptr) _initial = AddDialogState(iName);
  return _initial;
}

VYNDialogState* VYNStateCommand::AddDialogState(const VYNString& iName) {
  _states.emplace_back(new VYNDialogState(this, iName));
  _stateList.push_back(_states.back().get());
  return _states.back().get();
}

// The test goes through a shared cell and not the agent pointer, because the agent may be
// destroyed before the condition is evaluated. A null agent gives a condition that is never met.
VYNStateCondition* VYNStateCommand::IsOutputSetCondition(VYNDialogAgent* iAgent) {
  auto cell = std::make_shared<VYNDialogAgent*>(iAgent);
  if (iAgent != nullptr) _watched.emplace_back(iAgent, cell);
  return Condition([cell] { return *cell != nullptr && (*cell)->IsOutputSet(); });
}

VYNStateCondition* VYNStateCommand::Condition(std::function<bool()> iTest) {
  _conditions.push_back(std::make_unique<VYNStateCondition>(std::move(iTest)));
  return _conditions.back().get();
}

VYNAction* VYNStateCommand::Action(VYNAction::Method iDo, VYNAction::Method iUndo, VYNAction::Method iRedo,
                                   void* iData) {
  _actions.push_back(std::make_unique<VYNAction>(std::move(iDo), std::move(iUndo), std::move(iRedo), iData));
  return _actions.back().get();
}

// Both states must belong to this command, otherwise null is returned. A null target ends the
// command, a null condition is always met and a null action does nothing.
VYNTransition* VYNStateCommand::AddTransition(VYNDialogState* iSource, VYNDialogState* iTarget,
                                              VYNStateCondition* iCondition, VYNAction* iAction) {
  if (iSource == nullptr || iSource->_command != this) return nullptr;
  if (iTarget != nullptr && iTarget->_command != this) return nullptr;
  _transitions.push_back(std::make_unique<VYNTransition>(VYNTransition{iSource, iTarget, iCondition, iAction}));
  return _transitions.back().get();
}

void VYNStateCommand::AgentAttached(VYNDialogAgent* iAgent) {
  // Leaves the previous command completely: its states lose the agent and its conditions on it
  // stay false.
  if (iAgent->_command != nullptr && iAgent->_command != this) iAgent->_command->AgentDestroyed(iAgent);
  iAgent->_command = this;
  if (std::find(_agents.begin(), _agents.end(), iAgent) == _agents.end()) _agents.push_back(iAgent);
}

// Serves both a destroyed agent and one moving to another command.
void VYNStateCommand::AgentDestroyed(VYNDialogAgent* iAgent) {
  std::erase(_agents, iAgent);
  for (auto& state : _states) std::erase(state->_agents, iAgent);
  // Several conditions may watch the same agent, so every matching cell is blanked.
  std::erase_if(_watched, [iAgent](auto& watched) {
    if (watched.first != iAgent) return false;
    *watched.second = nullptr;
    return true;
  });
  iAgent->_command = nullptr;
}

void VYNStateCommand::AgentValued() {
  // An action may value another agent (it presses a button, selects an object): that
  // valuation is evaluated when the running one is over, not inside it.
  if (_evaluating) {
    // A flag and not a count: several valuations during one action lead to a single further pass.
    _evaluationPending = true;
    return;
  }
  _evaluating = true;
  bool ended = false;
  do {
    // Cleared before firing, so that a valuation made by the action is seen by the loop test. If
    // moving from A to B valued another agent, the next pass tries the transitions leaving B.
    _evaluationPending = false;
    ended = FireTransition();
  } while (!ended && _evaluationPending && _status == Status::Running);
  // Reset before End, after which the members may no longer exist.
  _evaluating = false;
  // Last: whoever hears of the end may delete the command.
  if (ended) End();
}

// Takes at most one transition and returns true only when it has no target, meaning the command
// must end.
bool VYNStateCommand::FireTransition() {
  if (_status != Status::Running || _current == nullptr) return false;
  // Copied: an action may add transitions.
  std::vector<VYNTransition*> leaving;
  for (auto& transition : _transitions)
    if (transition->source == _current) leaving.push_back(transition.get());
  for (VYNTransition* transition : leaving) {
    // Transitions are tried in the order they were added, and the first whose condition holds
    // wins.
    if (transition->condition != nullptr && !transition->condition->Evaluate()) continue;
    // The source is still the current state while the action runs. An agent held only by the
    // target is therefore inactive and refuses a value offered from here.
    if (transition->action != nullptr) transition->action->Run();
    if (transition->target == nullptr) return true;
    _current = transition->target;
    return false;
  }
  return false;
}

void VYNStateCommand::End() {
  _status = Status::Ended;
  _current = nullptr;
  // Removed before the notification goes out, so callbacks no longer find this command among the
  // running ones.
  std::erase(running(), this);
  auto* ended = new VYNStateCommandEndNotification;
  VYNCommand* father = GetFather();
  // The father may delete this command from its callback: nothing of it is read afterwards.
  SendNotification(father, ended);
  // Gives up the creator's reference. The pointer is a local, so this holds even if the command
  // has just been deleted.
  ended->Release();
}
