// Bad and hostile input to the tools: every printed line stays one line of clean text, a
// script line has a bound, and a script that cannot be read is an error with status 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "VYNTestSupport.h"

namespace fs = std::filesystem;

namespace {

using vyntest::ProgramRun;
using Environment = std::vector<std::pair<std::string, const char*>>;

ProgramRun RunTool(const char* tool, const std::vector<std::string>& arguments, const std::string& input = "",
                   const Environment& environment = {}) {
  return vyntest::RunProgramWithInput(tool, arguments, input, environment);
}

// Runs the tool as a user who is not the owner of the files, so that permissions hold when the
// tests run as root (who reads every file); as the process's own user otherwise.
ProgramRun RunToolAsOther(const char* tool, const std::vector<std::string>& arguments) {
  if (geteuid() != 0) return RunTool(tool, arguments);
  const vyntest::TempDir scratch;
  fs::permissions(scratch.Path(), fs::perms::all);
  std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups " +
                        vyntest::ShellQuoted((vyntest::BinaryDir() / "bin" / tool).string());
  for (const std::string& argument : arguments) command += " " + vyntest::ShellQuoted(argument);
  command += " </dev/null >" + vyntest::ShellQuoted((scratch.Path() / "out").string()) + " 2>" +
             vyntest::ShellQuoted((scratch.Path() / "err").string());
  ProgramRun run;
  const int status = std::system(command.c_str());
  run.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = vyntest::ReadFile(scratch.Path() / "out");
  run.err = vyntest::ReadFile(scratch.Path() / "err");
  return run;
}

std::string SampleKnowledgeBase() { return (vyntest::SourceDir() / "kb").string(); }

// Whether RunToolAsOther can run the build's programs on the sample knowledge base: as root it
// runs them as another user, who cannot when the checkout lies below a folder closed to others.
bool OtherUserReachesTheBuild() {
  static const bool reaches = geteuid() != 0 || RunToolAsOther("vynlq-kb", {"check", SampleKnowledgeBase()}).exitCode == 0;
  return reaches;
}

// No control character but line feeds (and tabs between fields), and only valid UTF-8.
bool IsCleanText(const std::string& text, bool tabs) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || (tabs && c == '\t')) continue;
    if (c < 0x20 || c == 0x7F) return false;
    if (c >= 0x80) {
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
      if (length == 0 || i + length > text.size()) return false;
      for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
      i += length - 1;
    }
  }
  return true;
}

TEST(HostileInputTest, KbErrorLinesNameOddCatalogFilesOnOneLine) {
  const vyntest::TempDir folder;
  folder.Write("knowledge.json", R"({"format": 1, "packages": []})");
  folder.Write("msg/two\nlines.json", "[]");
  folder.Write("msg/cr\rbell\a.json", "[]");
  folder.Write("rsc/esc\x1B]0;title\a.json", "{");
  folder.Write("rsc/bad\xFF.json", "[]");
  const ProgramRun run = RunTool("vynlq-kb", {"check", folder.Path().string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "msg/cr\\rbell\\x07.json: (root): must be an object\n"
            "msg/two\\nlines.json: (root): must be an object\n"
            "rsc/bad\\xFF.json: (root): must be an object\n"
            "rsc/esc\\e]0;title\\x07.json: (root): invalid JSON: parse error at line 1, column 2: syntax error while "
            "parsing object key - unexpected end of input; expected string literal\n");
}

TEST(HostileInputTest, NamesQuotedInErrorLinesAreEscapedLikeEveryPrintedText) {
  const vyntest::TempDir folder;
  folder.Write("knowledge.json", R"j({"format": 1, "packages": [{"name": "P\u001b[2J\u007f\u0085\"", "types": []},
      {"name": "P\u001b[2J\u007f\u0085\"", "types": []}]})j");
  const ProgramRun run = RunTool("vynlq-kb", {"check", folder.Path().string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "knowledge.json: packages[1].name: duplicate package name \"P\\e[2J\\x7F\\xC2\\x85\\\"\" (first at packages[0])\n");
}

TEST(HostileInputTest, DumpEscapesCarriageReturnsEscapesAndOtherControls) {
  const vyntest::TempDir folder;
  folder.Write("knowledge.json", R"j({"format": 1, "packages": [{"name": "Red\r\u001b[31m\u0007\u0085", "types": [
      {"name": "T", "super": "Feature", "attributes": [{"name": "a\u0000b", "type": "Real"}]}]}]})j");
  const ProgramRun run = RunTool("vynlq-kb", {"dump", folder.Path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(IsCleanText(run.out, true));
  EXPECT_NE(run.out.find("D\tRed\\r\\e[31m\\x07\\xC2\\x85\tRed\\r\\e[31m\\x07\\xC2\\x85\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\t\tA\ta\\x00b\t"), std::string::npos) << run.out;
}

TEST(HostileInputTest, DriveEchoesScriptWordsEscapedAndWhole) {
  using namespace std::string_literals;
  // A NUL must not cut "browser\0x" into the name of the button that opens the browser.
  const std::string script = "bad\0word\x1B[2J\xFF\r\n"s + "press formula browser\0x\n"s + "title formula x\ty\n" + "text formula editor\0x\n"s + "editor\n";
  const ProgramRun run = RunTool("vynlq-drive", {SampleKnowledgeBase()}, script);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "error: 1: unknown command \"bad\\x00word\\e[2J\\xFF\"\n"
            "error: 2: window \"formula\" has no control \"browser\\x00x\"\n"
            "error: 3: window \"formula\" has no control \"x\\ty\"\n");
  // Not the editor "editor" cut at the NUL: a formula to load, shown whole.
  EXPECT_EQ(run.out, "editor\tformula editor\\x00x\t16\t16\tformula editor\\x00x\tundo=0\tredo=0\n");
}

