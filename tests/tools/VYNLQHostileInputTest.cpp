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

// Cases that need a variable such as VYN_CATALOG_PATH or TMPDIR pass it as a pair of name and
// value. The value is a bare pointer, so the string behind it must live until the call returns,
// which is why callers keep the path in a named variable before they take its c_str().
ProgramRun RunTool(const char* tool, const std::vector<std::string>& arguments, const std::string& input = "",
                   const Environment& environment = {}) {
  // Other tests compare out, err and exitCode of this result, so the tool's two output streams
  // must stay apart.
  return vyntest::RunProgramWithInput(tool, arguments, input, environment);
}

// Runs the tool as a user who is not the owner of the files, so that permissions hold when the
// tests run as root (who reads every file); as the process's own user otherwise.
ProgramRun RunToolAsOther(const char* tool, const std::vector<std::string>& arguments) {
  // A process that is not root is already bound by the permission bits, so the plain call tests
  // the same thing and needs no setpriv.
  if (geteuid() != 0) return RunTool(tool, arguments);
  const vyntest::TempDir scratch;
  fs::permissions(scratch.Path(), fs::perms::all);
  // The user and group change together, and the supplementary groups are cleared, because a group
  // kept from root could still open a file through its group bits.
  std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups " +
                        vyntest::ShellQuoted((vyntest::BinaryDir() / "bin" / tool).string());
  // The command is one string that a shell splits again, so each argument is quoted to stay one
  // word even when a path holds spaces.
  for (const std::string& argument : arguments) command += " " + vyntest::ShellQuoted(argument);
  // The shell opens these redirections before setpriv starts, while it still runs as root, so the
  // tool inherits open streams and needs no right to create files itself. Standard input is
  // /dev/null, so a tool that reads from it meets the end at once.
  command += " </dev/null >" + vyntest::ShellQuoted((scratch.Path() / "out").string()) + " 2>" +
             vyntest::ShellQuoted((scratch.Path() / "err").string());
  ProgramRun run;
  const int status = std::system(command.c_str());
  // std::system gives -1 when no child could be started, and a wait status otherwise, whose exit
  // code counts only after a normal exit. A start that failed or a death by signal becomes -1,
  // which no test here expects. A setpriv that is not installed shows up as the shell's own status
  // 127.
  run.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Both files are read into the result here, since scratch ends with this function.
  run.out = vyntest::ReadFile(scratch.Path() / "out");
  run.err = vyntest::ReadFile(scratch.Path() / "err");
  return run;
}

std::string SampleKnowledgeBase() { return (vyntest::SourceDir() / "kb").string(); }

// Whether RunToolAsOther can run the build's programs on the sample knowledge base: as root it
// runs them as another user, who cannot when the checkout lies below a folder closed to others.
bool OtherUserReachesTheBuild() {
  // The probe runs once per process, at the first call, and its answer is kept for later tests.
  // Without root the left side is already true and no program is started. Tests that need the
  // other user skip on false, since a tool that cannot even start would look like a failed
  // refusal.
  static const bool reaches = geteuid() != 0 || RunToolAsOther("vynlq-kb", {"check", SampleKnowledgeBase()}).exitCode == 0;
  return reaches;
}

// No control character but line feeds (and tabs between fields), and only valid UTF-8.
bool IsCleanText(const std::string& text, bool tabs) {
  // The index moves by characters, not bytes: a sequence of several bytes is checked as a whole
  // and then stepped over, so a continuation byte met here at the start of a round has no lead
  // byte and fails.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Line feeds pass because the text may hold many lines. Tabs pass only where the caller
    // expects fields, as on standard output, and count as control characters on standard error.
    if (c == '\n' || (tabs && c == '\t')) continue;
    // 0x7F is DEL, the one ASCII control character that lies above the printable range.
    if (c < 0x20 || c == 0x7F) return false;
    if (c >= 0x80) {
      // The lead byte tells the length: 0xC3 gives 2 and 0xE2 gives 3. Bytes from 0x80 to 0xBF
      // only continue a character, and 0xC0 and 0xC1 could only begin an overlong form, so these
      // get 0 and fail.
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
      // The bound is tested before the following bytes are read, so a character cut off by the end
      // of the text fails instead of being read past it.
      if (length == 0 || i + length > text.size()) return false;
      // A continuation byte has the bits 10xxxxxx, so masking with 0xC0 must leave 0x80.
      for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
      // This stops on the last byte of the character, and the loop's own increment then reaches
      // the next one. For three bytes at index 5, i becomes 7 and the next round starts at 8.
      i += length - 1;
    }
  }
  return true;
}

