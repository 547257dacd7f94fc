/*
 * Lets a path through a selection only if it holds an instance of the type named by
 * SetSelectionType; with an empty name, any path that is not null passes.
 */
#include "VYNObjTypedSelectAgent.h"

#include "VYNIInstance.h"
#include "VYNITypeDictionary.h"

VYN_IMPLEMENT_CLASS(VYNObjTypedSelectAgent, VYNPathElementAgent, "VYNNull")

VYNObjTypedSelectAgent::VYNObjTypedSelectAgent(const VYNString& iName) : VYNPathElementAgent(iName, nullptr, 0) {}

VYNObjTypedSelectAgent::~VYNObjTypedSelectAgent() { _selectionType = ""; }

void VYNObjTypedSelectAgent::SetSelectionType(const VYNUnicodeString& iSelectionType) {
  _selectionType = iSelectionType;
}

VYNPathElement* VYNObjTypedSelectAgent::CheckPath(VYNPathElement* iPath, int) {
  if (iPath == nullptr) return nullptr;
  bool accepted = _selectionType.IsEmpty();
  if (!accepted) {
    VYNITypeDictionary_var dictionary = VYNGlobalFunctions::GetTypeDictionary();
    VYNIType_var type;
    // The name is looked up at each check. One that the dictionary does not know leaves the type
    // null, and the path is refused.
    if (!!dictionary) dictionary->FindType(_selectionType, type);
    if (!!type) {
      auto instance =
          VYNIInstance_var::Adopt(static_cast<VYNIInstance*>(iPath->FindElement(VYNIInstance::ClassId())));
      if (!!instance) accepted = !VYNIType_var::Adopt(instance->MatchesType(type)).IsNull();
    }
  }
  if (!accepted) return nullptr;
  // The caller gets a reference of its own to the same path.
  iPath->AddRef();
  return iPath;
}
