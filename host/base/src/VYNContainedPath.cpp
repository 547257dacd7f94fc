#include "VYNContainedPath.h"

#include <system_error>

bool VYNIsWithin(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path resolvedRoot = std::filesystem::canonical(root, error);
  if (error) return false;
  // weakly_canonical follows every link that exists, the last component's too, and keeps the
  // rest as written: a link to a missing file outside resolves outside.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  if (error) return false;
  const std::filesystem::path relative = resolved.lexically_relative(resolvedRoot);
  if (relative.empty()) return false;
  const auto first = relative.begin();
  return first == relative.end() || *first != "..";
}
