// docs/knowledge-base.md and docs/knowledge-base.schema.json against what the system reads: the
// page's example is a knowledge base that checks without a warning and gives the tree the page
// shows; the sample knowledge base and the example satisfy the schema, and the schema refuses
// what the loader refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "VYNTestSupport.h"
#include "VYNToolRun.h"

namespace fs = std::filesystem;

namespace {

// Holds the documentation page, its JSON schema and the vynlq-kb loader against one another.
// examplesOf takes the marked blocks out of the page; the tests write them to a temporary folder,
// run the program on them and compare the result with what the page shows. validate runs a Python
// script that checks files against the schema, so the same knowledge can be put to the schema and
// to the loader. Files are read in binary mode, which leaves their line ends unchanged for the
// comparisons.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fenced blocks of the page that follow a line "<!-- example: PATH -->" (files) or
// "<!-- example output: COMMAND -->" (what the command prints), by PATH or COMMAND.
struct PageExample {
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> outputs;
};

// Reads the page in one pass with a small state: a marker line sets target and name, and the next
// fence opens the block that is stored under them. Lines between the marker and the fence are
// passed over. If a name occurs twice, the later block replaces the earlier one.
PageExample examplesOf(const std::string& page) {
  PageExample found;
  std::istringstream lines(page);
  std::string line;
  std::map<std::string, std::string>* target = nullptr;
  std::string name;
  while (std::getline(lines, line)) {
    for (const auto& [marker, into] : {std::pair<std::string, std::map<std::string, std::string>*>{"<!-- example: ", &found.files},
                                       {"<!-- example output: ", &found.outputs}}) {
      if (line.rfind(marker, 0) == 0 && line.size() > marker.size() + 4) {
        target = into;
        name = line.substr(marker.size(), line.size() - marker.size() - 4);
      }
    }
    // Without a pending marker a fence is skipped like any other line, so unmarked blocks of the
    // page are not collected.
    if (target == nullptr || line.rfind("```", 0) != 0) continue;
    std::string block;
    while (std::getline(lines, line) && line.rfind("```", 0) != 0) block += line + "\n";
    (*target)[name] = block;
    // A marker counts for one block only; without this reset the next unmarked block would
    // overwrite the one just stored.
    target = nullptr;
  }
  return found;
}

const fs::path& page() {
  static const fs::path path = vyntest::SourceDir() / "docs" / "knowledge-base.md";
  return path;
}

TEST(KnowledgeFormat, TheDocumentedExampleChecksAndShowsTheDocumentedTree) {
  const PageExample example = examplesOf(readFile(page()));
  ASSERT_TRUE(example.files.contains("knowledge.json")) << "no example knowledge.json in " << page();
  ASSERT_TRUE(example.outputs.contains("vynlq-kb tree"));
  const vyntest::TempDir folder;
  for (const auto& [file, text] : example.files) folder.Write(file, text);

  const vyntest::ProgramRun check = vyntest::RunProgram("vynlq-kb", {"check", folder.Path().string(), "--strict"});
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(check.exitCode, 0);
  // The last character, the newline of the program's output, is cut off so that the page may go on
  // with other text after the ok line.
  EXPECT_NE(readFile(page()).find(check.out.substr(0, check.out.size() - 1)), std::string::npos)
      << "the page does not show the ok line " << check.out;

  const vyntest::ProgramRun tree = vyntest::RunProgram("vynlq-kb", {"tree", folder.Path().string()});
  EXPECT_EQ(tree.exitCode, 0);
  // The comparison is exact down to the last newline, which works because examplesOf puts a
  // newline after every line of a block, the last one included.
  EXPECT_EQ(tree.out, example.outputs.at("vynlq-kb tree"));
}

// Every field name of the loader appears in the page and in the schema.
TEST(KnowledgeFormat, PageAndSchemaNameEveryField) {
  const std::string text = readFile(page());
  const std::string schema = readFile(vyntest::SourceDir() / "docs" / "knowledge-base.schema.json");
  for (const char* field : {"format", "installed", "packages", "index", "magnitudes", "constants", "name", "types",
                            "signatures", "super", "instantiable", "attributes", "type", "visible", "writable", "text",
                            "kind", "arguments", "flags", "available", "repositories", "units"}) {
    // The field must fill a table cell of its own in the page, as in "| `super` |", and be a key
    // in the schema, as in "\"super\":". A mention in running text or as a value does not count.
    EXPECT_NE(text.find(std::string("| `") + field + "` |"), std::string::npos) << field << " is not in the page";
    EXPECT_NE(schema.find(std::string("\"") + field + "\":"), std::string::npos) << field << " is not in the schema";
  }
}

// The script gets the schema first and then the files to check, in the order given.
vyntest::ProgramRun validate(const std::vector<std::string>& files) {
  std::vector<std::string> arguments = {(vyntest::SourceDir() / "tests" / "tools" / "validate-json-schema.py").string(),
                                        (vyntest::SourceDir() / "docs" / "knowledge-base.schema.json").string()};
  arguments.insert(arguments.end(), files.begin(), files.end());
  return vyntest::RunCommand("python3", arguments);
}

TEST(KnowledgeFormat, SampleAndExampleSatisfyTheSchema) {
  const vyntest::TempDir folder;
  const fs::path example = folder.Write("example.json", examplesOf(readFile(page())).files["knowledge.json"]);
  const vyntest::ProgramRun run = validate({(vyntest::SourceDir() / "kb" / "knowledge.json").string(), example.string()});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exitCode, 0);
}

