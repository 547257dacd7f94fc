// The command lines of vynlq-kb and vynlq-drive: versions, help, messages for wrong paths and
// wrong usage, and the exit statuses they share (0 success, 1 a knowledge base or script line
// failed, 2 wrong usage).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYNTestSupport.h"
#include "VYNToolRun.h"

namespace {

// Runs the two command line programs as a user would and checks exit status, standard output and
// standard error. Most tests are tables of command lines that go through one loop, with the
// command as trace so that a failure names its case. Files and folders that a case needs are made
// in a temporary folder, and the knowledge base of the source tree serves as the one that opens.
std::string sample() { return (vyntest::SourceDir() / "kb").string(); }

TEST(ToolUsage, VersionIsTheProjectVersion) {
  // The macro may be an empty string, and the programs are then expected to print "unversioned",
  // as in "vynlq-kb unversioned".
  const std::string version = std::string(VYN_PROJECT_VERSION).empty() ? "unversioned" : VYN_PROJECT_VERSION;
  for (const char* tool : {"vynlq-kb", "vynlq-drive"}) {
    SCOPED_TRACE(tool);
    const vyntest::ProgramRun run = vyntest::RunProgram(tool, {"--version"});
    EXPECT_EQ(run.out, std::string(tool) + " " + version + "\n");
    EXPECT_EQ(run.exitCode, 0);
  }
}

TEST(ToolUsage, HelpDocumentsExitStatusesAndTheFormatPage) {
  for (const char* tool : {"vynlq-kb", "vynlq-drive"}) {
    SCOPED_TRACE(tool);
    const vyntest::ProgramRun run = vyntest::RunProgram(tool, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Both programs must print this sentence word for word, so a change to it has to be made in
    // both and here.
    EXPECT_NE(run.out.find("Exit status: 0 success; 1 a knowledge base or a script line failed; 2 wrong usage"),
              std::string::npos)
        << run.out;
  }
  const vyntest::ProgramRun kb = vyntest::RunProgram("vynlq-kb", {"--help"});
  for (const char* word : {"check", "dump", "tree", "docs/knowledge-base.md"})
    EXPECT_NE(kb.out.find(word), std::string::npos) << word;
}

// Each wrong command line is named in one message on standard error, with nothing on the
// standard output.
TEST(ToolUsage, WrongCommandLinesSayWhatIsWrong) {
  const vyntest::TempDir folder;
  const std::string file = folder.Write("file.txt", "x").string();
  // The path is only put together and nothing is created there, so it lies in an existing folder
  // but does not exist itself.
  const std::string missing = (folder.Path() / "missing").string();
  // A script that can be read, so that the cases with a wrong KB_DIR or an extra argument fail for
  // that reason and not because of the script.
  const std::string script = folder.Write("ok.script", "editor\n").string();
  struct Case {
    const char* tool;
    std::vector<std::string> arguments;
    int status;
    std::string err;  // the start of standard error
  };
  // The status depends on which path is wrong: a knowledge base folder that is missing or is a
  // file gives 1, while a script that is missing or is a folder gives 2, like a misspelt option.
  const std::vector<Case> cases = {
      {"vynlq-kb", {"verify", sample()}, 2, "vynlq-kb: unknown subcommand \"verify\": use check, dump, tree"},
      {"vynlq-kb", {}, 2, "A subcommand is required"},
      {"vynlq-kb", {"check"}, 2, "DIR is required"},
      {"vynlq-kb", {"check", sample(), "--bogus"}, 2, "The following argument was not expected: --bogus"},
      {"vynlq-kb", {"dump", sample(), "--mode", "2"}, 2, "--mode: \"2\" is not allowed: use 0 or 1"},
      {"vynlq-kb", {"tree", sample(), "--mode", "x"}, 2, "--mode: \"x\" is not allowed: use 0 or 1"},
      {"vynlq-kb", {"check", missing}, 1, missing + ": no such folder"},
      {"vynlq-kb", {"tree", file}, 1, file + ": not a folder"},
      {"vynlq-kb", {"dump", missing, "--json"}, 1, missing + ": no such folder"},
      {"vynlq-drive", {}, 2, "KB_DIR is required"},
      {"vynlq-drive", {sample(), script, "extra"}, 2, "The following argument was not expected: extra"},
      {"vynlq-drive", {missing, script}, 1, missing + ": no such folder"},
      {"vynlq-drive", {file, script}, 1, file + ": not a folder"},
      {"vynlq-drive", {sample(), missing}, 2, "error: the script " + missing + " does not exist"},
      {"vynlq-drive", {sample(), folder.Path().string()}, 2, "error: the script " + folder.Path().string() + " is a folder"},
  };
  for (const Case& c : cases) {
    std::string shown = c.tool;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE(shown);
    const vyntest::ProgramRun run = vyntest::RunProgram(c.tool, c.arguments);
    EXPECT_EQ(run.exitCode, c.status);
    // Only the start is compared, so the program may print more after the message. Output shorter
    // than expected simply makes substr give less, and the comparison fails.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(run.out, "");
  }
}

TEST(ToolUsage, ExitStatusOneForAFailedKnowledgeBaseOrScriptLine) {
  const vyntest::TempDir folder;
  const std::string broken = folder.Path().string();
  // The folder and the file exist but the JSON breaks off after the brace, so the failure comes
  // from the content and not from the path as in the table above.
  folder.Write("knowledge.json", "{");
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"check", broken}, {"dump", broken}, {"tree", broken}}) {
    SCOPED_TRACE(arguments.front());
    EXPECT_EQ(vyntest::RunProgram("vynlq-kb", arguments).exitCode, 1);
  }
  // Without a script argument vynlq-drive takes its script from standard input. The line "editor"
  // succeeds with the sample in the last check, so the status 1 here is due to the broken
  // knowledge base.
  EXPECT_EQ(vyntest::RunProgramWithInput("vynlq-drive", {broken}, "editor\n").exitCode, 1);
  // One failed line is enough for status 1, even after a line that succeeded.
  EXPECT_EQ(vyntest::RunProgramWithInput("vynlq-drive", {sample()}, "editor\nfrobnicate\n").exitCode, 1);
  EXPECT_EQ(vyntest::RunProgramWithInput("vynlq-drive", {sample()}, "editor\n").exitCode, 0);
}

}  // namespace
