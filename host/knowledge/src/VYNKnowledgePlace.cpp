#include "VYNKnowledgePlace.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include "VYNFileBeneath.h"
#include "VYNKnowledgeBaseData.h"
#include "VYNTextEscape.h"

namespace vynkb {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRoot = "(root)";
constexpr std::string_view kWarning = "warning: ";

// A catalog key as the loader's lines quote it.
std::string quoteKey(std::string_view key) {
  std::string quoted = "\"";
  for (char c : VYNEscapeText(key)) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
  return quoted + "\"";
}

// One step of a place: a member by name, a catalog key as quoted, or an element by index.
struct Step {
  enum class Kind { Member, QuotedKey, Element } kind = Kind::Member;
  std::string name;
  std::size_t index = 0;
};

std::optional<std::vector<Step>> parsePlace(std::string_view place) {
  std::vector<Step> steps;
  if (place == kRoot) return steps;
  if (place.starts_with('"')) {
    steps.push_back({Step::Kind::QuotedKey, std::string(place), 0});
    return steps;
  }
  std::size_t at = 0;
  while (at < place.size()) {
    if (place[at] == '[') {
      const std::size_t close = place.find(']', at);
      if (close == std::string_view::npos || close == at + 1) return std::nullopt;
      std::size_t index = 0;
      for (std::size_t d = at + 1; d < close; ++d) {
        if (place[d] < '0' || place[d] > '9' || index > SIZE_MAX / 10 - 10) return std::nullopt;
        index = index * 10 + static_cast<std::size_t>(place[d] - '0');
      }
      steps.push_back({Step::Kind::Element, {}, index});
      at = close + 1;
      continue;
    }
    if (place[at] == '.') ++at;
    const std::size_t end = place.find_first_of(".[", at);
    const std::string_view name = place.substr(at, end == std::string_view::npos ? place.size() - at : end - at);
    if (name.empty()) return std::nullopt;
    steps.push_back({Step::Kind::Member, std::string(name), 0});
    at = end == std::string_view::npos ? place.size() : end;
  }
  return steps;
}

void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Walks JSON text without building it; stops at the first thing that is not JSON. Nesting is
// walked with an explicit depth count, so a deep file cannot exhaust the stack.
class Walker {
 public:
  explicit Walker(std::string_view text) : _text(text) {}

  std::size_t At() const { return _at; }
  void Seek(std::size_t at) { _at = at; }
  bool AtEnd() const { return _at >= _text.size(); }
  char Peek() const { return AtEnd() ? '\0' : _text[_at]; }

  void Space() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++_at;
  }

  bool Take(char c) {
    Space();
    if (Peek() != c) return false;
    ++_at;
    return true;
  }

  // A string at the current place, decoded into `out`.
  bool String(std::string& out) {
    out.clear();
    if (Peek() != '"') return false;
    ++_at;
    while (!AtEnd()) {
      const char c = _text[_at++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (AtEnd()) return false;
      const char e = _text[_at++];
      switch (e) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t code = 0;
          if (!Hex4(code)) return false;
          if (code >= 0xD800 && code < 0xDC00 && _text.substr(_at, 2) == "\\u") {
            _at += 2;
            std::uint32_t low = 0;
            if (!Hex4(low)) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(out, code);
          break;
        }
        default: out += e; break;
      }
    }
    return false;
  }

  // Skips the value at the current place (after white space).
  bool SkipValue() {
    std::string ignored;
    // The containers open around the current place: '{' or '['.
    std::vector<char> open;
    do {
      Space();
      const char c = Peek();
      if (c == '{' || c == '[') {
        ++_at;
        Space();
        if (Peek() != (c == '{' ? '}' : ']')) {
          open.push_back(c);
          if (c == '{' && (!String(ignored) || !Take(':'))) return false;
          continue;
        }
        ++_at;
      } else if (c == '"') {
        if (!String(ignored)) return false;
      } else {
        const std::size_t start = _at;
        while (!AtEnd() && std::string_view(",]} \t\r\n").find(Peek()) == std::string_view::npos) ++_at;
        if (_at == start) return false;
      }
      // After a value: the next member or element, or the end of one or more containers.
      while (!open.empty()) {
        Space();
        if (Peek() == ',') {
          ++_at;
          if (open.back() == '{') {
            Space();
            if (!String(ignored) || !Take(':')) return false;
          }
          break;
        }
        if (Peek() != (open.back() == '{' ? '}' : ']')) return false;
        ++_at;
        open.pop_back();
      }
    } while (!open.empty());
    return true;
  }

 private:
  bool Hex4(std::uint32_t& code) {
    if (_at + 4 > _text.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = _text[_at++];
      code <<= 4;
      if (h >= '0' && h <= '9') code |= static_cast<std::uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') code |= static_cast<std::uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') code |= static_cast<std::uint32_t>(h - 'A' + 10);
      else return false;
    }
    return true;
  }

  std::string_view _text;
  std::size_t _at = 0;
};

