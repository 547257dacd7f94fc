#ifndef VYNLQBrowserTypeLookups_H
#define VYNLQBrowserTypeLookups_H

#include <cstdint>
#include <unordered_map>

class VYNBaseUnknown;
class VYNLQBrowserCompositeType;
class VYNLQBrowserDictionnary;

/// What the loaders found for each host type among the types of one factory: the dictionary
/// of the package that declares it and, once there is one, the dictionary's entry under its
/// name; and, as an attribute's type, its kind. The factory holds the dictionaries, a
/// dictionary its entries, and neither lets one go or takes another in its place while the
/// factory lives, so the answers stay true until the factory is dropped, which drops them
/// first. They hold no references.
struct VYNLQBrowserTypeLookups {
  /// Kinds of a host type met as an attribute's type, beside a place in the loaders' table
  /// of standard kinds (0 and up).
  static constexpr signed char kKindUnknown = -3;
  static constexpr signed char kNoKind = -2;
  static constexpr signed char kFeatureKind = -1;

  struct Found {
    VYNLQBrowserDictionnary* dictionary = nullptr;
    VYNLQBrowserCompositeType* entry = nullptr;
    /// Whether `entry` is a feature type.
    bool entryIsFeatureType = false;
    /// The host's answer, which holds for as long as its knowledge base stays open.
    signed char kind = kKindUnknown;
  };
  /// The host's number of the knowledge base whose types key `byHostType`: the types of
  /// another knowledge base may take the same addresses.
  std::uint64_t knowledgeGeneration = 0;
  std::unordered_map<VYNBaseUnknown*, Found> byHostType;

  /// The place of `iHostType` for the knowledge base `iGeneration`; the answers kept for
  /// another knowledge base are dropped first.
  Found& of(VYNBaseUnknown* iHostType, std::uint64_t iGeneration) {
    if (knowledgeGeneration != iGeneration) {
      byHostType = {};
      knowledgeGeneration = iGeneration;
    }
    return byHostType[iHostType];
  }
};

#endif
