#ifndef VYNKnowledgeFastReader_H
#define VYNKnowledgeFastReader_H

#include <string>

#include "VYNKnowledgeBaseData.h"

namespace vynkb {

/// Reads `text`, the content of knowledge.json, into `out` when the checker would find no
/// problem in it, and answers true; answers false at the first problem, leaving `out` partly
/// filled, for the checker to read the text again and report. Private to the host library.
bool ReadFlawlessKnowledgeFile(const std::string& text, KnowledgeBaseData& out);

}  // namespace vynkb

#endif
