#ifndef VYNKnowledgeBaseData_H
#define VYNKnowledgeBaseData_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

/// Plain data read from a knowledge-base folder, with no behaviour of its own.
/// All names and texts are UTF-8, kept byte for byte as the files hold them.
namespace vynkb {

/// An attribute of a type.
struct AttributeData {
  std::string name;
  /// Name of the attribute's type: a standard type or one declared in the knowledge base.
  std::string type;
  bool visible = true;
  bool writable = true;
};

/// A type declared by a package.
struct TypeData {
  std::string name;
  /// Name of the super-type; meaningful only when `hasSuper` is true.
  std::string super;
  bool hasSuper = false;
  bool instantiable = false;
  std::vector<AttributeData> attributes;
};

/// A function or method signature declared by a package.
struct SignatureData {
  std::string name;
  std::string text;
  int kind = 0;
  /// Type names of the arguments; for a method the object comes first.
  std::vector<std::string> arguments;
  /// Bit flags, 0 to 255.
  int flags = 0;
  bool available = false;
};

/// A package and what it declares, in file order.
struct PackageData {
  std::string name;
  std::vector<TypeData> types;
  std::vector<SignatureData> signatures;
};

/// One entry of the knowledge-base index.
struct IndexElementData {
  int kind = 0;
  std::vector<std::string> repositories;
};

/// A physical magnitude and the names of its units.
struct MagnitudeData {
  std::string name;
  std::vector<std::string> units;
};

/// A message or resource catalog: key to text.
using Catalog = std::map<std::string, std::string>;

/// What the loader's reading of knowledge.json found besides the plain data, so that the
/// knowledge base is built without looking each type name up again.
struct KnowledgeLinks {
  /// True when the links below were made: the file was taken in at its first reading, which
  /// also found no object of it that repeats a key. Whoever changes the packages, types,
  /// attributes or signatures of the data clears the links (`KnowledgeLinks{}`). The open
  /// knowledge base keeps them in its data when they fit it, and clears them otherwise.
  bool made = false;
  /// For each type reference, the position of the type it names among all types: the standard
  /// types in the order of `StandardTypeNames`, then the declared ones in file order. Each
  /// type's super-type (when it has one) and then its attributes' types, type after type.
  std::vector<std::uint32_t> types;
  /// The same for the arguments of every signature, signature after signature.
  std::vector<std::uint32_t> arguments;
};

/// Everything a knowledge-base folder holds.
struct KnowledgeBaseData {
  /// False when the file lists no installed names, meaning every package (and nothing else)
  /// is installed.
  bool hasInstalled = false;
  std::vector<std::string> installed;
  std::vector<PackageData> packages;
  std::vector<IndexElementData> index;
  std::vector<MagnitudeData> magnitudes;
  std::vector<std::string> constants;
  /// Catalogs of `msg/*.json`, by catalog name (the file name without `.json`).
  std::map<std::string, Catalog> messageCatalogs;
  /// Catalogs of `rsc/*.json`, by catalog name (the file name without `.json`).
  std::map<std::string, Catalog> resourceCatalogs;
  KnowledgeLinks links;
};

/// The most that a knowledge.json may hold. A file beyond one of them is refused with one line
/// that names the bound, before the knowledge base is built from it (and before the file is
/// read, for its size).
struct Limits {
  std::uintmax_t maxFileBytes = 256ULL * 1024 * 1024;
  /// Bytes of one catalog file (msg/NAME.json, rsc/NAME.json).
  std::uintmax_t maxCatalogBytes = 64ULL * 1024 * 1024;
  std::size_t maxPackages = 100000;
  /// Types of all packages together.
  std::size_t maxTypes = 2000000;
  /// Attributes of all types together.
  std::size_t maxAttributes = 40000000;
  /// Bytes of a package, type or attribute name.
  std::size_t maxNameBytes = 1024;
};

/// The limits that loading applies; the defaults until SetLimits changes them.
const Limits& CurrentLimits();
void SetLimits(const Limits& limits);

/// The nine standard type names, in the order Real, Integer, String, Boolean, Length, Angle, Enum, Dimension, Feature.
/// They exist in every knowledge base and belong to no package.
const std::vector<std::string>& StandardTypeNames();

/// Reads and checks the folder. On success fills `out` and answers true with `errors` empty;
/// otherwise answers false, leaves `out` partly filled and not to be used, and `errors` holds one line per problem.
///
/// Each line reads `FILE: PLACE: what is wrong`, where FILE is relative to `folder`
/// (`knowledge.json`, `msg/NAME.json`, or `.` for the folder itself) and PLACE is a JSON
/// path such as `packages[2].types[5].super`, `(root)`, or a catalog's quoted key.
/// Names quoted in a line are written as JSON strings, so a line never breaks.
/// Super-type cycles are accepted.
bool LoadKnowledgeBaseData(const std::filesystem::path& folder, KnowledgeBaseData& out,
                           std::vector<std::string>& errors);

}  // namespace vynkb

#endif
