#ifndef VYNKbReference_H
#define VYNKbReference_H

// The subcommands of vynlq-kb that read the reference index: find, uses and export.

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

class VYNLQReferenceIndex;
#include "VYNLQReferenceLanguage.h"

/// A subcommand added to the tool, and what carries it out once the command line is parsed.
struct VYNKbCommand {
  CLI::App* command = nullptr;
  std::function<int()> run;
};

VYNKbCommand AddFindCommand(CLI::App& app);
VYNKbCommand AddUsesCommand(CLI::App& app);
VYNKbCommand AddExportCommand(CLI::App& app);
VYNKbCommand AddCompleteCommand(CLI::App& app);
VYNKbCommand AddLintCommand(CLI::App& app);
VYNKbCommand AddResolveCommand(CLI::App& app);

/// The index of the knowledge base of `folder`, read through the browser's model; null, with
/// the problems written to standard error, when the folder does not open. The knowledge base
/// is closed again and the type factory dropped: the index keeps what it needs.
std::unique_ptr<VYNLQReferenceIndex> OpenReference(const std::string& folder);
/// The same with the language over the index (VYNLQOpenLanguage).
VYNLQOpenedLanguage OpenLanguage(const std::string& folder);

#endif
