#include "VYNFileBeneath.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <random>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

VYNFileDescriptor& VYNFileDescriptor::operator=(VYNFileDescriptor&& other) noexcept {
  if (this != &other) {
    if (_fd >= 0) ::close(_fd);
    _fd = other.Release();
  }
  return *this;
}

VYNFileDescriptor::~VYNFileDescriptor() {
  if (_fd >= 0) ::close(_fd);
}

int VYNFileDescriptor::Release() {
  const int fd = _fd;
  _fd = -1;
  return fd;
}

namespace {

// More links than this on one path is taken for a loop, as the kernel takes it (MAXSYMLINKS).
constexpr int kMaxLinks = 40;
// A walk that finds its path changed under it (a component swapped between two steps) starts
// again, this many times at most.
constexpr int kMaxWalks = 16;
constexpr std::size_t kSpareBytes = 64;

std::atomic<VYNBeneathResolution> resolution{VYNBeneathResolution::Kernel};
// Set once the kernel (or a filter in front of it) turned openat2 down.
std::atomic<bool> kernelRefusesOpenat2{false};

VYNBeneathProblem problemOf(int error) {
  switch (error) {
    case ENOENT: return VYNBeneathProblem::Missing;
    case ELOOP: return VYNBeneathProblem::LinkLoop;
    case ENOTDIR: return VYNBeneathProblem::Missing;  // a file where a folder of the path should be
    default: return VYNBeneathProblem::Unreadable;
  }
}

bool rightKind(const struct stat& status, bool folder) {
  return folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
}

int openFlags(bool folder) {
  // O_NONBLOCK: opening a FIFO that slipped in never waits for a writer; it is refused after.
  return O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (folder ? O_DIRECTORY : 0);
}

// The opened file, made blocking again, when it is of the kind asked for.
VYNFileDescriptor checked(VYNFileDescriptor fd, bool folder, VYNBeneathProblem& problem) {
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) {
    problem = VYNBeneathProblem::Unreadable;
    return {};
  }
  if (!rightKind(status, folder)) {
    problem = VYNBeneathProblem::WrongKind;
    return {};
  }
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  problem = VYNBeneathProblem::None;
  return fd;
}

std::deque<std::string> componentsOf(const fs::path& path) {
  std::deque<std::string> components;
  for (const fs::path& component : path) {
    const std::string name = component.string();
    if (!name.empty() && name != "." && name != "/") components.push_back(name);
  }
  return components;
}

void prepend(std::deque<std::string>& pending, const fs::path& path) {
  std::deque<std::string> front = componentsOf(path);
  pending.insert(pending.begin(), front.begin(), front.end());
}

