#ifndef VYNModelSnapshot_H
#define VYNModelSnapshot_H

#include <cstdint>
#include <string>
#include <vector>

/// What a line of the browser's lists is, decided when the model is read (from the browser
/// type's class and the dictionary that lists it), never guessed later from its texts.
enum class VYNModelKind : std::uint8_t {
  Type,       ///< a feature type: a section of a package dictionary
  Function,   ///< a function: a section of a package dictionary, or a sub-section of a package page of Functions
  Package,    ///< a package's page of the functions dictionary
  Magnitude,  ///< a section of the units dictionary
  Unit,       ///< a unit: a sub-section of a magnitude
  Constant,   ///< a section of the constants dictionary
  Attribute,  ///< an attribute of a feature type
  Method,     ///< a method, listed among the attributes of its object's type
  Other,      ///< anything else a table may hold
};

/// The browser type behind a line, as the module's class family shapes it.
enum class VYNModelShape : std::uint8_t { FeatureType, Reference, Simple, Other };

/// One line of the browser's lists, as plain values (UTF-8 texts exactly as the browser shows
/// them): a section of a dictionary, or an attribute, method, function or unit of a section.
struct VYNModelItem {
  VYNModelKind kind = VYNModelKind::Other;
  VYNModelShape shape = VYNModelShape::Other;
  std::string key;          ///< the line's key in its table
  std::string name;         ///< what a user calls it: the key; a function's or a method's name (empty for a nameless method)
  std::string className;    ///< the browser type's class in the module's code
  int valueType = -1;       ///< a simple entry's value type; -1 otherwise
  std::string typeName;
  std::string pastableText;
  std::string description;
  std::string signature;    ///< a function's or a method's signature text; empty otherwise
  std::string helpId;       ///< the help identifier the browser gives the line; empty for none
  bool writeable = true;
  bool shown = true;                  ///< the browser lists it (a hidden one is read all the same)
  bool featureTypeReference = false;  ///< an attribute whose type the browser can browse to
  bool hasBase = false;               ///< a feature type with a base type
  std::string baseTypeName;
  /// A feature type's own attributes and methods, a package page's functions, a magnitude's
  /// units, in the order of the browser's table (inherited members are not repeated here).
  std::vector<VYNModelItem> members;
};

/// A line of the browser's dictionary list with the dictionary's sections.
struct VYNModelDictionary {
  std::string displayName;
  std::string internalName;
  std::vector<VYNModelItem> entries;
};

/// An immutable picture of everything the browser of one mode shows for one opened knowledge
/// base, read in one walk. It holds no host object: it outlives the knowledge base and may be
/// read from any thread.
struct VYNModelSnapshot {
  int mode = 0;                 ///< 0: the dictionary browser's description, 1: the type chooser's
  std::uint64_t generation = 0; ///< the session's generation of the knowledge base it was taken from
  std::vector<VYNModelDictionary> dictionaries;  ///< in the order of the browser's table
};

#endif
