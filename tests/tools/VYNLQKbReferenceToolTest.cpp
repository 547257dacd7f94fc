// vynlq-kb find, uses and export, run as a program on the bundled sample knowledge base: the
// text lines and JSON of their answers, and their errors and exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "VYNTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs vynlq-kb with `arguments`, each passed as one word.
vyntest::ProgramRun Kb(const std::vector<std::string>& arguments) { return vyntest::RunProgram("vynlq-kb", arguments); }

const std::string kSample = (vyntest::SourceDir() / "kb").string();

TEST(KbFindCommand, PrintsOneLinePerHitBestFirst) {
  // The query matches by the starts of words: "Fi" begins Fix and "Co" begins Constraint. The
  // fourth field of the answer, the attribute, is empty because the hit is a type.
  const vyntest::ProgramRun fico = Kb({"find", kSample, "FiCo"});
  EXPECT_EQ(fico.exitCode, 0) << fico.err;
  EXPECT_EQ(fico.out, "type\tAssembly Design\tFixConstraint\t\tword prefix\n");
  // The exact name comes before the name prefixes. holeCount takes two of the three places, since
  // it is found both under Functions, as an attribute of the Part Design entry, and in the Part
  // Design dictionary itself.
  const vyntest::ProgramRun hole = Kb({"find", kSample, "hole", "--limit", "3"});
  EXPECT_EQ(hole.out,
            "type\tPart Design\tHole\t\texact name\n"
            "function\tFunctions\tPart Design\tholeCount(b: Body): Integer\tname prefix\n"
            "function\tPart Design\tholeCount(b: Body): Integer\t\tname prefix\n");
  // Neither case nor accents count in the match: "MATERIAUX" is still an exact name for
  // "Matériaux".
  const vyntest::ProgramRun accents = Kb({"find", kSample, "MATERIAUX"});
  EXPECT_EQ(accents.out.substr(0, accents.out.find('\n')), "package\tFunctions\tMatériaux\t\texact name");
}

TEST(KbFindCommand, JsonCarriesEveryField) {
  const vyntest::ProgramRun answer = Kb({"find", kSample, "Components", "--json"});
  ASSERT_EQ(answer.exitCode, 0) << answer.err;
  const nlohmann::json hits = nlohmann::json::parse(answer.out);
  // Ends the test before hits[0], as indexing an empty const array is undefined.
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0]["kind"], "method");
  EXPECT_EQ(hits[0]["dictionary"], "Assembly Design");
  EXPECT_EQ(hits[0]["entry"], "Product");
  EXPECT_EQ(hits[0]["attribute"], "Components()");
  EXPECT_EQ(hits[0]["match"], "exact name");
  EXPECT_EQ(hits[0]["signature"], "Product->Components(): Integer");
  // A search that finds nothing still prints valid JSON, an empty array, so a caller can parse
  // every successful answer the same way.
  EXPECT_EQ(nlohmann::json::parse(Kb({"find", kSample, "zzzzqqq", "--json"}).out), nlohmann::json::array());
}

TEST(KbUsesCommand, ListsEveryRelationOnce) {
  const vyntest::ProgramRun answer = Kb({"uses", kSample, "Solid"});
  ASSERT_EQ(answer.exitCode, 0) << answer.err;
  // DressUp derives from Solid directly and Fillet only through another type, so the two come
  // under different relations.
  for (const char* line : {"subtype\tPart Design\tDressUp\t\n", "indirect-subtype\tPart Design\tFillet\t\n",
                           "attribute\tPart Design\tDressUp\tBase\n"})
    EXPECT_NE(answer.out.find(line), std::string::npos) << line;
  // The line feed in the pattern ties it to the start of a line; without it the text would also
  // match inside "indirect-subtype". The one put before the output lets the first line match as
  // well.
  EXPECT_EQ(("\n" + answer.out).find("\nsubtype\tPart Design\tFillet"), std::string::npos);
  const nlohmann::json json = nlohmann::json::parse(Kb({"uses", kSample, "Shape", "--json"}).out);
  EXPECT_EQ(json["type"], "Shape");
  // "all" holds the indirect subtypes too, so it must be the larger list for Shape.
  EXPECT_GT(json["subtypes"]["all"].size(), json["subtypes"]["direct"].size());
  EXPECT_EQ(json["methods"][0]["attribute"], "IsUpdated()");
}