// The expected lines come sorted by path, not in the order of writing: msg before rsc, and "cr"
// before "two". CR, LF and ESC print as \r, \n and \e, other bytes as \x and two hex digits. The
// file holding "{" fails in the parser, while "[]" parses and fails only because a catalog must be
// an object.
TEST(HostileInputTest, KbErrorLinesNameOddCatalogFilesOnOneLine) {
  const vyntest::TempDir folder;
  folder.Write("knowledge.json", R"({"format": 1, "packages": []})");
  folder.Write("msg/two\nlines.json", "[]");
  folder.Write("msg/cr\rbell\a.json", "[]");
  folder.Write("rsc/esc\x1B]0;title\a.json", "{");
  folder.Write("rsc/bad\xFF.json", "[]");
  // One run must report all four files, so an error in one catalog does not end the check of the
  // others.
  const ProgramRun run = RunTool("vynlq-kb", {"check", folder.Path().string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "msg/cr\\rbell\\x07.json: (root): must be an object\n"
            "msg/two\\nlines.json: (root): must be an object\n"
            "rsc/bad\\xFF.json: (root): must be an object\n"
            "rsc/esc\\e]0;title\\x07.json: (root): invalid JSON: parse error at line 1, column 2: syntax error while "
            "parsing object key - unexpected end of input; expected string literal\n");
}

// The JSON escapes become real control characters once parsed, so the error has to escape them
// again. U+0085 is the two bytes C2 85 in UTF-8 and prints as \xC2\x85, and the quote inside the
// name prints as \" so that the quoted name has a clear end.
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
  // The dump must have succeeded before its text means anything, so this stops the test and shows
  // the errors.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(IsCleanText(run.out, true));
  // The name stands twice because no catalog gives a display name, so the package is shown under
  // its own. The tabs around it are real separators, while the control characters within it are
  // spelled out.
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
  // The first line holds 5 + 2097152 = 2097157 bytes, about twice the bound of 1048576, so its
  // tail would still be a long line if reading resumed at the bound.
  const std::string script = "type " + std::string(2 * 1024 * 1024, 'x') + "\ntype ok\neditor\n";
  const ProgramRun run = RunTool("vynlq-drive", {SampleKnowledgeBase()}, script);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "error: 1: the line is longer than 1048576 bytes\n");
  // Only "ok" is in the editor, so nothing of the refused line was typed, and its remainder was
  // skipped up to the line feed instead of being taken for a second command.
  EXPECT_EQ(run.out, "editor\tok\t2\t2\tok\tundo=0\tredo=0\n");
}

