/*
 * Provides the single process-wide command selector and hands out the help interface of the
 * command that is currently activated.
 */
#include "VYNCommandSelector.h"

#include "VYNCommand.h"

const IID IID_VYNICCHelp = {0x7c3a51d2, 0x94e1, 0x4b0f, {0x8a, 0x36, 0x1d, 0x52, 0xe0, 0x7b, 0xc4, 0x19}};

VYN_IMPLEMENT_INTERFACE_IN(VYNICCHelp, IID_VYNICCHelp, "Host")

VYNCommandSelector* VYNCommandSelector::GetDefaultCommandSelectorInstance() {
  // Leaked: commands destroyed during exit still clear themselves here.
  static auto* instance = new VYNCommandSelector;
  return instance;
}

VYNICCHelp_var VYNActiveCommandHelp() {
  VYNCommand* active = VYNCommandSelector::GetDefaultCommandSelectorInstance()->GetActivatedCommand();
  // With no activated command the caller gets an empty handle and must test it before use.
  if (active == nullptr) return VYNICCHelp_var();
  return VYNICCHelp_var(active);
}
