// Random vynlq-drive scripts over a knowledge base: every command and query of the language,
// arguments in and out of range, texts with separators, backquotes, accents and escapes, and
// the names that the knowledge base holds, so that picks reach its lines.
#ifndef VYNScriptGenerator_H
#define VYNScriptGenerator_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vyndiff {

/// The words of a knowledge base that lists may show: type, attribute, package, signature,
/// unit and constant names, display names from its catalogs.
std::vector<std::string> KnowledgeWords(const std::filesystem::path& knowledgeBase);

/// `lines` script lines drawn with `seed` over `words`.
std::vector<std::string> RandomScript(std::uint64_t seed, const std::vector<std::string>& words, int lines);

}  // namespace vyndiff

#endif