std::string linkTarget(int linkFd) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t got = ::readlinkat(linkFd, "", target.data(), target.size());
    if (got < 0) return "";
    if (static_cast<std::size_t>(got) < target.size()) {
      target.resize(static_cast<std::size_t>(got));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Where a walk left the folder: what lies there decides between "outside" and "missing" (a
// dangling link has nothing behind it to read). Only asked whether it exists, never opened.
VYNBeneathProblem escaped(fs::path where, const std::deque<std::string>& rest) {
  for (const std::string& name : rest) where /= name;
  std::error_code error;
  return fs::exists(where, error) ? VYNBeneathProblem::Outside : VYNBeneathProblem::Missing;
}

// One walk of `relative` below `root`, a component at a time. `changed` is set when the
// path changed between two steps of it.
VYNFileDescriptor walkOnce(int root, const fs::path& rootReal, const fs::path& relative, bool folder,
                           VYNBeneathProblem& problem, bool& changed) {
  std::deque<std::string> pending = componentsOf(relative);
  std::vector<VYNFileDescriptor> entered;  // the folders below the root on the way, innermost last
  int links = 0;
  while (!pending.empty()) {
    const std::string name = std::move(pending.front());
    pending.pop_front();
    if (name == "..") {
      if (entered.empty()) {
        problem = escaped(rootReal.parent_path(), pending);
        return {};
      }
      entered.pop_back();
      continue;
    }
    const int at = entered.empty() ? root : entered.back().Get();
    VYNFileDescriptor node(::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!node.IsOpen()) {
      problem = problemOf(errno);
      return {};
    }
    struct stat status {};
    if (::fstat(node.Get(), &status) != 0) {
      problem = VYNBeneathProblem::Unreadable;
      return {};
    }
    if (S_ISLNK(status.st_mode)) {
      if (++links > kMaxLinks) {
        problem = VYNBeneathProblem::LinkLoop;
        return {};
      }
      const fs::path target = linkTarget(node.Get());
      if (target.empty()) {
        problem = VYNBeneathProblem::Missing;
        return {};
      }
      if (target.is_absolute()) {
        const fs::path normal = target.lexically_normal();
        const fs::path inside = normal.lexically_relative(rootReal);
        if (inside.empty() || *inside.begin() == "..") {
          problem = escaped(normal, pending);
          return {};
        }
        entered.clear();
        prepend(pending, inside);
      } else {
        prepend(pending, target);
      }
      continue;
    }
    if (!pending.empty()) {
      if (!S_ISDIR(status.st_mode)) {
        problem = VYNBeneathProblem::Missing;
        return {};
      }
      entered.push_back(std::move(node));
      continue;
    }
    // The last component, seen to be no link: opened for real, still without following one,
    // and it must be the very file just seen.
    if (!rightKind(status, folder)) {
      problem = VYNBeneathProblem::WrongKind;
      return {};
    }
    VYNFileDescriptor file(::openat(at, name.c_str(), openFlags(folder) | O_NOFOLLOW));
    if (!file.IsOpen()) {
      if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT) {
        changed = true;
      } else {
        problem = problemOf(errno);
      }
      return {};
    }
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0 || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
      changed = true;
      return {};
    }
    return checked(std::move(file), folder, problem);
  }
  // The path names the root, or a folder on the way ("a/b/..").
  if (!folder) {
    problem = VYNBeneathProblem::WrongKind;
    return {};
  }
  VYNFileDescriptor self(::openat(entered.empty() ? root : entered.back().Get(), ".", openFlags(true)));
  if (!self.IsOpen()) {
    problem = problemOf(errno);
    return {};
  }
  return checked(std::move(self), true, problem);
}

VYNFileDescriptor walk(int root, const fs::path& rootReal, const fs::path& relative, bool folder,
                       VYNBeneathProblem& problem) {
  for (int attempt = 0; attempt < kMaxWalks; ++attempt) {
    bool changed = false;
    problem = VYNBeneathProblem::None;
    VYNFileDescriptor fd = walkOnce(root, rootReal, relative, folder, problem, changed);
    if (!changed) return fd;
  }
  problem = VYNBeneathProblem::Unreadable;
  return {};
}

// The kernel's resolution: answers an open descriptor, or -1 with errno (ENOSYS where it has
// no openat2).
int openBeneath(int root, const fs::path& relative, bool folder) {
#ifdef SYS_openat2
  struct open_how how {};
  how.flags = static_cast<std::uint64_t>(openFlags(folder));
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how));
#else
  (void)root;
  (void)relative;
  (void)folder;
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

void VYNSetBeneathResolution(VYNBeneathResolution chosen) { resolution = chosen; }

