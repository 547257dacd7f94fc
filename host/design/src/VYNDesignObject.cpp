/*
 * Gives design objects their names and lets an instance look its knowledge type up by name at each
 * call, so `MatchesType` goes through `InstanceType` and no type is cached.
 */
#include "VYNIInstance.h"
#include "VYNITypeDictionary.h"

const IID IID_VYNIInstance = {0x3e8f6c10, 0x5b2d, 0x4a71, {0xb4, 0x19, 0x6d, 0x02, 0xa8, 0x5c, 0x3f, 0x01}};

VYN_IMPLEMENT_INTERFACE_IN(VYNIInstance, IID_VYNIInstance, "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDesignObject, VYNBaseUnknown, "VYNNull", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDesignInstance, VYNIInstance, "VYNNull", "Host")

VYNDesignObject::VYNDesignObject(const VYNUnicodeString& iName) : _name(iName) {}

VYNDesignObject::~VYNDesignObject() = default;

VYNDesignInstance::VYNDesignInstance(const VYNUnicodeString& iName, const VYNUnicodeString& iTypeName)
    : _name(iName), _typeName(iTypeName) {}

VYNDesignInstance::~VYNDesignInstance() = default;

VYNIType* VYNDesignInstance::InstanceType() const {
  if (_typeName.IsEmpty()) return nullptr;
  VYNITypeDictionary_var dictionary = VYNGlobalFunctions::GetTypeDictionary();
  if (!dictionary) return nullptr;
  VYNIType_var type;
  // The result code can go unread, since a name that is not found leaves `type` null.
  dictionary->FindType(_typeName, type);
  VYNIType* found = type.Get();
  // `type` drops its own reference on return, so the caller's is added first.
  if (found != nullptr) found->AddRef();
  return found;
}

VYNIType* VYNDesignInstance::MatchesType(const VYNIType_var& iType) const {
  if (!iType) return nullptr;
  // `Adopt` takes over the reference that `InstanceType` added, so each early return releases it.
  auto own = VYNIType_var::Adopt(InstanceType());
  if (!own || !own->IsaKindOf(iType)) return nullptr;
  VYNIType* matching = own.Get();
  matching->AddRef();
  return matching;
}
