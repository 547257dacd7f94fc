#include "VYNLQReferenceLanguage.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "VYNKnowledgeSession.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQReferenceText.h"
#include "VYNMsgCatalog.h"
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

const char* VYNLQStepKindName(VYNLQStepKind kind) {
  switch (kind) {
    case VYNLQStepKind::Type: return "type";
    case VYNLQStepKind::Attribute: return "attribute";
    case VYNLQStepKind::Method: return "method";
    case VYNLQStepKind::Function: return "function";
    case VYNLQStepKind::Unit: return "unit";
    case VYNLQStepKind::Constant: return "constant";
    case VYNLQStepKind::Unresolved: break;
  }
  return "unresolved";
}

const char* VYNLQCandidateKindName(VYNLQCandidateKind kind) {
  switch (kind) {
    case VYNLQCandidateKind::Type: return "type";
    case VYNLQCandidateKind::Attribute: return "attribute";
    case VYNLQCandidateKind::Method: return "method";
    case VYNLQCandidateKind::Function: return "function";
    case VYNLQCandidateKind::Unit: return "unit";
    case VYNLQCandidateKind::Constant: return "constant";
  }
  return "type";
}

std::size_t VYNLQNameDistance(std::string_view a, std::string_view b) { return levenshtein(fold(a), fold(b)); }

// --- Words: the module's editor delimits them ----------------------------------------------------

// Which characters end a word, as the module's formula editor decides in its plain mode: it
// is asked once in the process, for every ASCII character and for one beyond, with a private
// editor that lives only while it answers (and so is never shown by a window system). Beyond
// ASCII the editor compares no character with its separators, so one answer stands for all.
struct VYNLQLanguage::Words {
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
struct VYNLQLanguage::Engine {
  Engine(const VYNLQLanguage& language, const VYNLQLanguage::Words& words) : _language(language), _index(language.Index()), _words(words) {}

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

  // The token under the caret as the module's formula editor's token finder delimits it: the
  // backquoted name that it answers in member-path mode (its lines, its backquotes), otherwise
  // the plain token around the caret.
  VYNLQToken TokenAt(const VYNUnicodeString& text, int caret) const {
    const Chars& chars = text.Characters();
    int start = 0;
    if (const int length = VYNLQEditorDlg::FindTokenBetweenQuotes(text, caret, start); length > 0)
      return {start, start + length, true};
    return {_words.WordStart(chars, caret), _words.WordEnd(chars, caret), false};
  }

