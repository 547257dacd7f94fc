#ifndef VYNBaseUnknown_H
#define VYNBaseUnknown_H

#include <cstddef>

#include "VYNTypes.h"

class VYNBaseUnknown;

enum class VYNMetaKind { Implementation, Interface };

/// Class kind: the record that every class registers once, on first use, with its
/// name, the meta object of the class it derives from, a parent name and its framework.
///
/// `IsAKindOf` follows both links: the parent name (looked up in the registry; "VYNNull"
/// and "VYNnull" end the chain) and the base meta object. A class may name a parent that
/// is not its C++ base, or none at all: the registration, not C++ inheritance, decides.
class VYNMetaObject {
 public:
  /// Makes and registers a meta object. The registry keeps it for the whole process.
  static const VYNMetaObject* Register(const char* name, VYNMetaKind kind, const VYNMetaObject* base,
                                       const char* parentName, const char* framework, std::size_t size,
                                       const IID* iid = nullptr);
  /// The registered meta object of that class name, or null.
  static const VYNMetaObject* Find(const char* name);
  /// The registered interface meta object of that identifier, or null.
  static const VYNMetaObject* Find(const IID& iid);

  const char* Name() const { return _name; }
  const char* ParentName() const { return _parentName; }
  const char* Framework() const { return _framework; }
  const VYNMetaObject* Base() const { return _base; }
  VYNMetaKind Kind() const { return _kind; }
  std::size_t Size() const { return _size; }
  const IID* Iid() const { return _hasIid ? &_iid : nullptr; }

  bool IsAKindOf(const char* name) const;

 private:
  VYNMetaObject() = default;
  const char* _name = "";
  const char* _parentName = "VYNNull";
  const char* _framework = "";
  const VYNMetaObject* _base = nullptr;
  // The registered record of `_parentName`, once there is one.
  const VYNMetaObject* _parent = nullptr;
  VYNMetaKind _kind = VYNMetaKind::Implementation;
  std::size_t _size = 0;
  IID _iid{};
  bool _hasIid = false;
};

/// The host's registry lookup by class name.
const VYNMetaObject* fct_RetrieveMetaObject(const char* name);

/// Makes an adapter that offers an interface on behalf of an implementation object.
/// The adapter holds a reference on the implementation and answers with its own count at 1.
using VYNAdapterCreator = VYNBaseUnknown* (*)(VYNBaseUnknown* implementation);

/// Declares that objects of class `implementationClass` (or of a class registered as a kind
/// of it) offer the interface `iid` through adapters made by `creator`.
void VYNRegisterAdapter(const IID& iid, const char* implementationClass, VYNAdapterCreator creator);
void VYNUnregisterAdapter(const IID& iid, const char* implementationClass);

/// The base object: a reference count that starts at 1, interface queries and class kinds.
///
/// Only `Release` destroys a counted object; the destructor is protected so that nobody
/// deletes one that others still reference. The live-object count is what tests read to
/// prove that every scenario gave back what it took.
class VYNBaseUnknown {
 public:
  VYNBaseUnknown();
  VYNBaseUnknown(const VYNBaseUnknown&);
  VYNBaseUnknown& operator=(const VYNBaseUnknown&) { return *this; }

  /// Answers the object seen through `iid` with one reference for the caller, or E_NOINTERFACE
  /// with `*out` null. The base identity always answers; other interfaces answer through the
  /// class's interface table or through a registered adapter.
  virtual HRESULT QueryInterface(const IID& iid, void** out);
  virtual ULONG AddRef();
  virtual ULONG Release();
  /// The implementation object behind an interface view; two views are the same object
  /// when their implementations are.
  virtual VYNBaseUnknown* GetImpl(int level = 0);

  virtual const VYNMetaObject* GetMetaObject() const;
  virtual const char* IsA() const;
  virtual int IsAKindOf(const char* name) const;

  static const VYNMetaObject* MetaObject();
  static const char* ClassName();
  static const IID& ClassId();
  static VYNBaseUnknown* CreateItself() { return nullptr; }

  ULONG GetRefCount() const { return m_cRef; }

  /// Objects of this base class alive in the process right now.
  static long LiveObjectCount();

 protected:
  virtual ~VYNBaseUnknown();

  ULONG m_cRef;
};

/// Class-kind declaration, in the class body of every registered class.
#define VYN_DECLARE_CLASS                                  \
 public:                                                   \
  static const VYNMetaObject* MetaObject();                \
  static const char* ClassName();                          \
  static VYNBaseUnknown* CreateItself() { return nullptr; } \
  const VYNMetaObject* GetMetaObject() const override;     \
  const char* IsA() const override;                        \
  int IsAKindOf(const char* name) const override;          \
                                                           \
 private:

/// Registers a class kind when its library is loaded, not only on first use, so that the
/// parent names of classes that have not been used yet still lead somewhere.
#define VYN_REGISTER_CONCAT_(a, b) a##b
#define VYN_REGISTER_CONCAT(a, b) VYN_REGISTER_CONCAT_(a, b)
#define VYN_REGISTER_AT_LOAD(Class)                                                                \
  [[maybe_unused]] static const VYNMetaObject* const VYN_REGISTER_CONCAT(vynRegisteredAtLoad_, __COUNTER__) = \
      Class::MetaObject();

