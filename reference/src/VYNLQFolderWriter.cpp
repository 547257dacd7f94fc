/*
 * Writes files into one folder so that each appears under its name only when it is complete. Open
 * yields a writer that holds the folder's descriptor, and every later call works relative to that
 * descriptor, so the folder stays the same one even if its path is renamed. Create gives a File
 * with a temporary name, Write on it buffers, and Commit renames it into place; a File dropped
 * before Commit takes its temporary away. The folder's writer must outlive its Files, which use
 * its descriptor to the end.
 */
#include "VYNLQFolderWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryPrefix = ".vynlq-tmp-";
constexpr std::size_t kBufferSize = 1 << 16;

std::string reason(int error) { return std::generic_category().message(error); }

// A "/" or ".." would lead the calls relative to the descriptor out of the folder, and a NUL would
// cut the name short at c_str().
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

int openFolder(const fs::path& path, bool refuseLink) {
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (refuseLink ? O_NOFOLLOW : 0));
}

}  // namespace

std::unique_ptr<VYNLQFolderWriter> VYNLQFolderWriter::Open(const fs::path& path, bool create, std::string& failure) {
  if (path.empty()) {
    failure = "no folder given";
    return nullptr;
  }
  // The path as given may be a link to a folder. Only when nothing is there, and `create` is set,
  // are the folder and its missing parents made.
  int descriptor = openFolder(path, false);
  if (descriptor < 0 && errno == ENOENT && create) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
      failure = path.string() + ": cannot be made: " + error.message();
      return nullptr;
    }
    // Made here: a link put in its place since is refused.
    descriptor = openFolder(path, true);
  }
  if (descriptor < 0) {
    // Kept first, since building the message may change errno.
    const int error = errno;
    if (error == ENOTDIR || error == ELOOP) {
      failure = path.string() + ": is not a folder";
    } else {
      failure = path.string() + ": " + reason(error);
    }
    return nullptr;
  }
  return std::unique_ptr<VYNLQFolderWriter>(new VYNLQFolderWriter(path, descriptor));
}

VYNLQFolderWriter::~VYNLQFolderWriter() { ::close(_descriptor); }

std::string VYNLQFolderWriter::where(const std::string& name) const { return (_path / name).string(); }

std::vector<std::string> VYNLQFolderWriter::Names(std::string& failure) const {
  std::vector<std::string> names;
  // A descriptor of its own, since closedir closes the one it reads from; opened afresh rather
  // than duplicated, it also lists from the start each time.
  const int copy = ::openat(_descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = copy < 0 ? nullptr : ::fdopendir(copy);
  if (folder == nullptr) {
    // On success `failure` is left as it was, so a caller that tests it must pass it empty.
    failure = _path.string() + ": " + reason(errno);
    if (copy >= 0) ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(folder);
  return names;
}

bool VYNLQFolderWriter::Holds(const std::string& name) const {
  // A link is looked at itself, so one that leads nowhere still counts as held.
  struct stat status {};
  return isPlainName(name) && ::fstatat(_descriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

std::unique_ptr<VYNLQFolderWriter::File> VYNLQFolderWriter::Create(const std::string& name, std::string& failure) const {
  if (!isPlainName(name)) {
    failure = where(name) + ": is not a name inside the folder";
    return nullptr;
  }
  static std::atomic<unsigned> counter{0};
  // The process number and a counter make the name, such as ".vynlq-tmp-4711-0". Only a name that
  // exists already leads to another try; any other error ends the search.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
                                  std::to_string(counter.fetch_add(1));
    // O_EXCL: a name that exists, a link included, is never opened.
    const int descriptor =
        ::openat(_descriptor, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor >= 0) return std::unique_ptr<File>(new File(*this, name, temporary, descriptor));
    if (errno != EEXIST) {
      failure = where(name) + ": cannot be written: " + reason(errno);
      return nullptr;
    }
  }
  failure = where(name) + ": cannot be written: no free temporary name";
  return nullptr;
}

bool VYNLQFolderWriter::Write(const std::string& name, std::string_view text, std::string& failure) const {
  std::unique_ptr<File> file = Create(name, failure);
  if (file == nullptr) return false;
  file->Write(text);
  return file->Commit(failure);
}

bool VYNLQFolderWriter::Remove(const std::string& name, std::string& failure) const {
  if (!isPlainName(name)) {
    failure = where(name) + ": is not a name inside the folder";
    return false;
  }
  // A name that is already gone counts as removed.
  if (::unlinkat(_descriptor, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  failure = where(name) + ": cannot be removed: " + reason(errno);
  return false;
}

std::size_t VYNLQFolderWriter::RemoveTemporaries() const {
  // Goes by the prefix alone, whichever process made the file, so call it before any File is open
  // in the folder.
  std::string failure;
  std::size_t removed = 0;
  for (const std::string& name : Names(failure))
    if (name.starts_with(kTemporaryPrefix) && ::unlinkat(_descriptor, name.c_str(), 0) == 0) ++removed;
  return removed;
}

VYNLQFolderWriter::File::File(const VYNLQFolderWriter& folder, std::string name, std::string temporary, int descriptor)
    : _folder(folder), _name(std::move(name)), _temporary(std::move(temporary)), _descriptor(descriptor) {
  _buffer.reserve(kBufferSize);
}

VYNLQFolderWriter::File::~File() {
  if (_descriptor < 0) return;
  ::close(_descriptor);
  ::unlinkat(_folder._descriptor, _temporary.c_str(), 0);
}

void VYNLQFolderWriter::File::Write(std::string_view text) {
  _size += text.size();
  // With 60000 bytes held and 10000 arriving, 70000 exceeds 65536: the 60000 are written and the
  // 10000 wait.
  if (_buffer.size() + text.size() <= kBufferSize) {
    _buffer += text;
    return;
  }
  flush();
  if (text.size() >= kBufferSize) {
    _buffer = text;
    flush();
  } else {
    _buffer += text;
  }
}

bool VYNLQFolderWriter::File::flush() {
  std::size_t at = 0;
  while (at < _buffer.size() && _error == 0) {
    // A write may take only a part, so `at` moves on by what was taken. The first error stays in
    // _error; later text is then dropped, and Commit reports it.
    const ssize_t written = ::write(_descriptor, _buffer.data() + at, _buffer.size() - at);
    if (written < 0) {
      if (errno != EINTR) _error = errno;
    } else {
      at += static_cast<std::size_t>(written);
    }
  }
  _buffer.clear();
  return _error == 0;
}

bool VYNLQFolderWriter::File::Commit(std::string& failure) {
  if (_descriptor < 0) {
    failure = _folder.where(_name) + ": written already";
    return false;
  }
  flush();
  // Close can still report a failed write, so it comes before the rename.
  if (::close(_descriptor) != 0 && _error == 0) _error = errno;
  // Keeps the destructor from closing again and makes a second Commit fail.
  _descriptor = -1;
  // The rename replaces whatever has the name, a link included, and never follows it.
  if (_error == 0 && ::renameat(_folder._descriptor, _temporary.c_str(), _folder._descriptor, _name.c_str()) != 0)
    _error = errno;
  if (_error == 0) return true;
  ::unlinkat(_folder._descriptor, _temporary.c_str(), 0);
  failure = _folder.where(_name) + (_error == EISDIR || _error == ENOTEMPTY || _error == EEXIST
                                        ? std::string(": is not a file")
                                        : ": cannot be written: " + reason(_error));
  return false;
}
