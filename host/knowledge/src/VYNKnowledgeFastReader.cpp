#include "VYNKnowledgeFastReader.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vynkb {

namespace {

namespace od = simdjson::ondemand;

// Compares short texts (field names, type names) in place, byte after byte: most differ in
// their length or their first byte.
inline bool SameShort(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Whether the JSON string whose first byte after the opening quote is `raw` is `name`, as
// the file writes it: `name` holds no quote and no backslash, so a string of its bytes
// followed by a quote is `name` and nothing else. The parser has checked that the string is
// closed and the file padded, so that `raw` may be read as far as `name` is long.
inline bool RawIs(const char* raw, std::string_view name) {
  if (raw[name.size()] != '"') return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (raw[i] != name[i]) return false;
  return true;
}

// Type names to their positions, the standard names first: open addressing with linear
// probing in one block, which doubles when half full. Each slot keeps the name's hash and a name of up to
// 16 bytes itself, so that a lookup of a short name reads one slot and nothing else; longer
// names are compared where they stand (in the parser's document, which outlives the table).
class NameTable {
 public:
  void Reserve(std::size_t names) {
    std::size_t size = 16;
    while (size < 2 * names) size *= 2;
    _slots.assign(size, Slot{});
    _mask = size - 1;
    _count = 0;
  }

  // Adds `name` at the next position; false when it is there already.
  bool Insert(std::string_view name) {
    if (2 * (_count + 1) > _slots.size()) Grow();
    const std::uint64_t hash = Hash(name);
    std::size_t at = hash & _mask;
    while (_slots[at].hash != 0) {
      if (Same(_slots[at], hash, name)) return false;
      at = (at + 1) & _mask;
    }
    Slot& slot = _slots[at];
    slot.hash = hash;
    slot.data = name.data();
    slot.size = static_cast<std::uint32_t>(name.size());
    slot.position = static_cast<std::uint32_t>(_count++);
    if (name.size() <= kShort) std::memcpy(slot.head, name.data(), name.size());
    return true;
  }

  // The position of `name`, or -1.
  std::int64_t Find(std::string_view name) const {
    const std::uint64_t hash = Hash(name);
    for (std::size_t at = hash & _mask; _slots[at].hash != 0; at = (at + 1) & _mask)
      if (Same(_slots[at], hash, name)) return _slots[at].position;
    return -1;
  }

 private:
  static constexpr std::size_t kShort = 16;
  struct Slot {
    std::uint64_t hash = 0;  // 0: empty
    const char* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t position = 0;
    char head[kShort] = {};
  };

  void Grow() {
    std::vector<Slot> slots(std::max<std::size_t>(16, 2 * _slots.size()));
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : _slots) {
      if (slot.hash == 0) continue;
      std::size_t at = slot.hash & mask;
      while (slots[at].hash != 0) at = (at + 1) & mask;
      slots[at] = slot;
    }
    _slots.swap(slots);
    _mask = mask;
  }

  // A short name is read in at most two overlapping words and mixed by a few multiplications;
  // a longer one is hashed by the standard library.
  static std::uint64_t Hash(std::string_view name) {
    const std::size_t size = name.size();
    const char* text = name.data();
    std::uint64_t hash = 0;
    if (size > kShort) {
      hash = std::hash<std::string_view>()(name);
    } else {
      std::uint64_t low = 0, high = 0;
      if (size >= 8) {
        low = Word<std::uint64_t>(text);
        high = Word<std::uint64_t>(text + size - 8);
      } else if (size >= 4) {
        low = Word<std::uint32_t>(text);
        high = Word<std::uint32_t>(text + size - 4);
      } else if (size > 0) {
        low = static_cast<unsigned char>(text[0]) | static_cast<unsigned char>(text[size / 2]) << 8 |
              static_cast<std::uint64_t>(static_cast<unsigned char>(text[size - 1])) << 16;
      }
      hash = low * 0x9E3779B97F4A7C15ULL ^ (high + size) * 0xC2B2AE3D27D4EB4FULL;
      hash ^= hash >> 32;
      hash *= 0xD6E8FEB86659FD93ULL;
      hash ^= hash >> 32;
    }
    return hash == 0 ? 1 : hash;
  }

  template <class Unsigned>
  static std::uint64_t Word(const char* text) {
    Unsigned word;
    std::memcpy(&word, text, sizeof word);
    return word;
  }

  static bool Same(const Slot& slot, std::uint64_t hash, std::string_view name) {
    if (slot.hash != hash || slot.size != name.size()) return false;
    return name.size() <= kShort ? SameShort(std::string_view(slot.head, name.size()), name)
                                 : std::memcmp(slot.data, name.data(), name.size()) == 0;
  }

  std::vector<Slot> _slots;
  std::size_t _mask = 0;
  std::size_t _count = 0;
};

// Calls `each(slot, value)` for every field of `object`, with the position of the field's
// name in `names`, and marks the slot in `present`. False for a name that is not there or
// that comes twice (the checker's parser keeps the last of two and says nothing: such a file
// is left to it), or when `each` answers false. Names are compared as the file writes them,
// without unescaping: one written with escapes is not found, and the file is left to the
// checker. The names asked for hold no quote and no backslash.
template <std::size_t N, class Each>
bool ForEachField(od::object object, const std::array<std::string_view, N>& names, unsigned& present, Each&& each) {
  for (auto result : object) {
    od::field field;
    if (std::move(result).get(field)) return false;
    const char* raw = field.key().raw();
    std::size_t slot = 0;
    while (slot < N && !RawIs(raw, names[slot])) ++slot;
    if (slot == N || (present & (1U << slot)) != 0) return false;
    present |= 1U << slot;
    if (!each(slot, field.value())) return false;
  }
  return true;
}

template <std::size_t N, class Each>
bool ForEachField(od::value value, const std::array<std::string_view, N>& names, unsigned& present, Each&& each) {
  od::object object;
  return !value.get_object().get(object) && ForEachField(object, names, present, each);
}

// Calls `each(value)` for every item of the array `value`.
template <class Each>
bool ForEachItem(od::value value, Each&& each) {
  od::array list;
  if (value.get_array().get(list)) return false;
  for (auto result : list) {
    od::value item;
    if (std::move(result).get(item) || !each(item)) return false;
  }
  return true;
}

// Reads knowledge.json the way the checker does, in one pass, but answers only whether the
// file is flawless: at the first problem it gives up, and the checker reads the file again to
// say what is wrong and where. So nothing here builds a place or a message. Every value of
// the file is read, which is what makes the parser look at it.
class FastReader {
  static constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t kBytesPerType = 512;

