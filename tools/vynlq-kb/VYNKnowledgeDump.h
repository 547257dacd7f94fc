#ifndef VYNKnowledgeDump_H
#define VYNKnowledgeDump_H

#include <ostream>
#include <string>

#include "VYNILQBrowserDescription.h"
#include "VYNModelSnapshot.h"
#include "VYNModelWalk.h"

/// Writes a model snapshot to `out`, one item a line:
///
///   D <display name> <internal name>
///   \tS <key> <class> <type name> <pastable text> <description>
///   \t\tB <base type name>
///   \t\tA <key> <class> <type name> <pastable text> <description> <writeable>
///
/// fields separated by one tab, each escaped by `DumpField`.
void DumpModelSnapshot(const VYNModelSnapshot& snapshot, std::ostream& out);
/// What writes a walk of the model to a stream as each dictionary and section is handed out.
class VYNModelStreamWriter : public VYNModelVisitor {
 public:
  explicit VYNModelStreamWriter(std::ostream& out) : _out(out) {}

 protected:
  std::ostream& _out;
};
/// The lines of `DumpModelSnapshot`, written as the walk goes.
class VYNModelDumpWriter final : public VYNModelStreamWriter {
 public:
  using VYNModelStreamWriter::VYNModelStreamWriter;
  void OnDictionary(const VYNModelDictionary& dictionary) override;
  void OnSection(const VYNModelDictionary& dictionary, VYNModelItem& section) override;
};
/// The model of the open knowledge base through a default description of `mode`
/// (VYNWalkModel), written as above while it is read.
void DumpBrowserModel(int mode, std::ostream& out);
/// The same through `description`; the caller's handle is the last reference that the dump
/// leaves on it.
void DumpBrowserModel(VYNILQBrowserDescription_var description, std::ostream& out);

/// The escaping of `DumpModelSnapshot`'s fields, the host's one escaping of printed text
/// (tab, line feed, backslash and the other control characters).
std::string DumpField(const std::string& text);

#endif
