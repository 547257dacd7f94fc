#include "VYNMsgCatalog.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include "VYNFileBeneath.h"
#include "VYNTextEscape.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#ifndef VYN_RESOURCE_DIR
#define VYN_RESOURCE_DIR "share/VYNLQBrowser/resources"
#endif

namespace {

// The working folder when the library was loaded: relative VYN_CATALOG_PATH entries are taken
// from it, so that a later change of folder never changes which catalogs a process finds.
const std::filesystem::path startFolder = [] {
  std::error_code error;
  return std::filesystem::current_path(error);
}();

void printWarning(const std::string& line) { std::cerr << "warning: " << line << '\n'; }

struct CatalogState {
  bool initialised = false;
  std::vector<std::filesystem::path> roots;
  VYNCatalogRoots::WarningHandler warn = printWarning;
  std::uintmax_t maxBytes = VYNCatalogRoots::kDefaultMaxCatalogBytes;
  // Parsed catalogs by (kind, name); a null entry remembers that none was found.
  std::map<std::pair<int, std::string>, std::shared_ptr<const VYNCatalogRoots::Texts>> cache;
  // The names in each catalog folder (a root's msg or rsc) as last listed, with the folder's
  // identity and time of change then, so that a name it does not hold is known to be missing
  // without opening anything.
  struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec changed {};
    std::unordered_set<std::string> names;
  };
  std::map<std::filesystem::path, Listing> listings;
};

CatalogState& state() {
  static CatalogState instance;
  return instance;
}

// The installation's resource folder, found from where this library lies (LIB/../share/...), so
// that a built, installed or moved tree works without any path of the build machine.
std::filesystem::path installationRoot() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&installationRoot), &info) == 0 || info.dli_fname == nullptr)
    return {};
  std::error_code error;
  std::filesystem::path library = std::filesystem::canonical(info.dli_fname, error);
  if (error) return {};
  return library.parent_path().parent_path() / VYN_RESOURCE_DIR;
}

std::vector<std::filesystem::path> startupRoots() {
  std::vector<std::filesystem::path> roots;
  if (const char* path = std::getenv("VYN_CATALOG_PATH")) {
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':'))
      if (!folder.empty()) roots.push_back((startFolder / folder).lexically_normal());
  }
  if (std::filesystem::path root = installationRoot(); !root.empty()) roots.push_back(root);
  return roots;
}

CatalogState& initialised() {
  CatalogState& s = state();
  if (!s.initialised) {
    s.roots = startupRoots();
    s.initialised = true;
  }
  return s;
}

// The catalog in `text`, or null with what is wrong in `problem`.
std::shared_ptr<const VYNCatalogRoots::Texts> parseCatalog(const std::string& text, std::string& problem) {
  nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    problem = "invalid JSON";
    return nullptr;
  }
  if (!document.is_object()) {
    problem = "must be an object";
    return nullptr;
  }
  auto texts = std::make_shared<VYNCatalogRoots::Texts>();
  for (const auto& [key, value] : document.items()) {
    if (!value.is_string()) {
      problem = "the value of \"" + VYNEscapeExcerpt(key, 40) + "\" must be a string";
      return nullptr;
    }
    (*texts)[key] = value.get<std::string>();
  }
  return texts;
}

// The catalog `relative` below `root`, or null: with nothing in `problem` when the root holds
// no such catalog, or else what is wrong.
std::shared_ptr<const VYNCatalogRoots::Texts> readCatalog(const std::filesystem::path& root,
                                                          const std::filesystem::path& relative, std::uintmax_t maxBytes,
                                                          std::string& problem) {
  VYNBeneathProblem failure = VYNBeneathProblem::None;
  const std::optional<VYNFolderBeneath> folder = VYNFolderBeneath::Open(root, failure);
  if (!folder) return nullptr;
  const std::optional<std::string> text = folder->ReadFile(relative, maxBytes, failure);
  switch (failure) {
    case VYNBeneathProblem::None:
      if (auto texts = parseCatalog(*text, problem)) return texts;
      problem += ", passed over";
      break;
    case VYNBeneathProblem::Outside: problem = "leads outside its catalog root"; break;
    case VYNBeneathProblem::LinkLoop: problem = "is a link loop"; break;
    case VYNBeneathProblem::TooLarge:
      problem = "larger than " + std::to_string(maxBytes) + " bytes, the largest catalog that is read, passed over";
      break;
    case VYNBeneathProblem::Unreadable: problem = "cannot be read, passed over"; break;
    case VYNBeneathProblem::Missing:
    case VYNBeneathProblem::WrongKind: break;  // no catalog of that name here
  }
  return nullptr;
}

// How long a catalog folder stays unchanged before its listing is trusted, in seconds.
constexpr time_t kSettledSeconds = 2;

