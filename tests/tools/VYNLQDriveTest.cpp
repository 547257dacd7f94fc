// Whole sessions of the headless host replayed by vynlq-drive on the sample knowledge base.
// Each script tests/data/drive/NAME.script has its expected standard output NAME.out and, when
// lines are expected to fail, its expected standard error NAME.err. To rewrite the expected
// files after a deliberate change, run
//   VYN_UPDATE_GOLDEN=1 build/bin/VYNToolTests --gtest_filter='DriveScripts*'
// and read the difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "VYNTestSupport.h"

namespace fs = std::filesystem;

namespace {

vyntest::ProgramRun drive(const fs::path& knowledgeBase, const fs::path& script) {
  return vyntest::RunProgram("vynlq-drive", {knowledgeBase.string(), script.string()});
}

class DriveScripts : public ::testing::TestWithParam<fs::path> {};

TEST_P(DriveScripts, ReplayGivesTheExpectedOutput) {
  const fs::path script = GetParam();
  const fs::path expectedOut = fs::path(script).replace_extension(".out");
  const fs::path expectedErr = fs::path(script).replace_extension(".err");
  const vyntest::ProgramRun run = drive(vyntest::SourceDir() / "kb", script);
  vyntest::ExpectGolden(run.out, expectedOut);
  vyntest::ExpectGolden(run.err, expectedErr, true);
  if (vyntest::UpdatingGolden()) GTEST_SKIP() << "rewrote " << expectedOut;
  // A session with failing lines ends with exit status 1.
  EXPECT_EQ(run.exitCode, vyntest::ReadFile(expectedErr).empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Sessions, DriveScripts, ::testing::ValuesIn(vyntest::DriveScripts()),
                         vyntest::DriveScriptTestName);

// A paste that would make the formula longer than the bound is refused with the lengths,
// and the formula stays as it was.
TEST(DrivePaste, APasteBeyondTheBoundIsRefusedAndTheFormulaStays) {
  vyntest::TempDir scratch;
  const std::string half(600000, 'a');
  const fs::path script = scratch.Write("long.script", "text " + half + "\npaste " + std::string(600000, 'b') +
                                                          "\npaste c\neditor\n");
  const vyntest::ProgramRun run = drive(vyntest::SourceDir() / "kb", script);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "error: 2: the paste is refused: the formula would hold 1200000 characters, more than 1048576\n");
  EXPECT_EQ(run.out, "editor\t" + half + "c\t600001\t600001\t" + half + "c\tundo=0\tredo=0\n");
}

}  // namespace
