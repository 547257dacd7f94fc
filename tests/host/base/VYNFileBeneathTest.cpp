// Files opened below a folder: what every kind of path and link gives, by the kernel's
// resolution and by the component walk alike; a link swapped in while a file is written is
// replaced, never followed.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "VYNFileBeneath.h"
#include "VYNTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Problem = VYNBeneathProblem;

// Every test runs once per resolution mode listed at the end of the file, and both modes must give
// the same results. Two sibling folders are built for each run: root, which is opened, and
// outside, whose file no path below root may give.
class FileBeneathTest : public ::testing::TestWithParam<VYNBeneathResolution> {
 protected:
  void SetUp() override {
    // The mode is set through a free function, not on a folder object, so it is chosen before
    // Folder() opens anything.
    VYNSetBeneathResolution(GetParam());
    root = scratch.Path() / "root";
    outside = scratch.Path() / "outside";
    scratch.Write("root/file.txt", "inside");
    scratch.Write("root/sub/inner.txt", "inner");
    scratch.Write("outside/secret.txt", "secret");
  }
  // Puts Kernel back after either mode, so that a Walk run does not leave its setting to later
  // tests in the same process.
  void TearDown() override { VYNSetBeneathResolution(VYNBeneathResolution::Kernel); }

  VYNFolderBeneath Folder() const {
    Problem problem = Problem::None;
    std::optional<VYNFolderBeneath> folder = VYNFolderBeneath::Open(root, problem);
    EXPECT_TRUE(folder.has_value());
    return std::move(*folder);
  }

  vyntest::TempDir scratch;
  // Both paths are empty until SetUp derives them from scratch.
  fs::path root;
  fs::path outside;
};

TEST_P(FileBeneathTest, EveryPathGivesItsFileOrWhyNot) {
  // One path to read and what it must give. Rows that expect a problem leave text empty, because a
  // refused read is compared as an empty string.
  struct Case {
    const char* path;
    std::vector<std::pair<std::string, std::string>> links;  // link below the root, its target
    Problem problem;
    std::string text;
  };
  const std::string out = outside.string();
  // A link is judged by the way it takes, not only by where it ends: sub/up climbs from sub to
  // root/file.txt and is read, while out-and-back also ends at root/file.txt but leaves root on
  // its first step and is Outside. A target that does not exist gives Missing even when it lies
  // outside.
  const std::vector<Case> cases = {
      {"file.txt", {}, Problem::None, "inside"},
      {"sub/../sub/inner.txt", {}, Problem::None, "inner"},
      {"link", {{"link", "file.txt"}}, Problem::None, "inside"},
      {"sub/up", {{"sub/up", "../file.txt"}}, Problem::None, "inside"},
      {"absolute-inside", {{"absolute-inside", root.string() + "/sub/inner.txt"}}, Problem::None, "inner"},
      {"through/inner.txt", {{"through", "sub"}}, Problem::None, "inner"},
      {"away", {{"away", out + "/secret.txt"}}, Problem::Outside, ""},
      {"up-and-out", {{"up-and-out", "../outside/secret.txt"}}, Problem::Outside, ""},
      {"out-and-back", {{"out-and-back", "../root/file.txt"}}, Problem::Outside, ""},
      {"folder-away/secret.txt", {{"folder-away", out}}, Problem::Outside, ""},
      {"../outside/secret.txt", {}, Problem::Outside, ""},
      {"dangling", {{"dangling", out + "/missing.txt"}}, Problem::Missing, ""},
      {"loop", {{"loop", "loop"}}, Problem::LinkLoop, ""},
      {"ping", {{"ping", "pong"}, {"pong", "ping"}}, Problem::LinkLoop, ""},
      {"missing.txt", {}, Problem::Missing, ""},
      {"file.txt/below", {}, Problem::Missing, ""},
      {"sub", {}, Problem::WrongKind, ""},
      {"fifo", {}, Problem::WrongKind, ""},  // refused without waiting for a writer
  };
  // The links column cannot describe a pipe, so it is made here. Without it the fifo row would
  // meet a missing name instead of a wrong kind.
  ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
  // All links are planted before the first read, so link names must differ between rows:
  // create_symlink throws when the name exists. Relative targets are resolved from the folder that
  // holds the link.
  for (const Case& c : cases)
    for (const auto& [link, target] : c.links) fs::create_symlink(target, root / link);
  const VYNFolderBeneath folder = Folder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Problem problem = Problem::None;
    // 1024 bytes is far above the longest text here, so the size bound plays no part in these
    // rows.
    const std::optional<std::string> text = folder.ReadFile(c.path, 1024, problem);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(text.value_or(""), c.text);
  }
  Problem problem = Problem::None;
  // An absolute path passed directly, with no link involved, is refused for the same reason.
  EXPECT_FALSE(folder.ReadFile(outside / "secret.txt", 1024, problem).has_value());
  EXPECT_EQ(problem, Problem::Outside);
}

