#include "VYNKbReference.h"

#include <iostream>
#include <vector>

#include "VYNKnowledgeBase.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQReferenceIndex.h"
#include "VYNLQReferenceLanguage.h"
#include "VYNToolSupport.h"

namespace {

// Builds the index of the folder's knowledge base and runs `whileOpen` before closing it.
std::unique_ptr<VYNLQReferenceIndex> openIndex(const std::string& folder,
                                               const std::function<void(const VYNLQReferenceIndex&)>& whileOpen) {
  if (!VYNToolCheckFolder(folder, std::cerr)) return nullptr;
  std::vector<std::string> errors;
  if (!VYNKnowledgeBase::Open(folder, errors)) {
    for (const std::string& line : errors) std::cerr << line << '\n';
    return nullptr;
  }
  std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::Build();
  if (whileOpen) whileOpen(*index);
  VYNLQBrowserTypeFactory::deleteFactory();
  VYNKnowledgeBase::Close();
  return index;
}

}  // namespace

std::unique_ptr<VYNLQReferenceIndex> OpenReference(const std::string& folder) { return openIndex(folder, {}); }

VYNKbLanguage OpenLanguage(const std::string& folder) {
  std::function<std::string(const VYNLQReferenceItem&)> helpIds;
  VYNKbLanguage opened;
  opened.index = openIndex(folder, [&](const VYNLQReferenceIndex& index) { helpIds = VYNLQReferenceHelpIds(index); });
  if (opened.index != nullptr) opened.language = std::make_unique<VYNLQLanguage>(*opened.index, std::move(helpIds));
  return opened;
}

