#ifndef VYNKnowledgeGenerator_H
#define VYNKnowledgeGenerator_H

#include <filesystem>
#include <string>

#include "VYNKbCommand.h"
#include "VYNKnowledgeBaseData.h"

/// The shape of a generated knowledge base. The same options always write the same files.
struct VYNKnowledgeShape {
  int packages = 10;
  int typesPerPackage = 100;
  int attributesPerType = 10;
  int signaturesPerPackage = 40;
  /// One package in this many shares its display name with the package before it (0: none).
  int sharedNameEvery = 10;
  unsigned seed = 1;
};

/// Writes `folder`/knowledge.json and the packages' message catalogs: types of the Feature
/// kind in super-type chains that run on from package to package, attributes of the standard
/// kinds and feature-typed ones that refer anywhere, methods on the package's types and
/// functions, and packages that share a display name. Answers false, with `error` set, when
/// the shape is beyond the current limits of the loader (nothing is written then) or the
/// folder cannot be written. Each file is written through a temporary one renamed into place.
bool GenerateKnowledgeBase(const std::filesystem::path& folder, const VYNKnowledgeShape& shape, std::string& error);

/// Why the loader would refuse what `shape` makes (more packages, types or attributes than
/// `limits` allow, or a knowledge.json larger than they allow); "" when it would not.
std::string VYNKnowledgeShapeProblem(const VYNKnowledgeShape& shape, const vynkb::Limits& limits);

/// Adds the subcommand `generate OUT --packages N --types T ... [--force]` to `app`: a folder
/// that holds anything is refused unless --force, which empties it first.
VYNKbCommand AddGenerateCommand(CLI::App& app);

#endif
