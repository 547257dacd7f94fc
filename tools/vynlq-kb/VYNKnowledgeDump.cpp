#include "VYNKnowledgeDump.h"

#include <utility>

#include "VYNTextEscape.h"

namespace {

void printItem(std::ostream& out, const char* prefix, const VYNModelItem& item) {
  out << prefix << DumpField(item.key) << '\t' << item.className << '\t' << DumpField(item.typeName) << '\t'
      << DumpField(item.pastableText) << '\t' << DumpField(item.description);
}

}  // namespace

// Tabs, line feeds and every other control character escaped, so that a field stays a field.
std::string DumpField(const std::string& text) { return VYNEscapeText(text); }

void VYNModelDumpWriter::OnDictionary(const VYNModelDictionary& dictionary) {
  _out << "D\t" << DumpField(dictionary.displayName) << '\t' << DumpField(dictionary.internalName) << '\n';
}

void VYNModelDumpWriter::OnSection(const VYNModelDictionary&, VYNModelItem& section) {
  printItem(_out, "\tS\t", section);
  _out << '\n';
  if (section.shape != VYNModelShape::FeatureType) return;
  if (section.hasBase) _out << "\t\tB\t" << DumpField(section.baseTypeName) << '\n';
  for (const VYNModelItem& member : section.members) {
    printItem(_out, "\t\tA\t", member);
    _out << '\t' << (member.writeable ? 1 : 0) << '\n';
  }
}

void DumpModelSnapshot(const VYNModelSnapshot& snapshot, std::ostream& out) {
  VYNModelDumpWriter writer(out);
  VYNWalkSnapshot(snapshot, writer);
}

void DumpBrowserModel(int mode, std::ostream& out) {
  VYNModelDumpWriter writer(out);
  VYNWalkModel(mode, writer);
}

void DumpBrowserModel(VYNILQBrowserDescription_var description, std::ostream& out) {
  VYNModelDumpWriter writer(out);
  VYNWalkModel(std::move(description), writer);
}
