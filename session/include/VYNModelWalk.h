#ifndef VYNModelWalk_H
#define VYNModelWalk_H

#include <utility>
#include <vector>

#include "VYNILQBrowserDescription.h"
#include "VYNModelSnapshot.h"
#include "VYNUnicodeString.h"

class VYNHashDicVYNLQBrowserCompositeType;
class VYNLQBrowserCompositeType;

/// The pairs of a browser table in the order of its walk by key, each value held by a handle:
/// a copy, so that a walk is never disturbed by what reading an entry adds to the table.
/// Empty for null.
std::vector<std::pair<VYNUnicodeString, VYNBaseUnknown_var>> VYNModelTableEntries(
    const VYNHashDicVYNLQBrowserCompositeType* table);

/// Gives back what a feature type's `getAttributes` handed out: one reference per value, then
/// the table itself; null afterwards.
void VYNModelReleaseTable(VYNHashDicVYNLQBrowserCompositeType*& table);

/// Whether a snapshot taken now leaves every browser as it is: the process-wide type factory
/// holds no dictionary, so no browser dialog or type frame has loaded anything yet.
bool VYNModelSnapshotLeavesBrowsersAlone();

/// What a walk of the model hands out as it goes, in the order of a snapshot's vectors: each
/// dictionary (its `entries` empty), then each of its sections with the section's members.
/// A handler may take the texts out of a section; nothing is read again from it.
class VYNModelVisitor {
 public:
  virtual ~VYNModelVisitor() = default;
  virtual void OnDictionary(const VYNModelDictionary& dictionary) = 0;
  virtual void OnSection(const VYNModelDictionary& dictionary, VYNModelItem& section) = 0;
};

/// Reads everything that the browser of `description` shows of the open knowledge base, in
/// one walk: the dictionaries that loading registers, each one's sections, each feature
/// type's base type and own members. Reading a package's page of the functions dictionary
/// adds methods to feature types of other dictionaries, and a base type can register
/// "DefaultPackage": the model is read in rounds until a round meets nothing new. The walk
/// goes through the process-wide type factory and drops it at the end, so call it only where
/// VYNModelSnapshotLeavesBrowsersAlone() holds (or where nothing else is to be kept); the
/// caller's handle is the last reference that the walk leaves on the description. `mode` is
/// recorded in the snapshot.
VYNModelSnapshot VYNTakeModelSnapshot(VYNILQBrowserDescription_var description, int mode);
/// The same walk, each dictionary and section handed to `visitor` as soon as it is read
/// instead of kept: what the snapshot would hold, in its order, with no copy of the whole
/// model beside the module's. The same rules as VYNTakeModelSnapshot.
void VYNWalkModel(VYNILQBrowserDescription_var description, VYNModelVisitor& visitor);
/// Through a default description of `mode`, as below.
void VYNWalkModel(int mode, VYNModelVisitor& visitor);
/// A walk of a snapshot taken before, handed to `visitor` as VYNWalkModel hands the model.
void VYNWalkSnapshot(const VYNModelSnapshot& snapshot, VYNModelVisitor& visitor);
/// The same through a default description of `mode` (0: the dictionary browser's, 1: the type
/// chooser's).
VYNModelSnapshot VYNTakeModelSnapshot(int mode);

/// "type", "function", "package", "magnitude", "unit", "constant", "attribute", "method" or
/// "other".
const char* VYNModelKindName(VYNModelKind kind);

#endif
