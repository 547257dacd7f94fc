#include "VYNKnowledgeDump.h"

#include <algorithm>
#include <utility>

#include "VYNTextEscape.h"

namespace {

// A field as DumpField escapes it; printable ASCII without a backslash, which is nearly every
// field, is its own escaped form and is written as it is.
void writeField(std::ostream& out, const std::string& text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
  if (plain) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  } else {
    out << DumpField(text);
  }
}

void printItem(std::ostream& out, const char* prefix, const VYNModelItem& item) {
  out << prefix;
  writeField(out, item.key);
  out << '\t' << item.className << '\t';
  writeField(out, item.typeName);
  out << '\t';
  writeField(out, item.pastableText);
  out << '\t';
  writeField(out, item.description);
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
  if (section.hasBase) {
    _out << "\t\tB\t";
    writeField(_out, section.baseTypeName);
    _out << '\n';
  }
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
