/*
 * Gathers the repository names of visited index elements into a list the caller supplies, with one
 * subclass accepting the types index and one the functions index.
 */
#ifndef VYNLQReferenceRepositoryVisitor_H
#define VYNLQReferenceRepositoryVisitor_H

// The module's repository visitors, which it does not export, as the reference description
// uses them.

#include "VYNITypeDictionary.h"

class VYNLQReferenceRepositoryVisitor : public VYNPymDictionaryIndexVisitor {
 public:
  explicit VYNLQReferenceRepositoryVisitor(VYNListValVYNUnicodeString* iCandidates) : _candidates(iCandidates) {}
  void visit(const VYNPymDictionaryIndexElement& iElement) override {
    if (_candidates == nullptr) return;
    for (const VYNString& repository : iElement.getRepositories()) {
      const VYNUnicodeString name(repository);
      // A non-zero answer means the name is already listed, even from before this visit, so a
      // repository shared by several elements keeps its first place.
      if (_candidates->Locate(name) != 0) continue;
      if (name.SearchSubString(".VYNGScript", 0, 1) != -1) continue;
      _candidates->Append(name);
    }
  }

 private:
  // Borrowed from the caller, so it must outlive the visits; when null, visit collects nothing.
  VYNListValVYNUnicodeString* _candidates;
};

class VYNLQReferenceTypeRepositoryVisitor : public VYNLQReferenceRepositoryVisitor {
 public:
  using VYNLQReferenceRepositoryVisitor::VYNLQReferenceRepositoryVisitor;
  bool acceptKind(int iKind) const override { return iKind == VYNPymIndexKind::Types; }
};

class VYNLQReferenceFunctionRepositoryVisitor : public VYNLQReferenceRepositoryVisitor {
 public:
  using VYNLQReferenceRepositoryVisitor::VYNLQReferenceRepositoryVisitor;
  bool acceptKind(int iKind) const override { return iKind == VYNPymIndexKind::Functions; }
};

#endif
