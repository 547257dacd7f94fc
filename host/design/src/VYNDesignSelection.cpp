#include "VYNDesignSelection.h"

#include "VYNCallbackManager.h"
#include "VYNStateCommand.h"

int VYNDesignSelection::Select(VYNPathElement* iPath) {
  if (iPath == nullptr) return 0;
  VYNCallbackScope scope;
  // Whoever hears of an end may add or delete commands and agents meanwhile: every command
  // and agent is checked again before it is offered the path.
  VYNPathElement_var path = iPath;
  int taken = 0;
  for (VYNStateCommand* command : VYNStateCommand::RunningCommands()) {
    if (!VYNCommand::IsAlive(command) || !command->IsRunning()) continue;
    const VYNDialogState* current = command->GetCurrentState();
    if (current == nullptr) continue;
    const std::vector<VYNDialogAgent*> agents = current->GetAgents();
    for (VYNDialogAgent* agent : agents) {
      if (!VYNCommand::IsAlive(agent)) continue;
      auto* pathAgent = dynamic_cast<VYNPathElementAgent*>(agent);
      if (pathAgent != nullptr && pathAgent->OfferPath(path)) ++taken;
      if (!VYNCommand::IsAlive(command) || !command->IsRunning()) break;
    }
  }
  return taken;
}
