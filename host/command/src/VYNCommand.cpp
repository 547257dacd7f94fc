/*
 * Keeps the process-wide record of live commands and delivers notifications between them through
 * registered callbacks. A send starts at the receiver and climbs its chain of fathers to the first
 * level with a matching registration, then calls a copy of those matches. Callback scopes count
 * how deep the program is inside such calls. A destruction requested inside a scope waits in a
 * queue that is emptied when the outermost scope closes. Destroying a command removes its address
 * from the registry and from the fathers and sources of the others.
 */
#include "VYNCommand.h"

#include <algorithm>
#include <deque>
#include <unordered_set>
#include <utility>

#include "VYNCommandSelector.h"

VYN_IMPLEMENT_CLASS_IN(VYNCommand, VYNEventSubscriber, "VYNEventSubscriber", "Host")

// Process-wide state of the command framework. Leaked on purpose: commands may be deleted
// from static destructors of other libraries at exit.
struct VYNCommandRegistry {
  std::unordered_set<const VYNCommand*> live;
  // Ids still registered. SendNotification iterates over copies, so this set is how it learns that
  // a registration was removed by an earlier callback.
  std::unordered_set<VYNCallbackId> liveAnalyses;
  // Number of open callback scopes; deletion is immediate only at 0.
  int depth = 0;
  std::deque<VYNCommand*> delayed;

  static VYNCommandRegistry& Get() {
    static auto* instance = new VYNCommandRegistry;
    return *instance;
  }

  // A null source accepts any sender, and an empty class name accepts any notification.
  static bool Matches(const VYNCommand::Analyse& analyse, const VYNCommand* sender, VYNNotification* notification) {
    if (analyse.source != nullptr && analyse.source != sender) return false;
    return analyse.notificationClass.empty() || notification->IsAKindOf(analyse.notificationClass.c_str()) != 0;
  }

  static void Forget(VYNCommand::Analyse& analyse) { Get().liveAnalyses.erase(analyse.id); }

  static void Flush() {
    VYNCommandRegistry& registry = Get();
    // Each turn re-reads the queue: a destructor may queue or withdraw others.
    while (!registry.delayed.empty() && registry.depth == 0) {
      VYNCommand* command = registry.delayed.front();
      // Popped before the delete, so that a scope closing inside the destructor, which flushes
      // again, takes the next command and not this one twice.
      registry.delayed.pop_front();
      delete command;
    }
  }
};

// ---------------------------------------------------------------------------------------
// Callback scopes

VYNCallbackScope::VYNCallbackScope() { ++VYNCommandRegistry::Get().depth; }

VYNCallbackScope::~VYNCallbackScope() {
  VYNCommandRegistry& registry = VYNCommandRegistry::Get();
  // With two nested scopes, the inner one takes the depth from 2 to 1 and deletes nothing; the
  // outer one reaches 0 and flushes.
  if (--registry.depth == 0) VYNCommandRegistry::Flush();
}

int VYNCallbackScope::Depth() { return VYNCommandRegistry::Get().depth; }

// ---------------------------------------------------------------------------------------
// VYNCommand

VYNCommand::VYNCommand(VYNCommand* father, const VYNString& name) : _father(father), _name(name) {
  VYNCommandRegistry::Get().live.insert(this);
}

VYNCommand::~VYNCommand() {
  // A command deleted directly may still be queued; left there, Flush would delete it a second
  // time.
  CancelDelayedDestruction();
  VYNCommandRegistry& registry = VYNCommandRegistry::Get();
  for (Analyse& analyse : _analyses) VYNCommandRegistry::Forget(analyse);
  _analyses.clear();
  registry.live.erase(this);
  // Other commands hold this address as a plain pointer, as father or as source, so each live one
  // is swept. Registrations with a null source stay.
  for (const VYNCommand* constOther : registry.live) {
    auto* other = const_cast<VYNCommand*>(constOther);
    if (other->_father == this) other->_father = nullptr;
    std::erase_if(other->_analyses, [this](Analyse& analyse) {
      if (analyse.source != this) return false;
      VYNCommandRegistry::Forget(analyse);
      return true;
    });
  }
  VYNCommandSelector::GetDefaultCommandSelectorInstance()->CommandDestroyed(this);
}

