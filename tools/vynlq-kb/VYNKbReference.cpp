#include "VYNKbReference.h"

#include <iostream>
#include <vector>

#include "VYNKnowledgeSession.h"
#include "VYNLQReferenceIndex.h"
#include "VYNToolSupport.h"

namespace {

// Opens the knowledge base of `folder` in `session`; false, with the problems written to
// standard error, when it does not open.
bool openKnowledge(const std::string& folder, VYNKnowledgeSession& session) {
  if (!VYNToolCheckFolder(folder, std::cerr)) return false;
  std::vector<std::string> errors;
  if (session.Open(folder, errors)) return true;
  for (const std::string& line : errors) std::cerr << line << '\n';
  return false;
}

}  // namespace

std::unique_ptr<VYNLQReferenceIndex> OpenReference(const std::string& folder) {
  VYNKnowledgeSession session;
  if (!openKnowledge(folder, session)) return nullptr;
  // The items are read as the model is walked; the knowledge base is closed before the index
  // is built, so that neither the module's nor the host's model lives beside the index.
  VYNLQReferenceModel model = VYNLQReferenceIndex::ModelOf(session);
  session.Close();
  return VYNLQReferenceIndex::FromItems(std::move(model.items), std::move(model.dictionaries));
}

bool SearchReference(const std::string& folder, std::string_view query, std::size_t limit,
                     std::vector<VYNLQReferenceFound>& hits) {
  VYNKnowledgeSession session;
  if (!openKnowledge(folder, session)) return false;
  hits = VYNLQReferenceIndex::SearchWalk(session, query, limit);
  session.Close();
  return true;
}

VYNLQOpenedLanguage OpenLanguage(const std::string& folder) {
  if (!VYNToolCheckFolder(folder, std::cerr)) return {};
  std::vector<std::string> errors;
  VYNLQOpenedLanguage opened = VYNLQOpenLanguage(folder, errors);
  for (const std::string& line : errors) std::cerr << line << '\n';
  return opened;
}
