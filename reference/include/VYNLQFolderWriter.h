#ifndef VYNLQFolderWriter_H
#define VYNLQFolderWriter_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// Writes files into one folder, held open by its descriptor, so that what was checked is what
/// is written: every file is named by one path component (no "/", never "." or ".."), opened
/// relative to the folder's descriptor with links refused, written to a temporary file of the
/// folder and renamed into place when complete. A link that someone puts in place of a file is
/// replaced by the rename, never followed, and a kill at any moment leaves the old file or the
/// new one (and perhaps a temporary file, which `RemoveTemporaries` clears), never a cut one.
///
///   std::string failure;
///   std::unique_ptr<VYNLQFolderWriter> folder = VYNLQFolderWriter::Open(path, true, failure);
///   if (folder == nullptr || !folder->Write("index.html", page, failure)) ...
///
/// Failures are sentences that start with the path they concern.
class VYNLQFolderWriter {
 public:
  /// A file being written. Its text is buffered and goes to a temporary file of the folder;
  /// `Commit` puts it in place. A file dropped before its commit leaves nothing behind.
  class File {
   public:
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();
    void Write(std::string_view text);
    /// Writes what is left, closes the temporary file and renames it to the file's name.
    bool Commit(std::string& failure);
    /// The bytes written so far.
    std::uintmax_t Size() const { return _size; }

   private:
    friend class VYNLQFolderWriter;
    File(const VYNLQFolderWriter& folder, std::string name, std::string temporary, int descriptor);
    bool flush();
    const VYNLQFolderWriter& _folder;
    std::string _name;
    std::string _temporary;
    int _descriptor;
    std::string _buffer;
    std::uintmax_t _size = 0;
    int _error = 0;
  };

  /// The folder at `path` (made when missing and `create`, its parents too); null, with
  /// `failure` set, when it cannot be opened as a folder.
  static std::unique_ptr<VYNLQFolderWriter> Open(const std::filesystem::path& path, bool create, std::string& failure);
  VYNLQFolderWriter(const VYNLQFolderWriter&) = delete;
  VYNLQFolderWriter& operator=(const VYNLQFolderWriter&) = delete;
  ~VYNLQFolderWriter();

  const std::filesystem::path& Path() const { return _path; }
  /// The names in the folder, "." and ".." left out; an unreadable folder answers nothing
  /// and sets `failure`.
  std::vector<std::string> Names(std::string& failure) const;
  /// Whether the folder holds `name` (a link counts, and is not followed).
  bool Holds(const std::string& name) const;
  /// A new file that will be called `name`; null, with `failure` set, for a name that is not
  /// one plain component or when the folder takes no file.
  std::unique_ptr<File> Create(const std::string& name, std::string& failure) const;
  /// Creates, writes and commits `name` in one step.
  bool Write(const std::string& name, std::string_view text, std::string& failure) const;
  /// Removes `name` from the folder (a link itself, never what it leads to); a name already
  /// missing is no failure.
  bool Remove(const std::string& name, std::string& failure) const;
  /// Removes the temporary files that an interrupted writer left; answers how many.
  std::size_t RemoveTemporaries() const;

 private:
  VYNLQFolderWriter(std::filesystem::path path, int descriptor) : _path(std::move(path)), _descriptor(descriptor) {}
  std::string where(const std::string& name) const;
  std::filesystem::path _path;
  int _descriptor;
};

#endif
