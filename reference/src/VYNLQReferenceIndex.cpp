#include "VYNLQReferenceIndex.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <map>
#include <numeric>
#include <span>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "VYNLQReferenceQuery.h"
#include "VYNLQReferenceText.h"
#include "VYNKnowledgeSession.h"
#include "VYNModelSnapshot.h"
#include "VYNModelWalk.h"

const char* VYNLQReferenceKindName(VYNLQReferenceKind kind) {
  switch (kind) {
    case VYNLQReferenceKind::Type: return "type";
    case VYNLQReferenceKind::Function: return "function";
    case VYNLQReferenceKind::Package: return "package";
    case VYNLQReferenceKind::Magnitude: return "magnitude";
    case VYNLQReferenceKind::Unit: return "unit";
    case VYNLQReferenceKind::Constant: return "constant";
    case VYNLQReferenceKind::Attribute: return "attribute";
    case VYNLQReferenceKind::Method: return "method";
  }
  return "?";
}

const char* VYNLQReferenceMatchName(VYNLQReferenceMatch match) {
  switch (match) {
    case VYNLQReferenceMatch::ExactName: return "exact name";
    case VYNLQReferenceMatch::NamePrefix: return "name prefix";
    case VYNLQReferenceMatch::WordPrefix: return "word prefix";
    case VYNLQReferenceMatch::NameSubstring: return "substring of name";
    case VYNLQReferenceMatch::NameSubsequence: return "letters of name";
    case VYNLQReferenceMatch::Signature: return "signature";
    case VYNLQReferenceMatch::Description: return "description";
  }
  return "?";
}

const char* VYNLQReferenceMatchWords(VYNLQReferenceMatch match) {
  switch (match) {
    case VYNLQReferenceMatch::ExactName: return "same name";
    case VYNLQReferenceMatch::NamePrefix: return "name starts with";
    case VYNLQReferenceMatch::WordPrefix: return "a word starts with";
    case VYNLQReferenceMatch::NameSubstring: return "contains";
    case VYNLQReferenceMatch::NameSubsequence: return "letters in order";
    case VYNLQReferenceMatch::Signature: return "in the signature";
    case VYNLQReferenceMatch::Description: return "in the description";
  }
  return "?";
}

std::string VYNLQReferenceInsertedText(const VYNLQReferenceItem& item) {
  switch (item.kind) {
    case VYNLQReferenceKind::Method:
    case VYNLQReferenceKind::Function:
      return item.name + "()";
    case VYNLQReferenceKind::Attribute:
      return item.attribute;
    default:
      return item.entry;
  }
}

bool VYNLQReferenceCompletes(const VYNLQReferenceItem& item, bool member) {
  const bool isMember = item.kind == VYNLQReferenceKind::Attribute || item.kind == VYNLQReferenceKind::Method;
  return member ? isMember : !isMember && item.kind != VYNLQReferenceKind::Package;
}

namespace {

// The index's kind of a snapshot's item; none for an item of no kind of the language.
bool referenceKind(VYNModelKind kind, VYNLQReferenceKind& out) {
  switch (kind) {
    case VYNModelKind::Type: out = VYNLQReferenceKind::Type; return true;
    case VYNModelKind::Function: out = VYNLQReferenceKind::Function; return true;
    case VYNModelKind::Package: out = VYNLQReferenceKind::Package; return true;
    case VYNModelKind::Magnitude: out = VYNLQReferenceKind::Magnitude; return true;
    case VYNModelKind::Unit: out = VYNLQReferenceKind::Unit; return true;
    case VYNModelKind::Constant: out = VYNLQReferenceKind::Constant; return true;
    case VYNModelKind::Attribute: out = VYNLQReferenceKind::Attribute; return true;
    case VYNModelKind::Method: out = VYNLQReferenceKind::Method; return true;
    case VYNModelKind::Other: return false;
  }
  return false;
}

// A text of a read item: moved out of one that may be taken, copied from a kept one.
std::string take(std::string& text) { return std::move(text); }
std::string take(const std::string& text) { return text; }

template <class Read>
VYNLQReferenceItem itemOf(const VYNModelDictionary& dictionary, Read& read) {
  VYNLQReferenceItem item;
  item.dictionary = dictionary.displayName;
  item.dictionaryInternal = dictionary.internalName;
  item.name = take(read.name);
  item.className = take(read.className);
  item.typeName = take(read.typeName);
  item.pastable = take(read.pastableText);
  item.description = take(read.description);
  item.signature = take(read.signature);
  item.writeable = read.writeable;
  return item;
}

// Calls `item(kind, read, member)` for each item that the index makes of a section: the
// section itself (`member` false), then those of its members that it makes an item of, in
// their order. Nothing when the section makes none. The section's key is left as it is, for
// its members' entry.
template <class Read, class Item>
void forEachItem(Read& section, Item&& item) {
  VYNLQReferenceKind kind = VYNLQReferenceKind::Type;
  if (!section.shown || !referenceKind(section.kind, kind)) return;
  item(kind, section, false);
  for (Read& member : section.members) {
    // A method without a name is listed by the browser ("()") but nothing can call it.
    if (!referenceKind(member.kind, kind) || (kind == VYNLQReferenceKind::Method && member.name.empty())) continue;
    item(kind, member, true);
  }
}

// The items of one section of `dictionary` and its members, added to `items`; `Read` is
// `const VYNModelItem` for a kept snapshot, `VYNModelItem` for a section whose texts may be taken.
template <class Read>
void addSection(std::vector<VYNLQReferenceItem>& items, const VYNModelDictionary& dictionary, Read& section) {
  forEachItem(section, [&](VYNLQReferenceKind kind, Read& read, bool member) {
    VYNLQReferenceItem& item = items.emplace_back(itemOf(dictionary, read));
    item.kind = kind;
    item.entry = section.key;
    if (!member) {
      if (section.hasBase) item.baseType = take(section.baseTypeName);
      return;
    }
    item.attribute = take(read.key);
    item.featureTypeReference = read.featureTypeReference;
  });
}

// Adds what a walk of the model hands out to a model of the index. The items are kept in
// chunks while the module's model is alive beside them, and put into one array of the exact
// size once the walk has let the module's model go, each chunk given back as it is moved: one
// growing array would hold up to three times the items' room while it moves to a larger one.
class ModelReader final : public VYNModelVisitor {
 public:
  explicit ModelReader(VYNLQReferenceModel& model) : _model(model) {}
  void OnDictionary(const VYNModelDictionary& dictionary) override {
    _model.dictionaries.push_back({dictionary.displayName, dictionary.internalName});
  }
  void OnSection(const VYNModelDictionary& dictionary, VYNModelItem& section) override {
    const std::size_t needed = section.members.size() + 1;
    if (_chunks.empty() || _chunks.back().size() + needed > _chunks.back().capacity())
      _chunks.emplace_back().reserve(std::max(kChunk, needed));
    addSection(_chunks.back(), dictionary, section);
  }
  void finish() {
    std::size_t total = 0;
    for (const std::vector<VYNLQReferenceItem>& chunk : _chunks) total += chunk.size();
    _model.items.reserve(total);
    for (std::vector<VYNLQReferenceItem>& chunk : _chunks) {
      std::move(chunk.begin(), chunk.end(), std::back_inserter(_model.items));
      std::vector<VYNLQReferenceItem>().swap(chunk);
    }
    _chunks.clear();
  }