 public:
  // `bytes` is the file's size: the table of names is sized for a type every 512 bytes of
  // it, about what a type of ten attributes takes, and grows past that.
  bool Read(od::document& document, std::size_t bytes, KnowledgeBaseData& out) {
    _links = &out.links;
    const std::vector<std::string>& standard = StandardTypeNames();
    _names.Reserve(standard.size() + std::max<std::size_t>(1024, bytes / kBytesPerType));
    for (const std::string& name : standard) _names.Insert(name);

    enum { kFormat, kInstalled, kPackages, kIndex, kMagnitudes, kConstants };
    od::object root;
    unsigned present = 0;
    if (document.get_object().get(root)) return false;
    const bool read = ForEachField(
        root, std::array<std::string_view, 6>{"format", "installed", "packages", "index", "magnitudes", "constants"},
        present, [&](std::size_t slot, od::value value) {
          switch (slot) {
            case kFormat: {
              int format = 0;
              return Int(value, format) && format == 1;
            }
            case kInstalled: return StringList(value, out.installed);
            case kPackages:
              return ForEachItem(value, [&](od::value package) {
                return ++_packageCount <= CurrentLimits().maxPackages && ReadPackage(package, out.packages.emplace_back());
              });
            case kIndex: return ReadIndex(value, out.index);
            case kMagnitudes: return ReadMagnitudes(value, out.magnitudes);
            default: return StringList(value, out.constants);
          }
        });
    if (!read || (present & (1U << kFormat)) == 0 || (present & (1U << kPackages)) == 0) return false;
    // Nothing may follow the root.
    if (document.current_location().error() != simdjson::OUT_OF_BOUNDS) return false;
    out.hasInstalled = (present & (1U << kInstalled)) != 0;
    if (!ResolveForwardReferences()) return false;
    out.links.made = true;
    return true;
  }

 private:
  // The text of a string value. One without escapes is seen where the file holds it (the
  // parser has checked its bytes: valid UTF-8, no control character); only one with escapes
  // is unescaped, into the parser's buffer. Both outlive the reader.
  static bool Text(od::value value, std::string_view& text) {
    // The token runs from the opening quote to the next comma, colon or bracket: the closing
    // quote is its last one, before any blanks.
    std::string_view token = value.raw_json_token();
    if (token.empty() || token.front() != '"') return false;
    while (token.size() > 1 && token.back() != '"') token.remove_suffix(1);
    if (token.size() < 2) return false;
    const std::string_view inside = token.substr(1, token.size() - 2);
    bool escaped = false;
    for (const char c : inside) escaped |= c == '\\';
    if (!escaped) {
      text = inside;
      return true;
    }
    return !value.get_string().get(text);
  }

