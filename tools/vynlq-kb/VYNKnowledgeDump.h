#ifndef VYNKnowledgeDump_H
#define VYNKnowledgeDump_H

#include <ostream>
#include <string>
#include <vector>

#include "VYNILQBrowserDescription.h"

/// One entry of the browser's model, as plain values (UTF-8 texts): a section of a
/// dictionary, or an attribute, method, function or unit of a section.
struct VYNBrowserModelEntry {
  enum class Shape { FeatureType, Reference, Simple, Other };
  std::string key;
  /// The class of the entry in the module's code (what `dump` prints).
  std::string className;
  Shape shape = Shape::Other;
  /// For a simple entry, its value type (VYNLQBrowserSimpleType::VYNValueType); -1 otherwise.
  int valueType = -1;
  std::string typeName;
  std::string pastableText;
  std::string description;
  bool writeable = true;
  /// A feature type's base type. (A reference is named after the feature type it designates.)
  bool hasBase = false;
  std::string baseTypeName;
  /// A feature type's own attributes, methods, functions or units (not the inherited ones).
  std::vector<VYNBrowserModelEntry> attributes;
};

/// A dictionary of the browser's model with its sections.
struct VYNBrowserModelDictionary {
  std::string displayName;
  std::string internalName;
  std::vector<VYNBrowserModelEntry> entries;
};

/// Reads the whole browser model that a default description of `mode` offers for the open
/// knowledge base, in the order of the browser's tables. The model is read in rounds until a
/// round finds nothing new, since reading can register dictionaries and build feature types
/// in dictionaries already read. The type factory is deleted at the end.
std::vector<VYNBrowserModelDictionary> ReadBrowserModel(int mode);
/// The same, from the dictionaries that `description` registers; the caller's handle is the
/// last reference that the reading leaves on it.
std::vector<VYNBrowserModelDictionary> ReadBrowserModel(VYNILQBrowserDescription_var description);

/// Writes the model of `mode` to `out`, one item a line:
///
///   D <display name> <internal name>
///   \tS <key> <class> <type name> <pastable text> <description>
///   \t\tB <base type name>
///   \t\tA <key> <class> <type name> <pastable text> <description> <writeable>
///
/// fields separated by one tab, each escaped by `DumpField`.
void DumpBrowserModel(int mode, std::ostream& out);
/// The same, from the dictionaries that `description` registers; the caller's handle is the
/// last reference that the dump leaves on it.
void DumpBrowserModel(VYNILQBrowserDescription_var description, std::ostream& out);

/// The escaping of `DumpBrowserModel`'s fields, the host's one escaping of printed text (tab,
/// line feed, backslash and the other control characters).
std::string DumpField(const std::string& text);

#endif