 private:
  static constexpr std::size_t kChunk = 4096;
  VYNLQReferenceModel& _model;
  std::vector<std::vector<VYNLQReferenceItem>> _chunks;
};

// Whether the description line of an item shows a comment, which says more than the name and
// the type: what a query meets as a description.
bool describesComment(VYNLQReferenceKind kind, bool featureTypeReference) {
  switch (kind) {
    case VYNLQReferenceKind::Type:
    case VYNLQReferenceKind::Package:
    case VYNLQReferenceKind::Magnitude:
    case VYNLQReferenceKind::Constant:
      return true;
    case VYNLQReferenceKind::Attribute:
      return featureTypeReference;
    default:
      return false;
  }
}

// The identifiers of a signature other than the function's own name, or, for a method, other
// than its object's type and its own name.
std::vector<std::string> namedTypes(const VYNLQReferenceItem& item) {
  std::string_view signature = item.signature;
  if (item.kind == VYNLQReferenceKind::Method) {
    const std::size_t arrow = signature.find("->");
    if (arrow != std::string_view::npos) signature.remove_prefix(arrow + 2);
  }
  std::vector<std::string> words = vynref::Identifiers(signature);
  if (!words.empty()) words.erase(words.begin());
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

using Ids = std::vector<std::uint32_t>;

// Words folded and joined into one UTF-8 block, each ended by a byte 0, with the texts that
// hold each word: a query's word then picks the few texts worth searching.
struct WordTable {
  std::string block;
  std::vector<std::uint32_t> starts;
  // The texts of each word, ascending; one more entry of postingsAt marks the end of the last.
  std::vector<std::uint32_t> postingsAt;
  std::vector<std::uint32_t> postings;
  // While building: each word's position, and the (word, text) pairs in the order met.
  std::unordered_map<std::string, std::uint32_t> positions;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;

  std::size_t size() const { return starts.size(); }
  std::string_view word(std::size_t i) const {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : block.size() - 1;
    return std::string_view(block).substr(starts[i], end - starts[i]);
  }
  std::span<const std::uint32_t> textsOf(std::size_t i) const {
    return std::span<const std::uint32_t>(postings).subspan(postingsAt[i], postingsAt[i + 1] - postingsAt[i]);
  }
  /// Texts must be added in ascending order, each word once per text.
  void add(const std::string& value, std::uint32_t text) {
    auto [at, inserted] = positions.try_emplace(value, static_cast<std::uint32_t>(size()));
    if (inserted) {
      starts.push_back(static_cast<std::uint32_t>(block.size()));
      block += value;
      block += '\0';
    }
    pairs.emplace_back(at->second, text);
  }
  /// Groups the texts by word (a counting sort, so each word keeps its texts ascending).
  void finish() {
    postingsAt.assign(size() + 1, 0);
    for (const auto& [word, text] : pairs) ++postingsAt[word + 1];
    for (std::size_t i = 1; i < postingsAt.size(); ++i) postingsAt[i] += postingsAt[i - 1];
    postings.resize(pairs.size());
    std::vector<std::uint32_t> next(postingsAt.begin(), postingsAt.end() - 1);
    for (const auto& [word, text] : pairs) postings[next[word]++] = text;
    positions = {};
    pairs = {};
  }
};

// How a word of a query must meet a word of a text for the whole query to be in the text: a
// query's word with a separator on both sides is a whole word of the text; one with a separator
// after it only ends a word of the text (the text's word may begin before the query does); one
// with a separator before it only starts a word; a query of one word may lie inside a word.
struct QueryWord {
  std::string text;
  bool separatorBefore = false;
  bool separatorAfter = false;

  bool meets(std::string_view word) const {
    if (separatorBefore && separatorAfter) return word == text;
    if (separatorBefore) return word.starts_with(text);
    if (separatorAfter) return word.ends_with(text);
    return word.find(text) != std::string_view::npos;
  }
};

std::vector<QueryWord> queryWords(std::string_view utf8) {
  std::vector<QueryWord> words;
  const std::u32string codes = vynref::CodePoints(utf8);
  for (std::size_t i = 0; i < codes.size();) {
    if (!vynref::IsWordCharacter(codes[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < codes.size() && vynref::IsWordCharacter(codes[end])) ++end;
    words.push_back({vynref::Utf8(std::u32string_view(codes).substr(i, end - i)), i > 0, end < codes.size()});
    i = end;
  }
  return words;
}

// Calls `found` with the position of every text of `block` (texts separated by byte 0) that
// holds `query`. The searcher is made once: a common word meets tens of thousands of texts.
template <class Found>
void scanBlock(std::string_view all, const std::vector<std::uint32_t>& starts, std::string_view query, Found&& found) {
  if (query.empty()) return;
  const std::boyer_moore_horspool_searcher searcher(query.begin(), query.end());
  std::size_t from = 0;
  while (from < all.size()) {
    const auto hit = searcher(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()).first;
    if (hit == all.end()) return;
    const std::size_t at = static_cast<std::size_t>(hit - all.begin());
    const std::size_t text = std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1;
    found(text);
    from = text + 1 < starts.size() ? starts[text + 1] : all.size();
  }
}

// Distinct texts folded and joined into one UTF-8 block, so that a substring search runs over
// contiguous bytes; a byte 0 ends each text. Substrings of UTF-8 are substrings of code points,
// since no character's encoding starts inside another's. The words of the texts narrow a query
// to the texts that hold its rarest word, and only those are searched.
struct TextBlock {
  std::string block;
  std::vector<std::uint32_t> starts;
  // The items of each text, in one array; one more entry of itemsAt marks the end of the last.
  std::vector<std::uint32_t> itemsAt;
  std::vector<std::uint32_t> itemIds;
  WordTable words;
  // While building: each text's position (the texts are the index's items' own), and the text
  // of each item added, in the order added.
  std::unordered_map<std::string_view, std::uint32_t> positions;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;

  std::span<const std::uint32_t> items(std::size_t i) const {
    return std::span<const std::uint32_t>(itemIds).subspan(itemsAt[i], itemsAt[i + 1] - itemsAt[i]);
  }

  /// Items must be added in ascending order; `text` must outlive the building.
  void add(std::string_view text, std::uint32_t item) {
    auto [at, inserted] = positions.try_emplace(text, static_cast<std::uint32_t>(starts.size()));
    if (inserted) {
      starts.push_back(static_cast<std::uint32_t>(block.size()));
      const std::u32string folded = vynref::FoldText(text);
      block += vynref::Utf8(folded);
      block += '\0';
      std::vector<std::string> met;
      for (std::size_t i = 0; i < folded.size();) {
        if (!vynref::IsWordCharacter(folded[i])) {
          ++i;
          continue;
        }
        std::size_t end = i;
        while (end < folded.size() && vynref::IsWordCharacter(folded[end])) ++end;
        met.push_back(vynref::Utf8(std::u32string_view(folded).substr(i, end - i)));
        i = end;
      }
      std::sort(met.begin(), met.end());
      met.erase(std::unique(met.begin(), met.end()), met.end());
      for (const std::string& word : met) words.add(word, at->second);
    }
    pairs.emplace_back(at->second, item);
  }
  /// Groups the items by text (a counting sort, so each text keeps its items ascending).
  void finish() {
    itemsAt.assign(starts.size() + 1, 0);
    for (const auto& [text, item] : pairs) ++itemsAt[text + 1];
    for (std::size_t i = 1; i < itemsAt.size(); ++i) itemsAt[i] += itemsAt[i - 1];
    itemIds.resize(pairs.size());
    std::vector<std::uint32_t> next(itemsAt.begin(), itemsAt.end() - 1);
    for (const auto& [text, item] : pairs) itemIds[next[text]++] = item;
    positions = {};
    pairs = {};
    words.finish();
  }

  std::string_view text(std::size_t i) const {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : block.size() - 1;
    return std::string_view(block).substr(starts[i], end - starts[i]);
  }

  // Calls `found` with the items of every text that holds `prepared`, texts in ascending order.
  template <class Found>
  void search(const vynref::Query& prepared, Found&& found) const {
    const std::string_view query = prepared.Bytes();
    if (query.empty() || starts.empty()) return;
    const std::vector<QueryWord> parts = queryWords(query);
    if (parts.empty()) {
      scanBlock(block, starts, query, [&](std::size_t i) { found(items(i)); });
      return;
    }
    // The words of the texts that each word of the query meets; the query's word with the
    // fewest texts behind it is the one that picks the texts.
    std::vector<std::uint32_t> best;
    std::size_t bestTexts = std::numeric_limits<std::size_t>::max();
    std::vector<std::uint32_t> met;
    for (const QueryWord& part : parts) {
      met.clear();
      std::size_t texts = 0;
      scanBlock(words.block, words.starts, part.text, [&](std::size_t w) {
        if (!part.meets(words.word(w))) return;
        met.push_back(static_cast<std::uint32_t>(w));
        texts += words.textsOf(w).size();
      });
      if (texts < bestTexts) {
        bestTexts = texts;
        best.swap(met);
      }
      if (bestTexts == 0) return;
    }
    const auto check = [&](std::uint32_t i) {
      if (prepared.InFoldedText(text(i))) found(items(i));
    };
    if (best.size() == 1) {
      for (std::uint32_t i : words.textsOf(best.front())) check(i);
      return;
    }
    std::vector<std::uint32_t> candidates;
    candidates.reserve(bestTexts);
    for (std::uint32_t w : best) candidates.insert(candidates.end(), words.textsOf(w).begin(), words.textsOf(w).end());
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (std::uint32_t i : candidates) check(i);
  }
};

// Distinct names, folded, in contiguous arrays, and the items of each name in one array too:
// a query walks every name, and one allocation per name would make that walk a chase through
// memory on a large knowledge base.
struct NameTable {
  std::u32string folded;
  std::u32string compact;
  std::vector<std::uint32_t> partStarts;
  // Where each name's texts, parts and items begin; one more entry marks the end of the last.
  std::vector<std::uint32_t> foldedAt{0}, compactAt{0}, partsAt{0}, itemsAt;
  std::vector<std::uint32_t> items;
  // The name of each item, by the item's position; while building, each name's position (the
  // names are the index's items' own).
  std::vector<std::uint32_t> nameOfItem;
  std::unordered_map<std::string_view, std::uint32_t> positions;

  std::size_t size() const { return foldedAt.size() - 1; }
  vynref::FoldedNameView operator[](std::size_t i) const {
    return {std::u32string_view(folded).substr(foldedAt[i], foldedAt[i + 1] - foldedAt[i]),
            std::u32string_view(compact).substr(compactAt[i], compactAt[i + 1] - compactAt[i]),
            std::span<const std::uint32_t>(partStarts).subspan(partsAt[i], partsAt[i + 1] - partsAt[i])};
  }
  std::span<const std::uint32_t> itemsOf(std::size_t i) const {
    return std::span<const std::uint32_t>(items).subspan(itemsAt[i], itemsAt[i + 1] - itemsAt[i]);
  }
  /// Items must be added in the order of their positions, each once; `value` must outlive the
  /// building.
  void add(std::string_view value) {
    auto [at, inserted] = positions.try_emplace(value, static_cast<std::uint32_t>(size()));
    if (inserted) {
      const vynref::FoldedName name = vynref::FoldName(value);
      folded += name.folded;
      compact += name.compact;
      partStarts.insert(partStarts.end(), name.partStarts.begin(), name.partStarts.end());
      foldedAt.push_back(static_cast<std::uint32_t>(folded.size()));
      compactAt.push_back(static_cast<std::uint32_t>(compact.size()));
      partsAt.push_back(static_cast<std::uint32_t>(partStarts.size()));
    }
    nameOfItem.push_back(at->second);
  }
  /// Groups the items by name (a counting sort, so each name keeps its items in order).
  void finish() {
    itemsAt.assign(size() + 1, 0);
    for (std::uint32_t name : nameOfItem) ++itemsAt[name + 1];
    for (std::size_t i = 1; i < itemsAt.size(); ++i) itemsAt[i] += itemsAt[i - 1];
    items.resize(nameOfItem.size());
    std::vector<std::uint32_t> next(itemsAt.begin(), itemsAt.end() - 1);
    for (std::uint32_t item = 0; item < nameOfItem.size(); ++item) items[next[nameOfItem[item]]++] = item;
    positions = {};
  }
};

// For each name, the first item of each text that completion inserts for it, in one context
// (after "." or "->", or elsewhere): a name met by a query then stands for all its items,
// whose other items insert a text already offered.
struct FirstOfEachText {
  std::vector<std::uint32_t> at;     // where each name's items begin; one more marks the end
  std::vector<std::uint32_t> items;
  // While building: (name, item) in the order of the items, and which texts each name has met.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  std::vector<std::uint8_t> met;     // the name's text itself, and the name with "()"
  std::set<std::pair<std::uint32_t, std::string_view>> otherTexts;

  std::span<const std::uint32_t> of(std::size_t name) const {
    return std::span<const std::uint32_t>(items).subspan(at[name], at[name + 1] - at[name]);
  }
  /// Items must be added in the order of their positions.
  void add(const VYNLQReferenceItem& item, std::uint32_t position, std::uint32_t name) {
    if (met.size() <= name) met.resize(name + 1, 0);
    const bool called = item.kind == VYNLQReferenceKind::Method || item.kind == VYNLQReferenceKind::Function;
    const std::string_view text = called ? std::string_view()
                                  : item.kind == VYNLQReferenceKind::Attribute ? std::string_view(item.attribute)
                                                                                : std::string_view(item.entry);
    bool first = false;
    if (called || text == item.name) {
      const std::uint8_t bit = called ? 2 : 1;
      first = (met[name] & bit) == 0;
      met[name] |= bit;
    } else {
      first = otherTexts.emplace(name, text).second;
    }
    if (first) pairs.emplace_back(name, position);
  }
  void finish(std::size_t names) {
    at.assign(names + 1, 0);
    for (const auto& [name, item] : pairs) ++at[name + 1];
    for (std::size_t i = 1; i < at.size(); ++i) at[i] += at[i - 1];
    items.resize(pairs.size());
    std::vector<std::uint32_t> next(at.begin(), at.end() - 1);
    for (const auto& [name, item] : pairs) items[next[name]++] = item;
    pairs = {};
    met = {};
    otherTexts = {};
  }
};
}  // namespace

struct VYNLQReferenceIndex::Tables {
  std::vector<VYNLQReferenceItem> items;
  std::vector<VYNLQReferenceDictionary> dictionaries;
  NameTable names;
  // By context of completion: after "." or "->" (0), elsewhere (1).
  std::array<FirstOfEachText, 2> completions;
  TextBlock signatures;
  TextBlock comments;
  std::size_t longestText = 0;
  std::unordered_map<std::string, Ids> typesByName;
  std::unordered_map<std::string, Ids> subtypesByBase;
  // The direct subtypes of each feature type section, by the section's position.
  std::unordered_map<std::uint32_t, Ids> childrenOf;
  std::unordered_map<std::string, Ids> attributesByType;
  std::unordered_map<std::string, Ids> signaturesByType;
  // First and last-plus-one member of each section, by the section's position.
  std::unordered_map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> members;
};

namespace {

// The order of ties: dictionary, section key, sub-section key.
bool tieLess(const VYNLQReferenceItem& a, const VYNLQReferenceItem& b) {
  if (const int order = a.dictionary.compare(b.dictionary); order != 0) return order < 0;
  if (const int order = a.entry.compare(b.entry); order != 0) return order < 0;
  return a.attribute < b.attribute;
}

bool samePlace(const VYNLQReferenceItem& a, const VYNLQReferenceItem& b) {
  return a.attribute == b.attribute && a.entry == b.entry && a.dictionary == b.dictionary;
}

// Puts the items in the order of ties. A dictionary shared by two packages lists a key once:
// the first item given for a place is kept. The items are sorted by their positions, then
// moved along the cycles of that permutation, so that no item is copied and no second array
// of items is made; a model read in the order of ties already is only checked.
void orderItems(std::vector<VYNLQReferenceItem>& items) {
  if (!std::is_sorted(items.begin(), items.end(), tieLess)) {
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return tieLess(items[a], items[b]); });
    // The item at order[i] goes to i; an entry of `order` that names itself is in place.
    for (std::uint32_t start = 0; start < order.size(); ++start) {
      if (order[start] == start) continue;
      VYNLQReferenceItem first = std::move(items[start]);
      std::uint32_t at = start;
      for (std::uint32_t from = order[at]; from != start; from = order[at]) {
        items[at] = std::move(items[from]);
        order[at] = at;
        at = from;
      }
      items[at] = std::move(first);
      order[at] = at;
    }
  }
  items.erase(std::unique(items.begin(), items.end(), samePlace), items.end());
}

// The given dictionaries and those that items name, one per display name (the first met), by
// display name.
std::vector<VYNLQReferenceDictionary> distinctDictionaries(const std::vector<VYNLQReferenceDictionary>& given,
                                                           const std::vector<VYNLQReferenceItem>& items) {
  std::vector<VYNLQReferenceDictionary> distinct;
  std::unordered_set<std::string_view> met;
  for (const VYNLQReferenceDictionary& dictionary : given)
    if (met.insert(dictionary.name).second) distinct.push_back(dictionary);
  for (const VYNLQReferenceItem& item : items)
    if (met.insert(item.dictionary).second) distinct.push_back({item.dictionary, item.dictionaryInternal});
  std::sort(distinct.begin(), distinct.end(),
            [](const VYNLQReferenceDictionary& a, const VYNLQReferenceDictionary& b) { return a.name < b.name; });
  return distinct;
}

}  // namespace

VYNLQReferenceIndex::VYNLQReferenceIndex(std::vector<VYNLQReferenceItem> items,
                                         std::vector<VYNLQReferenceDictionary> dictionaries)
    : _tables(std::make_unique<Tables>()) {
  Tables& t = *_tables;
  t.dictionaries = distinctDictionaries(dictionaries, items);
  orderItems(items);
  t.items = std::move(items);
  std::uint32_t section = 0;
  for (std::uint32_t i = 0; i < t.items.size(); ++i) {
    const VYNLQReferenceItem& item = t.items[i];
    if (item.attribute.empty()) {
      section = i;
      t.members[i] = {i + 1, i + 1};
    } else if (t.items[section].dictionary == item.dictionary && t.items[section].entry == item.entry) {
      t.members[section].second = i + 1;
    }
    t.names.add(item.name);
    for (int member = 0; member < 2; ++member)
      if (VYNLQReferenceCompletes(item, member == 0)) t.completions[member].add(item, i, t.names.nameOfItem.back());
    if (!item.signature.empty()) {
      t.signatures.add(item.signature, i);
      for (const std::string& word : namedTypes(item)) t.signaturesByType[word].push_back(i);
    }
    if (describesComment(item.kind, item.featureTypeReference) && !item.description.empty())
      t.comments.add(item.description, i);
    if (item.kind == VYNLQReferenceKind::Type) {
      t.typesByName[item.entry].push_back(i);
      if (!item.baseType.empty()) t.subtypesByBase[item.baseType].push_back(i);
    }
    if (item.kind == VYNLQReferenceKind::Attribute) t.attributesByType[item.typeName].push_back(i);
  }
  for (std::size_t i = 0; i < t.names.size(); ++i) t.longestText = std::max(t.longestText, t.names[i].compact.size());
  for (const TextBlock* block : {&t.signatures, &t.comments}) {
    for (std::size_t i = 0; i < block->starts.size(); ++i) {
      const std::size_t end = i + 1 < block->starts.size() ? block->starts[i + 1] : block->block.size();
      t.longestText = std::max<std::size_t>(t.longestText, end - block->starts[i]);
    }
  }
  for (const auto& [base, children] : t.subtypesByBase)
    if (auto parents = t.typesByName.find(base); parents != t.typesByName.end())
      for (std::uint32_t parent : parents->second) t.childrenOf[parent] = children;
  t.names.finish();
  for (FirstOfEachText& completion : t.completions) completion.finish(t.names.size());
  t.signatures.finish();
  t.comments.finish();
}

VYNLQReferenceIndex::~VYNLQReferenceIndex() = default;

VYNLQReferenceModel VYNLQReferenceIndex::ModelOf(const VYNModelSnapshot& snapshot) {
  VYNLQReferenceModel model;
  for (const VYNModelDictionary& dictionary : snapshot.dictionaries) {
    model.dictionaries.push_back({dictionary.displayName, dictionary.internalName});
    for (const VYNModelItem& section : dictionary.entries) addSection(model.items, dictionary, section);
  }
  return model;
}

VYNLQReferenceModel VYNLQReferenceIndex::ModelOf(VYNKnowledgeSession& session) {
  VYNLQReferenceModel model;
  ModelReader reader(model);
  if (!session.Walk(0, reader)) return {};
#if defined(__GLIBC__)
  // The walk has let the module's model go: its pages go back to the system before the items'
  // one array is taken, which the allocator would otherwise take as new pages beside them.
  malloc_trim(0);
#endif
  reader.finish();
  return model;
}

std::unique_ptr<VYNLQReferenceIndex> VYNLQReferenceIndex::FromSnapshot(const VYNModelSnapshot& snapshot) {
  VYNLQReferenceModel model = ModelOf(snapshot);
  return FromItems(std::move(model.items), std::move(model.dictionaries));
}

std::unique_ptr<VYNLQReferenceIndex> VYNLQReferenceIndex::FromItems(std::vector<VYNLQReferenceItem> items,
                                                                    std::vector<VYNLQReferenceDictionary> dictionaries) {
  return std::unique_ptr<VYNLQReferenceIndex>(new VYNLQReferenceIndex(std::move(items), std::move(dictionaries)));
}

const std::vector<VYNLQReferenceItem>& VYNLQReferenceIndex::Items() const { return _tables->items; }

const std::vector<VYNLQReferenceDictionary>& VYNLQReferenceIndex::Dictionaries() const { return _tables->dictionaries; }

namespace {

using vynref::kNoMatch;

// The best match of each item met so far, and the items met, in the order first met. The
// table of best matches is the thread's, kept from one query to the next and given back with
// every entry unmarked: a fresh table of a million entries for each keystroke would cost more
// than the query.
class Marks {
 public:
  explicit Marks(std::size_t items) : best(table()) {
    if (best.size() < items) best.resize(items, kNoMatch);
  }
  Marks(const Marks&) = delete;
  Marks& operator=(const Marks&) = delete;
  ~Marks() {
    for (std::uint32_t item : met) best[item] = kNoMatch;
  }

