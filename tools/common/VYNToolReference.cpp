/*
 * Builds the reference index and language from a knowledge base that stays open only during the
 * work. The index is returned after the base has closed, so whatever needs the open base must run
 * in the `whileOpen` callback.
 */
#include "VYNToolReference.h"

#include <vector>

#include "VYNKnowledgeBase.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNToolSupport.h"

// Answers null, without calling `whileOpen`, when the folder check or the opening fails.
std::unique_ptr<VYNLQReferenceIndex> VYNToolOpenReference(const std::string& folder, std::ostream& err,
                                                          const std::function<void(const VYNLQReferenceIndex&)>& whileOpen) {
  if (!VYNToolCheckFolder(folder, err)) return nullptr;
  std::vector<std::string> errors;
  if (!VYNKnowledgeBase::Open(folder, errors)) {
    for (const std::string& line : errors) err << line << '\n';
    return nullptr;
  }
  std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::Build();
  if (whileOpen) whileOpen(*index);
  VYNLQBrowserTypeFactory::deleteFactory();
  VYNKnowledgeBase::Close();
  return index;
}

VYNToolLanguage VYNToolOpenLanguage(const std::string& folder, std::ostream& err) {
  std::function<std::string(const VYNLQReferenceItem&)> helpIds;
  VYNToolLanguage opened;
  // The help ids are taken in the callback because the base is closed again before this call
  // returns.
  opened.index = VYNToolOpenReference(folder, err, [&](const VYNLQReferenceIndex& index) { helpIds = VYNLQReferenceHelpIds(index); });
  if (opened.index != nullptr) opened.language = std::make_unique<VYNLQLanguage>(*opened.index, std::move(helpIds));
  return opened;
}
