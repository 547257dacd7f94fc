#ifndef VYNFileBeneath_H
#define VYNFileBeneath_H

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/// Files opened below a folder with no symbolic link ever leading out of it. The check that a
/// path stays inside and the open are one step: the path is resolved relative to the folder's
/// descriptor, so a link planted or swapped in while the host reads never makes it open a file
/// elsewhere.
///
/// Links that stay below the folder are followed, as are `..` components that stay below it.
/// Where the kernel has `openat2` the resolution is its RESOLVE_BENEATH; elsewhere (and to name
/// a refusal precisely) each component is opened with O_NOFOLLOW and each link is read and
/// walked in its place, never above the folder.

/// An open file descriptor, closed with its owner.
class VYNFileDescriptor {
 public:
  VYNFileDescriptor() = default;
  explicit VYNFileDescriptor(int fd) : _fd(fd) {}
  VYNFileDescriptor(VYNFileDescriptor&& other) noexcept : _fd(other.Release()) {}
  VYNFileDescriptor& operator=(VYNFileDescriptor&& other) noexcept;
  VYNFileDescriptor(const VYNFileDescriptor&) = delete;
  VYNFileDescriptor& operator=(const VYNFileDescriptor&) = delete;
  ~VYNFileDescriptor();

  int Get() const { return _fd; }
  bool IsOpen() const { return _fd >= 0; }
  /// Gives the descriptor up to the caller.
  int Release();

 private:
  int _fd = -1;
};

/// Why a file could not be opened or read below its folder.
enum class VYNBeneathProblem {
  None,
  /// Nothing of that name (a dangling link included: there is nothing to read behind it).
  Missing,
  /// It, or a link on the way, leads out of the folder.
  Outside,
  /// Links on the way lead to each other without end.
  LinkLoop,
  /// It is not what was asked for: a folder, a FIFO, a device where a file was asked for, or a
  /// file where a folder was.
  WrongKind,
  /// It is larger than the bound of the read.
  TooLarge,
  /// The process may not open or read it.
  Unreadable,
};

/// A folder opened for reading what lies below it. The folder itself is named by the caller
/// and opened as named (links on its own path followed).
class VYNFolderBeneath {
 public:
  /// Opens `folder`; `problem` says why it did not open (Missing, WrongKind, Unreadable).
  static std::optional<VYNFolderBeneath> Open(const std::filesystem::path& folder, VYNBeneathProblem& problem);

  int Descriptor() const { return _fd.Get(); }
  /// The folder's path with every link resolved, when it was opened.
  const std::filesystem::path& ResolvedPath() const { return _resolved; }

  /// Opens the file `relative` below the folder, for reading; a FIFO or a device is refused
  /// without ever blocking on it.
  VYNFileDescriptor OpenFile(const std::filesystem::path& relative, VYNBeneathProblem& problem) const;
  /// Opens the folder `relative` below the folder, for reading its entries.
  VYNFileDescriptor OpenFolder(const std::filesystem::path& relative, VYNBeneathProblem& problem) const;
  /// The whole content of the file `relative`, refused as TooLarge (before it is read) when it
  /// holds more than `maxBytes`.
  std::optional<std::string> ReadFile(const std::filesystem::path& relative, std::uintmax_t maxBytes,
                                      VYNBeneathProblem& problem) const;

  /// Writes `name`, directly in the folder, to hold `bytes`: a temporary file in the folder is
  /// written and then renamed into place, so that the name holds either its old content or
  /// the new one and a link found there is replaced, never followed. Answers an empty string,
  /// or what went wrong.
  std::string WriteFile(const std::string& name, std::string_view bytes) const;

 private:
  VYNFolderBeneath(VYNFileDescriptor fd, std::filesystem::path resolved) : _fd(std::move(fd)), _resolved(std::move(resolved)) {}
  VYNFileDescriptor open(const std::filesystem::path& relative, bool folder, VYNBeneathProblem& problem) const;

  VYNFileDescriptor _fd;
  std::filesystem::path _resolved;
};

/// The whole content of an open file, at most `maxBytes` (TooLarge beyond them), with at
/// least 64 bytes of capacity to spare after it.
std::optional<std::string> VYNReadDescriptor(int fd, std::uintmax_t maxBytes, VYNBeneathProblem& problem);

/// How paths are resolved: by the kernel where it can (the default), or always by the
/// component walk, which tests use to cover both.
enum class VYNBeneathResolution { Kernel, Walk };
void VYNSetBeneathResolution(VYNBeneathResolution resolution);

#endif