  void mark(std::span<const std::uint32_t> items, std::uint8_t match) {
    for (std::uint32_t item : items) {
      if (best[item] == kNoMatch) met.push_back(item);
      best[item] = std::min(best[item], match);
    }
  }

  std::vector<std::uint8_t>& best;
  Ids met;

 private:
  static std::vector<std::uint8_t>& table() {
    thread_local std::vector<std::uint8_t> shared;
    return shared;
  }
};

// Ranks hits given as keys (the match above the item's position) and keeps at most `limit`
// (0: all) of them; `keep` tells whether a hit is kept, in the order of rank.
template <class Keep>
std::vector<VYNLQReferenceHit> rankedHits(std::vector<std::uint64_t>& keys, const std::vector<VYNLQReferenceItem>& items,
                                          std::size_t limit, Keep&& keep) {
  std::vector<VYNLQReferenceHit> hits;
  const std::size_t kept = limit == 0 ? keys.size() : std::min(limit, keys.size());
  const auto take = [&](std::span<const std::uint64_t> ranked) {
    for (std::uint64_t key : ranked) {
      if (hits.size() == kept) return;
      const VYNLQReferenceHit hit{&items[static_cast<std::uint32_t>(key)], static_cast<VYNLQReferenceMatch>(key >> 32)};
      if (keep(hit)) hits.push_back(hit);
    }
  };
  if (kept < keys.size()) {
    // The best `kept` first; should `keep` drop some of them, every hit is ranked after all.
    std::vector<std::uint64_t> best(keys);
    const auto cut = best.begin() + static_cast<std::ptrdiff_t>(kept);
    std::nth_element(best.begin(), cut, best.end());
    best.erase(cut, best.end());
    std::sort(best.begin(), best.end());
    take(best);
    if (hits.size() == kept) return hits;
    hits.clear();
  }
  std::sort(keys.begin(), keys.end());
  take(keys);
  return hits;
}

}  // namespace

std::vector<VYNLQReferenceHit> VYNLQReferenceIndex::Search(std::string_view query, std::size_t limit) const {
  const Tables& t = *_tables;
  std::vector<VYNLQReferenceHit> hits;
  vynref::Query prepared;
  if (!prepared.Prepare(query, t.longestText)) return hits;
  Marks marks(t.items.size());
  for (std::size_t i = 0; i < t.names.size(); ++i)
    if (const std::uint8_t match = prepared.MatchName(t.names[i]); match != kNoMatch)
      marks.mark(t.names.itemsOf(i), match);
  t.signatures.search(prepared, [&](std::span<const std::uint32_t> items) {
    marks.mark(items, static_cast<std::uint8_t>(VYNLQReferenceMatch::Signature));
  });
  t.comments.search(prepared, [&](std::span<const std::uint32_t> items) {
    marks.mark(items, static_cast<std::uint8_t>(VYNLQReferenceMatch::Description));
  });
  // Items are kept in the order of ties: the hits are the items met, by best match, then by
  // position. A query that meets many items takes them in one pass over the table of best
  // matches, which holds them in the order of ties already, each kind of match counted first so
  // that a limit knows how many of each it keeps.
  const std::size_t kept = limit == 0 ? marks.met.size() : std::min(limit, marks.met.size());
  if (marks.met.size() * 64 > t.items.size()) {
    constexpr std::size_t kKinds = static_cast<std::size_t>(VYNLQReferenceMatch::Description) + 1;
    std::array<std::size_t, kKinds> room{};
    for (std::uint32_t i : marks.met) ++room[marks.best[i]];
    std::array<std::size_t, kKinds> next{};
    std::size_t left = kept;
    for (std::size_t kind = 0, at = 0; kind < kKinds; ++kind) {
      room[kind] = std::min(room[kind], left);
      left -= room[kind];
      next[kind] = at;
      at += room[kind];
    }
    hits.resize(kept);
    for (std::size_t i = 0, placed = 0; i < t.items.size() && placed < kept; ++i) {
      const std::uint8_t match = marks.best[i];
      if (match == kNoMatch || room[match] == 0) continue;
      --room[match];
      ++placed;
      hits[next[match]++] = {&t.items[i], static_cast<VYNLQReferenceMatch>(match)};
    }
    return hits;
  }
  // Otherwise both go into one key, so that ranking compares plain numbers; a limit selects
  // its hits first and sorts only those.
  std::vector<std::uint64_t> keys;
  keys.reserve(marks.met.size());
  for (std::uint32_t i : marks.met) keys.push_back(std::uint64_t{marks.best[i]} << 32 | i);
  return rankedHits(keys, t.items, kept, [](const VYNLQReferenceHit&) { return true; });
}

std::vector<VYNLQReferenceHit> VYNLQReferenceIndex::SearchCompletions(std::string_view query, bool member,
                                                                      std::size_t limit) const {
  const Tables& t = *_tables;
  vynref::Query prepared;
  if (!prepared.Prepare(query, t.longestText)) return {};
  const FirstOfEachText& firsts = t.completions[member ? 0 : 1];
  std::vector<std::uint64_t> keys;
  for (std::size_t i = 0; i < t.names.size(); ++i) {
    if (firsts.at[i] == firsts.at[i + 1]) continue;
    if (const std::uint8_t match = prepared.MatchName(t.names[i]); match != kNoMatch)
      for (std::uint32_t item : firsts.of(i)) keys.push_back(std::uint64_t{match} << 32 | item);
  }
  // Different names may still put the same text (a unit puts its magnitude's key).
  std::unordered_set<std::string> offered;
  return rankedHits(keys, t.items, limit, [&](const VYNLQReferenceHit& hit) {
    return offered.insert(VYNLQReferenceInsertedText(*hit.item)).second;
  });
}

std::vector<VYNLQReferenceHit> VYNLQReferenceIndex::MatchNames(std::string_view query,
                                                               const std::vector<const VYNLQReferenceItem*>& items) const {
  const Tables& t = *_tables;
  vynref::Query prepared;
  if (!prepared.Prepare(query, t.longestText)) return {};
  std::vector<std::uint64_t> keys;
  for (const VYNLQReferenceItem* item : items) {
    if (t.items.empty() || item < t.items.data() || item >= t.items.data() + t.items.size()) continue;
    const auto position = static_cast<std::uint32_t>(item - t.items.data());
    if (const std::uint8_t match = prepared.MatchName(t.names[t.names.nameOfItem[position]]); match != kNoMatch)
      keys.push_back(std::uint64_t{match} << 32 | position);
  }
  return rankedHits(keys, t.items, 0, [](const VYNLQReferenceHit&) { return true; });
}

std::vector<const VYNLQReferenceItem*> VYNLQReferenceIndex::FindTypes(std::string_view typeName) const {
  std::vector<const VYNLQReferenceItem*> types;
  if (auto found = _tables->typesByName.find(std::string(typeName)); found != _tables->typesByName.end())
    for (std::uint32_t i : found->second) types.push_back(&_tables->items[i]);
  return types;
}

const VYNLQReferenceItem* VYNLQReferenceIndex::FindType(std::string_view typeName) const {
  const std::vector<const VYNLQReferenceItem*> types = FindTypes(typeName);
  for (const VYNLQReferenceItem* type : types)
    if (type->dictionaryInternal != "DefaultPackage") return type;
  return types.empty() ? nullptr : types.front();
}

std::vector<const VYNLQReferenceItem*> VYNLQReferenceIndex::Members(const VYNLQReferenceItem& section) const {
  std::vector<const VYNLQReferenceItem*> members;
  const Tables& t = *_tables;
  if (t.items.empty() || &section < t.items.data() || &section >= t.items.data() + t.items.size()) return members;
  const auto found = t.members.find(static_cast<std::uint32_t>(&section - t.items.data()));
  if (found == t.members.end()) return members;
  for (std::uint32_t i = found->second.first; i < found->second.second; ++i) members.push_back(&t.items[i]);
  return members;
}

std::vector<const VYNLQReferenceItem*> VYNLQReferenceIndex::BaseChain(const VYNLQReferenceItem& type) const {
  std::vector<const VYNLQReferenceItem*> chain;
  std::unordered_set<std::string> met{type.entry};
  for (std::string base = type.baseType; !base.empty() && met.insert(base).second;) {
    const VYNLQReferenceItem* next = FindType(base);
    if (next == nullptr) break;
    chain.push_back(next);
    base = next->baseType;
  }
  return chain;
}

VYNLQReferenceUses VYNLQReferenceIndex::UsedBy(std::string_view typeName, bool indirect) const {
  const Tables& t = *_tables;
  VYNLQReferenceUses uses;
  const std::string name(typeName);
  const auto itemsOf = [&](const std::unordered_map<std::string, Ids>& table, const std::string& key) {
    std::vector<const VYNLQReferenceItem*> found;
    if (auto at = table.find(key); at != table.end())
      for (std::uint32_t i : at->second) found.push_back(&t.items[i]);
    return found;
  };
  uses.directSubtypes = itemsOf(t.subtypesByBase, name);
  if (indirect) {
    // Breadth first, so that nearer subtypes come first; a section met once is not walked again,
    // which also ends a cycle.
    std::vector<char> met(t.items.size(), 0);
    for (std::uint32_t i : t.typesByName.count(name) ? t.typesByName.at(name) : Ids()) met[i] = 1;
    Ids layer;
    for (const VYNLQReferenceItem* subtype : uses.directSubtypes) layer.push_back(static_cast<std::uint32_t>(subtype - t.items.data()));
    while (!layer.empty()) {
      Ids next;
      for (std::uint32_t subtype : layer) {
        if (met[subtype]) continue;
        met[subtype] = 1;
        uses.allSubtypes.push_back(&t.items[subtype]);
        if (auto children = t.childrenOf.find(subtype); children != t.childrenOf.end())
          next.insert(next.end(), children->second.begin(), children->second.end());
      }
      layer = std::move(next);
    }
  }
  uses.attributes = itemsOf(t.attributesByType, name);
  for (const VYNLQReferenceItem* type : FindTypes(name))
    for (const VYNLQReferenceItem* member : Members(*type))
      if (member->kind == VYNLQReferenceKind::Method) uses.methods.push_back(member);
  uses.signatures = itemsOf(t.signaturesByType, name);
  return uses;
}

namespace {

// The places (dictionary, section key, sub-section key) of the items a walk has read, so that
// the walk keeps, as the index does, only the first item read at each place. The browser's
// tables have unique keys: its walk lists each dictionary once and each section key once in
// its dictionary, and only within a section may two items share a place (a member with an
// empty key has the section's). A snapshot made otherwise may list a dictionary or a section
// again: the places then say that they repeat, and the walk's answer is not to be trusted.
class PlacesMet {
 public:
  void StartDictionary(std::string_view dictionary) {
    if (!_dictionaries.emplace(dictionary).second) _repeat = true;
    _sections.clear();
  }
  /// Takes a section's place and the keys of the items of its members, in order; `first` tells
  /// for each member whether it is the first item of its place.
  void Take(std::string_view section, std::span<const std::string_view> keys, std::vector<char>& first) {
    if (!_sections.emplace(section).second) _repeat = true;
    first.assign(keys.size(), 1);
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i].empty()) first[i] = 0;
    if (keys.size() < 2) return;
    // A key that comes again: the first of each is the one with the lowest position.
    _order.resize(keys.size());
    std::iota(_order.begin(), _order.end(), 0u);
    std::sort(_order.begin(), _order.end(), [&](std::uint32_t a, std::uint32_t b) {
      const int order = keys[a].compare(keys[b]);
      return order < 0 || (order == 0 && a < b);
    });
    for (std::size_t i = 1; i < _order.size(); ++i)
      if (keys[_order[i]] == keys[_order[i - 1]]) first[_order[i]] = 0;
  }
  /// Whether a dictionary or a section of a dictionary came twice.
  bool Repeat() const { return _repeat; }

