#include "VYNKnowledgeFastReader.h"

#include <simdjson.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vynkb {

namespace {

namespace dom = simdjson::dom;
using Type = dom::element_type;

// Type names to their positions, the standard names first: open addressing with linear
// probing in one block sized up front. Each slot keeps the name's hash and a name of up to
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

  static std::uint64_t Hash(std::string_view name) {
    const std::uint64_t hash = std::hash<std::string_view>()(name);
    return hash == 0 ? 1 : hash;
  }

  static bool Same(const Slot& slot, std::uint64_t hash, std::string_view name) {
    if (slot.hash != hash || slot.size != name.size()) return false;
    return std::memcmp(name.size() <= kShort ? slot.head : slot.data, name.data(), name.size()) == 0;
  }

  std::vector<Slot> _slots;
  std::size_t _mask = 0;
  std::size_t _count = 0;
};

// The fields of one object in slots, by the position of their name in `names`; false for a
// name that is not there or that comes twice (the checker's parser keeps the last of two, and
// says nothing: such a file is left to it).
template <std::size_t N>
struct Fields {
  std::array<dom::element, N> value;
  unsigned present = 0;
  bool Has(std::size_t slot) const { return (present & (1U << slot)) != 0; }

  bool Read(dom::element element, const std::array<std::string_view, N>& names) {
    dom::object object;
    if (element.get_object().get(object)) return false;
    for (dom::key_value_pair field : object) {
      std::size_t slot = 0;
      while (slot < N && names[slot] != field.key) ++slot;
      if (slot == N || Has(slot)) return false;
      present |= 1U << slot;
      value[slot] = field.value;
    }
    return true;
  }
};

// Reads knowledge.json the way the checker does, but answers only whether the file is
// flawless: at the first problem it gives up, and the checker reads the file again to say
// what is wrong and where. So nothing here builds a place or a message.
class FastReader {
 public:
  bool Read(dom::element root, KnowledgeBaseData& out) {
    _links = &out.links;
    enum { kFormat, kInstalled, kPackages, kIndex, kMagnitudes, kConstants };
    Fields<6> fields;
    if (!fields.Read(root, {"format", "installed", "packages", "index", "magnitudes", "constants"})) return false;
    std::int64_t format = 0;
    if (!fields.Has(kFormat) || fields.value[kFormat].type() != Type::INT64 ||
        fields.value[kFormat].get_int64().get(format) || format != 1)
      return false;
    out.hasInstalled = fields.Has(kInstalled);
    if (out.hasInstalled && !StringList(fields.value[kInstalled], out.installed)) return false;

    dom::array packages;
    if (!fields.Has(kPackages) || fields.value[kPackages].get_array().get(packages)) return false;
    if (!CollectDeclaredTypes(packages)) return false;
    out.packages.reserve(packages.size());
    for (dom::element package : packages)
      if (!ReadPackage(package, out.packages.emplace_back())) return false;

    if (fields.Has(kIndex) && !ReadIndex(fields.value[kIndex], out.index)) return false;
    if (fields.Has(kMagnitudes) && !ReadMagnitudes(fields.value[kMagnitudes], out.magnitudes)) return false;
    if (fields.Has(kConstants) && !StringList(fields.value[kConstants], out.constants)) return false;
    out.links.made = true;
    return true;
  }

 private:
  // A string; `view` points into the parser's document, which outlives the reader.
  static bool String(dom::element value, std::string& out, std::string_view* view = nullptr) {
    std::string_view text;
    if (value.get_string().get(text)) return false;
    if (view != nullptr && text.size() > CurrentLimits().maxNameBytes) return false;
    out.assign(text.data(), text.size());
    if (view != nullptr) *view = text;
    return true;
  }

  static bool Bool(dom::element value, bool& out) { return !value.get_bool().get(out); }

  static bool Int(dom::element value, int& out, std::int64_t min = std::numeric_limits<int>::min(),
                  std::int64_t max = std::numeric_limits<int>::max()) {
    std::int64_t number = 0;
    if (value.type() != Type::INT64 || value.get_int64().get(number)) return false;
    if (number < min || number > max) return false;
    out = static_cast<int>(number);
    return true;
  }

  static bool StringList(dom::element value, std::vector<std::string>& out) {
    dom::array list;
    if (value.get_array().get(list)) return false;
    out.reserve(list.size());
    for (dom::element item : list)
      if (!String(item, out.emplace_back())) return false;
    return true;
  }

  // Whether `name` names a type; when it does, its position goes to `links`.
  bool Link(std::string_view name, std::vector<std::uint32_t>& links) const {
    const std::int64_t position = _names.Find(name);
    if (position < 0) return false;
    links.push_back(static_cast<std::uint32_t>(position));
    return true;
  }

  // Every declared name first: references may point forward. A name declared twice, or one
  // that is a standard type's, is a problem, found here.
  bool CollectDeclaredTypes(dom::array packages) {
    const Limits& bounds = CurrentLimits();
    if (packages.size() > bounds.maxPackages) return false;
    std::size_t count = 0, attributes = 0;
    for (dom::element package : packages) {
      dom::array types;
      if (package["types"].get_array().get(types)) return false;
      count += types.size();
      if (count > bounds.maxTypes) return false;
      for (dom::element type : types) {
        dom::array list;
        if (!type["attributes"].get_array().get(list)) attributes += list.size();
      }
      if (attributes > bounds.maxAttributes) return false;
    }
    const std::vector<std::string>& standard = StandardTypeNames();
    _names.Reserve(standard.size() + count);
    for (const std::string& name : standard) _names.Insert(name);
    _links->types.reserve(count + attributes);
    for (dom::element package : packages) {
      dom::array types;
      if (package["types"].get_array().get(types)) return false;
      for (dom::element type : types) {
        std::string_view name;
        if (type["name"].get_string().get(name) || name.empty() || !_names.Insert(name)) return false;
      }
    }
    return true;
  }

