#include "VYNUnicodeString.h"

#include <algorithm>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8 by the well-formed sequences of the Unicode standard (table 3-7). Each
// maximal subpart of an ill-formed sequence becomes one U+FFFD: a lead byte and the
// continuation bytes that may follow it, cut short, are one replacement, and decoding goes on
// at the byte that cut it short.
std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the lead
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      code = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      code = lead & 0x07;
      if (lead == 0xF0) low = 0x90;   // no overlong forms
      if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      out.push_back(kReplacement);  // a continuation byte, C0, C1 or F5..FF
      ++i;
      continue;
    }
    std::size_t next = i + 1;
    int taken = 0;
    for (; taken < extra && next < text.size(); ++taken, ++next) {
      const auto byte = static_cast<unsigned char>(text[next]);
      if (byte < low || byte > high) break;
      code = (code << 6) | (byte & 0x3F);
      low = 0x80;
      high = 0xBF;
    }
    out.push_back(taken == extra ? code : kReplacement);
    i = next;
  }
  return out;
}

void encodeUtf8(char32_t code, std::string& out) {
  // A string made from code points may hold values that are no characters: surrogates and
  // values past U+10FFFF have no UTF-8 form, so they go out as U+FFFD.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacement;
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

VYNUnicodeString::VYNUnicodeString(const char* utf8) : _chars(utf8 ? decodeUtf8(utf8) : std::u32string()) {}
VYNUnicodeString::VYNUnicodeString(std::string_view utf8) : _chars(decodeUtf8(utf8)) {}
VYNUnicodeString::VYNUnicodeString(const std::string& utf8) : _chars(decodeUtf8(utf8)) {}
VYNUnicodeString::VYNUnicodeString(const VYNString& narrow) : _chars(decodeUtf8(narrow.Str())) {}

VYNUnicodeChar VYNUnicodeString::operator[](int position) const {
  if (position < 0 || position >= GetLengthInChar()) return VYNUnicodeChar();
  return VYNUnicodeChar(_chars[static_cast<std::size_t>(position)]);
}

VYNUnicodeString& VYNUnicodeString::Append(const VYNUnicodeString& text) {
  _chars += text._chars;
  return *this;
}

VYNUnicodeString& VYNUnicodeString::Insert(int position, const VYNUnicodeString& text) {
  const int at = std::clamp(position, 0, GetLengthInChar());
  _chars.insert(static_cast<std::size_t>(at), text._chars);
  return *this;
}

VYNUnicodeString VYNUnicodeString::SubString(int start, int length) const {
  if (start < 0 || start >= GetLengthInChar() || length <= 0) return VYNUnicodeString();
  return VYNUnicodeString(_chars.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
}

int VYNUnicodeString::SearchSubString(const VYNUnicodeString& text, int start, int mode) const {
  if (text._chars.empty()) return -1;
  if (mode == 1) {
    const int from = std::max(start, 0);
    if (from > GetLengthInChar()) return -1;
    const auto found = _chars.find(text._chars, static_cast<std::size_t>(from));
    return found == std::u32string::npos ? -1 : static_cast<int>(found);
  }
  if (mode == 2) {
    // In 64 bits: a start far from 0 must not overflow.
    const long long last = static_cast<long long>(GetLengthInChar()) - 1 - start;
    if (last < 0) return -1;
    const auto found = _chars.rfind(text._chars, static_cast<std::size_t>(last));
    return found == std::u32string::npos ? -1 : static_cast<int>(found);
  }
  return -1;
}

int VYNUnicodeString::ReplaceSubString(const VYNUnicodeString& oldText, const VYNUnicodeString& newText) {
  const int position = SearchSubString(oldText, 0, 1);
  if (position < 0) return -1;
  _chars.replace(static_cast<std::size_t>(position), oldText._chars.size(), newText._chars);
  return position;
}

int VYNUnicodeString::ReplaceSubString(int start, int count, const VYNUnicodeString& text) {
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