TEST(KbReferenceCommands, ExitWithAMessage) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* message;  // null: any message
  };
  // A query of punctuation alone is refused like an empty one. For the unknown format only the
  // status and the empty output are checked.
  const Case cases[] = {
      {{"find", kSample, ""}, 2, "find: the query holds no letter or digit\n"},
      {{"find", kSample, " -> . "}, 2, "find: the query holds no letter or digit\n"},
      {{"uses", kSample, "Nowhere"}, 1, "uses: \"Nowhere\": names no feature type of the knowledge base\n"},
      {{"find", "/no/such/folder", "x"}, 1, "/no/such/folder: no such folder\n"},
      {{"export", kSample, "/tmp/x", "--format", "pdf"}, 2, nullptr},
  };
  for (const Case& c : cases) {
    const vyntest::ProgramRun answer = Kb(c.arguments);
    EXPECT_EQ(answer.exitCode, c.status) << c.arguments[0] << " " << c.arguments.back();
    EXPECT_EQ(answer.out, "");
    // Comparing a std::string with a null pointer is undefined, so the null case has to be skipped
    // here.
    if (c.message != nullptr) {
      EXPECT_EQ(answer.err, c.message);
    }
  }
}

TEST(KbExportCommand, WritesEitherFormatSaysWhatItWroteAndRefusesAFullFolder) {
  const vyntest::TempDir out;
  const std::string html = (out.Path() / "html").string();
  const vyntest::ProgramRun written = Kb({"export", kSample, html});
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(written.err, "");
  std::size_t pages = 0, files = 0;
  std::uintmax_t bytes = 0;
  // Counts what is really on disk, to hold it against the summary line. The iterator does not go
  // into subfolders, so the totals agree only while the export writes a flat folder.
  for (const fs::directory_entry& entry : fs::directory_iterator(html)) {
    ++files;
    // The comparison adds 1 for a page and 0 for another file, such as search.js.
    pages += entry.path().extension() == ".html";
    bytes += entry.file_size();
  }
  char size[32];
  // A megabyte is a million bytes here: 2,340,000 bytes would read "2.3 MB".
  std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(bytes) / 1e6);
  EXPECT_EQ(written.out, "wrote " + std::to_string(pages) + " pages (" + std::to_string(files) + " files, " + size +
                             ") into " + html + "\n");
  EXPECT_TRUE(fs::exists(out.Path() / "html" / "search.js"));
  EXPECT_EQ(Kb({"export", kSample, (out.Path() / "md").string(), "--format", "markdown"}).exitCode, 0);
  EXPECT_TRUE(fs::exists(out.Path() / "md" / "part-design.md"));
  // Repeats the export into the folder the previous one filled, so these steps must keep their
  // order: refused first, then accepted with --force.
  const vyntest::ProgramRun again = Kb({"export", kSample, (out.Path() / "md").string(), "--format", "markdown"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.out, "");
  EXPECT_NE(again.err.find("is not empty (--force writes into it)"), std::string::npos);
  EXPECT_EQ(Kb({"export", kSample, (out.Path() / "md").string(), "--format", "markdown", "--force"}).exitCode, 0);
}

// The output folder is named in the error lines and notes through the one escape: a name that
// holds a terminal's escape sequence or a line end forges nothing.
TEST(KbExportCommand, NamesTheOutputFolderEscapedAndAnUnfinishedExport) {
  const vyntest::TempDir out;
  // The name belongs to a regular file, so the export has to fail and print it. Unescaped, the
  // line feed in it would start a second line that looks like an error of the tool.
  const fs::path hostile = out.Path() / "a\x1b[31m\nexport: forged";
  std::ofstream(hostile) << "a file";
  const vyntest::ProgramRun refused = Kb({"export", kSample, hostile.string()});
  EXPECT_EQ(refused.exitCode, 1);
  // The escape character is shown as \e and the line feed as \n, each spelled out in visible
  // characters, so the message stays on one line.
  EXPECT_EQ(refused.err, "export: " + (out.Path() / "a").string() + "\\e[31m\\nexport: forged: is not a folder\n");
  const fs::path folder = out.Path() / "ref\r";
  fs::create_directories(folder);
  // Leaves the marker of an interrupted export as the only file. The folder is then not empty, yet
  // the refusal must speak of the unfinished export.
  std::ofstream(folder / ".vynlq-export-incomplete") << "";
  const vyntest::ProgramRun unfinished = Kb({"export", kSample, folder.string()});
  EXPECT_EQ(unfinished.exitCode, 1);
  EXPECT_EQ(unfinished.err, "export: " + (out.Path() / "ref").string() +
                                "\\r: holds an export that did not finish (--force writes it again)\n");
  const vyntest::ProgramRun forced = Kb({"export", kSample, folder.string(), "--force"});
  EXPECT_EQ(forced.exitCode, 0);
  // A forced export succeeds but still leaves this note on the error output, whereas an ordinary
  // one leaves it empty.
  EXPECT_EQ(forced.err, "export: " + (out.Path() / "ref").string() + "\\r: an earlier export did not finish; it is written again\n");
  EXPECT_NE(forced.out.find(" into " + (out.Path() / "ref").string() + "\\r\n"), std::string::npos) << forced.out;
  // The marker must be gone once the export has finished, or the next run would again take the
  // folder for an unfinished one.
  EXPECT_FALSE(fs::exists(folder / ".vynlq-export-incomplete"));
}

}  // namespace
