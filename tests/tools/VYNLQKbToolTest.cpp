// The vynlq-kb tool, run as a program: its check lines and exit codes, and its dump.
//
// The dumps of the bundled knowledge base are compared byte for byte with the golden files
// tests/data/golden/kb-dump-mode0.txt and kb-dump-mode1.txt. After a deliberate change of the
// model, rewrite them with
//
//   VYN_UPDATE_GOLDEN=1 build/bin/VYNToolTests --gtest_filter='*Golden*'
//
// and read the difference before committing it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VYNTestSupport.h"

namespace {

namespace fs = std::filesystem;

using ToolRun = vyntest::ProgramRun;
using vyntest::ReadFile;

// Runs the tool with `arguments`; `debug` is the value of PYM_TYPE_DEBUG, null to unset it.
ToolRun RunTool(const std::vector<std::string>& arguments, const char* debug = nullptr) {
  // Setting or unsetting the variable on every run keeps a value in the shell that started the
  // tests from changing a dump.
  return vyntest::RunProgram("vynlq-kb", arguments, {{"PYM_TYPE_DEBUG", debug}});
}

std::string SampleKnowledgeBase() { return (vyntest::SourceDir() / "kb").string(); }

TEST(KbToolTest, CheckCountsTheSampleKnowledgeBase) {
  const ToolRun run = RunTool({"check", SampleKnowledgeBase()});
  // The sample draws warnings, listed below, and warnings alone leave the exit code at 0.
  EXPECT_EQ(run.exitCode, 0);
  // 31 functions and 23 methods make 54; the 55th signature has the unknown kind 4 and is counted
  // in the total only.
  EXPECT_EQ(run.out,
            "ok: 11 packages, 74 types, 55 signatures (31 functions, 23 methods), 7 magnitudes, 19 units, 5 constants\n");
  // The sample reaches every branch of the loaders, the odd ones too.
  EXPECT_EQ(run.err,
            "knowledge.json: packages[4].name: warning: package \"Measures\" has no display name "
            "(msg/VYNPackageMeasures.json gives no \"PackageName\"): it is shown as \"Measures\"\n"
            "knowledge.json: packages[4].signatures[5].arguments: warning: method \"Update\" has no argument naming "
            "its object (the first): it is listed nowhere\n"
            "knowledge.json: packages[9].signatures[17].kind: warning: unknown signature kind 4: only 1 and 3 "
            "(functions) and 2 (methods) are listed\n"
            "knowledge.json: packages[10].name: warning: package \"Text Functions\" has no display name (neither "
            "msg/Text Functions.json nor msg/VYNPackageText Functions.json is found): it is shown as \"Text Functions\"\n"
            "knowledge.json: index[0].repositories[3]: warning: \"Standards\" names no package\n"
            "knowledge.json: index[0].repositories[4]: warning: \"Composites\" names no package\n"
            "knowledge.json: index[2].repositories[4]: warning: \"Standards\" names no package\n"
            "knowledge.json: index[2].repositories[5]: warning: \"Composites\" names no package\n"
            "knowledge.json: installed[11]: warning: \"Standards\" names no package\n");
}

TEST(KbToolTest, CheckCountsDeclaredThingsOnly) {
  const vyntest::TempDir folder;
  // The type Feature is used as a super type without being declared, and it is not counted, so the
  // types are A and B. The signature of kind 9 adds to the signatures but to neither functions nor
  // methods. A type that names itself as its super type is accepted.
  folder.Write("knowledge.json", R"j({"format": 1, "packages": [
      {"name": "P", "types": [{"name": "A", "super": "A"}, {"name": "B", "super": "Feature"}],
       "signatures": [{"name": "", "text": "", "kind": 9, "arguments": [], "flags": 0, "available": false}]},
      {"name": "Q", "types": []}]})j");
  const ToolRun run = RunTool({"check", folder.Path().string()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "ok: 2 packages, 2 types, 1 signatures (0 functions, 0 methods), 0 magnitudes, 0 units, 0 constants\n");
}

// Every malformed folder gets one line per problem, naming the file, the place and the fault,
// exit 1 and nothing on the standard output, from check and dump alike.
TEST(KbToolTest, MalformedKnowledgeBasesAreReportedLineByLine) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // relative path, text; "dir:" makes a folder
    // The whole error output, so a missing, extra or reordered line fails the case.
    std::string lines;
  };
  // The delimiter j in the raw strings lets the JSON hold texts such as "f()", whose closing
  // parenthesis and quote would end a plain raw string.
  const std::string ok = R"j({"format": 1, "packages": []})j";
  // Problems are gathered, not stopped at the first, and a fault in knowledge.json does not keep
  // the catalogs in msg and rsc from being checked. Lines need not follow the order of the text:
  // packages are reported before index, although index is written first in that case. In the
  // ill-formed UTF-8 case column 38 is the place of the bad byte, which is printed as the
  // replacement character U+FFFD. The folder named rsc/C.json stands for a file that exists but
  // cannot be read.
  const std::vector<Case> cases = {
      {"broken JSON",
       {{"knowledge.json", "{"}},
       "knowledge.json: (root): invalid JSON: parse error at line 1, column 2: syntax error while parsing object key - "
       "unexpected end of input; expected string literal\n"},
      {"wrong format", {{"knowledge.json", R"j({"format": 2, "packages": []})j"}}, "knowledge.json: format: must be the integer 1\n"},
      {"no packages", {{"knowledge.json", R"j({"format": 1})j"}}, "knowledge.json: (root): missing field \"packages\"\n"},
      {"packages not an array",
       {{"knowledge.json", R"j({"format": 1, "packages": {}})j"}},
       "knowledge.json: packages: must be an array\n"},
      {"unknown super type",
       {{"knowledge.json", R"j({"format": 1, "packages": [{"name": "P", "types": [{"name": "A", "super": "Nope"}]}]})j"}},
       "knowledge.json: packages[0].types[0].super: names no type: \"Nope\"\n"},
      {"duplicate type across packages",
       {{"knowledge.json",
         R"j({"format": 1, "packages": [{"name": "P", "types": [{"name": "A"}]}, {"name": "Q", "types": [{"name": "A"}]}]})j"}},
       "knowledge.json: packages[1].types[0].name: duplicate type name \"A\" (first at packages[0].types[0])\n"},
      {"standard type declared",
       {{"knowledge.json", R"j({"format": 1, "packages": [{"name": "P", "types": [{"name": "Real"}]}]})j"}},
       "knowledge.json: packages[0].types[0].name: type name \"Real\" is a standard type name\n"},
      {"attribute type not a string",
       {{"knowledge.json",
         R"j({"format": 1, "packages": [{"name": "P", "types": [{"name": "A", "attributes": [{"name": "x", "type": 3}]}]}]})j"}},
       "knowledge.json: packages[0].types[0].attributes[0].type: must be a string\n"},
      {"flags out of range",
       {{"knowledge.json", R"j({"format": 1, "packages": [{"name": "P", "types": [], "signatures": [
           {"name": "f", "text": "f()", "kind": 1, "arguments": [], "flags": 256, "available": true}]}]})j"}},
       "knowledge.json: packages[0].signatures[0].flags: must be an integer from 0 to 255\n"},
      {"empty package name",
       {{"knowledge.json", R"j({"format": 1, "packages": [{"name": "", "types": []}]})j"}},
       "knowledge.json: packages[0].name: must not be empty\n"},
      {"misspelt field",
       {{"knowledge.json", R"j({"format": 1, "packages": [{"name": "P", "types": [{"name": "A", "instanciable": true}]}]})j"}},
       "knowledge.json: packages[0].types[0]: unknown field \"instanciable\"\n"},
      {"several problems in one signature",
       {{"knowledge.json", R"j({"format": 1, "packages": [{"name": "P", "types": [], "signatures": [
           {"name": "f", "text": "f()", "kind": 1.5, "arguments": ["Nope"], "flags": 64}]}]})j"}},
       "knowledge.json: packages[0].signatures[0].kind: must be an integer\n"
       "knowledge.json: packages[0].signatures[0].arguments[0]: names no type: \"Nope\"\n"
       "knowledge.json: packages[0].signatures[0]: missing field \"available\"\n"},
      {"wrongly typed optional fields",
       {{"knowledge.json", R"j({"format": 1, "installed": "P", "index": [{"kind": 1}], "magnitudes": [{"name": 5, "units": []}],
           "constants": [1], "packages": [{"name": "P", "types": [{"name": "A", "attributes": [
           {"name": "x", "type": "Real", "visible": "no"}]}]}]})j"}},
       "knowledge.json: installed: must be an array\n"
       "knowledge.json: packages[0].types[0].attributes[0].visible: must be a boolean\n"
       "knowledge.json: index[0]: missing field \"repositories\"\n"
       "knowledge.json: magnitudes[0].name: must be a string\n"
       "knowledge.json: constants[0]: must be a string\n"},
      {"names quoted on one line",
       {{"knowledge.json", R"j({"format": 1, "packages": [{"name": "P\t\"x\"\n", "types": []}, {"name": "P\t\"x\"\n", "types": []}]})j"}},
       "knowledge.json: packages[1].name: duplicate package name \"P\\t\\\"x\\\"\\n\" (first at packages[0])\n"},
      {"ill-formed UTF-8",
       {{"knowledge.json", "{\"format\": 1, \"packages\": [{\"name\": \"\xff\", \"types\": []}]}"}},
       "knowledge.json: (root): invalid JSON: parse error at line 1, column 38: syntax error while parsing value - invalid "
       "string: ill-formed UTF-8 byte; last read: '\"\xEF\xBF\xBD'\n"},
      {"broken catalogs beside a broken file",
       {{"knowledge.json", R"j({"format": 1, "packages": [{"name": "P", "types": [{"name": "A", "super": "B"}]}]})j"},
        {"msg/A.json", "[1]"},
        {"msg/B.json", R"j({"k": 1})j"},
        {"msg/Fine.json", R"j({"k": "v"})j"},
        {"dir:rsc/C.json", ""}},
       "knowledge.json: packages[0].types[0].super: names no type: \"B\"\n"
       "msg/A.json: (root): must be an object\n"
       "msg/B.json: \"k\": must be a string\n"
       "rsc/C.json: (root): cannot be read\n"},
      {"no knowledge.json", {{"msg/Fine.json", R"j({"k": "v"})j"}}, "knowledge.json: (root): file not found\n"},
      {"msg not a folder", {{"knowledge.json", ok}, {"msg", "x"}}, "msg: (root): not a folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no file of an earlier case is found by a later one.
    const vyntest::TempDir folder;
    for (const auto& [relative, text] : c.files) {
      // rfind with position 0 tests only the start of the string. The prefix "dir:" has 4
      // characters, so substr(4) leaves the path: "dir:rsc/C.json" makes the folder rsc/C.json,
      // its parent included.
      if (relative.rfind("dir:", 0) == 0) {
        fs::create_directories(folder.Path() / relative.substr(4));
        continue;
      }
      folder.Write(relative, text);
    }
    // Both commands must refuse the folder with the same lines; dump may not write the part it
    // could read.
    for (const char* command : {"check", "dump"}) {
      SCOPED_TRACE(command);
      const ToolRun run = RunTool({command, folder.Path().string()});
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.err, c.lines);
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST(KbToolTest, AFolderThatIsMissingOrAFileIsReported) {
  const vyntest::TempDir folder;
  folder.Write("file", "x");
  struct Case {
    fs::path path;
    std::string line;
  };
  // The two cases live in a temporary list, which the range-based for keeps alive until the loop
  // ends.
  for (const Case& c : {Case{folder.Path() / "missing", (folder.Path() / "missing").string() + ": no such folder\n"},
                        Case{folder.Path() / "file", (folder.Path() / "file").string() + ": not a folder\n"}}) {
    const ToolRun run = RunTool({"check", c.path.string()});
    EXPECT_EQ(run.exitCode, 1) << c.path;
    EXPECT_EQ(run.err, c.line) << c.path;
  }
}

TEST(KbToolTest, BadCommandLinesAreRefused) {
  // In turn: no command, no folder, a mode that is a number but not 0 or 1, a mode that is no
  // number, and an unknown command.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {}, {"check"}, {"dump", SampleKnowledgeBase(), "--mode", "2"}, {"dump", SampleKnowledgeBase(), "--mode", "x"},
           {"verify", SampleKnowledgeBase()}}) {
    // The words are joined for the failure message because the first list is empty, so it has no
    // element to name.
    std::string shown;
    for (const std::string& argument : arguments) shown += " " + argument;
    const ToolRun run = RunTool(arguments);
    // Any status but 0 will do, and the wording of the message is left open.
    EXPECT_NE(run.exitCode, 0) << shown;
    // "D\t" begins each dictionary line of a dump, so finding none shows that no dump was started.
    EXPECT_EQ(run.out.find("D\t"), std::string::npos) << shown;
  }
}

