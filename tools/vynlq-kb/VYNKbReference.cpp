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
  if (!session.Open(folder, errors, {0})) {
    for (const std::string& line : errors) std::cerr << line << '\n';
    return nullptr;
  }
  return VYNLQReferenceIndex::FromSnapshot(*session.Snapshot(0));
}

VYNLQOpenedLanguage OpenLanguage(const std::string& folder) {
  if (!VYNToolCheckFolder(folder, std::cerr)) return {};
  std::vector<std::string> errors;
  VYNLQOpenedLanguage opened = VYNLQOpenLanguage(folder, errors);
  for (const std::string& line : errors) std::cerr << line << '\n';
  return opened;
}
