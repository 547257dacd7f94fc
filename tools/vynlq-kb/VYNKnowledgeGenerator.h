#ifndef VYNKnowledgeGenerator_H
#define VYNKnowledgeGenerator_H

#include <filesystem>
#include <string>

namespace CLI {
class App;
}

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
/// the folder cannot be written.
bool GenerateKnowledgeBase(const std::filesystem::path& folder, const VYNKnowledgeShape& shape, std::string& error);

/// Adds the subcommand `generate OUT --packages N --types T ...` to `app`; once the command
/// line is parsed, `exitCode` holds its exit status when it ran, and stays -1 otherwise.
void AddGenerateCommand(CLI::App& app, int& exitCode);

#endif
