#include "VYNTextEscape.h"

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when it is not one
// (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut).
std::size_t SequenceLength(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

void AppendHex(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// Appends the escaped form of the character of `length` bytes at the start of `text`.
void AppendCharacter(std::string& out, std::string_view text, std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (length == 0) {
    AppendHex(out, lead);
    return;
  }
  if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {  // C1 controls
    AppendHex(out, lead);
    AppendHex(out, static_cast<unsigned char>(text[1]));
    return;
  }
  if (length > 1) {
    out.append(text.substr(0, length));
    return;
  }
  switch (lead) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\\': out += "\\\\"; return;
    case 0x1B: out += "\\e"; return;
    default: break;
  }
  if (lead < 0x20 || lead == 0x7F) {
    AppendHex(out, lead);
    return;
  }
  out += static_cast<char>(lead);
}

}  // namespace

std::string VYNEscapeText(std::string_view text) { return VYNEscapeExcerpt(text, text.size()); }

std::string VYNEscapeExcerpt(std::string_view text, std::size_t maxCharacters) {
  std::string out;
  out.reserve(text.size());
  std::size_t characters = 0;
  while (!text.empty()) {
    if (characters == maxCharacters) {
      out += "...";
      break;
    }
    const std::size_t length = SequenceLength(text);
    AppendCharacter(out, text, length);
    text.remove_prefix(length == 0 ? 1 : length);
    ++characters;
  }
  return out;
}
