/*
 * Holds an ordered list of objects as a path, read by position or searched for an interface from
 * the last element back to the first.
 */
#include "VYNPathElement.h"

VYN_IMPLEMENT_CLASS_IN(VYNPathElement, VYNBaseUnknown, "VYNNull", "Host")

VYNPathElement::VYNPathElement(std::initializer_list<VYNBaseUnknown*> iElements) {
  for (VYNBaseUnknown* element : iElements) AddChildElement(element);
}

VYNPathElement::~VYNPathElement() = default;

void VYNPathElement::AddChildElement(VYNBaseUnknown* iElement) {
  // Nulls are dropped, so they take up no position.
  if (iElement != nullptr) _elements.emplace_back(iElement);
}

VYNBaseUnknown* VYNPathElement::GetElement(int iPosition) const {
  // Positions start at 1: with three elements 1 to 3 are valid, while 0 and 4 give null.
  if (iPosition < 1 || iPosition > GetSize()) return nullptr;
  return _elements[static_cast<std::size_t>(iPosition - 1)].Get();
}

// The reference obtained from QueryInterface passes to the caller, who must release it.
VYNBaseUnknown* VYNPathElement::FindElement(const IID& iIid) const {
  for (auto element = _elements.rbegin(); element != _elements.rend(); ++element) {
    void* offered = nullptr;
    if (SUCCEEDED(element->Get()->QueryInterface(iIid, &offered)) && offered != nullptr)
      return static_cast<VYNBaseUnknown*>(offered);
  }
  return nullptr;
}
