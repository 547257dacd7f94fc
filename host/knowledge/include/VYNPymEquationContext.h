#ifndef VYNPymEquationContext_H
#define VYNPymEquationContext_H

#include "VYNBaseUnknown.h"
#include "VYNHandle.h"
#include "VYNListTypes.h"
#include "VYNUnicodeString.h"

extern const IID IID_VYNIPymMagnitude;
extern const IID IID_VYNIPymUnit;

/// A unit of a magnitude, such as "mm".
class VYNIPymUnit : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  virtual VYNUnicodeString Name() const = 0;
};

using VYNIPymUnit_var = VYNInterfaceVar<VYNIPymUnit>;

/// A physical magnitude, such as "LENGTH", and its units.
class VYNIPymMagnitude : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  virtual VYNUnicodeString Name() const = 0;
  /// Appends the units in declaration order; each offers `VYNIPymUnit`.
  virtual HRESULT Units(VYNListValVYNBaseUnknown_var& out) = 0;
};

using VYNIPymMagnitude_var = VYNInterfaceVar<VYNIPymMagnitude>;

/// The magnitudes of the open knowledge base. Owned by the knowledge base like
/// `VYNPymMethodDictionary`, with the same rules for the pointer.
class VYNPymEquationDictionary : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
 public:
  /// Appends every magnitude in declaration order; each offers `VYNIPymMagnitude`.
  virtual HRESULT Magnitudes(VYNListValVYNBaseUnknown_var& out) = 0;
};

/// Entry point of the equation services.
class VYNPymEquationContext {
 public:
  /// The magnitude dictionary of the open knowledge base, or null when none is open.
  static VYNPymEquationDictionary* GetDictionary();
};

#endif