  // The path whose last name is the token under the caret, root first.
  std::vector<Segment> PathAtCaret(const VYNUnicodeString& text, int caret) const {
    const Chars& chars = text.Characters();
    const VYNLQToken token = TokenAt(text, caret);
    if (token.start >= token.end) return {};
    // The token, after the path of its object.
    const bool dot = token.start >= 1 && chars[token.start - 1] == U'.';
    const bool arrow = !dot && isArrowAt(chars, token.start - 2);
    std::vector<Segment> path;
    if (dot || arrow) path = PathEndingAt(chars, token.start - (dot ? 1 : 2));
    path.push_back({token.start, token.end, arrow && !path.empty(), nameOf(chars, token.start, token.end)});
    return path;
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

  // --- Members along the base chains ---------------------------------------------------------
  //
  // Each feature type has a node: its nearest base's node and, read at the first need, its own
  // members with their folded names. The members of a type are its own, then each base's along
  // its chain, one per key (a base's member that a nearer type redefines is the nearer one's).
  // A question about them (the member of a name, of a folded name, the nearest name) walks the
  // chain only as far as its answer, and each answer is kept by node: a type whose chain is
  // itself then its base's whole chain answers from its own members and its base's answer, so
  // that chains that meet are walked below their meeting once.

  struct OwnMember {
    const VYNLQReferenceItem* member;
    std::u32string folded;
  };
  struct TypeNode {
    const VYNLQReferenceItem* type = nullptr;
    std::int32_t base = -1;   // the node of the type that its base's name finds; -1: none
    // The type's chain is the type then its base's whole chain: the type is the one its name
    // finds and no chain leads from its base back to it.
    bool sharesBase = false;
    bool ownRead = false;
    std::vector<OwnMember> own;  // in key order
  };

  // What is asked of a chain's members, and how a member's distance from it is measured.
  struct Query {
    enum class Kind : std::uint8_t { Name, FoldedName, NearName } kind = Kind::Name;
    std::string name;
    std::u32string folded;
    bool methodsOnly = false;
    std::size_t bound = 1;   // an answer is nearer than this
    std::size_t enough = 0;  // the first member this near ends the walk
    std::string key;         // what the answers are kept under
  };
  struct Found {
    const OwnMember* entry = nullptr;
    const VYNLQReferenceItem* owner = nullptr;
    std::size_t distance = 0;
  };

  static Query NameQuery(const std::string& name) {
    Query query;
    query.name = name;
    query.key = "n" + name;
    return query;
  }
  static Query FoldedQuery(const std::string& name) {
    Query query;
    query.kind = Query::Kind::FoldedName;
    query.folded = fold(name);
    query.key = "f" + vynref::Utf8(query.folded);
    return query;
  }
  static Query NearQuery(const std::string& name, bool methodsOnly) {
    Query query;
    query.kind = Query::Kind::NearName;
    query.folded = fold(name);
    query.methodsOnly = methodsOnly;
    query.bound = nearEnough(query.folded.size()) + 1;
    // Nothing is nearer than one edit: the name itself would have been found.
    query.enough = 1;
    query.key = (methodsOnly ? "M" : "m") + vynref::Utf8(query.folded);
    return query;
  }

  void BuildNodes() {
    const std::vector<VYNLQReferenceItem>& items = _index.Items();
    _nodeOfItem.assign(items.size(), -1);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].kind != VYNLQReferenceKind::Type) continue;
      _nodeOfItem[i] = static_cast<std::int32_t>(_nodes.size());
      _nodes.emplace_back().type = &items[i];
    }
    std::vector<bool> foundByName(_nodes.size());
    for (std::size_t n = 0; n < _nodes.size(); ++n) {
      TypeNode& node = _nodes[n];
      foundByName[n] = _index.FindType(node.type->entry) == node.type;
      if (node.type->baseType.empty()) continue;
      if (const VYNLQReferenceItem* base = _index.FindType(node.type->baseType)) node.base = NodeOf(*base);
    }
    // The nodes on a cycle of bases: their chains end before they come back to themselves.
    enum : std::uint8_t { Unseen, OnPath, Done };
    std::vector<std::uint8_t> state(_nodes.size(), Unseen);
    std::vector<bool> onCycle(_nodes.size());
    std::vector<std::int32_t> path;
    for (std::size_t first = 0; first < _nodes.size(); ++first) {
      path.clear();
      std::int32_t n = static_cast<std::int32_t>(first);
      for (; n >= 0 && state[n] == Unseen; n = _nodes[n].base) {
        state[n] = OnPath;
        path.push_back(n);
      }
      if (n >= 0 && state[n] == OnPath)
        for (auto at = std::find(path.begin(), path.end(), n); at != path.end(); ++at) onCycle[*at] = true;
      for (const std::int32_t walked : path) state[walked] = Done;
    }
    for (std::size_t n = 0; n < _nodes.size(); ++n)
      _nodes[n].sharesBase = foundByName[n] && !onCycle[n] && _nodes[n].base >= 0;
  }

  std::int32_t NodeOf(const VYNLQReferenceItem& type) const {
    const std::vector<VYNLQReferenceItem>& items = _index.Items();
    if (items.empty() || &type < items.data() || &type >= items.data() + items.size()) return -1;
    return _nodeOfItem[static_cast<std::size_t>(&type - items.data())];
  }

  // The sub-sections of a feature type's section, as the index's Members gives them: the items
  // of its dictionary and key that follow it in the order of ties.
  std::span<const VYNLQReferenceItem> OwnItems(const VYNLQReferenceItem& type) const {
    const std::vector<VYNLQReferenceItem>& items = _index.Items();
    const std::size_t first = static_cast<std::size_t>(&type - items.data()) + 1;
    std::size_t end = first;
    while (end < items.size() && !items[end].attribute.empty() && items[end].entry == type.entry &&
           items[end].dictionary == type.dictionary)
      ++end;
    return std::span<const VYNLQReferenceItem>(items).subspan(first, end - first);
  }

  // The node with its own members read (under _membersLock).
  const TypeNode& Own(std::int32_t n) const {
    TypeNode& node = _nodes[static_cast<std::size_t>(n)];
    if (!node.ownRead) {
      const std::span<const VYNLQReferenceItem> members = OwnItems(*node.type);
      node.own.reserve(members.size());
      for (const VYNLQReferenceItem& member : members)
        if (isMember(member)) node.own.push_back({&member, fold(member.name)});
      node.ownRead = true;
    }
    return node;
  }

  // Offers a member to the best answer so far; true when it is near enough to end the walk.
  static bool Offer(const OwnMember& entry, const VYNLQReferenceItem* owner, const Query& query, Found& best) {
    const std::size_t limit = best.entry != nullptr ? best.distance : query.bound;
    std::size_t distance = 0;
    switch (query.kind) {
      case Query::Kind::Name:
        if (entry.member->name != query.name) return false;
        break;
      case Query::Kind::FoldedName:
        if (entry.folded != query.folded) return false;
        break;
      case Query::Kind::NearName: {
        if (query.methodsOnly && entry.member->kind != VYNLQReferenceKind::Method) return false;
        const std::size_t a = entry.folded.size();
        const std::size_t b = query.folded.size();
        if ((a > b ? a - b : b - a) >= limit) return false;
        distance = levenshtein(query.folded, entry.folded);
        break;
      }
    }
    if (distance >= limit) return false;
    best = {&entry, owner, distance};
    return distance <= query.enough;
  }

  // The answer among the node's own members alone.
  static Found AmongOwn(const TypeNode& node, const Query& query) {
    Found best;
    for (const OwnMember& entry : node.own)
      if (Offer(entry, node.type, query, best)) break;
    return best;
  }

  // The answer over the node's chain, walked member by member as its definition says.
  Found Walk(std::int32_t n, const Query& query) const {
    Found best;
    std::unordered_set<std::string_view> keys;
    std::unordered_set<std::string_view> met{_nodes[static_cast<std::size_t>(n)].type->entry};
    while (n >= 0) {
      const TypeNode& node = Own(n);
      for (const OwnMember& entry : node.own)
        if (keys.insert(entry.member->attribute).second && Offer(entry, node.type, query, best)) return best;
      const std::string& base = node.type->baseType;
      if (base.empty() || !met.insert(base).second) break;
      n = node.base;
    }
    return best;
  }

  // The answer over the members of the type of node `first` (under _membersLock).
  Found Answer(std::int32_t first, const Query& query) const {
    if (_keptAnswers >= kKeptAnswers) {
      // A bound on what a long session keeps.
      _answers.clear();
      _keptAnswers = 0;
    }
    std::unordered_map<std::int32_t, Found>& kept = _answers[query.key];
    // Down the chain to a node whose answer is known, or that answers alone.
    std::vector<std::pair<std::int32_t, Found>> path;
    std::optional<Found> below;
    for (std::int32_t n = first;;) {
      if (auto known = kept.find(n); known != kept.end()) {
        below = known->second;
        break;
      }
      const TypeNode& node = Own(n);
      const Found own = node.sharesBase ? AmongOwn(node, query) : Found{};
      path.emplace_back(n, own);
      if (!node.sharesBase || (own.entry != nullptr && own.distance <= query.enough)) break;
      n = node.base;
    }
    // Back up the chain: each node's answer from its own members and its base's answer.
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
      const auto [n, own] = *step;
      const TypeNode& node = _nodes[static_cast<std::size_t>(n)];
      Found answer = own;
      if (!node.sharesBase) {
        answer = Walk(n, query);
      } else if (own.entry == nullptr || own.distance > query.enough) {
        const Found& rest = *below;
        if (rest.entry != nullptr && rest.distance < (own.entry != nullptr ? own.distance : query.bound)) {
          // A base's member whose key the type redefines is not the type's: asked again
          // member by member.
          const bool redefined = std::any_of(node.own.begin(), node.own.end(), [&](const OwnMember& entry) {
            return entry.member->attribute == rest.entry->member->attribute;
          });
          answer = redefined ? Walk(n, query) : rest;
        }
      }
      kept.emplace(n, answer);
      ++_keptAnswers;
      below = answer;
    }
    return *below;
  }

  // The members of a type and its bases, one per key, nearest first: made for completion,
  // which offers them all, and kept for the next times, which retyping the same formula makes.
  struct MemberEntry {
    const VYNLQReferenceItem* member;
    const VYNLQReferenceItem* owner;
    const std::u32string& folded;
  };
  struct MemberTable {
    std::vector<MemberEntry> entries;
  };

  std::shared_ptr<const MemberTable> Table(const VYNLQReferenceItem& type) const {
    {
      const std::lock_guard<std::mutex> guard(_tablesLock);
      if (auto found = _tables.find(&type); found != _tables.end()) return found->second;
    }
    auto table = std::make_shared<MemberTable>();
    if (const std::int32_t first = NodeOf(type); first >= 0) {
      const std::lock_guard<std::mutex> guard(_membersLock);
      std::unordered_set<std::string_view> keys;
      std::unordered_set<std::string_view> met{type.entry};
      for (std::int32_t n = first; n >= 0;) {
        const TypeNode& node = Own(n);
        for (const OwnMember& entry : node.own)
          if (keys.insert(entry.member->attribute).second) table->entries.push_back({entry.member, node.type, entry.folded});
        const std::string& base = node.type->baseType;
        if (base.empty() || !met.insert(base).second) break;
        n = node.base;
      }
    }
    const std::lock_guard<std::mutex> guard(_tablesLock);
    if (_tables.size() >= 128) _tables.clear();
    _tables.emplace(&type, table);
    return table;
  }

  // The member `name` of `type` or of a base, and the type it was found on: by its name, then
  // by its name without case and accents.
  std::pair<const VYNLQReferenceItem*, const VYNLQReferenceItem*> FindMember(const VYNLQReferenceItem& type,
                                                                             const std::string& name) const {
    const std::int32_t node = NodeOf(type);
    if (node < 0) return {nullptr, nullptr};
    // The type's own members first: most paths name one, and its bases need not be walked.
    for (const VYNLQReferenceItem& member : OwnItems(type))
      if (isMember(member) && member.name == name) return {&member, &type};
    const std::lock_guard<std::mutex> guard(_membersLock);
    // A name that no member has without case and accents has no member either: a misspelt
    // name walks its chain once.
    Found found = Answer(node, FoldedQuery(name));
    if (found.entry == nullptr) return {nullptr, nullptr};
    if (const Found exact = Answer(node, NameQuery(name)); exact.entry != nullptr) found = exact;
    return {found.entry->member, found.owner};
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
    const std::int32_t node = NodeOf(type);
    if (node < 0) return "";
    const std::lock_guard<std::mutex> guard(_membersLock);
    const Found found = Answer(node, NearQuery(name, methodsOnly));
    return found.entry != nullptr ? found.entry->member->name : "";
  }

  const VYNLQLanguage& _language;
  const VYNLQReferenceIndex& _index;
  const VYNLQLanguage::Words& _words;
  mutable std::once_flag _rootsBuilt;
  mutable Names _roots;
  mutable std::mutex _tablesLock;
  mutable std::unordered_map<const VYNLQReferenceItem*, std::shared_ptr<const MemberTable>> _tables;
  // The nodes of the feature types, by item position; their own members and the answers kept
  // are guarded by _membersLock.
  std::vector<std::int32_t> _nodeOfItem;
  mutable std::vector<TypeNode> _nodes;
  mutable std::mutex _membersLock;
  static constexpr std::size_t kKeptAnswers = std::size_t{1} << 20;
  mutable std::unordered_map<std::string, std::unordered_map<std::int32_t, Found>> _answers;
  mutable std::size_t _keptAnswers = 0;
};