TEST(KnowledgeFormat, SchemaRefusesWhatTheLoaderRefuses) {
  struct Case {
    const char* name;
    std::string knowledge;
    // Where the validator must find the fault, written as a path from the top of the document;
    // "(root)" stands for the document itself.
    std::string place;
  };
  const std::vector<Case> cases = {
      {"misspelt field", R"j({"format": 1, "packages": [{"name": "P", "types": [{"name": "A", "instanciable": true}]}]})j",
       "packages[0].types[0]"},
      {"wrong format", R"j({"format": 2, "packages": []})j", "format"},
      {"no packages", R"j({"format": 1})j", "(root)"},
      {"flags out of range", R"j({"format": 1, "packages": [{"name": "P", "types": [], "signatures": [
           {"name": "f", "text": "f()", "kind": 1, "arguments": [], "flags": 256, "available": true}]}]})j",
       "packages[0].signatures[0].flags"},
      {"standard type declared", R"j({"format": 1, "packages": [{"name": "P", "types": [{"name": "Real"}]}]})j",
       "packages[0].types[0].name"},
      {"empty package name", R"j({"format": 1, "packages": [{"name": "", "types": []}]})j", "packages[0].name"},
      {"attribute without type", R"j({"format": 1, "packages": [{"name": "P", "types": [{"name": "A", "attributes": [
           {"name": "x"}]}]}]})j",
       "packages[0].types[0].attributes[0]"},
  };
  const vyntest::TempDir folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is written under the same name, because the loader is given the folder and not the
    // file.
    const fs::path file = folder.Write("knowledge.json", c.knowledge);
    // The loader is asked first: a case that it accepts does not belong in this table, whatever
    // the schema says about it.
    EXPECT_EQ(vyntest::RunProgram("vynlq-kb", {"check", folder.Path().string()}).exitCode, 1) << "the loader accepts it";
    const vyntest::ProgramRun run = validate({file.string()});
    EXPECT_EQ(run.exitCode, 1);
    // rfind with position 0 matches only at the start of the output. The ": " after the place
    // makes it the whole path, so a fault reported at "packages[0].name" would not pass for
    // "packages[0]".
    EXPECT_EQ(run.out.rfind(file.string() + ": " + c.place + ": ", 0), 0u) << run.out;
  }
}

}  // namespace
