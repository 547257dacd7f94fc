#ifndef VYNPathElement_H
#define VYNPathElement_H

#include <initializer_list>
#include <vector>

#include "VYNBaseUnknown.h"
#include "VYNHandle.h"

/// A path of selected objects, from the root of the design (a document) down to the object
/// the user picked, each held with one reference.
///
///   auto* path = new VYNPathElement({document, body, pad});
///   VYNDesignSelection::Select(path);
///   path->Release();
class VYNPathElement : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
 public:
  VYNPathElement() = default;
  /// The path of these objects, root first; null objects are skipped.
  VYNPathElement(std::initializer_list<VYNBaseUnknown*> iElements);

  /// Appends an object below the last one; a null object is ignored.
  void AddChildElement(VYNBaseUnknown* iElement);
  int GetSize() const { return static_cast<int>(_elements.size()); }
  /// The object at `iPosition`, 1 for the root; null outside the path. No reference is added.
  VYNBaseUnknown* GetElement(int iPosition) const;

  /// The object of the path that offers the interface `iIid`, the one nearest the picked
  /// object first, seen through that interface with one reference for the caller (cast the
  /// answer to the interface's class); null when no object of the path offers it.
  VYNBaseUnknown* FindElement(const IID& iIid) const;

 protected:
  ~VYNPathElement() override;

 private:
  std::vector<VYNBaseUnknown_var> _elements;
};

using VYNPathElement_var = VYNClassVar<VYNPathElement>;

#endif
