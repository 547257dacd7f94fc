#ifndef VYNKnowledgeFastReader_H
#define VYNKnowledgeFastReader_H

#include <filesystem>

#include "VYNKnowledgeBaseData.h"

namespace vynkb {

/// Reads knowledge.json into `out` when the checker would find no problem in it, and answers
/// true; answers false at the first problem (a file that cannot be read included), leaving
/// `out` partly filled, for the checker to read the file again and report. Private to the
/// host library.
bool ReadFlawlessKnowledgeFile(const std::filesystem::path& file, KnowledgeBaseData& out);

}  // namespace vynkb

#endif
