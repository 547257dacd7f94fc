#include "VYNMsgCatalog.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include <dlfcn.h>

#ifndef VYN_RESOURCE_DIR
#define VYN_RESOURCE_DIR "share/VYNLQBrowser/resources"
#endif

namespace {

struct CatalogState {
  bool initialised = false;
  std::vector<std::filesystem::path> roots;
  // Parsed catalogs by (kind, name); a null entry remembers that none was found.
  std::map<std::pair<int, std::string>, std::shared_ptr<const VYNCatalogRoots::Texts>> cache;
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
      if (!folder.empty()) roots.emplace_back(folder);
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

std::shared_ptr<const VYNCatalogRoots::Texts> readCatalog(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return nullptr;
  auto texts = std::make_shared<VYNCatalogRoots::Texts>();
  for (const auto& [key, value] : document.items()) {
    if (!value.is_string()) return nullptr;
    (*texts)[key] = value.get<std::string>();
  }
  return texts;
}

}  // namespace

std::vector<std::filesystem::path> VYNCatalogRoots::Roots() { return initialised().roots; }

void VYNCatalogRoots::Prepend(const std::filesystem::path& root) {
  CatalogState& s = initialised();
  s.roots.insert(s.roots.begin(), root);
  s.cache.clear();
}

bool VYNCatalogRoots::Remove(const std::filesystem::path& root) {
  CatalogState& s = initialised();
  for (auto position = s.roots.begin(); position != s.roots.end(); ++position) {
    if (*position != root) continue;
    s.roots.erase(position);
    s.cache.clear();
    return true;
  }
  return false;
}

void VYNCatalogRoots::Reset() {
  CatalogState& s = state();
  s.roots = startupRoots();
  s.initialised = true;
  s.cache.clear();
}

bool VYNCatalogRoots::IsValidName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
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
  for (const auto& root : s.roots) {
    const std::filesystem::path file = root / folder / (name + ".json");
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) continue;
    texts = readCatalog(file);
    break;
  }
  s.cache.emplace(key, texts);
  return texts;
}

int VYNMsgCatalog::LoadMsgCatalog(const char* name) {
  _texts = name ? VYNCatalogRoots::Find(VYNCatalogRoots::Kind::Message, name) : nullptr;
  return _texts != nullptr ? 1 : 0;
}

VYNMsg VYNMsgCatalog::GetCatalogMsg(const VYNString& key) const {
  if (_texts == nullptr) return VYNMsg();
  auto found = _texts->find(key.Str());
  return found == _texts->end() ? VYNMsg() : VYNMsg(found->second);
}

int VYNRscCatalog::LoadRscCatalog(const char* name) {
  _texts = name ? VYNCatalogRoots::Find(VYNCatalogRoots::Kind::Resource, name) : nullptr;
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
  VYNRscCatalog catalog;
  if (!catalog.LoadRscCatalog(catalogName)) return 0;
  return catalog.BuildResource(key, text);
}
