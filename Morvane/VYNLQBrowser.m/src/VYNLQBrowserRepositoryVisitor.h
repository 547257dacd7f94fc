#ifndef VYNLQBrowserRepositoryVisitor_H
#define VYNLQBrowserRepositoryVisitor_H

#include "VYNITypeDictionary.h"

/// Collects the repositories that the dictionary index names for elements of one kind into
/// a candidate list (not owned): each name once, and never a script repository.
class VYNLQBrowserRepositoryVisitor : public VYNPymDictionaryIndexVisitor {
 public:
  explicit VYNLQBrowserRepositoryVisitor(VYNListValVYNUnicodeString* iCandidates) : _candidates(iCandidates) {}
  ~VYNLQBrowserRepositoryVisitor() override;
  void visit(const VYNPymDictionaryIndexElement& iElement) override;

 private:
  VYNListValVYNUnicodeString* _candidates;
};

/// Accepts the index elements of type repositories.
class VYNLQBrowserTypeRepositoryVisitor : public VYNLQBrowserRepositoryVisitor {
 public:
  using VYNLQBrowserRepositoryVisitor::VYNLQBrowserRepositoryVisitor;
  ~VYNLQBrowserTypeRepositoryVisitor() override;
  bool acceptKind(int iKind) const override { return iKind == VYNPymIndexKind::Types; }
};

/// Accepts the index elements of function repositories.
class VYNLQBrowserFunctionRepositoryVisitor : public VYNLQBrowserRepositoryVisitor {
 public:
  using VYNLQBrowserRepositoryVisitor::VYNLQBrowserRepositoryVisitor;
  ~VYNLQBrowserFunctionRepositoryVisitor() override;
  bool acceptKind(int iKind) const override { return iKind == VYNPymIndexKind::Functions; }
};

#endif