TEST_P(FileBeneathTest, FoldersOpenAsFoldersAndFilesAreNone) {
  fs::create_symlink("sub", root / "alias");
  fs::create_directory_symlink(outside, root / "elsewhere");
  const VYNFolderBeneath folder = Folder();
  // "sub/.." climbs back to root itself, which still counts as inside.
  for (const auto& [path, problem] : std::vector<std::pair<std::string, Problem>>{
           {"sub", Problem::None}, {"alias", Problem::None}, {"sub/..", Problem::None},
           {"file.txt", Problem::WrongKind}, {"elsewhere", Problem::Outside}, {"none", Problem::Missing}}) {
    SCOPED_TRACE(path);
    // Starts at a value no row expects, so the None rows also prove that a successful call sets
    // the problem.
    Problem got = Problem::Unreadable;
    const VYNFileDescriptor fd = folder.OpenFolder(path, got);
    EXPECT_EQ(got, problem);
    EXPECT_EQ(fd.IsOpen(), problem == Problem::None);
  }
}

TEST_P(FileBeneathTest, AFileLargerThanTheBoundIsRefusedAndTheBoundItselfIsRead) {
  const VYNFolderBeneath folder = Folder();
  Problem problem = Problem::None;
  // "inside" has six bytes: a bound of 6 reads it whole, a bound of 5 refuses it rather than
  // giving a shortened text.
  EXPECT_EQ(folder.ReadFile("file.txt", 6, problem).value_or("<none>"), "inside");
  EXPECT_FALSE(folder.ReadFile("file.txt", 5, problem).has_value());
  EXPECT_EQ(problem, Problem::TooLarge);
}

TEST_P(FileBeneathTest, TheFolderItselfOpensAsNamedOrSaysWhyNot) {
  fs::create_directory_symlink(root, scratch.Path() / "linked");
  Problem problem = Problem::Unreadable;
  const std::optional<VYNFolderBeneath> linked = VYNFolderBeneath::Open(scratch.Path() / "linked", problem);
  ASSERT_TRUE(linked.has_value());
  // A link is followed when it names the folder to open, unlike a link below it that leads out.
  // The path reported is the real one, hence the comparison with the canonical form.
  EXPECT_EQ(linked->ResolvedPath(), fs::canonical(root));
  EXPECT_EQ(linked->ReadFile("file.txt", 100, problem).value_or(""), "inside");
  EXPECT_FALSE(VYNFolderBeneath::Open(root / "file.txt", problem).has_value());
  EXPECT_EQ(problem, Problem::WrongKind);
  EXPECT_FALSE(VYNFolderBeneath::Open(root / "none", problem).has_value());
  EXPECT_EQ(problem, Problem::Missing);
}

TEST_P(FileBeneathTest, WritingReplacesALinkInsteadOfFollowingItAndLeavesNoTemporaryFile) {
  fs::create_symlink(outside / "secret.txt", root / "out.png");
  const VYNFolderBeneath folder = Folder();
  // WriteFile answers an empty string for success and a non-empty one for failure.
  EXPECT_EQ(folder.WriteFile("out.png", "picture"), "");
  EXPECT_FALSE(fs::is_symlink(root / "out.png"));
  EXPECT_EQ(vyntest::ReadFile(root / "out.png"), "picture");
  EXPECT_EQ(vyntest::ReadFile(outside / "secret.txt"), "secret");
  // The second write meets a regular file instead of a link and must replace it too.
  EXPECT_EQ(folder.WriteFile("out.png", "again"), "");
  EXPECT_EQ(vyntest::ReadFile(root / "out.png"), "again");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted before the exact comparison that would
  // show a leftover file.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"file.txt", "out.png", "sub"}));
  // Only a plain name directly in the folder can be written; "sub/x.png" is refused although sub
  // exists.
  for (const char* name : {"", ".", "..", "sub/x.png"}) EXPECT_NE(folder.WriteFile(name, "x"), "") << name;
}

// A second thread plants the link again and again while the file is written: the file outside
// keeps its content whatever the order of the two.
TEST_P(FileBeneathTest, ALinkPlantedWhileWritingIsNeverFollowed) {
  const VYNFolderBeneath folder = Folder();
  std::atomic<bool> done{false};
  std::thread planter([&] {
    for (int round = 0; round < 20000 && !done; ++round) {
      // The error-code overloads are needed because both calls race with the writer: the name may
      // be gone or taken again. An exception leaving the thread would end the process.
      std::error_code error;
      fs::remove(root / "out.png", error);
      fs::create_symlink(outside / "secret.txt", root / "out.png", error);
    }
  });
  int written = 0;
  // Single writes may fail during the race, so successes are only counted.
  for (int round = 0; round < 2000; ++round)
    if (folder.WriteFile("out.png", "picture").empty()) ++written;
  done = true;
  // The planter must have ended before the file outside is read for the last time.
  planter.join();
  // At least one write must succeed, or the check below would hold without anything having been
  // written.
  EXPECT_GT(written, 0);
  EXPECT_EQ(vyntest::ReadFile(outside / "secret.txt"), "secret");
}

INSTANTIATE_TEST_SUITE_P(Resolutions, FileBeneathTest,
                         ::testing::Values(VYNBeneathResolution::Kernel, VYNBeneathResolution::Walk),
                         [](const ::testing::TestParamInfo<VYNBeneathResolution>& tested) {
                           // The answer becomes the suffix of the test name, which may hold only
                           // letters, digits and underscores.
                           return tested.param == VYNBeneathResolution::Kernel ? "Kernel" : "Walk";
                         });

}  // namespace
