// The language as it answered when every type's whole table of inherited members was built at
// its first use: kept unchanged as the definition that the language's answers are compared with.
// Only the class's name differs; the shared free functions are the language's own.
#include "VYNLQTableLanguage.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "VYNLQEditorDlg.h"
#include "VYNLQReferenceText.h"
#include "VYNUnicodeString.h"

namespace {

using Chars = std::u32string;

// A name of a path as the text writes it.
struct Segment {
  int start = 0;
  int end = 0;
  bool arrow = false;  // written after "->"
  std::string name;    // without backquotes
};

bool isArrowAt(const Chars& chars, int at) {
  return at >= 0 && at + 1 < static_cast<int>(chars.size()) && chars[at] == U'-' && chars[at + 1] == U'>';
}

std::string utf8(const Chars& chars, int start, int end) {
  return vynref::Utf8(std::u32string_view(chars).substr(static_cast<std::size_t>(start),
                                                        static_cast<std::size_t>(end - start)));
}

std::string nameOf(const Chars& chars, int start, int end) {
  if (end - start >= 2 && chars[start] == U'`' && chars[end - 1] == U'`') return utf8(chars, start + 1, end - 1);
  return utf8(chars, start, end);
}

bool isMember(const VYNLQReferenceItem& item) {
  return item.kind == VYNLQReferenceKind::Attribute || item.kind == VYNLQReferenceKind::Method;
}

// The type a signature answers: what follows the last "):", when it is a feature type's name.
std::string returnTypeOf(const std::string& signature) {
  const std::size_t close = signature.rfind(')');
  if (close == std::string::npos) return "";
  std::size_t at = signature.find(':', close);
  if (at == std::string::npos) return "";
  ++at;
  while (at < signature.size() && signature[at] == ' ') ++at;
  std::string type = signature.substr(at);
  while (!type.empty() && type.back() == ' ') type.pop_back();
  return type;
}

VYNLQStepKind stepKindOf(VYNLQReferenceKind kind) {
  switch (kind) {
    case VYNLQReferenceKind::Type: return VYNLQStepKind::Type;
    case VYNLQReferenceKind::Attribute: return VYNLQStepKind::Attribute;
    case VYNLQReferenceKind::Method: return VYNLQStepKind::Method;
    case VYNLQReferenceKind::Function: return VYNLQStepKind::Function;
    case VYNLQReferenceKind::Unit: return VYNLQStepKind::Unit;
    case VYNLQReferenceKind::Constant: return VYNLQStepKind::Constant;
    default: return VYNLQStepKind::Unresolved;
  }
}

std::optional<VYNLQCandidateKind> candidateKindOf(VYNLQReferenceKind kind) {
  switch (kind) {
    case VYNLQReferenceKind::Type: return VYNLQCandidateKind::Type;
    case VYNLQReferenceKind::Attribute: return VYNLQCandidateKind::Attribute;
    case VYNLQReferenceKind::Method: return VYNLQCandidateKind::Method;
    case VYNLQReferenceKind::Function: return VYNLQCandidateKind::Function;
    case VYNLQReferenceKind::Unit: return VYNLQCandidateKind::Unit;
    case VYNLQReferenceKind::Constant: return VYNLQCandidateKind::Constant;
    default: return std::nullopt;
  }
}

// Which kind of root wins when several items share a name.
int rootRank(VYNLQReferenceKind kind) {
  switch (kind) {
    case VYNLQReferenceKind::Type: return 0;
    case VYNLQReferenceKind::Function: return 1;
    case VYNLQReferenceKind::Constant: return 2;
    case VYNLQReferenceKind::Unit: return 3;
    default: return 9;
  }
}

std::size_t levenshtein(const std::u32string& a, const std::u32string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A name folded for comparison: ASCII by its lower case, anything else through the reference's
// folding (case folded, accents removed).
std::u32string fold(std::string_view name) {
  std::u32string folded;
  folded.reserve(name.size());
  for (const unsigned char c : name) {
    if (c >= 0x80) return vynref::Fold(name);
    folded.push_back(static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
  }
  return folded;
}

// The farthest a suggestion may be from the name written.
std::size_t nearEnough(std::size_t length) { return std::max<std::size_t>(1, length / 3); }

}  // namespace

// --- Words: the module's editor delimits them ----------------------------------------------------

// Which characters end a word, as the module's formula editor decides in its plain mode: it
// is asked once in the process, for every ASCII character and for one beyond, with a private
// editor that lives only while it answers (and so is never shown by a window system). Beyond
// ASCII the editor compares no character with its separators, so one answer stands for all.
struct VYNLQTableLanguage::Words {
  static const Words& Get() {
    static const Words words;
    return words;
  }

  // The editor's own separators of its plain token.
  Words() {
    for (char32_t c = 0; c < 128; ++c) ascii[c] = VYNLQEditorDlg::SeparatesTokens(VYNUnicodeChar(c), 0);
    beyondAscii = VYNLQEditorDlg::SeparatesTokens(VYNUnicodeChar(U'\u00e9'), 0);
  }

  bool Separates(char32_t c) const { return c < 128 ? ascii[c] : beyondAscii; }

  // Where the word that ends at `position` begins.
  int WordStart(const Chars& chars, int position) const {
    int start = position;
    while (start > 0 && !Separates(chars[static_cast<std::size_t>(start - 1)])) --start;
    return start;
  }
  // Where the word that begins at `position` ends.
  int WordEnd(const Chars& chars, int position) const {
    const int size = static_cast<int>(chars.size());
    int end = position;
    while (end < size && !Separates(chars[static_cast<std::size_t>(end)])) ++end;
    return end;
  }

  std::array<bool, 128> ascii{};
  bool beyondAscii = false;
};

namespace {

struct Names {
  std::unordered_map<std::string, std::vector<const VYNLQReferenceItem*>> exact;
  std::unordered_map<std::u32string, std::vector<const VYNLQReferenceItem*>> folded;
};

// A backquoted name that closes at `end - 1`: where its opening backquote stands on its line.
int backquoteOpening(const Chars& chars, int end) {
  if (end < 2 || chars[end - 1] != U'`') return -1;
  for (int at = end - 2; at >= 0; --at) {
    if (chars[at] == U'`') return at;
    if (chars[at] == U'\n' || chars[at] == U'\r') return -1;
  }
  return -1;
}

}  // namespace

// What the language object computes, kept out of the header.
struct VYNLQTableLanguage::Engine {
  Engine(const VYNLQTableLanguage& language, const VYNLQTableLanguage::Words& words) : _language(language), _index(language.Index()), _words(words) {}

  // The path whose last name ends at `end`, root first.
  std::vector<Segment> PathEndingAt(const Chars& chars, int end) const {
    std::vector<Segment> path;
    while (end > 0) {
      int start = backquoteOpening(chars, end);
      if (start < 0) start = _words.WordStart(chars, end);
      if (start >= end) break;
      const bool dot = start >= 1 && chars[start - 1] == U'.';
      const bool arrow = !dot && isArrowAt(chars, start - 2);
      path.push_back({start, end, arrow, nameOf(chars, start, end)});
      if (!dot && !arrow) break;
      end = start - (dot ? 1 : 2);
    }
    std::reverse(path.begin(), path.end());
    if (!path.empty()) path.front().arrow = false;
    return path;
  }

  // Where the word under `caret` ends: the closing backquote of a name the caret is in, or
  // the end of the plain word.
  int WordEndAt(const Chars& chars, int caret) const {
    // An odd count of backquotes before the caret on its line: it is inside a name.
    int count = 0;
    for (int at = caret - 1; at >= 0 && chars[at] != U'\n' && chars[at] != U'\r'; --at)
      if (chars[at] == U'`') ++count;
    if (count % 2 == 1) {
      for (int at = caret; at < static_cast<int>(chars.size()) && chars[at] != U'\n' && chars[at] != U'\r'; ++at)
        if (chars[at] == U'`') return at + 1;
    }
    return _words.WordEnd(chars, caret);
  }

  const Names& RootNames() const {
    std::call_once(_rootsBuilt, [this] {
      for (const VYNLQReferenceItem& item : _index.Items()) {
        if (rootRank(item.kind) > 3) continue;
        _roots.exact[item.name].push_back(&item);
        _roots.folded[fold(item.name)].push_back(&item);
      }
    });
    return _roots;
  }

  static const VYNLQReferenceItem* best(const std::vector<const VYNLQReferenceItem*>& items) {
    const VYNLQReferenceItem* chosen = nullptr;
    for (const VYNLQReferenceItem* item : items)
      // A function's section in its package's dictionary comes before its line on a page of Functions.
      if (chosen == nullptr || rootRank(item->kind) < rootRank(chosen->kind) ||
          (rootRank(item->kind) == rootRank(chosen->kind) && item->attribute.empty() && !chosen->attribute.empty()))
        chosen = item;
    return chosen;
  }

  const VYNLQReferenceItem* RootItem(const std::string& name) const {
    if (name.empty()) return nullptr;
    if (const VYNLQReferenceItem* type = _index.FindType(name)) return type;
    const Names& roots = RootNames();
    if (auto found = roots.exact.find(name); found != roots.exact.end()) return best(found->second);
    if (auto found = roots.folded.find(fold(name)); found != roots.folded.end()) {
      // A type named without case and accents is still found by its own name.
      const VYNLQReferenceItem* item = best(found->second);
      if (item->kind == VYNLQReferenceKind::Type)
        if (const VYNLQReferenceItem* type = _index.FindType(item->entry)) return type;
      return item;
    }
    return nullptr;
  }

  // The members of a type and its bases, one per key, nearest first, with their folded names:
  // made the first time a type needs more than its own members (a name that is not one of them,
  // completion, a suggestion), and kept for the next times, which retyping the same formula makes.
  struct MemberEntry {
    const VYNLQReferenceItem* member;
    const VYNLQReferenceItem* owner;
    std::u32string folded;
  };
  struct MemberTable {
    std::vector<MemberEntry> entries;
    std::unordered_map<std::string_view, std::size_t> byName;
    std::unordered_map<std::u32string, std::size_t> byFolded;
  };

  std::shared_ptr<const MemberTable> Table(const VYNLQReferenceItem& type) const {
    {
      const std::lock_guard<std::mutex> guard(_tablesLock);
      if (auto found = _tables.find(&type); found != _tables.end()) return found->second;
    }
    auto table = std::make_shared<MemberTable>();
    std::unordered_set<std::string_view> keys;
    std::vector<const VYNLQReferenceItem*> lineage{&type};
    for (const VYNLQReferenceItem* base : _index.BaseChain(type)) lineage.push_back(base);
    for (const VYNLQReferenceItem* owner : lineage)
      for (const VYNLQReferenceItem* member : _index.Members(*owner)) {
        // A base's member that a nearer type redefines is the nearer one's.
        if (!isMember(*member) || !keys.insert(member->attribute).second) continue;
        table->entries.push_back({member, owner, fold(member->name)});
      }
    for (std::size_t at = 0; at < table->entries.size(); ++at) {
      table->byName.try_emplace(table->entries[at].member->name, at);
      table->byFolded.try_emplace(table->entries[at].folded, at);
    }
    const std::lock_guard<std::mutex> guard(_tablesLock);
    // A bound on what a long session keeps: the tables of types used again are made again.
    if (_tables.size() >= 128) _tables.clear();
    _tables.emplace(&type, table);
    return table;
  }

  // The member `name` of `type` or of a base, and the type it was found on.
  std::pair<const VYNLQReferenceItem*, const VYNLQReferenceItem*> FindMember(const VYNLQReferenceItem& type,
                                                                             const std::string& name) const {
    // The type's own members first: most paths name one, and its bases need not be walked.
    for (const VYNLQReferenceItem* member : _index.Members(type))
      if (isMember(*member) && member->name == name) return {member, &type};
    const std::shared_ptr<const MemberTable> table = Table(type);
    const auto pick = [&table](std::size_t at) {
      return std::pair{table->entries[at].member, table->entries[at].owner};
    };
    if (auto found = table->byName.find(name); found != table->byName.end()) return pick(found->second);
    if (auto found = table->byFolded.find(fold(name)); found != table->byFolded.end()) return pick(found->second);
    return {nullptr, nullptr};
  }

  const VYNLQReferenceItem* LeadsTo(const VYNLQReferenceItem& item) const {
    switch (item.kind) {
      case VYNLQReferenceKind::Type:
        return &item;
      case VYNLQReferenceKind::Attribute:
        return item.featureTypeReference ? _index.FindType(item.typeName) : nullptr;
      case VYNLQReferenceKind::Method:
      case VYNLQReferenceKind::Function: {
        const std::string type = returnTypeOf(item.signature);
        return type.empty() ? nullptr : _index.FindType(type);
      }
      default:
        return nullptr;
    }
  }

  VYNLQResolution Resolve(const std::vector<Segment>& path) const {
    VYNLQResolution resolution;
    const VYNLQReferenceItem* object = nullptr;
    bool going = true;
    for (std::size_t i = 0; i < path.size(); ++i) {
      VYNLQPathStep step;
      step.name = path[i].name;
      step.start = path[i].start;
      step.end = path[i].end;
      step.arrow = path[i].arrow;
      if (going) {
        const VYNLQReferenceItem* item = nullptr;
        if (i == 0) {
          item = RootItem(step.name);
        } else if (object != nullptr) {
          const auto [member, owner] = FindMember(*object, step.name);
          item = member;
          step.owner = owner;
        }
        if (item != nullptr) {
          step.kind = stepKindOf(item->kind);
          step.item = item;
          step.leadsTo = LeadsTo(*item);
          object = step.leadsTo;
          ++resolution.resolved;
        } else {
          going = false;
        }
      }
      resolution.steps.push_back(std::move(step));
    }
    return resolution;
  }

  VYNLQCandidate Candidate(const VYNLQReferenceItem& item, VYNLQCandidateKind kind) const {
    VYNLQCandidate candidate;
    candidate.kind = kind;
    candidate.item = &item;
    candidate.label = item.name;
    candidate.description = item.description;
    candidate.helpId = _language.HelpId(item);
    switch (kind) {
      case VYNLQCandidateKind::Type:
        candidate.detail = item.baseType.empty() ? "type (" + item.dictionary + ")"
                                                 : "type: " + item.baseType + " (" + item.dictionary + ")";
        candidate.insertText = item.entry;
        break;
      case VYNLQCandidateKind::Attribute:
        candidate.detail = item.typeName;
        candidate.insertText = item.attribute;
        break;
      case VYNLQCandidateKind::Method:
      case VYNLQCandidateKind::Function:
        candidate.detail = item.signature;
        candidate.insertText = item.name + "()";
        break;
      case VYNLQCandidateKind::Unit:
        candidate.detail = "unit of " + item.entry;
        candidate.insertText = item.attribute.empty() ? item.entry : item.attribute;
        break;
      case VYNLQCandidateKind::Constant:
        candidate.detail = item.typeName.empty() ? "constant" : item.typeName;
        candidate.insertText = item.entry;
        break;
    }
    return candidate;
  }

  void MemberCandidates(VYNLQCompletionList& list, const VYNLQReferenceItem& type, std::size_t limit) const {
    const std::u32string prefix = fold(list.prefix);
    std::vector<VYNLQCandidate> starting;
    std::vector<VYNLQCandidate> containing;
    for (const MemberEntry& entry : Table(type)->entries) {
      const VYNLQReferenceItem& member = *entry.member;
      if (list.arrow && member.kind != VYNLQReferenceKind::Method) continue;
      const bool starts = entry.folded.starts_with(prefix);
      if (!starts && !vynref::IsSubsequence(prefix, entry.folded)) continue;
      std::vector<VYNLQCandidate>& group = starts ? starting : containing;
      if (limit != 0 && group.size() >= limit) continue;
      VYNLQCandidate candidate = Candidate(member, *candidateKindOf(member.kind));
      if (entry.owner != &type) candidate.inheritedFrom = entry.owner->entry;
      group.push_back(std::move(candidate));
    }
    for (auto* group : {&starting, &containing})
      for (VYNLQCandidate& candidate : *group) {
        if (limit != 0 && list.candidates.size() >= limit) return;
        list.candidates.push_back(std::move(candidate));
      }
  }

  void SearchCandidates(VYNLQCompletionList& list, std::size_t limit) const {
    std::set<std::pair<std::string, std::string>> offered;
    const auto offer = [&](const VYNLQReferenceItem& item) {
      const std::optional<VYNLQCandidateKind> kind = candidateKindOf(item.kind);
      if (!kind || isMember(item) != list.member) return;
      if (list.arrow && item.kind != VYNLQReferenceKind::Method) return;
      VYNLQCandidate candidate = Candidate(item, *kind);
      if (!offered.emplace(candidate.insertText, candidate.detail).second) return;
      list.candidates.push_back(std::move(candidate));
    };
    if (list.prefix.empty()) {
      for (const VYNLQReferenceItem& item : _index.Items()) {
        if (limit != 0 && list.candidates.size() >= limit) return;
        offer(item);
      }
      return;
    }
    for (const VYNLQReferenceHit& hit : _index.Search(list.prefix)) {
      if (limit != 0 && list.candidates.size() >= limit) return;
      // Only names complete a word: a word found in a description is no candidate.
      if (hit.match <= VYNLQReferenceMatch::NameSubsequence) offer(*hit.item);
    }
  }

  // The nearest member of the type and its bases to `name`, when one is near enough; the
  // nearest type's first at the smallest distance.
  std::string Suggestion(const VYNLQReferenceItem& type, const std::string& name, bool methodsOnly) const {
    const std::u32string folded = fold(name);
    std::string best;
    std::size_t bestDistance = nearEnough(folded.size()) + 1;
    for (const MemberEntry& entry : Table(type)->entries) {
      if (methodsOnly && entry.member->kind != VYNLQReferenceKind::Method) continue;
      const std::u32string& other = entry.folded;
      const std::size_t gap = other.size() > folded.size() ? other.size() - folded.size() : folded.size() - other.size();
      if (gap >= bestDistance) continue;
      const std::size_t distance = levenshtein(folded, other);
      if (distance >= bestDistance) continue;
      bestDistance = distance;
      best = entry.member->name;
      // Nothing is nearer than one edit: the name itself would have been found.
      if (distance <= 1) break;
    }
    return best;
  }

  const VYNLQTableLanguage& _language;
  const VYNLQReferenceIndex& _index;
  const VYNLQTableLanguage::Words& _words;
  mutable std::once_flag _rootsBuilt;
  mutable Names _roots;
  mutable std::mutex _tablesLock;
  mutable std::unordered_map<const VYNLQReferenceItem*, std::shared_ptr<const MemberTable>> _tables;
};

VYNLQTableLanguage::VYNLQTableLanguage(const VYNLQReferenceIndex& index, std::function<std::string(const VYNLQReferenceItem&)> helpIds)
    : _index(index),
      _helpIds(std::move(helpIds)),
      _words(&Words::Get()),
      _engine(std::make_unique<Engine>(*this, *_words)) {
  // The names that can begin a path are read once, with the object rather than at the first answer.
  _engine->RootNames();
}

VYNLQTableLanguage::~VYNLQTableLanguage() = default;

namespace {

int clampCaret(const Chars& chars, int caret) { return std::clamp(caret, 0, static_cast<int>(chars.size())); }

}  // namespace

std::string VYNLQTableLanguage::HelpId(const VYNLQReferenceItem& item) const { return _helpIds ? _helpIds(item) : ""; }

VYNLQResolution VYNLQTableLanguage::Resolve(const VYNUnicodeString& text, int caret) const {
  const Engine& engine = *_engine;
  const Chars& chars = text.Characters();
  caret = clampCaret(chars, caret);
  std::vector<Segment> path = engine.PathEndingAt(chars, engine.WordEndAt(chars, caret));
  if (path.empty()) {
    // Right after "." or "->": the object before it.
    if (caret >= 1 && chars[caret - 1] == U'.') path = engine.PathEndingAt(chars, caret - 1);
    else if (isArrowAt(chars, caret - 2)) path = engine.PathEndingAt(chars, caret - 2);
  }
  return engine.Resolve(path);
}

VYNLQCompletionList VYNLQTableLanguage::Complete(const VYNUnicodeString& text, int caret, std::size_t limit) const {
  const Engine& engine = *_engine;
  const Chars& chars = text.Characters();
  caret = clampCaret(chars, caret);
  VYNLQCompletionList list;
  int start = backquoteOpening(chars, caret);
  if (start < 0) start = _words->WordStart(chars, caret);
  list.start = start;
  list.end = start == caret && caret < static_cast<int>(chars.size()) && chars[caret] == U'`'
                 ? caret
                 : _words->WordEnd(chars, caret);
  list.end = std::max(list.end, caret);
  list.prefix = nameOf(chars, start, caret);
  if (!list.prefix.empty() && list.prefix.front() == '`') list.prefix.erase(0, 1);
  int objectEnd = -1;
  if (start >= 1 && chars[start - 1] == U'.') {
    objectEnd = start - 1;
  } else if (isArrowAt(chars, start - 2)) {
    objectEnd = start - 2;
    list.arrow = true;
  }
  list.member = objectEnd >= 0;
  if (list.member) {
    const VYNLQResolution object = engine.Resolve(engine.PathEndingAt(chars, objectEnd));
    if (object.complete()) list.objectType = object.steps.back().leadsTo;
  }
  if (list.objectType != nullptr) engine.MemberCandidates(list, *list.objectType, limit);
  else engine.SearchCandidates(list, limit);
  return list;
}

namespace {

// Where a formula's parentheses open, and how many top-level commas each has seen, up to the caret.
struct OpenParenthesis {
  int at = 0;
  std::size_t commas = 0;
};

std::vector<OpenParenthesis> openParentheses(const Chars& chars, int caret) {
  std::vector<OpenParenthesis> open;
  for (int at = 0; at < caret; ++at) {
    const char32_t c = chars[at];
    if (c == U'`' || c == U'"') {
      // A quoted name or a string: nothing inside counts, up to its end or the end of the line.
      int close = at + 1;
      while (close < caret && chars[close] != c && chars[close] != U'\n') ++close;
      at = close;
    } else if (c == U'(') {
      open.push_back({at, 0});
    } else if (c == U')') {
      if (!open.empty()) open.pop_back();
    } else if (c == U',' && !open.empty()) {
      ++open.back().commas;
    }
  }
  return open;
}

// The parameters of a signature: the texts between the first parenthesis after the name and its
// match, split at top-level commas, with their byte offsets.
void splitParameters(VYNLQSignatureHelp& help) {
  const std::string& label = help.label;
  const std::size_t open = label.find('(');
  if (open == std::string::npos) return;
  int depth = 0;
  std::size_t begin = open + 1;
  for (std::size_t at = open + 1; at < label.size(); ++at) {
    const char c = label[at];
    if (c == '(') ++depth;
    if ((c == ',' && depth == 0) || (c == ')' && depth == 0)) {
      std::size_t first = begin;
      while (first < at && label[first] == ' ') ++first;
      if (at > first) {
        help.parameters.push_back(label.substr(first, at - first));
        help.parameterOffsets.emplace_back(first, at);
      }
      begin = at + 1;
      if (c == ')') return;
    } else if (c == ')') {
      --depth;
    }
  }
}

}  // namespace

std::optional<VYNLQSignatureHelp> VYNLQTableLanguage::SignatureHelp(const VYNUnicodeString& text, int caret) const {
  const Engine& engine = *_engine;
  const Chars& chars = text.Characters();
  caret = clampCaret(chars, caret);
  const std::vector<OpenParenthesis> open = openParentheses(chars, caret);
  for (auto frame = open.rbegin(); frame != open.rend(); ++frame) {
    const VYNLQResolution called = engine.Resolve(engine.PathEndingAt(chars, frame->at));
    if (!called.complete()) continue;
    const VYNLQReferenceItem* item = called.steps.back().item;
    if (item->kind != VYNLQReferenceKind::Function && item->kind != VYNLQReferenceKind::Method) continue;
    VYNLQSignatureHelp help;
    help.label = item->signature.empty() ? item->name + "()" : item->signature;
    help.description = item->description;
    help.item = item;
    help.open = frame->at;
    splitParameters(help);
    help.activeParameter = frame->commas;
    return help;
  }
  return std::nullopt;
}

namespace {

std::string hoverText(const VYNLQPathStep& step) {
  const VYNLQReferenceItem& item = *step.item;
  std::string text;
  switch (step.kind) {
    case VYNLQStepKind::Type:
      text = "type " + item.entry + " (" + item.dictionary + ")";
      if (!item.baseType.empty()) text += "\nbased on " + item.baseType;
      break;
    case VYNLQStepKind::Attribute:
      text = "attribute " + item.entry + "." + item.name + ": " + item.typeName + (item.writeable ? "" : " (read-only)");
      break;
    case VYNLQStepKind::Method:
      text = "method " + (item.signature.empty() ? item.entry + "->" + item.name + "()" : item.signature);
      break;
    case VYNLQStepKind::Function:
      text = "function " + (item.signature.empty() ? item.name + "()" : item.signature) + " (" + item.dictionary + ")";
      break;
    case VYNLQStepKind::Unit:
      text = "unit " + item.name + " of " + item.entry;
      break;
    case VYNLQStepKind::Constant:
      text = "constant " + item.name + (item.typeName.empty() ? "" : ": " + item.typeName);
      break;
    case VYNLQStepKind::Unresolved:
      break;
  }
  // The browser describes a line without a comment by its type or signature: said already.
  if (!item.description.empty() && item.description != item.typeName && item.description != item.signature)
    text += "\n" + item.description;
  return text;
}

}  // namespace

std::optional<VYNLQHover> VYNLQTableLanguage::Hover(const VYNUnicodeString& text, int position) const {
  const Engine& engine = *_engine;
  const Chars& chars = text.Characters();
  position = clampCaret(chars, position);
  std::vector<Segment> path = engine.PathEndingAt(chars, engine.WordEndAt(chars, position));
  if (path.empty() || path.back().start > position) return std::nullopt;
  const VYNLQResolution resolution = engine.Resolve(path);
  if (!resolution.complete()) return std::nullopt;
  VYNLQHover hover;
  hover.step = resolution.steps.back();
  hover.start = hover.step.start;
  hover.end = hover.step.end;
  hover.text = hoverText(hover.step);
  return hover;
}

std::optional<VYNLQDefinition> VYNLQTableLanguage::Definition(const VYNUnicodeString& text, int position) const {
  const std::optional<VYNLQHover> hover = Hover(text, position);
  if (!hover) return std::nullopt;
  const VYNLQReferenceItem& item = *hover->step.item;
  return VYNLQDefinition{item.dictionary, item.entry, item.attribute, &item};
}

std::vector<VYNLQMemberWarning> VYNLQTableLanguage::Lint(const VYNUnicodeString& text) const {
  const Engine& engine = *_engine;
  const Chars& chars = text.Characters();
  const int size = static_cast<int>(chars.size());
  std::vector<VYNLQMemberWarning> warnings;
  int line = 1;
  int lineStart = 0;
  std::vector<Segment> path;
  const auto judge = [&] {
    if (path.size() < 2) return;
    const VYNLQResolution resolution = engine.Resolve(path);
    if (resolution.resolved == 0 || resolution.complete()) return;
    const VYNLQPathStep& object = resolution.steps[resolution.resolved - 1];
    if (object.leadsTo == nullptr) return;
    const VYNLQPathStep& wrong = resolution.steps[resolution.resolved];
    VYNLQMemberWarning warning;
    warning.start = wrong.start;
    warning.end = wrong.end;
    warning.typeName = object.leadsTo->entry;
    warning.member = wrong.name;
    warning.suggestion = engine.Suggestion(*object.leadsTo, wrong.name, wrong.arrow);
    warning.message = "`" + warning.typeName + "` has no member `" + warning.member + "`";
    if (!warning.suggestion.empty()) warning.message += "; did you mean `" + warning.suggestion + "`?";
    warnings.push_back(std::move(warning));
  };
  int at = 0;
  while (at < size) {
    const char32_t c = chars[at];
    int end = at;
    if (c == U'"' || (c == U'/' && at + 1 < size && (chars[at + 1] == U'/' || chars[at + 1] == U'*'))) {
      // A string or a comment: skipped whole.
      const bool block = c == U'/' && chars[at + 1] == U'*';
      const bool lineComment = c == U'/' && !block;
      end = at + (c == U'"' ? 1 : 2);
      while (end < size) {
        if (c == U'"' && chars[end] == U'"') { ++end; break; }
        if (lineComment && chars[end] == U'\n') break;
        if (block && chars[end] == U'*' && end + 1 < size && chars[end + 1] == U'/') { end += 2; break; }
        ++end;
      }
      judge();
      path.clear();
      at = end;
      continue;
    }
    if (c == U'`') {
      end = at + 1;
      while (end < size && chars[end] != U'`' && chars[end] != U'\n') ++end;
      end = end < size && chars[end] == U'`' ? end + 1 : at + 1;
    } else {
      end = _words->WordEnd(chars, at);
    }
    if (end == at) {
      // A separator: "." and "->" join names, anything else ends the path.
      const bool joins = !path.empty() && path.back().end == at && (c == U'.' || isArrowAt(chars, at));
      if (!joins) {
        judge();
        path.clear();
      }
      at += joins && c == U'-' ? 2 : 1;
      continue;
    }
    const bool afterDot = at >= 1 && chars[at - 1] == U'.';
    const bool afterArrow = isArrowAt(chars, at - 2);
    const bool continues = !path.empty() && ((afterDot && path.back().end == at - 1) || (afterArrow && path.back().end == at - 2));
    if (!continues) {
      judge();
      path.clear();
    }
    path.push_back({at, end, afterArrow && continues, nameOf(chars, at, end)});
    at = end;
  }
  judge();
  // Lines and columns, in one walk over the text.
  std::size_t next = 0;
  for (int position = 0; position <= size && next < warnings.size(); ++position) {
    while (next < warnings.size() && warnings[next].start == position) {
      warnings[next].line = line;
      warnings[next].column = position - lineStart + 1;
      ++next;
    }
    if (position < size && chars[position] == U'\n') {
      ++line;
      lineStart = position + 1;
    }
  }
  return warnings;
}

