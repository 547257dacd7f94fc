#ifndef VYNLspText_H
#define VYNLspText_H

// A document of the language server: its text as characters, and the protocol's positions
// (lines, and UTF-16 code units within a line) turned into characters and back.

#include <string>
#include <vector>

#include "VYNUnicodeString.h"

struct VYNLspPosition {
  int line = 0;
  int character = 0;  ///< UTF-16 code units from the start of the line
};

class VYNLspText {
 public:
  VYNLspText() = default;
  explicit VYNLspText(const std::string& utf8);

  const VYNUnicodeString& Text() const { return _text; }
  /// The character at a position; a line past the end is the end of the text, a character
  /// past the end of its line is that line's end, and one inside a surrogate pair is the
  /// character it belongs to.
  int Offset(VYNLspPosition position) const;
  /// The position of a character (clamped to the text).
  VYNLspPosition Position(int offset) const;
  /// The text with the characters [start, end) replaced by `utf8`.
  VYNLspText Replaced(int start, int end, const std::string& utf8) const;

 private:
  VYNUnicodeString _text;
  std::vector<int> _lineStarts{0};  ///< the first character of each line ("\n", "\r\n" and "\r" end lines)
};

#endif