// The golden dumps of the bundled knowledge base; VYN_UPDATE_GOLDEN=1 rewrites them.
TEST(KbToolTest, DumpOfTheSampleKnowledgeBaseMatchesItsGoldenFile) {
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(std::string("mode ") + mode);
    const fs::path golden = vyntest::SourceDir() / "tests" / "data" / "golden" / ("kb-dump-mode" + std::string(mode) + ".txt");
    const ToolRun run = RunTool({"dump", SampleKnowledgeBase(), "--mode", mode});
    // Has to stop the test before the golden comparison: when the golden files are being
    // rewritten, the output of a failed run must not become the new expectation.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // check prints warnings for this same knowledge base; dump leaves them out.
    EXPECT_EQ(run.err, "");
    vyntest::ExpectGolden(run.out, golden);
    // Nothing is gained from a second run while the golden files are being rewritten.
    if (vyntest::UpdatingGolden()) continue;
    // The output depends on the knowledge base and the mode only.
    EXPECT_TRUE(RunTool({"dump", SampleKnowledgeBase(), "--mode", mode}).out == run.out);
  }
  // Without --mode the dump is that of mode 0. Comparing inside EXPECT_TRUE keeps a failure from
  // printing two whole dumps.
  EXPECT_TRUE(RunTool({"dump", SampleKnowledgeBase()}).out == ReadFile(vyntest::SourceDir() / "tests/data/golden/kb-dump-mode0.txt"));
}

