/*
 * Filters the repositories of one index element into the caller's list, which doubles as the
 * record of names already taken by earlier elements.
 */
#include "VYNLQBrowserRepositoryVisitor.h"

VYNLQBrowserRepositoryVisitor::~VYNLQBrowserRepositoryVisitor() = default;

void VYNLQBrowserRepositoryVisitor::visit(const VYNPymDictionaryIndexElement& iElement) {
  if (_candidates == nullptr) return;
  for (const VYNString& repository : iElement.getRepositories()) {
    const VYNUnicodeString name(repository);
    if (_candidates->Locate(name) != 0) continue;
    if (name.SearchSubString(".VYNGScript", 0, 1) != -1) continue;
    _candidates->Append(name);
  }
}
