#ifndef VYNMrvServices_H
#define VYNMrvServices_H

#include "VYNPymMethodDictionary.h"
#include "VYNUnicodeString.h"

/// Services of the literals editor for the code that pastes into formula editors.
class VYNMrvServices {
 public:
  /// The marker that a formula editor's insertion replaces by the caret.
  static const char* CaretMarker() { return "Mets_toi_la_petit_curseur"; }

  /// What a user wants pasted for a signature: a call that is ready to be completed.
  ///
  /// - A method (kind 2) is pasted after an object: "->" + Name + "(" + ")", with the caret
  ///   marker between the parentheses when the method takes arguments beyond its object
  ///   (ArgumentCount above 1), so that the caret lands where the first argument goes;
  ///   "->Area()" or "->Scale(Mets_toi_la_petit_curseur)".
  /// - A function (kinds 1 and 3): Name + "(" + ")", with the marker between the parentheses
  ///   when it takes any argument; "Sqrt(Mets_toi_la_petit_curseur)", "Now()".
  /// - A signature of any other kind: its Name alone.
  ///
  /// "" for a null handle and for a signature without a name. The text carries no trailing
  /// blank: callers add their own separator.
  static VYNUnicodeString GetStringToPasteInEditor(const VYNIPymSignature_var& signature);
};

#endif
