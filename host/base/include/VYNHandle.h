#ifndef VYNHandle_H
#define VYNHandle_H

#include <stdexcept>
#include <utility>

#include "VYNBaseUnknown.h"

/// The host's null-handle error, raised by a call through a handle that holds nothing
/// (or, for a class handle, an object of another class).
class VYNNullVarError : public std::logic_error {
 public:
  VYNNullVarError() : std::logic_error("call through a null handle") {}
};

[[noreturn]] void ThrowErrorNullVar();

/// Handle of a class: it accepts any object (it asks only for the base identity) and checks
/// the class when an operation is called through it. Callers that need a particular class
/// test `IsAKindOf` first.
///
/// Ownership: making a handle from an object adds a reference; destroying or reassigning it
/// drops one. A raw pointer that already carries the caller's reference (a factory result)
/// is taken over without a second reference by `Adopt`:
///
///   VYNLQBrowserDictionnary_var dictionary = VYNLQBrowserDictionnary_var::Adopt(factory->getVYNLQBrowserDictionnary(...));
template <class T>
class VYNClassVar {
 public:
  VYNClassVar() = default;
  VYNClassVar(VYNBaseUnknown* object) : _object(object) {  // NOLINT: handles convert implicitly
    if (_object) _object->AddRef();
  }
  VYNClassVar(const VYNClassVar& other) : VYNClassVar(other._object) {}
  template <class U>
  VYNClassVar(const VYNClassVar<U>& other) : VYNClassVar(other.Get()) {}  // NOLINT
  VYNClassVar(VYNClassVar&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
  ~VYNClassVar() {
    if (_object) _object->Release();
  }

  VYNClassVar& operator=(VYNBaseUnknown* object) {
    if (object) object->AddRef();
    VYNBaseUnknown* old = std::exchange(_object, object);
    if (old) old->Release();
    return *this;
  }
  VYNClassVar& operator=(const VYNClassVar& other) { return *this = other._object; }
  template <class U>
  VYNClassVar& operator=(const VYNClassVar<U>& other) {
    return *this = other.Get();
  }
  VYNClassVar& operator=(VYNClassVar&& other) noexcept {
    if (this != &other) {
      VYNBaseUnknown* old = std::exchange(_object, std::exchange(other._object, nullptr));
      if (old) old->Release();
    }
    return *this;
  }

  /// Takes over a reference that the caller already owns.
  static VYNClassVar Adopt(VYNBaseUnknown* object) {
    VYNClassVar handle;
    handle._object = object;
    return handle;
  }

  T* operator->() const {
    T* object = dynamic_cast<T*>(_object);
    if (object == nullptr) ThrowErrorNullVar();
    return object;
  }
  /// The object as `T`, or null when the handle is null or holds another class.
  operator T*() const { return dynamic_cast<T*>(_object); }  // NOLINT
  int operator!() const { return _object == nullptr ? 1 : 0; }
  bool IsNull() const { return _object == nullptr; }
  VYNBaseUnknown* Get() const { return _object; }

  friend bool operator==(const VYNClassVar& a, const VYNClassVar& b) { return a._object == b._object; }

 private:
  VYNBaseUnknown* _object = nullptr;
};

/// Handle of an interface: assigning an object queries it for the interface and leaves the
/// handle null when the object refuses.
template <class I>
class VYNInterfaceVar {
 public:
  VYNInterfaceVar() = default;
  VYNInterfaceVar(VYNBaseUnknown* object) : _interface(Query(object)) {}  // NOLINT
  VYNInterfaceVar(const VYNInterfaceVar& other) : _interface(other._interface) {
    if (_interface) _interface->AddRef();
  }
  template <class U>
  VYNInterfaceVar(const VYNInterfaceVar<U>& other) : _interface(Query(other.Get())) {}  // NOLINT
  template <class U>
  VYNInterfaceVar(const VYNClassVar<U>& other) : _interface(Query(other.Get())) {}  // NOLINT
  VYNInterfaceVar(VYNInterfaceVar&& other) noexcept : _interface(std::exchange(other._interface, nullptr)) {}
  ~VYNInterfaceVar() {
    if (_interface) _interface->Release();
  }

  VYNInterfaceVar& operator=(VYNBaseUnknown* object) {
    I* fresh = Query(object);
    I* old = std::exchange(_interface, fresh);
    if (old) old->Release();
    return *this;
  }
  VYNInterfaceVar& operator=(const VYNInterfaceVar& other) {
    if (other._interface) other._interface->AddRef();
    I* old = std::exchange(_interface, other._interface);
    if (old) old->Release();
    return *this;
  }
  template <class U>
  VYNInterfaceVar& operator=(const VYNInterfaceVar<U>& other) {
    return *this = static_cast<VYNBaseUnknown*>(other.Get());
  }
  template <class U>
  VYNInterfaceVar& operator=(const VYNClassVar<U>& other) {
    return *this = other.Get();
  }
  VYNInterfaceVar& operator=(VYNInterfaceVar&& other) noexcept {
    if (this != &other) {
      I* old = std::exchange(_interface, std::exchange(other._interface, nullptr));
      if (old) old->Release();
    }
    return *this;
  }

  /// Takes over a reference on the interface that the caller already owns.
  static VYNInterfaceVar Adopt(I* object) {
    VYNInterfaceVar handle;
    handle._interface = object;
    return handle;
  }

  I* operator->() const {
    if (_interface == nullptr) ThrowErrorNullVar();
    return _interface;
  }
  operator I*() const { return _interface; }  // NOLINT
  int operator!() const { return _interface == nullptr ? 1 : 0; }
  bool IsNull() const { return _interface == nullptr; }
  I* Get() const { return _interface; }

  friend bool operator==(const VYNInterfaceVar& a, const VYNInterfaceVar& b) { return a._interface == b._interface; }

 private:
  static I* Query(VYNBaseUnknown* object) {
    if (object == nullptr) return nullptr;
    void* out = nullptr;
    if (FAILED(object->QueryInterface(I::ClassId(), &out))) return nullptr;
    return static_cast<I*>(out);
  }

  I* _interface = nullptr;
};

using VYNBaseUnknown_var = VYNClassVar<VYNBaseUnknown>;

#endif