VYNCallbackId VYNCommand::AddAnalyseNotificationCB(VYNCommand* source, VYNNotification* notification,
                                                   VYNCommandCallback callback, void* data) {
  // Only the class name is taken from the notification. A null one becomes an empty name, which
  // matches every class.
  return AddAnalyseNotificationCB(source, notification != nullptr ? notification->IsA() : nullptr, std::move(callback),
                                  data);
}

VYNCallbackId VYNCommand::AddAnalyseNotificationCB(VYNCommand* source, const char* notificationClassName,
                                                   VYNCommandCallback callback, void* data) {
  // Ids handed out for real registrations go to the caller; 0 means nothing was registered.
  if (!callback) return 0;
  const VYNCallbackId id = VYNCallbackManager::NewCallbackId();
  _analyses.push_back(
      Analyse{id, source, notificationClassName ? notificationClassName : "", std::move(callback), data});
  VYNCommandRegistry::Get().liveAnalyses.insert(id);
  return id;
}

void VYNCommand::RemoveAnalyseNotificationCB(VYNCallbackId id) {
  std::erase_if(_analyses, [id](Analyse& analyse) {
    if (analyse.id != id) return false;
    VYNCommandRegistry::Forget(analyse);
    return true;
  });
}

// The source must be equal, so null removes only registrations made for any sender. A null class
// name removes those of every class for that source.
void VYNCommand::RemoveAnalyseNotificationCB(VYNCommand* source, const char* notificationClassName) {
  std::erase_if(_analyses, [source, notificationClassName](Analyse& analyse) {
    if (analyse.source != source) return false;
    if (notificationClassName != nullptr && analyse.notificationClass != notificationClassName) return false;
    VYNCommandRegistry::Forget(analyse);
    return true;
  });
}

void VYNCommand::SendNotification(VYNCommand* to, VYNNotification* notification) {
  if (to == nullptr || notification == nullptr) return;
  // Declared first and so closed last: destructions queued by the callbacks run after the loop,
  // the release and the clearing of the copies.
  VYNCallbackScope scope;
  std::vector<Analyse> matching;
  // Climbing stops at the first level that matches. If the receiver has no match but its father
  // and grandfather both do, only the father's callbacks run.
  for (VYNCommand* receiver = to; receiver != nullptr && matching.empty(); receiver = receiver->_father) {
    for (const Analyse& analyse : receiver->_analyses) {
      if (VYNCommandRegistry::Matches(analyse, this, notification)) matching.push_back(analyse);
    }
  }
  if (matching.empty()) return;
  notification->AddRef();
  const VYNCommandRegistry& registry = VYNCommandRegistry::Get();
  // `this` may be destroyed by a callback: only its address is handed on from here.
  VYNCommand* sender = this;
  for (const Analyse& analyse : matching) {
    // Skips registrations removed since the copy was made, including those of a command destroyed
    // by an earlier callback.
    if (registry.liveAnalyses.count(analyse.id) == 0) continue;
    analyse.callback(sender, notification, analyse.data);
  }
  notification->Release();
}

// Outside any scope the object is gone when this returns, so the caller must not touch it
// afterwards.
void VYNCommand::RequestDelayedDestruction() {
  VYNCommandRegistry& registry = VYNCommandRegistry::Get();
  if (registry.depth == 0) {
    delete this;
    return;
  }
  // A repeated request is ignored, as two entries would mean two deletes.
  if (std::find(registry.delayed.begin(), registry.delayed.end(), this) != registry.delayed.end()) return;
  registry.delayed.push_back(this);
}

void VYNCommand::CancelDelayedDestruction() {
  auto& delayed = VYNCommandRegistry::Get().delayed;
  delayed.erase(std::remove(delayed.begin(), delayed.end(), this), delayed.end());
}

// Only looks the address up and never dereferences it, so a pointer to a deleted command may be
// passed.
bool VYNCommand::IsAlive(const VYNCommand* command) {
  return command != nullptr && VYNCommandRegistry::Get().live.count(command) != 0;
}