TEST(HostileInputTest, ALineLongerThanTheBoundIsRefusedAndTheRunGoesOn) {
  const std::string script = "type " + std::string(2 * 1024 * 1024, 'x') + "\ntype ok\neditor\n";
  const ProgramRun run = RunTool("vynlq-drive", {SampleKnowledgeBase()}, script);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "error: 1: the line is longer than 1048576 bytes\n");
  EXPECT_EQ(run.out, "editor\tok\t2\t2\tok\tundo=0\tredo=0\n");
}

TEST(HostileInputTest, AScriptThatIsAFolderMissingOrUnreadableIsAnErrorWithStatusTwo) {
  if (!OtherUserReachesTheBuild()) GTEST_SKIP() << "running as root, and the other user cannot reach the build";
  const vyntest::TempDir folder;
  const fs::path unreadable = folder.Write("unreadable.script", "windows\n");
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(unreadable, fs::perms::none);
  struct Case {
    fs::path script;
    std::string line;
  };
  const std::vector<Case> cases = {
      {folder.Path(), "error: the script " + folder.Path().string() + " is a folder\n"},
      {folder.Path() / "missing", "error: the script " + (folder.Path() / "missing").string() + " does not exist\n"},
      {unreadable, "error: the script " + unreadable.string() + " cannot be read\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunToolAsOther("vynlq-drive", {SampleKnowledgeBase(), c.script.string()});
    EXPECT_EQ(run.exitCode, 2) << c.script;
    EXPECT_EQ(run.err, c.line);
    EXPECT_EQ(run.out, "");
  }
  fs::permissions(unreadable, fs::perms::owner_all);
}

// A broken catalog in a VYN_CATALOG_PATH root is reported and passed over: the installation's
// catalog of that name still gives the browser its texts and titles.
TEST(HostileInputTest, ABrokenCatalogOnTheCatalogPathWarnsAndHidesNothing) {
  const vyntest::TempDir roots;
  roots.Write("broken/msg/VYNLQBrowserDlg.json", "{\"commentName1.Type\": ");
  roots.Write("broken/rsc/VYNLQBrowserDlg.json", "[\"not\", \"an object\"]");
  const std::string script = "text Result = Coinc\npress formula browser\npick browser dicoList Part Design\n"
                             "pick browser sectionList Hole\ntitle browser commentName1\ntitle browser insertDefinition\n";
  const std::string broken = (roots.Path() / "broken").string();
  const ProgramRun plain = RunTool("vynlq-drive", {SampleKnowledgeBase()}, script, {{"VYN_CATALOG_PATH", nullptr}});
  const ProgramRun run = RunTool("vynlq-drive", {SampleKnowledgeBase()}, script, {{"VYN_CATALOG_PATH", broken.c_str()}});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, plain.out);
  EXPECT_NE(run.out.find("browser.commentName1\tType: Hole"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "warning: " + (fs::path(broken) / "msg" / "VYNLQBrowserDlg.json").string() + ": (root): invalid JSON, passed over\n" +
                         "warning: " + (fs::path(broken) / "rsc" / "VYNLQBrowserDlg.json").string() +
                         ": (root): must be an object, passed over\n");
}

TEST(HostileInputTest, AnUnreadableKnowledgeBaseFolderCannotBeRead) {
  if (!OtherUserReachesTheBuild()) GTEST_SKIP() << "running as root, and the other user cannot reach the build";
  const vyntest::TempDir folder;
  folder.Write("kb/knowledge.json", R"({"format": 1, "packages": []})");
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(folder.Path() / "kb", fs::perms::none);
  for (const char* tool : {"vynlq-kb", "vynlq-drive"}) {
    const std::vector<std::string> arguments =
        std::string(tool) == "vynlq-kb" ? std::vector<std::string>{"check", (folder.Path() / "kb").string()}
                                        : std::vector<std::string>{(folder.Path() / "kb").string()};
    const ProgramRun run = RunToolAsOther(tool, arguments);
    EXPECT_EQ(run.exitCode, 1) << tool;
    EXPECT_EQ(run.err, ".: (root): cannot be read\n") << tool;
  }
  fs::permissions(folder.Path() / "kb", fs::perms::owner_all);
}

// Each fuzz target, replayed over its seeds, removes every file and folder it made.
TEST(HostileInputTest, FuzzTargetsLeaveNothingBehind) {
  const std::vector<std::pair<const char*, const char*>> targets = {
      {"VYNKnowledgeBaseFuzzer", "knowledge"}, {"VYNTokenFuzzer", "token"}, {"VYNCatalogFuzzer", "catalog"},
      {"VYNEditorFuzzer", "editor"}, {"VYNDriveScriptFuzzer", "drive"}, {"VYNReferenceExportFuzzer", "export"}};
  for (const auto& [target, corpus] : targets) {
    const vyntest::TempDir temporary;
    const std::string folder = temporary.Path().string();
    const ProgramRun run =
        RunTool(target, {(vyntest::SourceDir() / "fuzz" / "corpus" / corpus).string()}, "", {{"TMPDIR", folder.c_str()}});
    EXPECT_EQ(run.exitCode, 0) << target << ": " << run.err;
    EXPECT_TRUE(fs::is_empty(temporary.Path())) << target << " left " << fs::directory_iterator(temporary.Path())->path();
  }
}

}  // namespace