TEST(HostileInputTest, AScriptThatIsAFolderMissingOrUnreadableIsAnErrorWithStatusTwo) {
  if (!OtherUserReachesTheBuild()) GTEST_SKIP() << "running as root, and the other user cannot reach the build";
  const vyntest::TempDir folder;
  const fs::path unreadable = folder.Write("unreadable.script", "windows\n");
  // Others may pass through the folder but not list it. That lets the other user reach the names
  // inside, so a missing script can be told from one that exists and whose own mode forbids
  // reading.
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // With no bits left, even the owner is refused, so the case also holds when the tests run
  // without root.
  fs::permissions(unreadable, fs::perms::none);
  struct Case {
    fs::path script;
    std::string line;
  };
  // Each case expects its own reason, so the three failures cannot collapse into one general
  // message. The folder case names the temporary folder itself as the script.
  const std::vector<Case> cases = {
      {folder.Path(), "error: the script " + folder.Path().string() + " is a folder\n"},
      {folder.Path() / "missing", "error: the script " + (folder.Path() / "missing").string() + " does not exist\n"},
      {unreadable, "error: the script " + unreadable.string() + " cannot be read\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunToolAsOther("vynlq-drive", {SampleKnowledgeBase(), c.script.string()});
    // Status 2 sets a script that could not be read apart from one that ran with failed commands,
    // which ends with 1. The empty output below shows that no command ran.
    EXPECT_EQ(run.exitCode, 2) << c.script;
    EXPECT_EQ(run.err, c.line);
    EXPECT_EQ(run.out, "");
  }
  fs::permissions(unreadable, fs::perms::owner_all);
}

// A broken catalog in a VYN_CATALOG_PATH root is reported and passed over: the installation's
// catalog of that name still gives the browser its texts and titles.
TEST(HostileInputTest, ABrokenCatalogOnTheCatalogPathWarnsAndHidesNothing) {
  // The two files fail in different ways: the first is cut off in the middle of a member and does
  // not parse, the second is sound JSON but an array.
  const vyntest::TempDir roots;
  roots.Write("broken/msg/VYNLQBrowserDlg.json", "{\"commentName1.Type\": ");
  roots.Write("broken/rsc/VYNLQBrowserDlg.json", "[\"not\", \"an object\"]");
  // The script opens the browser, picks a package and then a type, and asks for two titles, so
  // texts from the catalogs reach the output that the two runs are compared by.
  const std::string script = "text Result = Coinc\npress formula browser\npick browser dicoList Part Design\n"
                             "pick browser sectionList Hole\ntitle browser commentName1\ntitle browser insertDefinition\n";
  const std::string broken = (roots.Path() / "broken").string();
  // This run without the broken root is the yardstick: the same script must print exactly the same
  // when the root is added.
  const ProgramRun plain = RunTool("vynlq-drive", {SampleKnowledgeBase()}, script, {{"VYN_CATALOG_PATH", nullptr}});
  const ProgramRun run = RunTool("vynlq-drive", {SampleKnowledgeBase()}, script, {{"VYN_CATALOG_PATH", broken.c_str()}});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, plain.out);
  // Equal outputs alone would also hold if both runs had lost their texts, so one title is checked
  // for its real wording.
  EXPECT_NE(run.out.find("browser.commentName1\tType: Hole"), std::string::npos) << run.out;
  // The whole of standard error is compared, so each broken file is reported once, although the
  // script makes the browser use its catalogs several times.
  EXPECT_EQ(run.err, "warning: " + (fs::path(broken) / "msg" / "VYNLQBrowserDlg.json").string() + ": (root): invalid JSON, passed over\n" +
                         "warning: " + (fs::path(broken) / "rsc" / "VYNLQBrowserDlg.json").string() +
                         ": (root): must be an object, passed over\n");
}

TEST(HostileInputTest, AnUnreadableKnowledgeBaseFolderCannotBeRead) {
  if (!OtherUserReachesTheBuild()) GTEST_SKIP() << "running as root, and the other user cannot reach the build";
  const vyntest::TempDir folder;
  folder.Write("kb/knowledge.json", R"({"format": 1, "packages": []})");
  // The parent stays passable so that the refusal comes from the kb folder's own mode, and the
  // tools cannot simply fail on the way to it.
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(folder.Path() / "kb", fs::perms::none);
  // Both tools load a knowledge base and must word this failure alike. They differ only in that
  // vynlq-kb takes a subcommand first.
  for (const char* tool : {"vynlq-kb", "vynlq-drive"}) {
    const std::vector<std::string> arguments =
        std::string(tool) == "vynlq-kb" ? std::vector<std::string>{"check", (folder.Path() / "kb").string()}
                                        : std::vector<std::string>{(folder.Path() / "kb").string()};
    const ProgramRun run = RunToolAsOther(tool, arguments);
    EXPECT_EQ(run.exitCode, 1) << tool;
    // The path is given relative to the knowledge base, so the folder itself appears as a single
    // dot.
    EXPECT_EQ(run.err, ".: (root): cannot be read\n") << tool;
  }
  // Even its owner cannot list or empty a folder without these rights, so they come back before
  // the temporary folder ends. The checks above are EXPECT and not ASSERT, so a mismatch still
  // gets here.
  fs::permissions(folder.Path() / "kb", fs::perms::owner_all);
}

// Each fuzz target, replayed over its seeds, removes every file and folder it made.
TEST(HostileInputTest, FuzzTargetsLeaveNothingBehind) {
  // Each fuzz target is paired with the name of its seed folder below fuzz/corpus.
  const std::vector<std::pair<const char*, const char*>> targets = {
      {"VYNKnowledgeBaseFuzzer", "knowledge"}, {"VYNTokenFuzzer", "token"}, {"VYNCatalogFuzzer", "catalog"},
      {"VYNEditorFuzzer", "editor"}, {"VYNDriveScriptFuzzer", "drive"}, {"VYNReferenceExportFuzzer", "export"}};
  for (const auto& [target, corpus] : targets) {
    // A fresh folder for each target ties a leftover to the target that made it, and files of
    // other processes in the usual temporary folder do not count.
    const vyntest::TempDir temporary;
    const std::string folder = temporary.Path().string();
    const ProgramRun run =
        RunTool(target, {(vyntest::SourceDir() / "fuzz" / "corpus" / corpus).string()}, "", {{"TMPDIR", folder.c_str()}});
    EXPECT_EQ(run.exitCode, 0) << target << ": " << run.err;
    // GoogleTest evaluates the streamed message only when the check fails, that is, when the
    // folder holds something. In an empty folder the iterator would be the end iterator, which
    // must not be dereferenced.
    EXPECT_TRUE(fs::is_empty(temporary.Path())) << target << " left " << fs::directory_iterator(temporary.Path())->path();
  }
}

}  // namespace

