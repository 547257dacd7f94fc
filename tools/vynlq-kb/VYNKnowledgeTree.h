#ifndef VYNKnowledgeTree_H
#define VYNKnowledgeTree_H

#include <ostream>

#include "VYNKnowledgeDump.h"
#include "VYNModelSnapshot.h"
#include "VYNModelWalk.h"

/// A snapshot of the browser's model as an indented tree for people: each dictionary, its
/// entries with their descriptions, and for a type its base type, its attributes (value kind,
/// read-only) and its methods; functions with their signatures, magnitudes with their units. Words of the language, no class names of
/// the code. Texts are escaped as in `dump`.
void PrintBrowserTree(const VYNModelSnapshot& snapshot, std::ostream& out);
/// The same tree, written as a walk of the model hands each dictionary and section out.
class VYNModelTreeWriter final : public VYNModelStreamWriter {
 public:
  using VYNModelStreamWriter::VYNModelStreamWriter;
  void OnDictionary(const VYNModelDictionary& dictionary) override;
  void OnSection(const VYNModelDictionary& dictionary, VYNModelItem& section) override;
};

/// The same model as one JSON document for programs:
///
///   {"mode": 0, "dictionaries": [{"name", "internalName", "entries": [
///     {"key", "kind", "typeName", "description", "pastableText", "writeable",
///      "baseType" (types that have one), "members": [{"key", "kind", "typeName",
///      "valueKind" (attributes), "description", "pastableText", "writeable"}]}]}]}
///
/// with the snapshot's mode and the kinds of the tree ("type", "function", "package",
/// "magnitude", "constant"; "attribute", "method", "function", "unit") and the value kinds "boolean", "integer",
/// "real", "string", "enum", "list", "object".
void PrintBrowserJson(const VYNModelSnapshot& snapshot, std::ostream& out);
/// The same document, written as a walk of the model hands each dictionary and section out
/// (the text of `PrintBrowserJson`, byte for byte); Finish ends it.
class VYNModelJsonWriter final : public VYNModelStreamWriter {
 public:
  VYNModelJsonWriter(int mode, std::ostream& out);
  void OnDictionary(const VYNModelDictionary& dictionary) override;
  void OnSection(const VYNModelDictionary& dictionary, VYNModelItem& section) override;
  /// Closes the last dictionary and the document.
  void Finish();

 private:
  void start();
  void closeDictionary();
  int _mode = 0;
  bool _started = false;
  bool _inDictionary = false;
  bool _anyDictionary = false;
  bool _anySection = false;
};

#endif
