#ifndef VYNKnowledgePlace_H
#define VYNKnowledgePlace_H

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vynkb {

/// A line of the loader's errors or of the checker's warnings, taken apart, with the line
/// and column in the file of the place it names.
struct ProblemPlace {
  /// The file relative to the knowledge-base folder (`knowledge.json`, `msg/NAME.json`, `.`).
  std::string file;
  /// The JSON path (`packages[1].types[6].super`), `(root)`, or a catalog's quoted key.
  std::string place;
  bool warning = false;
  /// What is wrong, without the "warning: " mark.
  std::string what;
  /// From 1; 0 when the file cannot be read or holds nothing at that place.
  int line = 0;
  int column = 0;
};

/// Takes apart `problem`, a line "FILE: PLACE: [warning: ]what", and finds PLACE in FILE under
/// `folder`: the start of the member's name for `a.b`, of the element for `a[3]`, of the
/// key for a catalog's `"key"`, the place a parser error names for an invalid file. A place
/// that leads further than the file goes gives the deepest part that is there. A line that
/// is not of that form comes back whole in `what`.
ProblemPlace LocateProblem(const std::filesystem::path& folder, std::string_view problem);

/// LocateProblem for many lines of one knowledge base: each file is read once, and what a
/// walk learns of its arrays and objects is kept, so that the places of a thousand warnings
/// in a large file cost about one walk over it, not a thousand.
class ProblemLocator {
 public:
  explicit ProblemLocator(std::filesystem::path folder);
  ~ProblemLocator();
  ProblemLocator(const ProblemLocator&) = delete;
  ProblemLocator& operator=(const ProblemLocator&) = delete;

  ProblemPlace Locate(std::string_view problem);

 private:
  struct File;
  std::filesystem::path _folder;
  std::map<std::string, std::unique_ptr<File>> _files;
};

/// The line and column (from 1, columns counting characters) of the value at `path` in the
/// JSON text `text`, or of the deepest part of the path that it holds; false when the text
/// holds no JSON value at all. A repeated member name means its last occurrence, which is
/// the one the loader keeps.
bool FindJsonPlace(std::string_view text, std::string_view path, int& line, int& column);

}  // namespace vynkb

#endif
