/*
 * Keeps a text as whole characters beside a table of line starts, and uses the table to turn line
 * and UTF-16 positions into character offsets and back. An edit yields a new object, so the table
 * always comes from the text it belongs to.
 */
#include "VYNLspText.h"

#include <algorithm>

VYNLspText::VYNLspText(const std::string& utf8) : _text(utf8) {
  const std::u32string& chars = _text.Characters();
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // Steps onto the "\n" so that the pair ends one line: "a\r\nb" has starts 0 and 3.
    if (chars[i] == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
    if (chars[i] == U'\n' || chars[i] == U'\r') _lineStarts.push_back(static_cast<int>(i + 1));
  }
}

int VYNLspText::Offset(VYNLspPosition position) const {
  const std::u32string& chars = _text.Characters();
  const int size = static_cast<int>(chars.size());
  if (position.line < 0) return 0;
  if (position.line >= static_cast<int>(_lineStarts.size())) return size;
  int at = _lineStarts[static_cast<std::size_t>(position.line)];
  int units = 0;
  while (at < size && chars[at] != U'\n' && chars[at] != U'\r') {
    // Characters above 0xFFFF take two UTF-16 units.
    const int width = chars[at] > 0xFFFF ? 2 : 1;
    if (units + width > position.character) break;
    units += width;
    ++at;
  }
  return at;
}

VYNLspPosition VYNLspText::Position(int offset) const {
  const std::u32string& chars = _text.Characters();
  offset = std::clamp(offset, 0, static_cast<int>(chars.size()));
  // The table starts with 0 and the offset is not negative, so there is a start to step back to.
  const auto line = std::upper_bound(_lineStarts.begin(), _lineStarts.end(), offset) - 1;
  VYNLspPosition position{static_cast<int>(line - _lineStarts.begin()), 0};
  for (int at = *line; at < offset; ++at) position.character += chars[at] > 0xFFFF ? 2 : 1;
  return position;
}

VYNLspText VYNLspText::Replaced(int start, int end, const std::string& utf8) const {
  const int size = _text.GetLengthInChar();
  start = std::clamp(start, 0, size);
  // A reversed range becomes an insertion at `start`.
  end = std::clamp(end, start, size);
  return VYNLspText(_text.SubString(0, start).ConvertToChar() + utf8 + _text.SubString(end, size - end).ConvertToChar());
}