// Every line that any tool prints about a knowledge base whose names hold line ends, ESC and
// NUL stays one line of clean text: warnings, dumps, trees, hits and drive answers alike.
TEST(HostileInputTest, EveryToolPrintsHostileNamesAsOneLineOfCleanText) {
  const vyntest::TempDir folder;
  // No catalog gives the packages a display name: check warns with the name twice.
  folder.Write("knowledge.json", R"j({"format": 1, "packages": [
      {"name": "Line\nFeed\rReturn\u001b[31mEsc\u0000Nul", "types": [
        {"name": "Hole\n\u001b]0;x\u0007", "super": "Feature", "attributes": [{"name": "Depth\r", "type": "Real"}]}],
       "signatures": [{"name": "f\n", "text": "f\n(x: Real): Real", "kind": 1, "arguments": ["Real"], "flags": 128, "available": true}]}]})j");
  const std::string kb = folder.Path().string();
  struct Case {
    const char* tool;
    std::vector<std::string> arguments;
    std::string input;
  };
  // The cases cover the names as warnings, fields, tree nodes, search hits and list rows. Only
  // vynlq-drive gets input, since its commands come from the script.
  const std::vector<Case> cases = {
      {"vynlq-kb", {"check", kb}, ""},
      {"vynlq-kb", {"check", kb, "--strict"}, ""},
      {"vynlq-kb", {"dump", kb}, ""},
      {"vynlq-kb", {"tree", kb}, ""},
      {"vynlq-kb", {"find", kb, "Hole"}, ""},
      {"vynlq-kb", {"uses", kb, "Feature"}, ""},
      {"vynlq-drive", {kb}, "press formula browser\nlines browser dicoList\nlines browser sectionList\n"},
  };
  for (const Case& c : cases) {
    std::string shown = c.tool;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE(shown);
    const ProgramRun run = RunTool(c.tool, c.arguments, c.input);
    // Empty text would pass as clean, so the run must have printed something. The streams are
    // joined because a strict check with warnings leaves standard output empty.
    EXPECT_NE(run.out + run.err, "");
    EXPECT_TRUE(IsCleanText(run.out, true)) << run.out;
    EXPECT_TRUE(IsCleanText(run.err, false)) << run.err;
  }
  // IsCleanText accepts line feeds, so it does not notice a name that splits its line. This check
  // matches a name with its \n spelled out, here as part of a catalog's path.
  const ProgramRun check = RunTool("vynlq-kb", {"check", kb});
  EXPECT_NE(check.err.find("neither msg/Line\\nFeed\\rReturn\\e[31mEsc\\x00Nul.json nor"), std::string::npos) << check.err;
}

