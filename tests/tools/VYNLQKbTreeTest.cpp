// `vynlq-kb tree` and `vynlq-kb dump --json`: the browser's model for people and for programs,
// the same model as the tab-separated dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VYNTestSupport.h"
#include "VYNToolRun.h"

namespace {

// Runs the vynlq-kb program on knowledge bases of the source tree and compares its outputs with
// each other. The tab-separated dump is the reference: dumpRows cuts it into fields, from which
// one test collects class names that the tree must not print and another builds the list that the
// JSON entries must equal. The last test needs no dump, since it parses the JSON output and writes
// it again. Except for the test of the tree's wording, the tests run in mode 0 and in mode 1.
std::string sample() { return (vyntest::SourceDir() / "kb").string(); }

// Cuts at every tab and keeps empty fields, so leading tabs move the letter of a line to the
// right: "D\tx" has its D in row[0], "\tS\tx" its S in row[1], "\t\tA\tx" its A in row[2]. The
// tests tell the kinds of line apart by that index. A row has at least one field, even for an
// empty line, so row[0] can be read without a check.
std::vector<std::vector<std::string>> dumpRows(const std::string& dump) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    // The rest after the last tab has no tab to end it, so the loop leaves it out and it is added
    // here, even when it is empty.
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

TEST(KbTree, ShowsNoClassNameOfTheCode) {
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(mode);
    const vyntest::ProgramRun tree = vyntest::RunProgram("vynlq-kb", {"tree", sample(), "--mode", mode});
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    EXPECT_EQ(tree.err, "");
    // The class column of the dump (the third field of S and A lines) names every class of the model.
    std::set<std::string> classes = {"VYNLQBrowserDictionnary", "VYNLQBrowserType", "VYNLQBrowserCompositeType"};
    // The class follows the letter and the key, so it is row[3] when S stands in row[1] and row[4]
    // when A stands in row[2].
    for (const auto& row : dumpRows(vyntest::RunProgram("vynlq-kb", {"dump", sample(), "--mode", mode}).out))
      if (row.size() > 3 && (row[1] == "S" || row[2] == "A")) classes.insert(row[1] == "S" ? row[3] : row[4]);
    // Three names are put in by hand, so five means that the dump gave at least two more. A dump
    // that failed or came out empty would otherwise leave the search below with almost nothing to
    // look for.
    EXPECT_GE(classes.size(), 5u);
    for (const std::string& name : classes) EXPECT_EQ(tree.out.find(name), std::string::npos) << name;
    // The bare prefix also catches class names that the dump does not list.
    EXPECT_EQ(tree.out.find("VYNLQ"), std::string::npos);
  }
}

TEST(KbTree, TreeShowsEachKindOfEntryInWordsOfTheLanguage) {
  const vyntest::ProgramRun tree = vyntest::RunProgram("vynlq-kb", {"tree", sample()});
  // A text that ends in a newline fixes the end of its line, while one without, such as "  type
  // Hole: ", leaves open what follows. The search is for a substring, so the order of the entries
  // is not checked here.
  for (const char* line :
       {"dictionary Part Design (PartDesign)\n", "  type Hole: ", "    base type SketchBased\n",
        "    attribute Diameter: Length (string)\n", "    method SetDiameter() - Hole->SetDiameter(d: Length)\n",
        "dictionary Functions\n", "  package Mathematics\n", "    function sqrt(x: Real): Real\n",
        "dictionary Units\n", "  magnitude LENGTH\n", "    unit mm\n", "dictionary Constants\n", "  constant PI\n",
        ", read-only)\n", " (object)"})
    EXPECT_NE(tree.out.find(line), std::string::npos) << line;
}

// The JSON document holds what the dump holds, entry for entry.
TEST(KbTree, JsonDumpIsTheSameModelAsTheTabDump) {
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(mode);
    const vyntest::ProgramRun json = vyntest::RunProgram("vynlq-kb", {"dump", sample(), "--json", "--mode", mode});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["mode"], mode[0] - '0');

    // Both outputs are reduced to lists of lines of the same form, a letter and then the values. A
    // field that is added to one list must be added to the other in the same place.
    std::vector<std::string> fromJson;
    for (const auto& dictionary : document["dictionaries"]) {
      fromJson.push_back("D " + dictionary["name"].get<std::string>() + " " + dictionary["internalName"].get<std::string>());
      for (const auto& entry : dictionary["entries"]) {
        fromJson.push_back("S " + entry["key"].get<std::string>() + " " + entry["typeName"].get<std::string>() + " " +
                           entry["description"].get<std::string>());
        if (entry.contains("baseType")) fromJson.push_back("B " + entry["baseType"].get<std::string>());
        // An entry without members may lack the key altogether; value() then gives an empty array
        // and the loop does nothing.
        for (const auto& member : entry.value("members", nlohmann::json::array()))
          fromJson.push_back("A " + member["key"].get<std::string>() + " " + member["typeName"].get<std::string>() + " " +
                             member["pastableText"].get<std::string>() + " " + (member["writeable"] ? "1" : "0"));
      }
    }
    std::vector<std::string> fromDump;
    for (const auto& row : dumpRows(vyntest::RunProgram("vynlq-kb", {"dump", sample(), "--mode", mode}).out)) {
      if (row[0] == "D") fromDump.push_back("D " + row[1] + " " + row[2]);
      // The class in row[3] is left out, because the list built from the JSON has no class either.
      // The same holds for row[4] of the A lines below.
      if (row.size() > 1 && row[1] == "S") fromDump.push_back("S " + row[2] + " " + row[4] + " " + row[6]);
      if (row.size() > 2 && row[2] == "B") fromDump.push_back("B " + row[3]);
      if (row.size() > 2 && row[2] == "A") fromDump.push_back("A " + row[3] + " " + row[5] + " " + row[6] + " " + row[8]);
    }
    // Comparing the vectors checks order and number as well as content, so a member listed under
    // the wrong entry shows up as a difference.
    EXPECT_EQ(fromJson, fromDump);
  }
}

// The document is written while the model is read, piece by piece: it is the text that the
// JSON library writes for the whole document, byte for byte, for every knowledge base of the
// tests (dictionaries with and without entries, types with and without members).
TEST(KbTree, JsonWrittenAsReadIsTheLibrarysOwnText) {
  std::vector<std::filesystem::path> folders = {sample()};
  for (const auto& entry : std::filesystem::directory_iterator(vyntest::SourceDir() / "tests/data/differential"))
    if (std::filesystem::exists(entry.path() / "kb/knowledge.json")) folders.push_back(entry.path() / "kb");
  // The sample folder is there from the start, so more than one means that the directory search
  // found at least one further knowledge base.
  ASSERT_GT(folders.size(), 1u);
  for (const std::filesystem::path& folder : folders) {
    for (const char* mode : {"0", "1"}) {
      SCOPED_TRACE(folder.string() + " mode " + mode);
      const vyntest::ProgramRun json =
          vyntest::RunProgram("vynlq-kb", {"dump", folder.string(), "--json", "--mode", mode});
      ASSERT_EQ(json.exitCode, 0) << json.err;
      // The ordered variant keeps the keys as they were read. Plain nlohmann::json sorts them, and
      // the text written from it would differ from the program's wherever its keys are not in
      // alphabetical order.
      const nlohmann::ordered_json document = nlohmann::ordered_json::parse(json.out);
      // The arguments are part of what the program must match: an indent of two spaces, characters
      // outside ASCII written as they are, and invalid UTF-8 replaced instead of throwing. The
      // library ends without a newline, so one is added.
      EXPECT_EQ(json.out, document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    }
  }
}

}  // namespace
