#include "VYNBaseUnknown.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "VYNHandle.h"

const IID IID_VYNBaseUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// The registries live for the whole process: class kinds are registered from static
// initialisers of any library and looked up until exit.
struct Registry {
  std::map<std::string, VYNMetaObject*, std::less<>> byName;
  std::map<std::string, const VYNMetaObject*> byIid;
  // (interface identifier, implementation class name) -> adapter creator
  std::map<std::pair<std::string, std::string>, VYNAdapterCreator> adapters;
};

Registry& registry() {
  static Registry* instance = new Registry;
  return *instance;
}

std::string iidKey(const IID& iid) {
  return std::string(reinterpret_cast<const char*>(&iid), sizeof iid);
}

bool endsChain(const char* parentName) {
  return parentName == nullptr || *parentName == '\0' || std::strcmp(parentName, "VYNNull") == 0 ||
         std::strcmp(parentName, "VYNnull") == 0;
}

long liveObjects = 0;

}  // namespace

const VYNMetaObject* VYNMetaObject::Register(const char* name, VYNMetaKind kind, const VYNMetaObject* base,
                                             const char* parentName, const char* framework, std::size_t size,
                                             const IID* iid) {
  auto* meta = new VYNMetaObject;
  meta->_name = name;
  meta->_kind = kind;
  meta->_base = base;
  meta->_parentName = parentName ? parentName : "VYNNull";
  meta->_framework = framework ? framework : "";
  meta->_size = size;
  if (iid != nullptr) {
    meta->_iid = *iid;
    meta->_hasIid = true;
  }
  Registry& reg = registry();
  auto [position, inserted] = reg.byName.emplace(name, meta);
  if (!inserted) {
    // A class kind is registered once per process; a second record (the same class seen from
    // another library) defers to the first so that all lookups agree.
    delete meta;
    return position->second;
  }
  if (iid != nullptr) reg.byIid.emplace(iidKey(*iid), meta);
  // Each record knows the registered record of its parent name; a parent registered later
  // is linked to the records that name it when it comes.
  if (!endsChain(meta->_parentName)) meta->_parent = Find(meta->_parentName);
  for (auto& entry : reg.byName) {
    VYNMetaObject* registered = entry.second;
    if (registered->_parent == nullptr && !endsChain(registered->_parentName) &&
        std::strcmp(registered->_parentName, name) == 0)
      registered->_parent = meta;
  }
  return meta;
}

const VYNMetaObject* VYNMetaObject::Find(const char* name) {
  if (name == nullptr) return nullptr;
  auto& byName = registry().byName;
  auto found = byName.find(name);
  return found == byName.end() ? nullptr : found->second;
}

const VYNMetaObject* VYNMetaObject::Find(const IID& iid) {
  auto& byIid = registry().byIid;
  auto found = byIid.find(iidKey(iid));
  return found == byIid.end() ? nullptr : found->second;
}

bool VYNMetaObject::IsAKindOf(const char* name) const {
  if (name == nullptr) return false;
  // Registrations form a small graph; the depth bound keeps a careless registration that
  // names itself as its own parent from looping.
  const VYNMetaObject* pending[64];
  int count = 0;
  pending[count++] = this;
  for (int visited = 0; visited < count && visited < 64; ++visited) {
    const VYNMetaObject* meta = pending[visited];
    if (meta->_name == name || std::strcmp(meta->_name, name) == 0) return true;
    if (!endsChain(meta->_parentName) && count < 64) {
      if (std::strcmp(meta->_parentName, name) == 0) return true;
      if (meta->_parent != nullptr) pending[count++] = meta->_parent;
    }
    if (meta->_base != nullptr && count < 64) pending[count++] = meta->_base;
  }
  return false;
}

const VYNMetaObject* fct_RetrieveMetaObject(const char* name) { return VYNMetaObject::Find(name); }

void VYNRegisterAdapter(const IID& iid, const char* implementationClass, VYNAdapterCreator creator) {
  registry().adapters[{iidKey(iid), implementationClass}] = creator;
}

void VYNUnregisterAdapter(const IID& iid, const char* implementationClass) {
  registry().adapters.erase({iidKey(iid), implementationClass});
}

namespace {

VYNAdapterCreator findAdapter(const IID& iid, const VYNMetaObject* meta) {
  const auto& adapters = registry().adapters;
  if (adapters.empty() || meta == nullptr) return nullptr;
  const std::string key = iidKey(iid);
  auto lookup = [&](const char* name) -> VYNAdapterCreator {
    auto found = adapters.find({key, name});
    return found == adapters.end() ? nullptr : found->second;
  };
  // The same graph as IsAKindOf, nearest kinds first: the class itself, its parent name
  // (registered or not) and the parent's class kind, then the base meta object.
  const VYNMetaObject* pending[64];
  int count = 0;
  pending[count++] = meta;
  for (int visited = 0; visited < count; ++visited) {
    const VYNMetaObject* current = pending[visited];
    if (VYNAdapterCreator creator = lookup(current->Name())) return creator;
    if (!endsChain(current->ParentName())) {
      if (VYNAdapterCreator creator = lookup(current->ParentName())) return creator;
      const VYNMetaObject* parent = VYNMetaObject::Find(current->ParentName());
      if (parent != nullptr && count < 64) pending[count++] = parent;
    }
    if (current->Base() != nullptr && count < 64) pending[count++] = current->Base();
  }
  return nullptr;
}

}  // namespace

VYNBaseUnknown::VYNBaseUnknown() : m_cRef(1) { ++liveObjects; }

VYNBaseUnknown::VYNBaseUnknown(const VYNBaseUnknown&) : m_cRef(1) { ++liveObjects; }

VYNBaseUnknown::~VYNBaseUnknown() { --liveObjects; }

long VYNBaseUnknown::LiveObjectCount() { return liveObjects; }

HRESULT VYNBaseUnknown::QueryInterface(const IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (iid == IID_VYNBaseUnknown) {
    AddRef();
    *out = this;
    return S_OK;
  }
  if (VYNAdapterCreator creator = findAdapter(iid, GetMetaObject())) {
    VYNBaseUnknown* adapter = creator(GetImpl(0));
    if (adapter == nullptr) return E_NOINTERFACE;
    *out = adapter;
    return S_OK;
  }
  return E_NOINTERFACE;
}

ULONG VYNBaseUnknown::AddRef() { return ++m_cRef; }

ULONG VYNBaseUnknown::Release() {
  ULONG remaining = --m_cRef;
  if (remaining == 0) delete this;
  return remaining;
}

VYNBaseUnknown* VYNBaseUnknown::GetImpl(int) { return this; }

const VYNMetaObject* VYNBaseUnknown::MetaObject() {
  static const VYNMetaObject* meta = VYNMetaObject::Register("VYNBaseUnknown", VYNMetaKind::Implementation, nullptr,
                                                             "VYNNull", "System", sizeof(VYNBaseUnknown),
                                                             &IID_VYNBaseUnknown);
  return meta;
}

const char* VYNBaseUnknown::ClassName() { return "VYNBaseUnknown"; }
const IID& VYNBaseUnknown::ClassId() { return IID_VYNBaseUnknown; }
const VYNMetaObject* VYNBaseUnknown::GetMetaObject() const { return MetaObject(); }
const char* VYNBaseUnknown::IsA() const { return "VYNBaseUnknown"; }
int VYNBaseUnknown::IsAKindOf(const char* name) const { return MetaObject()->IsAKindOf(name) ? 1 : 0; }

void ThrowErrorNullVar() { throw VYNNullVarError(); }