TEST(KbToolTest, DumpWritesTabsLineFeedsAndBackslashesEscaped) {
  const vyntest::TempDir folder;
  folder.Write("knowledge.json", R"j({"format": 1, "packages": [{"name": "Tab\tPkg",
      "types": [{"name": "Back\\slash", "super": "Feature", "attributes": [{"name": "new\nline", "type": "Real"}]}],
      "signatures": [{"name": "f", "text": "f(a:\tReal)\\", "kind": 1, "arguments": [], "flags": 64, "available": true}]}]})j");
  const ToolRun run = RunTool({"dump", folder.Path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Tabs separate the fields and show the depth, and a line feed ends a record, so an unescaped
  // one inside a name would shift or split the line. DefaultPackage and Functions come first
  // although the file declares neither. The function f appears twice, under Functions in the entry
  // of its package and as an entry of the package's own dictionary.
  EXPECT_EQ(run.out,
            "D\tDefaultPackage\tDefaultPackage\n"
            "\tS\tFeature\tVYNLQBrowserFeatureType\tFeature\t\t\n"
            "D\tFunctions\tFunctions\n"
            "\tS\tTab\\tPkg\tVYNLQBrowserFeatureType\tTab\\tPkg\t\t\n"
            "\t\tA\tf(a:\\tReal)\\\\\tVYNLQBrowserSimpleType\tf(a:\\tReal)\\\\\t\tf(a:\\tReal)\\\\\t1\n"
            "D\tTab\\tPkg\tTab\\tPkg\n"
            "\tS\tBack\\\\slash\tVYNLQBrowserFeatureType\tBack\\\\slash\t\t\n"
            "\t\tB\tFeature\n"
            "\t\tA\tnew\\nline\tVYNLQBrowserSimpleType\tReal\t\tDouble\t1\n"
            "\tS\tf(a:\\tReal)\\\\\tVYNLQBrowserSimpleType\tf(a:\\tReal)\\\\\t\tf(a:\\tReal)\\\\\n");
}

// PYM_TYPE_DEBUG is read once per process, so each value gets a process of its own.
TEST(KbToolTest, HiddenAttributesAreListedWhenTheDebugSwitchIsANonZeroInteger) {
  const vyntest::TempDir folder;
  folder.Write("knowledge.json", R"j({"format": 1, "packages": [{"name": "P", "types": [{"name": "Shape", "super": "Feature",
      "attributes": [{"name": "Shown", "type": "Real"}, {"name": "Hidden", "type": "Integer", "visible": false, "writable": false}]}]}]})j");
  struct Case {
    const char* value;  // null: unset
    bool listed;
  };
  // The value counts by the integer it starts with: "0x1" stops at the x and gives 0, " 3" may
  // have a leading space, "-2" is not zero, and "7 days" gives 7. Text without a leading number,
  // like "abc" or the empty value, leaves the attribute hidden.
  const std::vector<Case> cases = {{nullptr, false}, {"0", false},  {"", false},   {"abc", false}, {"0x1", false},
                                   {"1", true},      {" 3", true},  {"-2", true},  {"7 days", true}};
  // The line feed and the tabs are part of the pattern, so the complete line is looked for. It
  // ends in 0 for an attribute declared with "writable" false.
  const std::string hidden = "\t\tA\tHidden\tVYNLQBrowserSimpleType\tInteger\t\tInteger\t0\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : std::string("\"") + c.value + "\"");
    const ToolRun run = RunTool({"dump", folder.Path().string()}, c.value);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The visible attribute must be there for each value; otherwise a dump that lists no
    // attributes at all would pass the cases that expect Hidden to be missing.
    EXPECT_NE(run.out.find("\t\tA\tShown\t"), std::string::npos);
    EXPECT_EQ(run.out.find(hidden) != std::string::npos, c.listed) << run.out;
  }
}