 private:
  std::unordered_set<std::string> _dictionaries;
  // The section keys of the current dictionary.
  std::unordered_set<std::string> _sections;
  std::vector<std::uint32_t> _order;
  bool _repeat = false;
};

// Where a hit ranks: by match, then in the order of ties.
struct Rank {
  std::uint8_t match;
  std::string_view dictionary, entry, attribute;
  bool operator<(const Rank& other) const {
    return std::tie(match, dictionary, entry, attribute) <
           std::tie(other.match, other.dictionary, other.entry, other.attribute);
  }
};

Rank rankOf(const VYNLQReferenceFound& hit) {
  return {static_cast<std::uint8_t>(hit.match), hit.dictionary, hit.entry, hit.attribute};
}

// The hits that a walk keeps: all of them, or the best `limit` in a heap with the worst on top.
class BestHits {
 public:
  explicit BestHits(std::size_t limit) : _limit(limit) {}
  bool Wants(const Rank& rank) const {
    return _limit == 0 || _hits.size() < _limit || rank < rankOf(_hits.front());
  }
  void Add(VYNLQReferenceFound hit) {
    if (_limit == 0) {
      _hits.push_back(std::move(hit));
      return;
    }
    if (_hits.size() == _limit) {
      std::pop_heap(_hits.begin(), _hits.end(), ranksBefore);
      _hits.pop_back();
    }
    _hits.push_back(std::move(hit));
    std::push_heap(_hits.begin(), _hits.end(), ranksBefore);
  }
  std::vector<VYNLQReferenceFound> Sorted() {
    std::sort(_hits.begin(), _hits.end(), ranksBefore);
    return std::move(_hits);
  }

