#ifndef VYNKbReference_H
#define VYNKbReference_H

// The subcommands of vynlq-kb that read the reference index: find, uses and export.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "VYNKbCommand.h"

class VYNLQReferenceIndex;
#include "VYNLQReferenceLanguage.h"


VYNKbCommand AddFindCommand(CLI::App& app);
VYNKbCommand AddUsesCommand(CLI::App& app);
VYNKbCommand AddExportCommand(CLI::App& app);
VYNKbCommand AddCompleteCommand(CLI::App& app);
VYNKbCommand AddLintCommand(CLI::App& app);
VYNKbCommand AddResolveCommand(CLI::App& app);

/// The index of the knowledge base of `folder`, made from its snapshot; null, with the
/// problems written to standard error, when the folder does not open. The knowledge base is
/// closed again: the index keeps what it needs.
std::unique_ptr<VYNLQReferenceIndex> OpenReference(const std::string& folder);
/// The same with the language over the index (VYNLQOpenLanguage).
VYNLQOpenedLanguage OpenLanguage(const std::string& folder);

#endif
