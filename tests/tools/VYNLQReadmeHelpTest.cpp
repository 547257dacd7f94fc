// The README's copies of the programs' --help are what the programs print: each block that
// starts with "$ PROGRAM --help" is compared with the program's output, and rewritten from it
// when VYN_UPDATE_GOLDEN is set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "VYNTestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(ReadmeHelp, EveryHelpCopyIsWhatTheProgramPrints) {
  const fs::path readme = vyntest::SourceDir() / "README.md";
  std::string text = vyntest::ReadFile(readme);
  bool changed = false;
  for (const char* program : {"vynlq-kb", "vynlq-drive", "vynlq-app"}) {
    SCOPED_TRACE(program);
    if (!fs::exists(vyntest::BinaryDir() / "bin" / program)) continue;  // the application needs Qt
    const std::string start = std::string("```\n$ ") + program + " --help\n";
    const std::size_t block = text.find(start);
    ASSERT_NE(block, std::string::npos) << "the README has no copy of " << program << " --help";
    const std::size_t from = block + start.size();
    const std::size_t end = text.find("```\n", from);
    ASSERT_NE(end, std::string::npos);
    const vyntest::ProgramRun run = vyntest::RunProgram(program, {"--help"}, {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string help = run.out;
    while (help.ends_with("\n\n")) help.pop_back();
    if (vyntest::UpdatingGolden()) {
      changed = changed || text.compare(from, end - from, help) != 0;
      text.replace(from, end - from, help);
      continue;
    }
    EXPECT_EQ(text.substr(from, end - from), help);
  }
  if (changed) std::ofstream(readme, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace
