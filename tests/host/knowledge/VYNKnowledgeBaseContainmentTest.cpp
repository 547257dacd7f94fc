// A knowledge base is read from its own folder only: links that lead out of it are refused
// with a line and never read, error lines quote at most a short escaped excerpt of a file,
// and a folder the process may not read says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>

#include "VYNFileBeneath.h"
#include "VYNKnowledgeBaseData.h"
#include "VYNTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr const char* kValid = R"({"format": 1, "packages": [{"name": "P", "types": []}]})";
constexpr const char* kSecret = "sk-live-0123456789abcdef";

class KnowledgeBaseContainmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base = scratch.Path() / "kb";
    outside = scratch.Path() / "outside";
    fs::create_directories(base);
    fs::create_directories(outside / "msg");
    // Not JSON: if it were read, the parser's complaint would quote it.
    Write(outside / "secret.json", std::string("\"") + kSecret + "\n");
    Write(outside / "msg" / "VYNPackageP.json", std::string("\"") + kSecret + "\n");
  }

  static void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  Lines Load(bool& loaded) const {
    vynkb::KnowledgeBaseData data;
    Lines errors;
    loaded = vynkb::LoadKnowledgeBaseData(base, data, errors);
    return errors;
  }

  vyntest::TempDir scratch;
  fs::path base;
  fs::path outside;
};

TEST_F(KnowledgeBaseContainmentTest, LinksLeadingOutOfTheKnowledgeBaseAreRefusedAndNeverRead) {
  struct Case {
    const char* name;
    std::vector<std::pair<fs::path, fs::path>> links;  // link below the base, its target
    Lines errors;
  };
  const std::vector<Case> cases = {
      {"knowledge.json elsewhere", {{"knowledge.json", outside / "secret.json"}},
       {"knowledge.json: (root): leads outside the knowledge base"}},
      {"a catalog elsewhere", {{"msg/VYNPackageP.json", outside / "secret.json"}},
       {"msg/VYNPackageP.json: (root): leads outside the knowledge base"}},
      {"a relative link up and out", {{"rsc/R.json", "../../outside/secret.json"}},
       {"rsc/R.json: (root): leads outside the knowledge base"}},
      {"msg itself elsewhere", {{"msg", outside / "msg"}}, {"msg: (root): leads outside the knowledge base"}},
      {"through a folder link", {{"msg/away", outside}, {"msg/VYNPackageP.json", "away/secret.json"}},
       {"msg/VYNPackageP.json: (root): leads outside the knowledge base"}},
      {"a link loop", {{"knowledge.json", "knowledge.json"}}, {"knowledge.json: (root): is a link loop"}},
      {"a catalog in a loop of two", {{"msg/A.json", "B.json"}, {"msg/B.json", "A.json"}},
       {"msg/A.json: (root): is a link loop", "msg/B.json: (root): is a link loop"}},
      {"a link inside", {{"msg/Alias.json", "Real.json"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(base);
    Write(base / "knowledge.json", kValid);
    Write(base / "msg" / "Real.json", R"({"k": "v"})");
    for (const auto& [link, target] : c.links) {
      fs::create_directories((base / link).parent_path());
      fs::remove_all(base / link);
      if (fs::is_directory(target))
        fs::create_directory_symlink(target, base / link);
      else
        fs::create_symlink(target, base / link);
    }
    bool loaded = false;
    const Lines errors = Load(loaded);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(loaded, c.errors.empty());
  }
}

// A second thread exchanges the file with a link to a valid knowledge base outside, atomically,
// for a fixed number of rounds while the loader reads: whenever the name is the link, the
// loader refuses it, and the package outside is never loaded, by either way of resolving.
TEST_F(KnowledgeBaseContainmentTest, AFileSwappedForALinkOutsideWhileLoadingIsNeverRead) {
  Write(outside / "valid.json", R"({"format": 1, "packages": [{"name": "SECRET", "types": []}]})");
  Write(outside / "msg" / "Valid.json", R"({"k": "SECRET"})");
  for (const char* swapped : {"knowledge.json", "msg/VYNPackageP.json"}) {
    for (const VYNBeneathResolution resolution : {VYNBeneathResolution::Kernel, VYNBeneathResolution::Walk}) {
      SCOPED_TRACE(std::string(swapped) + (resolution == VYNBeneathResolution::Kernel ? " kernel" : " walk"));
      VYNSetBeneathResolution(resolution);
      fs::remove_all(base);
      Write(base / "knowledge.json", kValid);
      Write(base / "msg" / "VYNPackageP.json", R"({"k": "inside"})");
      fs::create_symlink(std::string(swapped) == "knowledge.json" ? outside / "valid.json" : outside / "msg" / "Valid.json",
                         base / "swap");
      std::atomic<bool> done{false};
      std::thread swapper([&] {
        for (int round = 0; round < 4000; ++round)
          ::syscall(SYS_renameat2, AT_FDCWD, (base / swapped).c_str(), AT_FDCWD, (base / "swap").c_str(), RENAME_EXCHANGE);
        done = true;
      });
      int refused = 0, loads = 0;
      for (; loads == 0 || !done; ++loads) {
        vynkb::KnowledgeBaseData data;
        Lines errors;
        vynkb::LoadKnowledgeBaseData(base, data, errors);
        for (const auto& package : data.packages) EXPECT_NE(package.name, "SECRET");
        for (const auto& [name, catalog] : data.messageCatalogs)
          for (const auto& [key, text] : catalog) EXPECT_NE(text, "SECRET");
        for (const std::string& line : errors) {
          EXPECT_NE(line.find("leads outside the knowledge base"), std::string::npos) << line;
          ++refused;
        }
      }
      swapper.join();
      RecordProperty(std::string(swapped) + (resolution == VYNBeneathResolution::Kernel ? "-kernel" : "-walk"),
                     std::to_string(loads) + " loads, " + std::to_string(refused) + " refused");
      VYNSetBeneathResolution(VYNBeneathResolution::Kernel);
    }
  }
}

TEST_F(KnowledgeBaseContainmentTest, AParserErrorQuotesAShortEscapedExcerpt) {
  Write(base / "knowledge.json", std::string("{\"format\": 1, \"packages\": \"") + kSecret + "\x1B[2J" + std::string(200, 'z') + "\n");
  bool loaded = true;
  const Lines errors = Load(loaded);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(errors[0].find(std::string(kSecret)), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("last read: '\"sk-live-0123456789abcde...'"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[0].find_first_of("\n\r\x1B"), std::string::npos);
}

TEST_F(KnowledgeBaseContainmentTest, CatalogFileNamesAreEscapedInTheirLines) {
  Write(base / "knowledge.json", kValid);
  Write(base / "msg" / "line\nbreak.json", "[]");
  Write(base / "rsc" / "esc\x1B[31m.json", "[]");
  bool loaded = true;
  EXPECT_EQ(Load(loaded), (Lines{"msg/line\\nbreak.json: (root): must be an object",
                                 "rsc/esc\\e[31m.json: (root): must be an object"}));
}

// The loader's answer for a folder the process may not enter, as an unprivileged user.
std::string LoadAsUnprivileged(const fs::path& folder) {
  return vyntest::AnswerAsUnprivileged([&] {
    vynkb::KnowledgeBaseData data;
    Lines errors;
    vynkb::LoadKnowledgeBaseData(folder, data, errors);
    std::string joined;
    for (const std::string& line : errors) joined += line + "\n";
    return joined;
  });
}

TEST_F(KnowledgeBaseContainmentTest, AFolderThatCannotBeReadSaysSo) {
  Write(base / "knowledge.json", kValid);
  fs::permissions(scratch.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(base, fs::perms::none);
  EXPECT_EQ(LoadAsUnprivileged(base), ".: (root): cannot be read\n");
  // Below a folder it may not enter, the process cannot even tell whether the folder exists.
  fs::permissions(base, fs::perms::owner_all);
  fs::permissions(scratch.Path(), fs::perms::owner_all);
  EXPECT_EQ(LoadAsUnprivileged(base), ".: (root): cannot be read\n");
}

}  // namespace