VYNLQLanguage::VYNLQLanguage(const VYNLQReferenceIndex& index, std::function<std::string(const VYNLQReferenceItem&)> helpIds)
    : _index(index),
      _helpIds(std::move(helpIds)),
      _words(&Words::Get()),
      _engine(std::make_unique<Engine>(*this, *_words)) {
  // The names that can begin a path and the chains of bases are read once, with the object
  // rather than at the first answer.
  _engine->RootNames();
  _engine->BuildNodes();
}

VYNLQLanguage::~VYNLQLanguage() = default;

namespace {

int clampCaret(const Chars& chars, int caret) { return std::clamp(caret, 0, static_cast<int>(chars.size())); }

}  // namespace

std::string VYNLQLanguage::HelpId(const VYNLQReferenceItem& item) const { return _helpIds ? _helpIds(item) : ""; }

VYNLQToken VYNLQLanguage::TokenAt(const VYNUnicodeString& text, int caret) const {
  return _engine->TokenAt(text, clampCaret(text.Characters(), caret));
}

VYNLQResolution VYNLQLanguage::Resolve(const VYNUnicodeString& text, int caret) const {
  const Engine& engine = *_engine;
  const Chars& chars = text.Characters();
  caret = clampCaret(chars, caret);
  std::vector<Segment> path = engine.PathAtCaret(text, caret);
  if (path.empty()) {
    // Right after "." or "->": the object before it.
    if (caret >= 1 && chars[caret - 1] == U'.') path = engine.PathEndingAt(chars, caret - 1);
    else if (isArrowAt(chars, caret - 2)) path = engine.PathEndingAt(chars, caret - 2);
  }
  return engine.Resolve(path);
}

