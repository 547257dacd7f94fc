#ifndef VYNToolReference_H
#define VYNToolReference_H

// Opening a knowledge base for the reference: what vynlq-kb and vynlq-lsp share.

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "VYNLQReferenceIndex.h"
#include "VYNLQReferenceLanguage.h"

/// The index of the knowledge base of `folder`, read through the browser's model, after
/// `whileOpen` ran on it; null, with the problems written to `err`, when the folder does not
/// open. The knowledge base is closed again and the type factory dropped: the index keeps
/// what it needs.
std::unique_ptr<VYNLQReferenceIndex> VYNToolOpenReference(const std::string& folder, std::ostream& err,
                                                          const std::function<void(const VYNLQReferenceIndex&)>& whileOpen = {});

/// The index of a knowledge base and the language answers over it, with the help identifiers
/// of its catalogs (read while the knowledge base was open).
struct VYNToolLanguage {
  std::unique_ptr<VYNLQReferenceIndex> index;
  std::unique_ptr<VYNLQLanguage> language;
};
/// Opens the knowledge base as VYNToolOpenReference does; no language when it does not open.
VYNToolLanguage VYNToolOpenLanguage(const std::string& folder, std::ostream& err);

#endif