// The offset of the deepest step of `steps` that the text holds, from the value at the
// walker's place.
std::size_t locate(Walker& walker, const std::vector<Step>& steps, std::size_t found) {
  for (const Step& step : steps) {
    walker.Space();
    if (step.kind == Step::Kind::Element) {
      if (!walker.Take('[')) return found;
      bool there = false;
      for (std::size_t i = 0;; ++i) {
        walker.Space();
        if (walker.Peek() == ']') break;
        if (i == step.index) {
          there = true;
          break;
        }
        if (!walker.SkipValue() || !walker.Take(',')) break;
      }
      if (!there) return found;
      found = walker.At();
      continue;
    }
    if (!walker.Take('{')) return found;
    std::optional<std::size_t> key;
    std::size_t value = 0;
    walker.Space();
    if (walker.Peek() != '}') {
      for (;;) {
        walker.Space();
        const std::size_t keyAt = walker.At();
        std::string name;
        if (!walker.String(name) || !walker.Take(':')) break;
        walker.Space();
        const bool same = step.kind == Step::Kind::Member ? name == step.name : quoteKey(name) == step.name;
        // The last of repeated names is the one the loader keeps.
        if (same) {
          key = keyAt;
          value = walker.At();
        }
        if (!walker.SkipValue() || !walker.Take(',')) break;
      }
    }
    if (!key) return found;
    found = *key;
    walker.Seek(value);
  }
  return found;
}

void lineAndColumn(std::string_view text, std::size_t offset, int& line, int& column) {
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++column;
    }
  }
}

// "... at line 3, column 14: ..." in a parser's message.
bool parserPosition(std::string_view what, int& line, int& column) {
  constexpr std::string_view kAtLine = "at line ";
  const std::size_t at = what.find(kAtLine);
  if (at == std::string_view::npos) return false;
  int numbers[2] = {0, 0};
  std::size_t i = at + kAtLine.size();
  for (int n = 0; n < 2; ++n) {
    const std::size_t start = i;
    while (i < what.size() && what[i] >= '0' && what[i] <= '9' && numbers[n] < 100000000)
      numbers[n] = numbers[n] * 10 + (what[i++] - '0');
    if (i == start) return false;
    if (n == 0) {
      constexpr std::string_view kColumn = ", column ";
      if (what.substr(i, kColumn.size()) != kColumn) return false;
      i += kColumn.size();
    }
  }
  line = numbers[0];
  column = numbers[1];
  return true;
}

// The end of a place at the start of `text`: a quoted key with its escapes, or up to ": ".
std::size_t placeEnd(std::string_view text) {
  if (!text.starts_with('"')) return text.find(": ");
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (text[i] == '"') return text.substr(i + 1).starts_with(": ") ? i + 1 : std::string_view::npos;
  }
  return std::string_view::npos;
}

// The file opened below the knowledge base's folder, as the loader opens it: a link that
// leads out of it is never followed.
std::optional<std::string> readFile(const fs::path& folder, const std::string& file) {
  VYNBeneathProblem problem = VYNBeneathProblem::None;
  const std::optional<VYNFolderBeneath> base = VYNFolderBeneath::Open(folder, problem);
  if (!base) return std::nullopt;
  return base->ReadFile(file, std::max(CurrentLimits().maxFileBytes, CurrentLimits().maxCatalogBytes), problem);
}

}  // namespace

bool FindJsonPlace(std::string_view text, std::string_view path, int& line, int& column) {
  line = 0;
  column = 0;
  Walker walker(text);
  walker.Space();
  if (walker.AtEnd()) return false;
  const std::size_t root = walker.At();
  const std::optional<std::vector<Step>> steps = parsePlace(path);
  const std::size_t found = steps ? locate(walker, *steps, root) : root;
  lineAndColumn(text, found, line, column);
  return true;
}

ProblemPlace LocateProblem(const fs::path& folder, std::string_view problem) {
  ProblemPlace located;
  const std::size_t fileEnd = problem.find(": ");
  const std::size_t placeLength = fileEnd == std::string_view::npos ? std::string_view::npos : placeEnd(problem.substr(fileEnd + 2));
  if (placeLength == std::string_view::npos) {
    located.what = std::string(problem);
    return located;
  }
  located.file = std::string(problem.substr(0, fileEnd));
  located.place = std::string(problem.substr(fileEnd + 2, placeLength));
  std::string_view what = problem.substr(fileEnd + 2 + placeLength + 2);
  located.warning = what.starts_with(kWarning);
  if (located.warning) what.remove_prefix(kWarning.size());
  located.what = std::string(what);
  if (located.file == ".") return located;
  if (located.place == kRoot && parserPosition(what, located.line, located.column)) return located;
  const std::optional<std::string> text = readFile(folder, located.file);
  if (text) FindJsonPlace(*text, located.place, located.line, located.column);
  return located;
}

}  // namespace vynkb
