#ifndef VYNLQBrowserTypeCmd_H
#define VYNLQBrowserTypeCmd_H

#include "VYNILQBrowserDescription.h"
#include "VYNLQBrowserExport.h"
#include "VYNLQBrowserTypeHandles.h"
#include "VYNStateCommand.h"
#include "VYNUnicodeString.h"

class VYNLQBrowserTypeDlg;

/// The type selection: a state command that shows a type-browser dialog and answers the
/// name of the entry chosen there after OK, or "" after Cancel or closing the dialog.
/// Objects of the design selected meanwhile (objects that offer `VYNIInstance`) keep the
/// command in its one state and change nothing.
///
///   auto* command = new VYNLQBrowserTypeCmd(nullptr);   // null: the default description
///   command->Start();
///   // ... the user chooses and presses OK; the command ends ...
///   VYNUnicodeString type = command->GetTypeSelected();
///   command->RequestDelayedDestruction();              // its dialog goes with it
class ExportedByVYNLQBrowser VYNLQBrowserTypeCmd : public VYNStateCommand {
 public:
  /// A null description is replaced by a new default one.
  explicit VYNLQBrowserTypeCmd(VYNILQBrowserDescription_var iDescription);
  ~VYNLQBrowserTypeCmd() override;

  /// Builds the dialog, the agents and the one state with its three transitions.
  void BuildGraph() override;
  /// Shows the dialog and clears the result.
  HRESULT Activate(VYNCommand* iFromClient, VYNNotification* iNotification) override;
  /// "" until OK, then the key of the entry chosen in the dialog.
  VYNUnicodeString GetTypeSelected();
  const char* GetResourceFilename(int iLevel) const override;

  unsigned char ActionInstanceSelection(void* iData);
  unsigned char ActionOK(void* iData);
  unsigned char ActionCancel(void* iData);

 private:
  VYNILQBrowserDescription_var _description;
  VYNLQBrowserTypeDlg* _typeDialog = nullptr;
  VYNPathElementAgent* _instanceAgent = nullptr;
  VYNDialogAgent* _okAgent = nullptr;
  VYNDialogAgent* _cancelAgent = nullptr;
  VYNDialogState* _selectionState = nullptr;
  VYNUnicodeString _typeSelected;
};

#endif
