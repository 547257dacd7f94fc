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

}  // namespace