 private:
  static bool ranksBefore(const VYNLQReferenceFound& a, const VYNLQReferenceFound& b) { return rankOf(a) < rankOf(b); }

  std::size_t _limit;
  std::vector<VYNLQReferenceFound> _hits;
};

// A search as a walk of the model hands out its sections: each item that the index would
// make is matched by the index's rules as it is read, and only the hits kept are copied.
class WalkSearch final : public VYNModelVisitor {
 public:
  WalkSearch(const vynref::Query& query, std::size_t limit) : _query(query), _hits(limit) {}
  void OnDictionary(const VYNModelDictionary& dictionary) override { _places.StartDictionary(dictionary.displayName); }
  void OnSection(const VYNModelDictionary& dictionary, VYNModelItem& section) override {
    if (_places.Repeat()) return;
    bool makesItems = false;
    _keys.clear();
    forEachItem(section, [&](VYNLQReferenceKind, VYNModelItem& read, bool member) {
      makesItems = true;
      if (member) _keys.push_back(read.key);
    });
    if (!makesItems) return;
    _places.Take(section.key, _keys, _first);
    if (_places.Repeat()) return;
    std::size_t position = 0;
    forEachItem(section, [&](VYNLQReferenceKind kind, VYNModelItem& read, bool member) {
      if (member && !_first[position++]) return;
      const std::uint8_t match = matchOf(kind, read, member && read.featureTypeReference);
      const std::string_view attribute = member ? std::string_view(read.key) : std::string_view();
      if (match == kNoMatch || !_hits.Wants({match, dictionary.displayName, section.key, attribute})) return;
      // The section's key stays: it is its members' entry.
      _hits.Add({kind, static_cast<VYNLQReferenceMatch>(match), dictionary.displayName, section.key,
                 std::string(attribute), std::move(read.name), std::move(read.typeName), std::move(read.signature),
                 std::move(read.description)});
    });
  }
  /// The hits, best first; none, and `trusted` false, where the model listed a dictionary or a
  /// section twice.
  std::vector<VYNLQReferenceFound> Finish(bool& trusted) {
    trusted = !_places.Repeat();
    return trusted ? _hits.Sorted() : std::vector<VYNLQReferenceFound>();
  }

