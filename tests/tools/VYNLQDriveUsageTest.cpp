// vynlq-drive as a person meets it: its help, what a script file may hold, and a session at a
// terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYNTestSupport.h"
#include "VYNToolRun.h"

namespace {

std::string sample() { return (vyntest::SourceDir() / "kb").string(); }

TEST(DriveUsage, HelpListsEveryCommandQueryAndExitStatus) {
  const vyntest::ProgramRun run = vyntest::RunProgram("vynlq-drive", {"--help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* usage :
       {"formula T", "text T", "caret N", "select N M", "type T", "press W C", "pick W L T", "activate W L T",
        "close W", "undo, redo", "typecmd", "object T", "ok, cancel", "windows", "controls W", "lines W L",
        "title W C", "text W C", "state W C", "editor", "token, path-token", "help", "result"})
    EXPECT_NE(run.out.find(std::string("\n  ") + usage + "  "), std::string::npos) << usage << " is not in\n" << run.out;
  EXPECT_NE(run.out.find("Exit status: 0 "), std::string::npos) << run.out;
}

// A script saved by an editor that writes a byte-order mark and CR LF line ends runs as the
// same script with plain line feeds.
TEST(DriveUsage, ScriptMayStartWithByteOrderMarkAndEndLinesWithCrLf) {
  const std::vector<std::string> lines = {"# saved elsewhere", "formula Length = 3", "caret 2", "editor", "", "windows"};
  std::string plain;
  std::string saved = "\xEF\xBB\xBF";
  for (const std::string& line : lines) {
    plain += line + "\n";
    saved += line + "\r\n";
  }
  const vyntest::TempDir folder;
  const vyntest::ProgramRun expected =
      vyntest::RunProgram("vynlq-drive", {sample(), folder.Write("plain.script", plain).string()});
  const vyntest::ProgramRun run = vyntest::RunProgram("vynlq-drive", {sample(), folder.Write("saved.script", saved).string()});
  EXPECT_EQ(expected.out, "editor\tLength = 3\t2\t2\tLength = 3\tundo=0\tredo=0\nwindows\tformula\n");
  EXPECT_EQ(run.out, expected.out);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exitCode, 0);

  // The mark counts only at the very start: further on it is part of the line.
  const vyntest::ProgramRun later =
      vyntest::RunProgram("vynlq-drive", {sample(), folder.Write("later.script", "editor\n\xEF\xBB\xBF" "editor\n").string()});
  EXPECT_EQ(later.err, "error: 2: unknown command \"\xEF\xBB\xBF" "editor\"\n");
  EXPECT_EQ(later.exitCode, 1);
}

// Read from a pipe, the session shows no prompt; at a terminal it prompts on standard error
// and each answer or error comes right after the line that asked for it.
TEST(DriveUsage, AtTerminalEachAnswerFollowsItsLine) {
  const vyntest::ProgramRun piped = vyntest::RunProgramWithInput("vynlq-drive", {sample()}, "formula A\neditor\n");
  EXPECT_EQ(piped.out, "editor\tA\t1\t1\tA\tundo=0\tredo=0\n");
  EXPECT_EQ(piped.err, "");

  const vyntest::ProgramRun run =
      vyntest::RunProgramAtTerminal("vynlq-drive", {sample()}, {"formula A", "editor", "caret 5", "windows"}, "> ");
  EXPECT_EQ(run.out,
            "> formula A\n"
            "> editor\n"
            "editor\tA\t1\t1\tA\tundo=0\tredo=0\n"
            "> caret 5\n"
            "error: 3: caret 5 is outside the text: 0 to 1\n"
            "> windows\n"
            "windows\tformula\n"
            "> \n");
  EXPECT_EQ(run.exitCode, 1);
}

// The short session that the README shows gives the output it shows.
TEST(DriveUsage, ReadmeSessionGivesItsOutput) {
  const std::string readme = vyntest::ReadFile(vyntest::SourceDir() / "README.md");
  const std::string opening = "$ build/bin/vynlq-drive kb <<'END'\n";
  const std::size_t start = readme.find(opening);
  ASSERT_NE(start, std::string::npos) << "the README shows no session";
  const std::size_t scriptStart = start + opening.size();
  const std::size_t scriptEnd = readme.find("\nEND\n", scriptStart);
  ASSERT_NE(scriptEnd, std::string::npos);
  const std::size_t outputEnd = readme.find("```", scriptEnd);
  ASSERT_NE(outputEnd, std::string::npos);
  const vyntest::ProgramRun run =
      vyntest::RunProgramWithInput("vynlq-drive", {sample()}, readme.substr(scriptStart, scriptEnd + 1 - scriptStart));
  EXPECT_EQ(run.out, readme.substr(scriptEnd + 5, outputEnd - scriptEnd - 5));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
