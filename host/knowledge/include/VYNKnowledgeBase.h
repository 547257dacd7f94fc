#ifndef VYNKnowledgeBase_H
#define VYNKnowledgeBase_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "VYNKnowledgeBaseData.h"

/// The knowledge base of the process: at most one is open at a time.
///
/// Opening reads and checks the folder, then makes the host objects: one per type (the nine
/// standard types included), signature, constant, magnitude and unit, the type dictionary,
/// the method dictionary and the magnitude dictionary. The folder also becomes the first
/// catalog root, so that its `msg` and `rsc` catalogs win over any other.
///
/// Closing takes the root out again and drops every reference the knowledge base holds.
/// Objects that callers still hold stay alive until released, cut off from the rest: a type
/// then has no super-type and no attributes, a dictionary answers E_FAIL.
class VYNKnowledgeBase {
 public:
  /// Opens the knowledge base of `folder`. On failure nothing is opened and `errors` holds one
  /// line per problem; a knowledge base that is already open is left open and refuses the new one.
  static bool Open(const std::filesystem::path& folder, std::vector<std::string>& errors);
  /// The same from what `vynkb::LoadKnowledgeBaseData` already read of `folder` (its catalogs
  /// are still found in the folder): the folder is not read again. Fails only when a
  /// knowledge base is open.
  static bool Open(const std::filesystem::path& folder, vynkb::KnowledgeBaseData data, std::vector<std::string>& errors);
  /// Closes the open knowledge base; does nothing when none is open.
  static void Close();
  static bool IsOpen();
  /// The number of the open knowledge base: every open gives a new one, greater than any
  /// before it in the process; 0 when none is open. What was read of a knowledge base stays
  /// valid while its number is the current one.
  static std::uint64_t Generation();
  /// What the open knowledge base read, or null when none is open.
  static const vynkb::KnowledgeBaseData* Data();

  /// Sizes of the open knowledge base; types count the declared ones, not the standard ones.
  struct Counts {
    int packages = 0;
    int types = 0;
    int signatures = 0;
  };
  /// All zero when none is open.
  static Counts GetCounts();
};

#endif