// Options that take a size or a count refuse what is out of their range, a negative value
// included, with the range; a value among names lists them. Nothing runs: status 2.
TEST(HostileInputTest, OptionsRefuseValuesOutOfTheirRangeWithTheRange) {
  const vyntest::TempDir scratch;
  // The output folder is only named and never created here, so its absence after the loop shows
  // that no refused generate made it.
  const std::string out = (scratch.Path() / "out").string();
  const std::string kb = SampleKnowledgeBase();
  // The upper bound is 2 to the power of 40. The text is shared because both size options give the
  // same range.
  const std::string bytes = "use an integer from 1 to 1099511627776";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;  // the first line of standard error
  };
  // The cases stand at the edges: 0 below a range from 1, 1001 above a range to 1000, and a number
  // too long for 64 bits, which must not wrap into the range. "12k" must be refused whole and not
  // read as 12. The size option is tried both before and after the subcommand.
  const std::vector<Case> cases = {
      {{"--max-file-size", "-1", "check", kb}, "--max-file-size: \"-1\" is not allowed: " + bytes},
      {{"check", kb, "--max-file-size", "0"}, "--max-file-size: \"0\" is not allowed: " + bytes},
      {{"--max-file-size", "99999999999999999999999", "check", kb},
       "--max-file-size: \"99999999999999999999999\" is not allowed: " + bytes},
      {{"--max-file-size", "12k", "check", kb}, "--max-file-size: \"12k\" is not allowed: " + bytes},
      {{"--max-catalog-size", "-5", "check", kb}, "--max-catalog-size: \"-5\" is not allowed: " + bytes},
      {{"find", kb, "hole", "--limit", "-1"}, "--limit: \"-1\" is not allowed: use an integer from 0 to 1000000000"},
      {{"complete", kb, "--formula", "x", "--limit", "-1"},
       "--limit: \"-1\" is not allowed: use an integer from 0 to 1000000000"},
      {{"resolve", kb, "--formula", "x", "--caret", "-2"},
       "--caret: \"-2\" is not allowed: use an integer from 0 to 1000000000"},
      {{"generate", out, "--packages", "0"}, "--packages: \"0\" is not allowed: use an integer from 1 to 100000"},
      {{"generate", out, "--types", "-3"}, "--types: \"-3\" is not allowed: use an integer from 1 to 2000000"},
      {{"generate", out, "--attributes", "1001"}, "--attributes: \"1001\" is not allowed: use an integer from 0 to 1000"},
      {{"generate", out, "--seed", "-1"}, "--seed: \"-1\" is not allowed: use an integer from 0 to 4294967295"},
      {{"export", kb, out, "--format", "pdf"}, "--format: \"pdf\" is not allowed: use html or markdown"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE(shown);
    const ProgramRun run = RunTool("vynlq-kb", c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    // Only the first line is compared, since more text may follow it. If there is no line feed,
    // find returns npos and substr yields the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(fs::exists(out));
}

// A shape that the loader would refuse is refused before anything is written.
TEST(HostileInputTest, GenerateRefusesAShapeBeyondTheLoadersBoundsAndWritesNothing) {
  const vyntest::TempDir scratch;
  const std::string out = (scratch.Path() / "out").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  // Each option lies within its own range, and only their product is too large. 100000 times
  // 100000 gives 10000000000 types, which does not fit 32 bits. In the second case 1000 times 2000
  // is exactly the 2000000 types allowed, so the refusal has to come from the 2000000000
  // attributes.
  const std::vector<Case> cases = {
      {{"generate", out, "--packages", "100000", "--types", "100000"},
       "the shape makes 10000000000 types, more than the 2000000 a knowledge base may hold"},
      {{"generate", out, "--packages", "1000", "--types", "2000", "--attributes", "1000"},
       "the shape makes 2000000000 attributes, more than the 40000000 a knowledge base may hold"},
      {{"--max-file-size", "1000", "generate", out, "--packages", "10"},
       "the shape makes a knowledge.json of more than 1000 bytes, the largest file that is read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const ProgramRun run = RunTool("vynlq-kb", c.arguments);
    // The status is 1 and not 2, because the command line itself is valid and the command refuses
    // it.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "vynlq-kb generate: " + c.err + "\n");
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(HostileInputTest, GenerateRefusesAFolderThatIsNotEmptyUnlessForcedAndThenEmptiesIt) {
  const vyntest::TempDir scratch;
  const fs::path out = scratch.Path() / "out";
  scratch.Write("out/msg/VYNPackageOld.json", R"({"PackageName": "old"})");
  scratch.Write("outside.txt", "keep");
  // The link leads out of the folder, so emptying it must remove the link and leave its target
  // alone.
  fs::create_symlink(scratch.Path() / "outside.txt", out / "link");
  const ProgramRun refused = RunTool("vynlq-kb", {"generate", out.string(), "--packages", "2"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "vynlq-kb generate: " + out.string() + ": the folder is not empty (--force empties it first)\n");
  // The refused run must not have begun to write beside the old files.
  EXPECT_FALSE(fs::exists(out / "knowledge.json"));
  const ProgramRun forced = RunTool("vynlq-kb", {"generate", out.string(), "--packages", "2", "--force"});
  ASSERT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_FALSE(fs::exists(out / "msg" / "VYNPackageOld.json"));
  // symlink_status looks at the link itself. A plain exists follows it and would also be false for
  // a link left behind whose target had been deleted.
  EXPECT_FALSE(fs::exists(fs::symlink_status(out / "link")));
  EXPECT_EQ(vyntest::ReadFile(scratch.Path() / "outside.txt"), "keep");
  // The forced run must leave a complete knowledge base, one that the checker accepts.
  EXPECT_EQ(RunTool("vynlq-kb", {"check", out.string()}).exitCode, 0);
}

// A catalog beyond its bound is refused before it is read, in a knowledge base (an error) and
// on the catalog path (a warning, and the search goes on); at the bound it is read.
TEST(HostileInputTest, ACatalogLargerThanItsBoundIsRefusedBeforeItIsRead) {
  const vyntest::TempDir folder;
  const std::string catalog = R"({"PackageName": "Part"})";  // 23 bytes
  folder.Write("kb/knowledge.json", R"({"format": 1, "packages": [{"name": "P", "types": []}]})");
  folder.Write("kb/msg/P.json", catalog);
  const std::string kb = (folder.Path() / "kb").string();
  // The bound is inclusive: 23 bytes pass at 23 and fail at 22. It concerns catalogs only, since
  // knowledge.json here is longer than 23 bytes and still loads.
  EXPECT_EQ(RunTool("vynlq-kb", {"--max-catalog-size", "23", "check", kb}).exitCode, 0);
  const ProgramRun beyond = RunTool("vynlq-kb", {"--max-catalog-size", "22", "check", kb});
  EXPECT_EQ(beyond.exitCode, 1);
  EXPECT_EQ(beyond.err, "msg/P.json: (root): larger than 22 bytes, the largest file that is read\n");

  folder.Write("root/msg/VYNLQEWizardDescription.json", R"({"Units": "Units of the root", "Constants": "C"})");
  // This knowledge base has no packages and no catalogs of its own, so the oversized catalog can
  // only come from the root on the catalog path.
  folder.Write("plain/knowledge.json", R"({"format": 1, "packages": []})");
  const std::string root = (folder.Path() / "root").string();
  const ProgramRun path = RunTool("vynlq-kb", {"--max-catalog-size", "20", "check", (folder.Path() / "plain").string()}, "",
                                  {{"VYN_CATALOG_PATH", root.c_str()}});
  EXPECT_EQ(path.exitCode, 0) << path.err;
  // The warning is searched for and not compared whole, so other warnings may stand beside it.
  EXPECT_NE(path.err.find("warning: " + root + "/msg/VYNLQEWizardDescription.json: (root): larger than 20 bytes, "
                          "the largest catalog that is read, passed over"),
            std::string::npos)
      << path.err;
}

// What loads with a repeated key stays as it was; check names the key and its lines.
TEST(HostileInputTest, ARepeatedKeyIsAWarningThatNamesItsLines) {
  const vyntest::TempDir folder;
  folder.Write("knowledge.json", "{\"format\": 1,\n\"packages\": [{\"name\": \"P\", \"types\": [],\n\"types\": []}],\n\"format\": 1}");
  folder.Write("msg/P.json", "{\"PackageName\": \"A\",\n\"PackageName\": \"B\"}");
  const std::string kb = folder.Path().string();
  const std::string warnings =
      "knowledge.json: packages[0]: warning: key \"types\" repeated at line 3 (first at line 2): only one of them is read\n"
      "knowledge.json: (root): warning: key \"format\" repeated at line 4 (first at line 1): only one of them is read\n"
      "msg/P.json: (root): warning: key \"PackageName\" repeated at line 2 (first at line 1): only one of them is read\n";
  const ProgramRun check = RunTool("vynlq-kb", {"check", kb});
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.err, warnings);
  // The strict run reports the same lines but turns them into status 1 and prints no result.
  const ProgramRun strict = RunTool("vynlq-kb", {"check", kb, "--strict"});
  EXPECT_EQ(strict.exitCode, 1);
  EXPECT_EQ(strict.err, warnings);
  EXPECT_EQ(strict.out, "");
}

TEST(HostileInputTest, AKnowledgeFileThatIsALinkLoopSaysSo) {
  const vyntest::TempDir folder;
  // A relative link target is resolved from the link's own folder, so this link points at itself
  // and opening it can never reach a file.
  fs::create_symlink("knowledge.json", folder.Path() / "knowledge.json");
  const ProgramRun run = RunTool("vynlq-kb", {"check", folder.Path().string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "knowledge.json: (root): is a link loop\n");
}