  // A string; `view` points where Text found it.
  static bool String(od::value value, std::string& out, std::string_view* view = nullptr) {
    std::string_view text;
    if (!Text(value, text)) return false;
    if (view != nullptr && text.size() > CurrentLimits().maxNameBytes) return false;
    out.assign(text.data(), text.size());
    if (view != nullptr) *view = text;
    return true;
  }

  static bool Bool(od::value value, bool& out) { return !value.get_bool().get(out); }

  // An integer written as one (1.0 and 1e0 are refused).
  static bool Int(od::value value, int& out, std::int64_t min = std::numeric_limits<int>::min(),
                  std::int64_t max = std::numeric_limits<int>::max()) {
    std::int64_t number = 0;
    if (value.get_int64().get(number) || number < min || number > max) return false;
    out = static_cast<int>(number);
    return true;
  }

  // The items of the array `value`, each read by `read` into a new element of `out`; `total`
  // counts the items of every such list, which may hold at most `most` together. The items are
  // read into a list kept between lists of their kind and then moved, so that `out` is sized
  // once without walking the array twice. Lists of one kind never hold each other.
  template <class Item, class ReadItem>
  bool ReadList(od::value value, std::vector<Item>& out, std::size_t& total, std::size_t most, ReadItem&& read) {
    std::vector<Item>& items = std::get<std::vector<Item>>(_scratch);
    items.clear();
    if (!ForEachItem(value, [&](od::value item) { return ++total <= most && read(item, items.emplace_back()); }))
      return false;
    out.reserve(out.size() + items.size());
    std::move(items.begin(), items.end(), std::back_inserter(out));
    return true;
  }

  bool StringList(od::value value, std::vector<std::string>& out) {
    std::size_t total = 0;
    return ReadList(value, out, total, kUnbounded, [](od::value item, std::string& text) { return String(item, text); });
  }

  // `name` names a type: its position goes to `links`, or, for a type declared further on,
  // a place that is filled once every type is declared.
  bool Link(std::string_view name, std::vector<std::uint32_t>& links) {
    const std::int64_t position = _names.Find(name);
    if (position < 0) _forward.push_back({&links, links.size(), name});
    links.push_back(position < 0 ? 0 : static_cast<std::uint32_t>(position));
    return true;
  }

  bool ResolveForwardReferences() {
    for (const Forward& reference : _forward) {
      const std::int64_t position = _names.Find(reference.name);
      if (position < 0) return false;
      (*reference.links)[reference.index] = static_cast<std::uint32_t>(position);
    }
    return true;
  }

  bool ReadPackage(od::value package, PackageData& data) {
    enum { kName, kTypes, kSignatures };
    unsigned present = 0;
    const bool read = ForEachField(
        package, std::array<std::string_view, 3>{"name", "types", "signatures"}, present,
        [&](std::size_t slot, od::value value) {
          switch (slot) {
            case kName: {
              std::string_view name;
              return String(value, data.name, &name) && !name.empty() && _packageNames.insert(name).second;
            }
            case kTypes:
              return ReadList(value, data.types, _typeCount, CurrentLimits().maxTypes,
                              [this](od::value type, TypeData& out) { return ReadType(type, out); });
            default:
              return ReadList(value, data.signatures, _signatureCount, kUnbounded,
                              [this](od::value signature, SignatureData& out) { return ReadSignature(signature, out); });
          }
        });
    return read && (present & 3U) == 3U;
  }

  // The type's name takes the next position; its links are made once the type is read, the
  // super-type first, whatever the order of its fields.
  bool ReadType(od::value type, TypeData& data) {
    enum { kName, kSuper, kInstantiable, kAttributes };
    unsigned present = 0;
    std::string_view super;
    _attributeTypes.clear();
    const bool read = ForEachField(
        type, std::array<std::string_view, 4>{"name", "super", "instantiable", "attributes"}, present,
        [&](std::size_t slot, od::value value) {
          switch (slot) {
            case kName: {
              // A standard name is there already, so it is refused as one declared twice.
              std::string_view name;
              return String(value, data.name, &name) && !name.empty() && _names.Insert(name);
            }
            case kSuper: return String(value, data.super, &super);
            case kInstantiable: return Bool(value, data.instantiable);
            default:
              return ReadList(value, data.attributes, _attributeCount, CurrentLimits().maxAttributes,
                              [this](od::value attribute, AttributeData& out) { return ReadAttribute(attribute, out); });
          }
        });
    if (!read || (present & (1U << kName)) == 0) return false;
    data.hasSuper = (present & (1U << kSuper)) != 0;
    if (data.hasSuper) Link(super, _links->types);
    for (std::string_view name : _attributeTypes) Link(name, _links->types);
    return true;
  }