VYNLQCompletionList VYNLQLanguage::Complete(const VYNUnicodeString& text, int caret, std::size_t limit) const {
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

std::optional<VYNLQSignatureHelp> VYNLQLanguage::SignatureHelp(const VYNUnicodeString& text, int caret) const {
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

std::optional<VYNLQHover> VYNLQLanguage::Hover(const VYNUnicodeString& text, int position) const {
  const Engine& engine = *_engine;
  const Chars& chars = text.Characters();
  position = clampCaret(chars, position);
  std::vector<Segment> path = engine.PathAtCaret(text, position);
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

std::optional<VYNLQDefinition> VYNLQLanguage::Definition(const VYNUnicodeString& text, int position) const {
  const std::optional<VYNLQHover> hover = Hover(text, position);
  if (!hover) return std::nullopt;
  const VYNLQReferenceItem& item = *hover->step.item;
  return VYNLQDefinition{item.dictionary, item.entry, item.attribute, &item};
}

std::vector<VYNLQMemberWarning> VYNLQLanguage::Lint(const VYNUnicodeString& text) const {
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

std::function<std::string(const VYNLQReferenceItem&)> VYNLQReferenceHelpIds(const VYNLQReferenceIndex& index) {
  const auto underscores = [](std::string text) {
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
  };
  // Each package's catalog is read now, while the knowledge base is open: its texts stay.
  auto catalogs = std::make_shared<std::map<std::string, VYNRscCatalog>>();
  for (const VYNLQReferenceDictionary& dictionary : index.Dictionaries()) {
    std::string name = underscores(dictionary.internal);
    if (name.find("VYNPackage") == std::string::npos) name.insert(0, "VYNPackage");
    VYNRscCatalog catalog;
    if (catalog.LoadRscCatalog(name)) catalogs->emplace(dictionary.internal, catalog);
  }
  return [catalogs, underscores](const VYNLQReferenceItem& item) -> std::string {
    const auto found = catalogs->find(item.dictionaryInternal);
    if (found == catalogs->end()) return "";
    std::vector<std::string> keys;
    if (!item.attribute.empty()) {
      keys.push_back("VYNKnowledge." + item.entry + "." + item.name + ".LongHelpId");
      keys.push_back("VYNKnowledge." + item.name + ".LongHelpId");
    }
    keys.push_back("VYNKnowledge." + item.entry + ".LongHelpId");
    for (const std::string& key : keys) {
      VYNUnicodeString text;
      if (found->second.BuildResource(VYNString(underscores(key).c_str()), text) && !text.IsEmpty()) return text.ConvertToChar();
    }
    return "";
  };
}

void VYNLQLanguagePrepare() { (void)VYNLQLanguage::Words::Get(); }

VYNLQOpenedLanguage VYNLQOpenLanguage(const std::string& folder, std::vector<std::string>& errors) {
  VYNLQOpenedLanguage opened;
  VYNKnowledgeSession knowledge;
  if (!knowledge.Open(folder, errors)) return opened;
  VYNLQReferenceModel model = VYNLQReferenceIndex::ModelOf(knowledge);
  opened.index = VYNLQReferenceIndex::FromItems(std::move(model.items), std::move(model.dictionaries));
  std::function<std::string(const VYNLQReferenceItem&)> helpIds = VYNLQReferenceHelpIds(*opened.index);
  knowledge.Close();
  opened.language = std::make_unique<VYNLQLanguage>(*opened.index, std::move(helpIds));
  return opened;
}
