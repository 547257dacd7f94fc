/*
 * Builds the text to paste from a signature's name, kind and argument count, placing the caret
 * marker only where arguments remain to be typed.
 */
#include "VYNMrvServices.h"

VYNUnicodeString VYNMrvServices::GetStringToPasteInEditor(const VYNIPymSignature_var& signature) {
  if (!signature) return {};
  const VYNUnicodeString name = signature->Name();
  if (name.IsEmpty()) return {};
  const int kind = signature->Kind();
  const int arguments = signature->ArgumentCount();
  // A method's object counts as an argument, hence 1 here and 0 for functions.
  if (kind == VYNPymSignatureKind::Method) return "->" + name + "(" + (arguments > 1 ? CaretMarker() : "") + ")";
  if (kind == VYNPymSignatureKind::Function || kind == VYNPymSignatureKind::OtherFunction)
    return name + "(" + (arguments > 0 ? CaretMarker() : "") + ")";
  return name;
}
