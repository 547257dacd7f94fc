// Catalog roots built from the input: message and resource catalogs with any names and any
// contents, links planted inside the root that lead to files and folders outside it (or to
// other catalogs inside it), and `msg` or `rsc` itself a link. Then lookups with any names,
// through every entry point, and a knowledge base opened on the same folder.
//
// Invariants: nothing outside the root is ever read (the secret planted there never shows in a
// text, a warning or an error line); a name that holds a NUL or is no plain file name finds
// nothing; every warning and error is one clean line.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "VYNFuzzSupport.h"
#include "VYNKnowledgeBase.h"
#include "VYNKnowledgeBaseData.h"
#include "VYNMsgCatalog.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSecret = "SECRET-OUTSIDE";

bool HoldsSecret(const std::string& text) { return text.find(kSecret) != std::string::npos; }

void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A name the file system takes: no separator, no NUL, not "." or "..".
std::string FileName(FuzzedDataProvider& in) {
  std::string name = in.ConsumeRandomLengthString(24);
  for (char& c : name)
    if (c == '/' || c == '\0') c = '_';
  if (name.empty() || name == "." || name == ".." || HoldsSecret(name)) name = "C";
  return name;
}

void CheckTexts(const std::shared_ptr<const VYNCatalogRoots::Texts>& texts) {
  if (texts == nullptr) return;
  for (const auto& [key, value] : *texts) VYN_FUZZ_CHECK(!HoldsSecret(key) && !HoldsSecret(value));
}

void LookUp(const std::string& name) {
  using Kind = VYNCatalogRoots::Kind;
  const bool valid = VYNCatalogRoots::IsValidName(name);
  for (Kind kind : {Kind::Message, Kind::Resource}) {
    const auto texts = VYNCatalogRoots::Find(kind, name);
    VYN_FUZZ_CHECK(valid || texts == nullptr);
    CheckTexts(texts);
  }
  VYNMsgCatalog messages;
  const int found = messages.LoadMsgCatalog(name);
  VYN_FUZZ_CHECK(name.find('\0') == std::string::npos || found == 0);
  VYN_FUZZ_CHECK(!HoldsSecret(messages.GetCatalogMsg("k").BuildMessage().ConvertToChar()));
  VYNMsgCatalog cut;  // the C-string entry point sees the name up to its first NUL
  cut.LoadMsgCatalog(name.c_str());
  VYN_FUZZ_CHECK(!HoldsSecret(cut.GetCatalogMsg("k").BuildMessage().ConvertToChar()));
  VYNUnicodeString text;
  if (VYNRscCatalog::BuildResource(name, "k", text)) VYN_FUZZ_CHECK(name.find('\0') == std::string::npos);
  VYN_FUZZ_CHECK(!HoldsSecret(text.ConvertToChar()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  vynfuzz::ScratchFolder scratch;
  const fs::path root = scratch.Path() / "root";
  const fs::path outside = scratch.Path() / "outside";
  std::error_code ignored;
  for (const char* folder : {"msg", "rsc"}) {
    fs::create_directories(root / folder);
    fs::create_directories(outside / folder);
    Write(outside / folder / "Secret.json", std::string(R"({"k": ")") + kSecret + R"(", "PackageName": ")" + kSecret + "\"}");
    Write(outside / folder / "Garbage.json", std::string(kSecret) + " is no JSON");
  }
  Write(outside / "knowledge.json",
        std::string(R"({"format": 1, "packages": [{"name": ")") + kSecret + R"(", "types": []}]})");

  std::vector<std::string> names;
  const int steps = in.ConsumeIntegralInRange(0, 10);
  for (int step = 0; step < steps; ++step) {
    const std::string folder = in.ConsumeBool() ? "msg" : "rsc";
    const std::string name = FileName(in);
    const fs::path file = root / folder / (name + ".json");
    names.push_back(name);
    fs::remove(file, ignored);
    switch (in.ConsumeIntegralInRange(0, 6)) {
      case 0: {
        const std::string text = in.ConsumeRandomLengthString(96);
        Write(file, HoldsSecret(text) ? std::string() : text);  // the fuzzer may learn the secret's bytes
        break;
      }
      case 1:
        fs::create_symlink(outside / folder / "Secret.json", file, ignored);
        break;
      case 2:
        fs::create_symlink(fs::path("..") / ".." / "outside" / folder / (in.ConsumeBool() ? "Secret.json" : "Garbage.json"),
                           file, ignored);
        break;
      case 3:
        if (!names.empty()) fs::create_symlink(names.front() + ".json", file, ignored);  // inside: allowed
        break;
      case 4:
        fs::remove_all(root / folder, ignored);
        fs::create_directory_symlink(outside / folder, root / folder, ignored);
        break;
      case 5:
        fs::create_directory_symlink(outside, root / folder / name, ignored);
        fs::create_symlink(fs::path(name) / folder / "Secret.json", file, ignored);  // through a link to a folder
        break;
      default:
        fs::remove(root / "knowledge.json", ignored);
        fs::create_symlink(outside / "knowledge.json", root / "knowledge.json", ignored);
        break;
    }
  }
  if (!fs::exists(fs::symlink_status(root / "knowledge.json", ignored)))
    Write(root / "knowledge.json", R"({"format": 1, "packages": []})");

  std::vector<std::string> warnings;
  VYNCatalogRoots::WarningHandler previous =
      VYNCatalogRoots::SetWarningHandler([&warnings](const std::string& line) { warnings.push_back(line); });
  VYNCatalogRoots::Prepend(root);
  for (const std::string& name : names) LookUp(name);
  LookUp("Secret");
  LookUp("Garbage");
  while (in.remaining_bytes() > 0) LookUp(in.ConsumeRandomLengthString(40));
  VYNCatalogRoots::Remove(root);

  std::vector<std::string> errors;
  if (VYNKnowledgeBase::Open(root, errors)) {
    const vynkb::KnowledgeBaseData* opened = VYNKnowledgeBase::Data();
    for (const vynkb::PackageData& package : opened->packages) VYN_FUZZ_CHECK(!HoldsSecret(package.name));
    for (const auto* catalogs : {&opened->messageCatalogs, &opened->resourceCatalogs})
      for (const auto& [name, catalog] : *catalogs)
        for (const auto& [key, value] : catalog) VYN_FUZZ_CHECK(!HoldsSecret(key) && !HoldsSecret(value));
    for (const std::string& name : names) LookUp(name);
    LookUp("Secret");
    VYNKnowledgeBase::Close();
  }
  VYNCatalogRoots::SetWarningHandler(std::move(previous));
  for (const auto* lines : {&warnings, &errors})
    for (const std::string& line : *lines) VYN_FUZZ_CHECK(!HoldsSecret(line) && vynfuzz::IsCleanText(line));
  return 0;
}