 private:
  // The item's best match, as Search marks it from the index's names, signatures and comments.
  std::uint8_t matchOf(VYNLQReferenceKind kind, const VYNModelItem& read, bool featureTypeReference) const {
    const std::uint8_t byName = _query.MatchName(read.name);
    // Every match of a name ranks before the texts'.
    if (byName != kNoMatch) return byName;
    if (!read.signature.empty() && _query.InText(read.signature))
      return static_cast<std::uint8_t>(VYNLQReferenceMatch::Signature);
    if (describesComment(kind, featureTypeReference) && !read.description.empty() && _query.InText(read.description))
      return static_cast<std::uint8_t>(VYNLQReferenceMatch::Description);
    return kNoMatch;
  }

  const vynref::Query& _query;
  BestHits _hits;
  PlacesMet _places;
  std::vector<std::string_view> _keys;
  std::vector<char> _first;
};

std::vector<VYNLQReferenceFound> foundOf(const std::vector<VYNLQReferenceHit>& hits) {
  std::vector<VYNLQReferenceFound> found;
  found.reserve(hits.size());
  for (const VYNLQReferenceHit& hit : hits) {
    const VYNLQReferenceItem& item = *hit.item;
    found.push_back({item.kind, hit.match, item.dictionary, item.entry, item.attribute, item.name, item.typeName,
                     item.signature, item.description});
  }
  return found;
}

