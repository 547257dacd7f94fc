// What the fuzz targets share: invariant checks that stop the run, a scratch folder that goes
// with its input, and a test of one printed line.
#ifndef VYNFuzzSupport_H
#define VYNFuzzSupport_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

/// Stops the run (a finding for the fuzzer) when an invariant does not hold.
#define VYN_FUZZ_CHECK(condition)                                                     \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (false)

namespace vynfuzz {

/// Where the targets write their knowledge bases: /dev/shm when it is there, as the files are
/// made and removed again for every input and a disk's journal then costs more than the target
/// itself; otherwise (or when TMPDIR is set) the temporary folder.
inline std::filesystem::path ScratchRoot() {
  static const std::filesystem::path root = [] {
    std::error_code ignored;
    const std::filesystem::path memory("/dev/shm");
    if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory(memory, ignored) && access("/dev/shm", W_OK) == 0)
      return memory;
    return std::filesystem::temp_directory_path();
  }();
  return root;
}

/// A fresh folder under the scratch root for one input, removed with all it holds.
class ScratchFolder {
 public:
  ScratchFolder() {
    static unsigned long counter = 0;
    _path = ScratchRoot() / ("vynlq-fuzz-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return _path; }

 private:
  std::filesystem::path _path;
};

/// Whether `text` is valid UTF-8 with no control character but those in `allowed`.
inline bool IsCleanText(std::string_view text, std::string_view allowed = "") {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      if ((lead < 0x20 || lead == 0x7F) && allowed.find(static_cast<char>(lead)) == std::string_view::npos) return false;
      ++i;
      continue;
    }
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    if (lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;  // C1 controls
    i += length;
  }
  return true;
}

/// Whether every line of `text` (split at line feeds) is clean, tabs allowed.
inline bool AreCleanLines(std::string_view text) { return IsCleanText(text, "\t\n"); }

}  // namespace vynfuzz

#endif
