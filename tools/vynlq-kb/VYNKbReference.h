#ifndef VYNKbReference_H
#define VYNKbReference_H

// The subcommands of vynlq-kb that read the reference index: find, uses and export.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "VYNKbCommand.h"

class VYNLQReferenceIndex;
struct VYNLQReferenceFound;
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
/// The hits of `query` in the knowledge base of `folder`, at most `limit` (0: all), read in one
/// walk of its model without an index (VYNLQReferenceIndex::SearchWalk); the knowledge base is
/// closed again before they are answered. False, with the problems written to standard error,
/// when the folder does not open.
bool SearchReference(const std::string& folder, std::string_view query, std::size_t limit,
                     std::vector<VYNLQReferenceFound>& hits);
/// The same with the language over the index (VYNLQOpenLanguage).
VYNLQOpenedLanguage OpenLanguage(const std::string& folder);

#endif
