#include "VYNMrvServices.h"

VYNUnicodeString VYNMrvServices::GetStringToPasteInEditor(const VYNIPymSignature_var& signature) {
  if (!signature) return {};
  const VYNUnicodeString name = signature->Name();
  if (name.IsEmpty()) return {};
  const int kind = signature->Kind();
  const int arguments = signature->ArgumentCount();
  if (kind == 2) return "->" + name + "(" + (arguments > 1 ? CaretMarker() : "") + ")";
  if (kind == 1 || kind == 3) return name + "(" + (arguments > 0 ? CaretMarker() : "") + ")";
  return name;
}
