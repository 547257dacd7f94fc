/*
 * Holds text as one char32_t per code point, so positions and lengths count characters rather than
 * bytes. Constructors decode UTF-8 on the way in and ConvertToChar encodes it on the way out; the
 * editing methods in between work on code points alone. Bad positions are clamped or answered with
 * an empty value or -1.
 */
#include "VYNUnicodeString.h"

#include <algorithm>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Never fails: a byte that starts no valid sequence becomes U+FFFD and decoding resumes at the
// very next byte. The truncated pair E2 82 therefore gives two replacements.
std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      code = lead & 0x07;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // The sum is the index of the sequence's last byte, so the loop below cannot read past the
    // end.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {  // truncated sequence
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // The minimum is indexed by the number of continuation bytes: C0 80 decodes to 0, below 0x80,
    // and is refused.
    if (!valid || code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(code);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The reverse of decodeUtf8, with the same range limits: U+20AC takes the three-byte branch and
// gives E2 82 AC.
void encodeUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

// Null gives an empty text. A plain pointer is read up to its first NUL, whereas the overloads for
// std::string and std::string_view keep embedded ones.
VYNUnicodeString::VYNUnicodeString(const char* utf8) : _chars(utf8 ? decodeUtf8(utf8) : std::u32string()) {}
VYNUnicodeString::VYNUnicodeString(std::string_view utf8) : _chars(decodeUtf8(utf8)) {}
VYNUnicodeString::VYNUnicodeString(const std::string& utf8) : _chars(decodeUtf8(utf8)) {}
VYNUnicodeString::VYNUnicodeString(const VYNString& narrow) : _chars(decodeUtf8(narrow.Str())) {}

VYNUnicodeChar VYNUnicodeString::operator[](int position) const {
  // An index out of range gives a default character instead of undefined access.
  if (position < 0 || position >= GetLengthInChar()) return VYNUnicodeChar();
  return VYNUnicodeChar(_chars[static_cast<std::size_t>(position)]);
}

VYNUnicodeString& VYNUnicodeString::Append(const VYNUnicodeString& text) {
  _chars += text._chars;
  return *this;
}

VYNUnicodeString& VYNUnicodeString::Insert(int position, const VYNUnicodeString& text) {
  // A negative position inserts at the front, one past the end appends.
  const int at = std::clamp(position, 0, GetLengthInChar());
  _chars.insert(static_cast<std::size_t>(at), text._chars);
  return *this;
}

VYNUnicodeString VYNUnicodeString::SubString(int start, int length) const {
  if (start < 0 || start >= GetLengthInChar() || length <= 0) return VYNUnicodeString();
  // A length beyond the end is cut by substr: start 1, length 10 of "abc" gives "bc".
  return VYNUnicodeString(_chars.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
}

int VYNUnicodeString::SearchSubString(const VYNUnicodeString& text, int start, int mode) const {
  // An empty text counts as not found, although the standard find would report a match.
  if (text._chars.empty()) return -1;
  if (mode == 1) {
    const int from = std::max(start, 0);
    if (from > GetLengthInChar()) return -1;
    const auto found = _chars.find(text._chars, static_cast<std::size_t>(from));
    return found == std::u32string::npos ? -1 : static_cast<int>(found);
  }
  if (mode == 2) {
    // Mode 2 searches backwards, with start counted from the end; last is the latest position
    // where a match may begin. For "abc" in "abcabc", start 0 gives last 5 and finds 3, start 3
    // gives last 2 and finds 0.
    const int last = GetLengthInChar() - 1 - start;
    if (last < 0) return -1;
    const auto found = _chars.rfind(text._chars, static_cast<std::size_t>(last));
    return found == std::u32string::npos ? -1 : static_cast<int>(found);
  }
  return -1;
}

// Replaces the first occurrence only and returns where it was.
int VYNUnicodeString::ReplaceSubString(const VYNUnicodeString& oldText, const VYNUnicodeString& newText) {
  const int position = SearchSubString(oldText, 0, 1);
  if (position < 0) return -1;
  _chars.replace(static_cast<std::size_t>(position), oldText._chars.size(), newText._chars);
  return position;
}

int VYNUnicodeString::ReplaceSubString(int start, int count, const VYNUnicodeString& text) {
  // Comparing count with what remains after start avoids the overflow that start + count could
  // cause. A start equal to the length is accepted with count 0 and appends.
  if (start < 0 || count < 0 || start > GetLengthInChar() || count > GetLengthInChar() - start) return -1;
  _chars.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(count), text._chars);
  return 0;
}

std::string VYNUnicodeString::ConvertToChar() const {
  std::string out;
  out.reserve(_chars.size());
  for (char32_t code : _chars) encodeUtf8(code, out);
  return out;
}
