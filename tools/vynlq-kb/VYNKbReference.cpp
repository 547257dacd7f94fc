#include "VYNKbReference.h"

#include <iostream>
#include <vector>

#include "VYNKnowledgeBase.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQReferenceIndex.h"
#include "VYNToolSupport.h"

std::unique_ptr<VYNLQReferenceIndex> OpenReference(const std::string& folder) {
  if (!VYNToolCheckFolder(folder, std::cerr)) return nullptr;
  std::vector<std::string> errors;
  if (!VYNKnowledgeBase::Open(folder, errors)) {
    for (const std::string& line : errors) std::cerr << line << '\n';
    return nullptr;
  }
  std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::Build();
  VYNLQBrowserTypeFactory::deleteFactory();
  VYNKnowledgeBase::Close();
  return index;
}

VYNLQOpenedLanguage OpenLanguage(const std::string& folder) {
  if (!VYNToolCheckFolder(folder, std::cerr)) return {};
  std::vector<std::string> errors;
  VYNLQOpenedLanguage opened = VYNLQOpenLanguage(folder, errors);
  for (const std::string& line : errors) std::cerr << line << '\n';
  return opened;
}
