#ifndef VYNUnicodeString_H
#define VYNUnicodeString_H

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

class VYNString;

/// One character of a `VYNUnicodeString`.
class VYNUnicodeChar {
 public:
  VYNUnicodeChar() = default;
  explicit VYNUnicodeChar(char32_t code) : _code(code) {}
  char32_t Code() const { return _code; }
  /// The one-byte form: the character itself when it is ASCII, 0 otherwise, so that no
  /// test against an ASCII character ever matches a character of another script.
  char ConvertToChar() const { return _code < 0x80 ? static_cast<char>(_code) : '\0'; }
  friend bool operator==(VYNUnicodeChar a, VYNUnicodeChar b) { return a._code == b._code; }

 private:
  char32_t _code = 0;
};

/// The host's Unicode string, with value semantics. Positions and lengths count characters
/// (code points) from 0: an accented letter, a CJK character or an emoji is one character.
/// Narrow text in and out is UTF-8; invalid UTF-8 input bytes become U+FFFD.
class VYNUnicodeString {
 public:
  VYNUnicodeString() = default;
  VYNUnicodeString(const char* utf8);          // NOLINT: literals convert implicitly
  VYNUnicodeString(std::string_view utf8);     // NOLINT
  VYNUnicodeString(const std::string& utf8);   // NOLINT
  VYNUnicodeString(const VYNString& narrow);   // NOLINT
  explicit VYNUnicodeString(std::u32string characters) : _chars(std::move(characters)) {}

  int GetLengthInChar() const { return static_cast<int>(_chars.size()); }
  bool IsEmpty() const { return _chars.empty(); }

  /// The character at `position`; the null character outside the string.
  VYNUnicodeChar operator[](int position) const;

  VYNUnicodeString& Append(const VYNUnicodeString& text);
  VYNUnicodeString& operator+=(const VYNUnicodeString& text) { return Append(text); }
  friend VYNUnicodeString operator+(VYNUnicodeString a, const VYNUnicodeString& b) { return a.Append(b); }
  friend VYNUnicodeString operator+(const char* a, const VYNUnicodeString& b) { return VYNUnicodeString(a).Append(b); }

  /// Inserts `text` before `position`, clamped to 0 and the length.
  VYNUnicodeString& Insert(int position, const VYNUnicodeString& text);
  /// The `length` characters from `start`, cut to what the string holds; "" when `start`
  /// is negative or beyond the end, or `length` is not positive.
  VYNUnicodeString SubString(int start, int length) const;

  /// Mode 1: the position of the first occurrence of `text` at or after `start` (a negative
  /// start counts as 0). Mode 2: a backward search whose `start` counts characters from the
  /// end: the last occurrence at or before position length - 1 - start. -1 when there is
  /// none, when `text` is empty, or for another mode.
  int SearchSubString(const VYNUnicodeString& text, int start = 0, int mode = 1) const;

  /// Replaces the first occurrence of `oldText`; answers its position, or -1 (and changes
  /// nothing) when there is none.
  int ReplaceSubString(const VYNUnicodeString& oldText, const VYNUnicodeString& newText);
  /// Replaces the `count` characters from `start` with `text`; answers 0, or -1 (and changes
  /// nothing) when the range does not lie inside the string.
  int ReplaceSubString(int start, int count, const VYNUnicodeString& text);

  /// UTF-8 form.
  std::string ConvertToChar() const;
  const std::u32string& Characters() const { return _chars; }

  friend bool operator==(const VYNUnicodeString& a, const VYNUnicodeString& b) { return a._chars == b._chars; }
  friend bool operator==(const VYNUnicodeString& a, const char* b) { return a == VYNUnicodeString(b); }
  /// Code-point order: the order of every sorted list.
  friend bool operator<(const VYNUnicodeString& a, const VYNUnicodeString& b) { return a._chars < b._chars; }

  friend std::ostream& operator<<(std::ostream& out, const VYNUnicodeString& s) { return out << s.ConvertToChar(); }

 private:
  std::u32string _chars;
};

// Not `noexcept` on purpose: the standard library's hash tables then keep each key's hash
// beside it, so that a lookup compares hashes before it compares strings and never hashes a
// stored key again.
template <>
struct std::hash<VYNUnicodeString> {
  std::size_t operator()(const VYNUnicodeString& s) const {
    return std::hash<std::u32string>()(s.Characters());
  }
};

/// The host's narrow string: control names, catalog names and message keys.
class VYNString {
 public:
  VYNString() = default;
  VYNString(const char* text) : _text(text ? text : "") {}  // NOLINT
  VYNString(std::string text) : _text(std::move(text)) {}   // NOLINT

  const char* CastToCharPtr() const { return _text.c_str(); }
  operator const char*() const { return _text.c_str(); }  // NOLINT
  const std::string& Str() const { return _text; }
  int GetLengthInByte() const { return static_cast<int>(_text.size()); }
  bool IsEmpty() const { return _text.empty(); }

  VYNString& Append(const VYNString& text) {
    _text += text._text;
    return *this;
  }
  friend VYNString operator+(VYNString a, const VYNString& b) { return a.Append(b); }

  friend bool operator==(const VYNString& a, const VYNString& b) { return a._text == b._text; }
  friend bool operator==(const VYNString& a, const char* b) { return a._text == (b ? b : ""); }
  friend bool operator<(const VYNString& a, const VYNString& b) { return a._text < b._text; }

 private:
  std::string _text;
};

#endif
