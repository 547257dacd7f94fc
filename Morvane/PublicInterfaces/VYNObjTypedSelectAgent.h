#ifndef VYNObjTypedSelectAgent_H
#define VYNObjTypedSelectAgent_H

#include "VYNLQBrowserExport.h"
#include "VYNStateCommand.h"
#include "VYNUnicodeString.h"

/// A selection agent that takes a selected object only when it is an instance of a given
/// knowledge type (or of a type derived from it), looked up by name in the open knowledge
/// base. Without a selection type it takes every path.
///
///   auto* agent = new VYNObjTypedSelectAgent("PadAgent");
///   agent->SetSelectionType("Pad");
///   state->AddDialogAgent(agent);
class ExportedByVYNLQBrowser VYNObjTypedSelectAgent : public VYNPathElementAgent {
  VYN_DECLARE_CLASS

 public:
  explicit VYNObjTypedSelectAgent(const VYNString& iName);
  ~VYNObjTypedSelectAgent() override;

  /// The name of the knowledge type that selected objects must have; "" takes everything.
  void SetSelectionType(const VYNUnicodeString& iSelectionType);

  /// `iPath` with one more reference when it is taken; null when it is refused: no path, no
  /// knowledge base open, a type name the knowledge base does not hold, no instance in the
  /// path, or an instance of another type (or of none). `iMode` is not read.
  VYNPathElement* CheckPath(VYNPathElement* iPath, int iMode) override;

 private:
  VYNUnicodeString _selectionType;
};

#endif