/// Class-kind definition: `Class` derives from `BaseClass` and registers `ParentName`.
#define VYN_IMPLEMENT_CLASS_IN(Class, BaseClass, ParentName, Framework)                             \
  [[maybe_unused]] const VYNMetaObject* Class::MetaObject() {                                                       \
    static const VYNMetaObject* meta = VYNMetaObject::Register(                                    \
        #Class, VYNMetaKind::Implementation, BaseClass::MetaObject(), ParentName, Framework, sizeof(Class)); \
    return meta;                                                                                   \
  }                                                                                                \
  [[maybe_unused]] const char* Class::ClassName() { return #Class; }                                                \
  [[maybe_unused]] const VYNMetaObject* Class::GetMetaObject() const { return MetaObject(); }                        \
  [[maybe_unused]] const char* Class::IsA() const { return #Class; }                                                \
  [[maybe_unused]] int Class::IsAKindOf(const char* name) const { return MetaObject()->IsAKindOf(name) ? 1 : 0; } \
  VYN_REGISTER_AT_LOAD(Class)

#define VYN_IMPLEMENT_CLASS(Class, BaseClass, ParentName) \
  VYN_IMPLEMENT_CLASS_IN(Class, BaseClass, ParentName, "Morvane")

/// Interface declaration: an abstract class on the base object with an identifier.
/// An object that derives from the interface offers it without further ado: the interface
/// answers its own identifier, and a class that offers more adds an interface table.
#define VYN_DECLARE_INTERFACE                                                       \
 public:                                                                            \
  static const VYNMetaObject* MetaObject();                                         \
  static const char* ClassName();                                                   \
  static const IID& ClassId();                                                      \
  const VYNMetaObject* GetMetaObject() const override;                              \
  const char* IsA() const override;                                                 \
  int IsAKindOf(const char* name) const override;                                   \
  HRESULT QueryInterface(const IID& iid, void** out) override;                      \
                                                                                    \
 private:

#define VYN_IMPLEMENT_INTERFACE_IN(InterfaceClass, IidObject, Framework)                                     \
  [[maybe_unused]] const VYNMetaObject* InterfaceClass::MetaObject() {                                                        \
    static const VYNMetaObject* meta =                                                                  \
        VYNMetaObject::Register(#InterfaceClass, VYNMetaKind::Interface, VYNBaseUnknown::MetaObject(), "VYNNull", \
                                Framework, sizeof(InterfaceClass), &(IidObject));                            \
    return meta;                                                                                        \
  }                                                                                                     \
  [[maybe_unused]] const char* InterfaceClass::ClassName() { return #InterfaceClass; }                                             \
  [[maybe_unused]] const IID& InterfaceClass::ClassId() { return IidObject; }                                                 \
  [[maybe_unused]] const VYNMetaObject* InterfaceClass::GetMetaObject() const { return MetaObject(); }                         \
  [[maybe_unused]] const char* InterfaceClass::IsA() const { return #InterfaceClass; }                                             \
  [[maybe_unused]] int InterfaceClass::IsAKindOf(const char* name) const { return MetaObject()->IsAKindOf(name) ? 1 : 0; }  \
  [[maybe_unused]] HRESULT InterfaceClass::QueryInterface(const IID& iid, void** out) {                                        \
    if (out != nullptr && iid == ClassId()) {                                                            \
      AddRef();                                                                                          \
      *out = static_cast<InterfaceClass*>(this);                                                         \
      return S_OK;                                                                                       \
    }                                                                                                    \
    return VYNBaseUnknown::QueryInterface(iid, out);                                                     \
  }                                                                                                     \
  VYN_REGISTER_AT_LOAD(InterfaceClass)

#define VYN_IMPLEMENT_INTERFACE(Interface, IidObject) VYN_IMPLEMENT_INTERFACE_IN(Interface, IidObject, "Morvane")

/// Interface table of a class that offers interfaces itself (single inheritance from the
/// interface) or through tear-off adapters; unknown identifiers go on to the base class.
///
///   VYN_INTERFACE_MAP_BEGIN(MyType)
///     VYN_INTERFACE_ENTRY(VYNIType)
///     VYN_INTERFACE_TEAROFF(VYNIAttributesDescription, MyTypeAttributes)
///   VYN_INTERFACE_MAP_END(VYNIType)
#define VYN_DECLARE_INTERFACE_MAP \
 public:                          \
  HRESULT QueryInterface(const IID& iid, void** out) override;

#define VYN_INTERFACE_MAP_BEGIN(Class)                        \
  [[maybe_unused]] HRESULT Class::QueryInterface(const IID& iid, void** out) { \
    if (out == nullptr) return E_INVALIDARG;                  \
    *out = nullptr;

#define VYN_INTERFACE_ENTRY(Interface)                   \
  if (iid == Interface::ClassId()) {                     \
    AddRef();                                            \
    *out = static_cast<Interface*>(this);                \
    return S_OK;                                         \
  }

#define VYN_INTERFACE_TEAROFF(Interface, Adapter)        \
  if (iid == Interface::ClassId()) {                     \
    *out = static_cast<Interface*>(new Adapter(this));   \
    return S_OK;                                         \
  }

#define VYN_INTERFACE_MAP_END(BaseClass)    \
  return BaseClass::QueryInterface(iid, out); \
  }

/// Base of adapters: offers interface `I` for an implementation object that it keeps alive.
/// Queries for other identifiers, the base identity included, go to the implementation.
template <class I>
class VYNAdapter : public I {
 public:
  explicit VYNAdapter(VYNBaseUnknown* implementation) : _impl(implementation) { _impl->AddRef(); }
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (out == nullptr) return E_INVALIDARG;
    if (iid == I::ClassId()) {
      this->AddRef();
      *out = static_cast<I*>(this);
      return S_OK;
    }
    return _impl->QueryInterface(iid, out);
  }
  VYNBaseUnknown* GetImpl(int level = 0) override { return _impl->GetImpl(level); }

 protected:
  ~VYNAdapter() override { _impl->Release(); }
  VYNBaseUnknown* _impl;
};

#endif
