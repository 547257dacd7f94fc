#ifndef VYNContainedPath_H
#define VYNContainedPath_H

#include <filesystem>

/// Whether `path`, with every symbolic link on its way followed (the last one included, and
/// any that `root` itself goes through), still lies within `root` or is `root` itself. Links
/// are followed as far as they lead to something that exists; a dangling link is judged where
/// it stands, which is harmless since there is nothing to read behind it. A root that cannot be
/// resolved holds nothing.
///
/// Every file that the host reads for a catalog root or a knowledge base is asked this first,
/// so that a link planted in a root never makes the host read a file elsewhere.
bool VYNIsWithin(const std::filesystem::path& root, const std::filesystem::path& path);

#endif