// Whether the catalog folder `folder` surely holds no file `file`: it is a real folder (no
// link) that may be searched, unchanged since it was listed, and the listing lacks the name.
// Anything else (a link, an unreadable folder) answers false, and the file is
// looked for as usual, which also says what is wrong with it.
bool surelyMissing(CatalogState& s, const std::filesystem::path& folder, const std::string& file) {
  struct stat status {};
  // No folder there, or no root at all: no catalog to find, and nothing wrong to tell.
  if (::lstat(folder.c_str(), &status) != 0) return errno == ENOENT || errno == ENOTDIR;
  if (!S_ISDIR(status.st_mode) || ::access(folder.c_str(), R_OK | X_OK) != 0) return false;
  // A folder changed a moment ago may change again within the same tick of its clock, which
  // its time of change would not show: it is not listed until it has been still a while.
  struct timespec now {};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec - status.st_mtim.tv_sec < kSettledSeconds) return false;
  CatalogState::Listing& listing = s.listings[folder];
  if (listing.device != status.st_dev || listing.inode != status.st_ino ||
      listing.changed.tv_sec != status.st_mtim.tv_sec || listing.changed.tv_nsec != status.st_mtim.tv_nsec) {
    listing.names.clear();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
      listing.names.insert(entry->path().filename().string());
    if (error) {
      s.listings.erase(folder);
      return false;
    }
    listing.device = status.st_dev;
    listing.inode = status.st_ino;
    listing.changed = status.st_mtim;
  }
  return !listing.names.contains(file);
}

}  // namespace

std::vector<std::filesystem::path> VYNCatalogRoots::Roots() { return initialised().roots; }

void VYNCatalogRoots::Prepend(const std::filesystem::path& root) {
  CatalogState& s = initialised();
  s.roots.insert(s.roots.begin(), root);
  s.cache.clear();
  s.listings.clear();
}

bool VYNCatalogRoots::Remove(const std::filesystem::path& root) {
  CatalogState& s = initialised();
  for (auto position = s.roots.begin(); position != s.roots.end(); ++position) {
    if (*position != root) continue;
    s.roots.erase(position);
    s.cache.clear();
    s.listings.clear();
    return true;
  }
  return false;
}

void VYNCatalogRoots::Reset() {
  CatalogState& s = state();
  s.roots = startupRoots();
  s.initialised = true;
  s.cache.clear();
  s.listings.clear();
}

VYNCatalogRoots::WarningHandler VYNCatalogRoots::SetWarningHandler(WarningHandler handler) {
  CatalogState& s = state();
  WarningHandler previous = std::move(s.warn);
  s.warn = handler ? std::move(handler) : WarningHandler(printWarning);
  return previous;
}

void VYNCatalogRoots::SetMaxCatalogBytes(std::uintmax_t bytes) {
  state().maxBytes = bytes;
  state().cache.clear();
  state().listings.clear();
}

std::uintmax_t VYNCatalogRoots::MaxCatalogBytes() { return state().maxBytes; }

bool VYNCatalogRoots::IsValidName(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.size() > kMaxNameLength) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  return !std::filesystem::path(name).is_absolute();
}

std::shared_ptr<const VYNCatalogRoots::Texts> VYNCatalogRoots::Find(Kind kind, const std::string& name) {
  if (!IsValidName(name)) return nullptr;
  CatalogState& s = initialised();
  const std::pair<int, std::string> key{static_cast<int>(kind), name};
  if (auto cached = s.cache.find(key); cached != s.cache.end()) return cached->second;
  const char* folder = kind == Kind::Message ? "msg" : "rsc";
  std::shared_ptr<const Texts> texts;
  const std::string file = name + ".json";
  for (const auto& root : s.roots) {
    if (surelyMissing(s, root / folder, file)) continue;
    const std::filesystem::path relative = std::filesystem::path(folder) / file;
    std::string problem;
    texts = readCatalog(root, relative, s.maxBytes, problem);
    if (texts != nullptr) break;
    if (!problem.empty()) s.warn(VYNEscapeText((root / relative).string()) + ": (root): " + problem);
  }
  s.cache.emplace(key, texts);
  return texts;
}

int VYNMsgCatalog::LoadMsgCatalog(const char* name) {
  if (name == nullptr) {
    _texts = nullptr;
    return 0;
  }
  return LoadMsgCatalog(std::string(name));
}

int VYNMsgCatalog::LoadMsgCatalog(const std::string& name) {
  _texts = VYNCatalogRoots::Find(VYNCatalogRoots::Kind::Message, name);
  return _texts != nullptr ? 1 : 0;
}

VYNMsg VYNMsgCatalog::GetCatalogMsg(const VYNString& key) const {
  if (_texts == nullptr) return VYNMsg();
  auto found = _texts->find(key.Str());
  return found == _texts->end() ? VYNMsg() : VYNMsg(found->second);
}

int VYNRscCatalog::LoadRscCatalog(const char* name) {
  if (name == nullptr) {
    _texts = nullptr;
    return 0;
  }
  return LoadRscCatalog(std::string(name));
}

int VYNRscCatalog::LoadRscCatalog(const std::string& name) {
  _texts = VYNCatalogRoots::Find(VYNCatalogRoots::Kind::Resource, name);
  return _texts != nullptr ? 1 : 0;
}

int VYNRscCatalog::BuildResource(const VYNString& key, VYNUnicodeString& text) const {
  if (_texts == nullptr) return 0;
  auto found = _texts->find(key.Str());
  if (found == _texts->end()) return 0;
  text = VYNUnicodeString(found->second);
  return 1;
}

int VYNRscCatalog::BuildResource(const char* catalogName, const VYNString& key, VYNUnicodeString& text) {
  return catalogName ? BuildResource(std::string(catalogName), key, text) : 0;
}

int VYNRscCatalog::BuildResource(const std::string& catalogName, const VYNString& key, VYNUnicodeString& text) {
  VYNRscCatalog catalog;
  if (!catalog.LoadRscCatalog(catalogName)) return 0;
  return catalog.BuildResource(key, text);
}
