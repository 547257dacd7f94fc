#include "VYNKnowledgePlace.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <utility>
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

// A JSON text with what was learnt while walking it: where the elements of each array and
// the members of each object start, and the line and column at regular offsets. The first
// place looked for walks the containers on its way once; a later place in the same
// containers reads them from here, so many places of one large file cost about one walk.
class JsonPlaces {
 public:
  explicit JsonPlaces(std::string_view text) : _text(text) {}

  // The line and column of the deepest step of `path` that the text holds; false when the
  // text holds no JSON value at all.
  bool Find(std::string_view path, int& line, int& column) {
    line = 0;
    column = 0;
    Walker walker(_text);
    walker.Space();
    if (walker.AtEnd()) return false;
    const std::size_t root = walker.At();
    const std::optional<std::vector<Step>> steps = parsePlace(path);
    lineAndColumn(steps ? locate(walker, *steps, root) : root, line, column);
    return true;
  }

 private:
  struct Member {
    std::size_t key = 0;    // where its name starts
    std::size_t value = 0;  // where its value starts
  };
  struct Members {
    std::unordered_map<std::string, Member> byName;  // the last of repeated names
    std::optional<std::unordered_map<std::string, Member>> byQuotedKey;
  };
  struct Count {
    int line = 1;
    int column = 1;
  };

  // The offsets of the elements of the array whose '[' is at the walker's place, up to the
  // first thing that is not JSON.
  const std::vector<std::size_t>& elements(Walker& walker) {
    const auto [it, added] = _elements.try_emplace(walker.At());
    if (!added) return it->second;
    walker.Take('[');
    for (;;) {
      walker.Space();
      if (walker.Peek() == ']') break;
      it->second.push_back(walker.At());
      if (!walker.SkipValue() || !walker.Take(',')) break;
    }
    return it->second;
  }

  // The members of the object whose '{' is at the walker's place, up to the first thing that
  // is not JSON.
  Members& members(Walker& walker) {
    const auto [it, added] = _members.try_emplace(walker.At());
    if (!added) return it->second;
    walker.Take('{');
    walker.Space();
    if (walker.Peek() == '}') return it->second;
    for (;;) {
      walker.Space();
      const std::size_t keyAt = walker.At();
      std::string name;
      if (!walker.String(name) || !walker.Take(':')) break;
      walker.Space();
      it->second.byName[name] = {keyAt, walker.At()};
      if (!walker.SkipValue() || !walker.Take(',')) break;
    }
    return it->second;
  }

  // A member named as a catalog key is quoted: names that quote alike mean the last of them.
  static const Member* quoted(Members& members, const std::string& key) {
    if (!members.byQuotedKey) {
      members.byQuotedKey.emplace();
      for (const auto& [name, member] : members.byName) {
        const auto [it, added] = members.byQuotedKey->try_emplace(quoteKey(name), member);
        if (!added && member.key > it->second.key) it->second = member;
      }
    }
    const auto it = members.byQuotedKey->find(key);
    return it == members.byQuotedKey->end() ? nullptr : &it->second;
  }

  // The offset of the deepest step of `steps` that the text holds, from the value at the
  // walker's place.
  std::size_t locate(Walker& walker, const std::vector<Step>& steps, std::size_t found) {
    for (const Step& step : steps) {
      walker.Space();
      if (step.kind == Step::Kind::Element) {
        if (walker.Peek() != '[') return found;
        const std::vector<std::size_t>& all = elements(walker);
        if (step.index >= all.size()) return found;
        found = all[step.index];
        walker.Seek(found);
        continue;
      }
      if (walker.Peek() != '{') return found;
      Members& all = members(walker);
      const Member* member = nullptr;
      if (step.kind == Step::Kind::Member) {
        const auto it = all.byName.find(step.name);
        if (it != all.byName.end()) member = &it->second;
      } else {
        member = quoted(all, step.name);
      }
      if (member == nullptr) return found;
      found = member->key;
      walker.Seek(member->value);
    }
    return found;
  }

  // Lines and columns from 1, columns counting characters (the bytes that start one), read
  // on from the nearest offset already counted.
  void lineAndColumn(std::size_t offset, int& line, int& column) {
    constexpr std::size_t kStride = 1 << 16;
    offset = std::min(offset, _text.size());
    while (_counted.size() <= offset / kStride) {
      const std::size_t from = (_counted.size() - 1) * kStride;
      Count next = _counted.back();
      count(from, from + kStride, next);
      _counted.push_back(next);
    }
    Count at = _counted[offset / kStride];
    count(offset / kStride * kStride, offset, at);
    line = at.line;
    column = at.column;
  }

  void count(std::size_t from, std::size_t to, Count& at) const {
    for (std::size_t i = from; i < to; ++i) {
      const auto byte = static_cast<unsigned char>(_text[i]);
      if (byte == '\n') {
        ++at.line;
        at.column = 1;
      } else if ((byte & 0xC0) != 0x80) {
        ++at.column;
      }
    }
  }

  std::string_view _text;
  std::unordered_map<std::size_t, std::vector<std::size_t>> _elements;
  std::unordered_map<std::size_t, Members> _members;
  std::vector<Count> _counted = {Count{}};  // at offsets 0, kStride, 2 kStride...
};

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
  return JsonPlaces(text).Find(path, line, column);
}

struct ProblemLocator::File {
  std::optional<std::string> text;
  std::optional<JsonPlaces> places;
};

ProblemLocator::ProblemLocator(std::filesystem::path folder) : _folder(std::move(folder)) {}

ProblemLocator::~ProblemLocator() = default;

ProblemPlace ProblemLocator::Locate(std::string_view problem) {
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
  std::unique_ptr<File>& file = _files[located.file];
  if (!file) {
    file = std::make_unique<File>();
    file->text = readFile(_folder, located.file);
    if (file->text) file->places.emplace(*file->text);
  }
  if (file->places) file->places->Find(located.place, located.line, located.column);
  return located;
}

ProblemPlace LocateProblem(const fs::path& folder, std::string_view problem) { return ProblemLocator(folder).Locate(problem); }

}  // namespace vynkb