  bool ReadPackage(dom::element package, PackageData& data) {
    enum { kName, kTypes, kSignatures };
    Fields<3> fields;
    if (!fields.Read(package, {"name", "types", "signatures"})) return false;
    std::string_view name;
    if (!fields.Has(kName) || !String(fields.value[kName], data.name, &name) || name.empty() ||
        !_packageNames.insert(name).second)
      return false;
    dom::array types;
    if (!fields.Has(kTypes) || fields.value[kTypes].get_array().get(types)) return false;
    data.types.reserve(types.size());
    for (dom::element type : types)
      if (!ReadType(type, data.types.emplace_back())) return false;
    if (!fields.Has(kSignatures)) return true;
    dom::array signatures;
    if (fields.value[kSignatures].get_array().get(signatures)) return false;
    data.signatures.reserve(signatures.size());
    for (dom::element signature : signatures)
      if (!ReadSignature(signature, data.signatures.emplace_back())) return false;
    return true;
  }

  bool ReadType(dom::element type, TypeData& data) {
    enum { kName, kSuper, kInstantiable, kAttributes };
    Fields<4> fields;
    if (!fields.Read(type, {"name", "super", "instantiable", "attributes"})) return false;
    std::string_view name;
    // A standard name is refused by CollectDeclaredTypes.
    if (!fields.Has(kName) || !String(fields.value[kName], data.name, &name) || name.empty()) return false;
    data.hasSuper = fields.Has(kSuper);
    if (data.hasSuper && (!String(fields.value[kSuper], data.super) || !Link(data.super, _links->types))) return false;
    if (fields.Has(kInstantiable) && !Bool(fields.value[kInstantiable], data.instantiable)) return false;
    if (!fields.Has(kAttributes)) return true;
    dom::array attributes;
    if (fields.value[kAttributes].get_array().get(attributes)) return false;
    data.attributes.reserve(attributes.size());
    for (dom::element attribute : attributes)
      if (!ReadAttribute(attribute, data.attributes.emplace_back())) return false;
    return true;
  }

  bool ReadAttribute(dom::element attribute, AttributeData& data) {
    enum { kName, kType, kVisible, kWritable };
    Fields<4> fields;
    if (!fields.Read(attribute, {"name", "type", "visible", "writable"})) return false;
    std::string_view name;
    if (!fields.Has(kName) || !String(fields.value[kName], data.name, &name) || name.empty()) return false;
    if (!fields.Has(kType) || !String(fields.value[kType], data.type) || !Link(data.type, _links->types)) return false;
    if (fields.Has(kVisible) && !Bool(fields.value[kVisible], data.visible)) return false;
    return !fields.Has(kWritable) || Bool(fields.value[kWritable], data.writable);
  }

  bool ReadSignature(dom::element signature, SignatureData& data) {
    enum { kName, kText, kKind, kArguments, kFlags, kAvailable };
    Fields<6> fields;
    if (!fields.Read(signature, {"name", "text", "kind", "arguments", "flags", "available"}) || fields.present != 63)
      return false;
    if (!String(fields.value[kName], data.name) || !String(fields.value[kText], data.text) ||
        !Int(fields.value[kKind], data.kind))
      return false;
    dom::array arguments;
    if (fields.value[kArguments].get_array().get(arguments)) return false;
    data.arguments.reserve(arguments.size());
    for (dom::element argument : arguments) {
      std::string& name = data.arguments.emplace_back();
      if (!String(argument, name) || !Link(name, _links->arguments)) return false;
    }
    return Int(fields.value[kFlags], data.flags, 0, 255) && Bool(fields.value[kAvailable], data.available);
  }

  static bool ReadIndex(dom::element value, std::vector<IndexElementData>& out) {
    dom::array list;
    if (value.get_array().get(list)) return false;
    for (dom::element element : list) {
      Fields<2> fields;
      IndexElementData& data = out.emplace_back();
      if (!fields.Read(element, {"kind", "repositories"}) || fields.present != 3 || !Int(fields.value[0], data.kind) ||
          !StringList(fields.value[1], data.repositories))
        return false;
    }
    return true;
  }

  static bool ReadMagnitudes(dom::element value, std::vector<MagnitudeData>& out) {
    dom::array list;
    if (value.get_array().get(list)) return false;
    for (dom::element element : list) {
      Fields<2> fields;
      MagnitudeData& data = out.emplace_back();
      if (!fields.Read(element, {"name", "units"}) || fields.present != 3 || !String(fields.value[0], data.name) ||
          !StringList(fields.value[1], data.units))
        return false;
    }
    return true;
  }

  NameTable _names;
  KnowledgeLinks* _links = nullptr;
  std::unordered_set<std::string_view> _packageNames;
};

}  // namespace

bool ReadFlawlessKnowledgeFile(const std::string& text, KnowledgeBaseData& out) {
  dom::parser parser;
  dom::element root;
  // The parser reads a little past the end: text read with room to spare is parsed in place.
  if (text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING) {
    if (parser.parse(simdjson::padded_string_view(text.data(), text.size(), text.capacity())).get(root)) return false;
  } else if (parser.parse(simdjson::padded_string(text)).get(root)) {
    return false;
  }
  return FastReader().Read(root, out);
}

}  // namespace vynkb