  bool ReadAttribute(od::value attribute, AttributeData& data) {
    enum { kName, kType, kVisible, kWritable };
    unsigned present = 0;
    const bool read = ForEachField(
        attribute, std::array<std::string_view, 4>{"name", "type", "visible", "writable"}, present,
        [&](std::size_t slot, od::value value) {
          switch (slot) {
            case kName: {
              std::string_view name;
              return String(value, data.name, &name) && !name.empty();
            }
            case kType: {
              std::string_view name;
              return String(value, data.type, &name) && (_attributeTypes.push_back(name), true);
            }
            case kVisible: return Bool(value, data.visible);
            default: return Bool(value, data.writable);
          }
        });
    return read && (present & 3U) == 3U;
  }

  bool ReadSignature(od::value signature, SignatureData& data) {
    enum { kName, kText, kKind, kArguments, kFlags, kAvailable };
    unsigned present = 0;
    const bool read = ForEachField(
        signature, std::array<std::string_view, 6>{"name", "text", "kind", "arguments", "flags", "available"}, present,
        [&](std::size_t slot, od::value value) {
          switch (slot) {
            case kName: return String(value, data.name);
            case kText: return String(value, data.text);
            case kKind: return Int(value, data.kind);
            case kArguments:
              return ReadList(value, data.arguments, _argumentCount, kUnbounded, [this](od::value argument, std::string& out) {
                std::string_view name;
                return String(argument, out, &name) && Link(name, _links->arguments);
              });
            case kFlags: return Int(value, data.flags, 0, 255);
            default: return Bool(value, data.available);
          }
        });
    return read && present == 63U;
  }

  bool ReadIndex(od::value value, std::vector<IndexElementData>& out) {
    return ForEachItem(value, [&](od::value element) {
      IndexElementData& data = out.emplace_back();
      unsigned present = 0;
      return ForEachField(element, std::array<std::string_view, 2>{"kind", "repositories"}, present,
                          [&](std::size_t slot, od::value field) {
                            return slot == 0 ? Int(field, data.kind) : StringList(field, data.repositories);
                          }) &&
             present == 3U;
    });
  }

  bool ReadMagnitudes(od::value value, std::vector<MagnitudeData>& out) {
    return ForEachItem(value, [&](od::value element) {
      MagnitudeData& data = out.emplace_back();
      unsigned present = 0;
      return ForEachField(element, std::array<std::string_view, 2>{"name", "units"}, present,
                          [&](std::size_t slot, od::value field) {
                            return slot == 0 ? String(field, data.name) : StringList(field, data.units);
                          }) &&
             present == 3U;
    });
  }

  // A reference to a type declared further on: where its position goes.
  struct Forward {
    std::vector<std::uint32_t>* links;
    std::size_t index;
    std::string_view name;
  };

  NameTable _names;
  std::tuple<std::vector<TypeData>, std::vector<AttributeData>, std::vector<SignatureData>, std::vector<std::string>> _scratch;
  KnowledgeLinks* _links = nullptr;
  std::vector<Forward> _forward;
  std::vector<std::string_view> _attributeTypes;  // of the type being read
  std::unordered_set<std::string_view> _packageNames;
  std::size_t _packageCount = 0;
  std::size_t _typeCount = 0;
  std::size_t _attributeCount = 0;
  std::size_t _signatureCount = 0;
  std::size_t _argumentCount = 0;
};

}  // namespace

bool ReadFlawlessKnowledgeFile(const std::string& text, KnowledgeBaseData& out) {
  od::parser parser;
  od::document document;
  // The parser reads a little past the end: text read with room to spare is parsed in place.
  if (text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING) {
    if (parser.iterate(simdjson::padded_string_view(text.data(), text.size(), text.capacity())).get(document))
      return false;
    return FastReader().Read(document, text.size(), out);
  }
  const simdjson::padded_string padded(text);
  if (parser.iterate(padded).get(document)) return false;
  return FastReader().Read(document, text.size(), out);
}

}  // namespace vynkb