// The hits of `query` in the model that `walk` hands to a visitor (false: no model), and where
// the model lists a place twice, which no browser does, those of the index that `index` makes
// of it, which sorts them out.
template <class Walk, class Index>
std::vector<VYNLQReferenceFound> searchWalk(std::string_view query, std::size_t limit, Walk&& walk, Index&& index) {
  vynref::Query prepared;
  if (!prepared.Prepare(query)) return {};
  WalkSearch search(prepared, limit);
  if (!walk(search)) return {};
  bool trusted = true;
  std::vector<VYNLQReferenceFound> found = search.Finish(trusted);
  return trusted ? found : foundOf(index()->Search(query, limit));
}

}  // namespace

std::vector<VYNLQReferenceFound> VYNLQReferenceIndex::SearchWalk(VYNKnowledgeSession& session, std::string_view query,
                                                                 std::size_t limit) {
  return searchWalk(
      query, limit, [&](VYNModelVisitor& search) { return session.Walk(0, search); },
      [&] {
        VYNLQReferenceModel model = ModelOf(session);
        return FromItems(std::move(model.items), std::move(model.dictionaries));
      });
}

std::vector<VYNLQReferenceFound> VYNLQReferenceIndex::SearchWalk(const VYNModelSnapshot& snapshot, std::string_view query,
                                                                 std::size_t limit) {
  return searchWalk(
      query, limit,
      [&](VYNModelVisitor& search) {
        VYNWalkSnapshot(snapshot, search);
        return true;
      },
      [&] { return FromSnapshot(snapshot); });
}
