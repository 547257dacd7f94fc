#ifndef VYNCommandSelector_H
#define VYNCommandSelector_H

#include "VYNBaseUnknown.h"
#include "VYNHandle.h"
#include "VYNUnicodeString.h"

class VYNCommand;

extern const IID IID_VYNICCHelp;

/// Context help of a command: the help identifier shown for the active command. A command
/// class offers it through its interface table (usually a tear-off adapter).
class VYNICCHelp : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  virtual VYNUnicodeString GetHelpId() = 0;
  virtual void SetHelpId(VYNUnicodeString id) = 0;
};

using VYNICCHelp_var = VYNInterfaceVar<VYNICCHelp>;

/// The context help of the default selector's active command; null when no command is active
/// or the active one offers no help.
VYNICCHelp_var VYNActiveCommandHelp();

/// Keeps track of the active command of the session.
class VYNCommandSelector {
 public:
  /// The process-wide selector, made on first use.
  static VYNCommandSelector* GetDefaultCommandSelectorInstance();

  /// The active command, or null. Cleared when that command is destroyed.
  VYNCommand* GetActivatedCommand() const { return _activated; }
  void SetActivatedCommand(VYNCommand* command) { _activated = command; }

  VYNCommandSelector(const VYNCommandSelector&) = delete;
  VYNCommandSelector& operator=(const VYNCommandSelector&) = delete;

 private:
  VYNCommandSelector() = default;
  friend class VYNCommand;
  void CommandDestroyed(VYNCommand* command) {
    if (_activated == command) _activated = nullptr;
  }

  VYNCommand* _activated = nullptr;
};

#endif
