#include "VYNKbReference.h"

#include <iostream>
#include <vector>

#include "VYNKnowledgeSession.h"
#include "VYNLQReferenceIndex.h"
#include "VYNToolSupport.h"

std::unique_ptr<VYNLQReferenceIndex> OpenReference(const std::string& folder) {
  if (!VYNToolCheckFolder(folder, std::cerr)) return nullptr;
  VYNKnowledgeSession session;
  std::vector<std::string> errors;
  if (!session.Open(folder, errors)) {
    for (const std::string& line : errors) std::cerr << line << '\n';
    return nullptr;
  }
  // The items are read as the model is walked; the knowledge base is closed before the index
  // is built, so that neither the module's nor the host's model lives beside the index.
  VYNLQReferenceModel model = VYNLQReferenceIndex::ModelOf(session);
  session.Close();
  return VYNLQReferenceIndex::FromItems(std::move(model.items), std::move(model.dictionaries));
}

VYNLQOpenedLanguage OpenLanguage(const std::string& folder) {
  if (!VYNToolCheckFolder(folder, std::cerr)) return {};
  std::vector<std::string> errors;
  VYNLQOpenedLanguage opened = VYNLQOpenLanguage(folder, errors);
  for (const std::string& line : errors) std::cerr << line << '\n';
  return opened;
}
