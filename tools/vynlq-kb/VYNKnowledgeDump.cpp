#include "VYNKnowledgeDump.h"

#include <utility>

#include "VYNModelWalk.h"
#include "VYNTextEscape.h"

namespace {

void printItem(std::ostream& out, const char* prefix, const VYNModelItem& item) {
  out << prefix << DumpField(item.key) << '\t' << item.className << '\t' << DumpField(item.typeName) << '\t'
      << DumpField(item.pastableText) << '\t' << DumpField(item.description);
}

}  // namespace

// Tabs, line feeds and every other control character escaped, so that a field stays a field.
std::string DumpField(const std::string& text) { return VYNEscapeText(text); }

void DumpModelSnapshot(const VYNModelSnapshot& snapshot, std::ostream& out) {
  for (const VYNModelDictionary& dictionary : snapshot.dictionaries) {
    out << "D\t" << DumpField(dictionary.displayName) << '\t' << DumpField(dictionary.internalName) << '\n';
    for (const VYNModelItem& section : dictionary.entries) {
      printItem(out, "\tS\t", section);
      out << '\n';
      if (section.shape != VYNModelShape::FeatureType) continue;
      if (section.hasBase) out << "\t\tB\t" << DumpField(section.baseTypeName) << '\n';
      for (const VYNModelItem& member : section.members) {
        printItem(out, "\t\tA\t", member);
        out << '\t' << (member.writeable ? 1 : 0) << '\n';
      }
    }
  }
}

void DumpBrowserModel(int mode, std::ostream& out) { DumpModelSnapshot(VYNTakeModelSnapshot(mode), out); }

void DumpBrowserModel(VYNILQBrowserDescription_var description, std::ostream& out) {
  DumpModelSnapshot(VYNTakeModelSnapshot(std::move(description), 0), out);
}
