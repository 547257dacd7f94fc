#ifndef VYNPymMethodDictionary_H
#define VYNPymMethodDictionary_H

#include "VYNBaseUnknown.h"
#include "VYNHandle.h"
#include "VYNIType.h"
#include "VYNListTypes.h"
#include "VYNUnicodeString.h"

extern const IID IID_VYNIPymArg;

/// Kinds of signatures (`VYNIPymSignature::Kind`).
namespace VYNPymSignatureKind {
/// A function of a package.
constexpr int Function = 1;
/// A method: called on an object, which is its first argument.
constexpr int Method = 2;
/// A function too, of the host's second kind of functions.
constexpr int OtherFunction = 3;
}  // namespace VYNPymSignatureKind

/// The bits of a signature's flag byte of which one must be set for the signature to be listed.
constexpr unsigned char VYNPymSignatureListedFlags = 0xC0;
extern const IID IID_VYNIPymSignature;
extern const IID IID_VYNIPymParm;

namespace VYNPym {

/// The knowledge language's boolean: an integer that is 0 for false.
class Boolean {
 public:
  explicit Boolean(int v = 0) : _value(v) {}
  int Value() const { return _value; }
  operator int() const { return _value; }  // NOLINT: used as a condition

 private:
  int _value;
};

}  // namespace VYNPym

/// One argument of a signature.
class VYNIPymArg : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  /// The argument's type; null once the knowledge base that declared it is closed.
  virtual VYNIType_var Type() const = 0;
};

using VYNIPymArg_var = VYNInterfaceVar<VYNIPymArg>;

/// A function or method of a package.
class VYNIPymSignature : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  virtual VYNUnicodeString Name() const = 0;
  /// The signature as users read it, such as "Sqrt(x: Real): Real".
  virtual VYNUnicodeString Text() const = 0;
  virtual int Kind() const = 0;
  virtual int ArgumentCount() const = 0;
  /// Appends one `VYNIPymArg` per argument in order (a method's object first); position 1
  /// holds the first argument.
  virtual HRESULT Arguments(VYNListValVYNBaseUnknown_var& out) const = 0;
  virtual VYNPym::Boolean Availability() const = 0;
  virtual unsigned char Flags() const = 0;
};

using VYNIPymSignature_var = VYNInterfaceVar<VYNIPymSignature>;

/// A named constant of the knowledge language.
class VYNIPymParm : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  virtual VYNUnicodeString Name() const = 0;
};

using VYNIPymParm_var = VYNInterfaceVar<VYNIPymParm>;

/// Every signature and constant of the open knowledge base.
///
/// The dictionary belongs to the open knowledge base: the pointer that `GetMethodDictionary`
/// answers carries no reference and stays valid until the knowledge base is closed; a caller
/// that keeps it longer takes a reference. A dictionary outliving its knowledge base answers
/// E_FAIL and lists nothing.
class VYNPymMethodDictionary : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
 public:
  /// The dictionary of the open knowledge base, or null when none is open.
  static VYNPymMethodDictionary* GetMethodDictionary();

  /// Appends every signature of every package, package by package in declaration order;
  /// each offers `VYNIPymSignature`.
  virtual HRESULT Methods(VYNListValVYNBaseUnknown_var& out) = 0;
  /// Appends every constant in declaration order; each offers `VYNIPymParm`.
  virtual HRESULT Constants(VYNListValVYNBaseUnknown_var& out) = 0;
};

/// Helpers of the knowledge language's runtime.
class VYNPymContext {
 public:
  /// The integer that `text` starts with: leading white space, an optional sign, then decimal
  /// digits; whatever follows the digits is ignored. Answers 0 for null or for text that does
  /// not start that way, and saturates at the limits of int instead of overflowing.
  static int AtoI(const char* text);
};

#endif