TEST(KbToolTest, DumpEndsOnSuperTypeCycles) {
  const vyntest::TempDir folder;
  // A, B and C form a ring of three and X is its own super type. Each method names its object type
  // as its first argument, so listing them works on types inside a cycle.
  folder.Write("knowledge.json", R"j({"format": 1, "packages": [{"name": "P", "types": [
      {"name": "A", "super": "B"}, {"name": "B", "super": "C"}, {"name": "C", "super": "A"}, {"name": "X", "super": "X"}],
      "signatures": [{"name": "m", "text": "A.m()", "kind": 2, "arguments": ["A"], "flags": 64, "available": true},
                     {"name": "n", "text": "X.n()", "kind": 2, "arguments": ["X"], "flags": 64, "available": true}]}]})j");
  const ToolRun run = RunTool({"dump", folder.Path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Drops the dictionaries before P. If P is missing, substr(npos) would throw, so an empty string
  // is taken and the comparison below fails with a readable message.
  const std::string start = run.out.find("D\tP\tP\n") == std::string::npos ? "" : run.out.substr(run.out.find("D\tP\tP\n"));
  // The link that would close a ring is not written: A shows B and B shows C, but C has no line
  // for A, and X has none for itself. The methods still appear, m under A and n under X, each
  // once.
  EXPECT_EQ(start,
            "D\tP\tP\n"
            "\tS\tA\tVYNLQBrowserFeatureType\tA\t\t\n"
            "\t\tB\tB\n"
            "\t\tA\tm()\tVYNLQBrowserSimpleType\tm()\t->A.m()\tA->m()\t1\n"
            "\tS\tB\tVYNLQBrowserFeatureType\tB\t\t\n"
            "\t\tB\tC\n"
            "\tS\tC\tVYNLQBrowserFeatureType\tC\t\t\n"
            "\tS\tX\tVYNLQBrowserFeatureType\tX\t\t\n"
            "\t\tA\tn()\tVYNLQBrowserSimpleType\tn()\t->X.n()\tX->n()\t1\n");
}

}  // namespace
