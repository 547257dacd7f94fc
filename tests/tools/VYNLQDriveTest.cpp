// Whole sessions of the headless host replayed by vynlq-drive on the sample knowledge base.
// Each script tests/data/drive/NAME.script has its expected standard output NAME.out and, when
// lines are expected to fail, its expected standard error NAME.err. To rewrite the expected
// files after a deliberate change, run
//   VYN_UPDATE_GOLDEN=1 build/bin/VYNToolTests --gtest_filter='DriveScripts*'
// and read the difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "VYNTestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct DriveRun {
  int status = -1;
  std::string out;
  std::string err;
};

DriveRun drive(const fs::path& knowledgeBase, const fs::path& script) {
  vyntest::TempDir scratch;
  const fs::path out = scratch.Path() / "out";
  const fs::path err = scratch.Path() / "err";
  const std::string command = "'" + (vyntest::BinaryDir() / "bin" / "vynlq-drive").string() + "' '" +
                              knowledgeBase.string() + "' '" + script.string() + "' >'" + out.string() + "' 2>'" +
                              err.string() + "'";
  DriveRun run;
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readFile(out);
  run.err = readFile(err);
  return run;
}

std::vector<fs::path> scripts() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(vyntest::SourceDir() / "tests" / "data" / "drive"))
    if (entry.path().extension() == ".script") found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

class DriveScripts : public ::testing::TestWithParam<fs::path> {};

TEST_P(DriveScripts, ReplayGivesTheExpectedOutput) {
  const fs::path script = GetParam();
  const fs::path expectedOut = fs::path(script).replace_extension(".out");
  const fs::path expectedErr = fs::path(script).replace_extension(".err");
  const DriveRun run = drive(vyntest::SourceDir() / "kb", script);
  if (std::getenv("VYN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(expectedOut, std::ios::binary) << run.out;
    if (!run.err.empty()) std::ofstream(expectedErr, std::ios::binary) << run.err;
    if (run.err.empty() && fs::exists(expectedErr)) fs::remove(expectedErr);
    GTEST_SKIP() << "rewrote " << expectedOut;
  }
  EXPECT_EQ(run.out, readFile(expectedOut));
  const std::string wantedErr = fs::exists(expectedErr) ? readFile(expectedErr) : "";
  EXPECT_EQ(run.err, wantedErr);
  EXPECT_EQ(run.status, wantedErr.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Sessions, DriveScripts, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<fs::path>& tested) {
                           std::string name = tested.param.stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