std::optional<VYNFolderBeneath> VYNFolderBeneath::Open(const fs::path& folder, VYNBeneathProblem& problem) {
  VYNFileDescriptor fd(::open(folder.c_str(), openFlags(true)));
  if (!fd.IsOpen()) {
    const int error = errno;
    struct stat status {};
    problem = error == ENOTDIR || (error != ENOENT && ::stat(folder.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
                  ? VYNBeneathProblem::WrongKind
                  : problemOf(error);
    return std::nullopt;
  }
  // The descriptor's own path, so that what an absolute link names is judged against the
  // folder that was opened.
  std::error_code error;
  fs::path resolved = fs::read_symlink("/proc/self/fd/" + std::to_string(fd.Get()), error);
  if (error || !resolved.is_absolute()) resolved = fs::canonical(folder, error);
  if (error) resolved = fs::absolute(folder, error).lexically_normal();
  problem = VYNBeneathProblem::None;
  fd = checked(std::move(fd), true, problem);
  if (!fd.IsOpen()) return std::nullopt;
  return VYNFolderBeneath(std::move(fd), std::move(resolved));
}

VYNFileDescriptor VYNFolderBeneath::open(const fs::path& relative, bool folder, VYNBeneathProblem& problem) const {
  if (relative.empty() || relative.is_absolute()) {
    problem = relative.empty() ? VYNBeneathProblem::Missing : VYNBeneathProblem::Outside;
    return {};
  }
  if (resolution == VYNBeneathResolution::Kernel && !kernelRefusesOpenat2) {
    VYNFileDescriptor fd(openBeneath(_fd.Get(), relative, folder));
    if (fd.IsOpen()) return checked(std::move(fd), folder, problem);
    const int error = errno;
    if (error == ENOSYS || error == EPERM || error == E2BIG) kernelRefusesOpenat2 = true;
    if (error == ENOENT || error == EACCES) {
      problem = problemOf(error);
      return {};
    }
    // A refusal (EXDEV, ELOOP, ENOTDIR, ...) is named by the walk, which also knows a dangling
    // link from one that leads out.
  }
  return walk(_fd.Get(), _resolved, relative, folder, problem);
}

VYNFileDescriptor VYNFolderBeneath::OpenFile(const fs::path& relative, VYNBeneathProblem& problem) const {
  return open(relative, false, problem);
}

VYNFileDescriptor VYNFolderBeneath::OpenFolder(const fs::path& relative, VYNBeneathProblem& problem) const {
  return open(relative, true, problem);
}

std::optional<std::string> VYNReadDescriptor(int fd, std::uintmax_t maxBytes, VYNBeneathProblem& problem) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    problem = VYNBeneathProblem::Unreadable;
    return std::nullopt;
  }
  if (status.st_size > 0 && static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
    problem = VYNBeneathProblem::TooLarge;
    return std::nullopt;
  }
  std::string text;
  // Room to spare past the end, which a parser that reads ahead in blocks may use in place.
  text.reserve(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 0) + kSpareBytes);
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = VYNBeneathProblem::Unreadable;
      return std::nullopt;
    }
    if (got == 0) break;
    // A file that grows while it is read is held to the same bound.
    if (text.size() + static_cast<std::size_t>(got) > maxBytes) {
      problem = VYNBeneathProblem::TooLarge;
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  problem = VYNBeneathProblem::None;
  return text;
}

std::optional<std::string> VYNFolderBeneath::ReadFile(const fs::path& relative, std::uintmax_t maxBytes,
                                                      VYNBeneathProblem& problem) const {
  const VYNFileDescriptor fd = OpenFile(relative, problem);
  if (!fd.IsOpen()) return std::nullopt;
  return VYNReadDescriptor(fd.Get(), maxBytes, problem);
}

std::string VYNFolderBeneath::WriteFile(const std::string& name, std::string_view bytes) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return "not a file name of the folder";
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  std::string temporary;
  VYNFileDescriptor fd;
  for (int attempt = 0; attempt < 100 && !fd.IsOpen(); ++attempt) {
    temporary = "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                std::to_string(seed() % 1000000) + ".tmp";
    fd = VYNFileDescriptor(
        ::openat(_fd.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.IsOpen() && errno != EEXIST) return std::string("cannot write: ") + std::strerror(errno);
  }
  if (!fd.IsOpen()) return "cannot make a temporary file";
  auto fail = [&](int error) {
    ::unlinkat(_fd.Get(), temporary.c_str(), 0);
    return std::string("cannot write: ") + std::strerror(error);
  };
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd.Get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail(written < 0 ? errno : ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::close(fd.Release()) != 0) return fail(errno);
  if (::renameat(_fd.Get(), temporary.c_str(), _fd.Get(), name.c_str()) != 0) return fail(errno);
  return "";
}
