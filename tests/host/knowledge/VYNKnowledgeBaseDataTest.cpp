/*
 * Writes small knowledge bases into a scratch folder, loads them with LoadKnowledgeBaseData and
 * compares the resulting data or the exact error lines. Two table-driven suites cover documents
 * that parse but break a rule, and text the parser refuses. The other tests share a fixture with
 * one helper that expects failure and returns the lines, and one that expects success and returns
 * the data. Several tests rewrite files and load again in the same folder, so the order of writes
 * and loads inside a test matters. The last test loads random documents twice, in two spellings,
 * and requires equal data from both.
 */
#include "VYNKnowledgeBaseData.h"
#include "VYNTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vynkb::KnowledgeBaseData;
using vynkb::LoadKnowledgeBaseData;
using Lines = std::vector<std::string>;

using TempFolder = vyntest::TempDir;

// Tests write files through folder_ and then call Errors() or Load(), which read whatever the
// folder holds at that moment. Calling them again after another Write checks the changed folder.
class KnowledgeBaseDataTest : public ::testing::Test {
 protected:
  // Loads the folder expecting failure; answers the error lines.
  Lines Errors() {
    // Data and lines are new on each call, so nothing from an earlier load in the same test can
    // leak into this result.
    KnowledgeBaseData data;
    Lines errors;
    // A load that wrongly succeeds is recorded as a failure, but the lines are still returned, so
    // the caller's own comparison runs as well and shows what came back.
    EXPECT_FALSE(LoadKnowledgeBaseData(folder_.Path(), data, errors));
    return errors;
  }

  // Loads the folder expecting success.
  KnowledgeBaseData Load() {
    KnowledgeBaseData data;
    Lines errors;
    // Success and an empty error list are checked apart: a load that answers true but still leaves
    // a line fails the test too, and the comparison prints that line.
    EXPECT_TRUE(LoadKnowledgeBaseData(folder_.Path(), data, errors));
    EXPECT_EQ(errors, Lines{});
    return data;
  }

  // GoogleTest builds a new fixture object for each test, so each test gets its own TempFolder.
  // Nested names such as msg/A.json are handed straight to its Write, without creating msg first.
  TempFolder folder_;
};

// Wraps one package's inner text into a whole knowledge.json.
std::string OnePackage(std::string_view types, std::string_view rest = "") {
  // The second text lands right after the bracket that closes types, still inside the package
  // object, so it must begin with a comma. For example, no types and the rest `, "signatures": {}`
  // give `{"format": 1, "packages": [{"name": "P", "types": [], "signatures": {}}]}`.
  return R"({"format": 1, "packages": [{"name": "P", "types": [)" + std::string(types) + "]" + std::string(rest) +
         "}]}";
}

// Declares the type Hole so that signature arguments have a name to resolve to. The text may hold
// several objects separated by commas; they become packages[0].signatures[0], [1] and so on in the
// error paths.
std::string OneSignature(std::string_view signature) {
  return OnePackage(R"({"name": "Hole"})", R"(, "signatures": [)" + std::string(signature) + "]");
}

// One row of the table below: a document that parses as JSON but breaks the rules of the format,
// with the lines it must produce.
struct MalformedCase {
  // Becomes the last part of the test's name, so it must be unique within the table and consist of
  // characters GoogleTest accepts there, such as letters and digits.
  std::string label;
  std::string knowledge;
  // The complete list in the order of reporting, since it is compared as a whole.
  Lines errors;
};
// Cases print by name, so that test listings stay the same from run to run.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.label; }

// Has its own folder_ instead of deriving from KnowledgeBaseDataTest, because TestWithParam
// already brings in ::testing::Test and a second fixture base would bring it in twice.
class MalformedKnowledgeTest : public ::testing::TestWithParam<MalformedCase> {
 protected:
  TempFolder folder_;
};

// Compares whole vectors, so a missing line, an extra line or a changed order fails just as a
// changed wording does. A change to any message of the loader has to be repeated in the table.
TEST_P(MalformedKnowledgeTest, ReportsEveryProblemExactly) {
  folder_.Write("knowledge.json", GetParam().knowledge);
  KnowledgeBaseData data;
  Lines errors;
  EXPECT_FALSE(LoadKnowledgeBaseData(folder_.Path(), data, errors));
  EXPECT_EQ(errors, GetParam().errors);
}

// The file part that begins each line about knowledge.json. The path inside the document follows
// it, with (root) standing for the outermost value.
const std::string kK = "knowledge.json: ";

// The rows also fix less obvious rules. A later duplicate points at the first declaration, not the
// previous one: the P at packages[3] cites packages[0]. A value of the wrong type gives one line,
// so a super of 7 is not also reported as naming no type. Integers must be written as integers:
// 1.0 and 3.0 are refused. Unknown fields are reported after the problems inside the object, so
// the innermost object comes first and (root) last. The raw string with the delimiter j needs it
// because "f()" contains the sequence that would end a plain one.
INSTANTIATE_TEST_SUITE_P(
    KnowledgeBaseData, MalformedKnowledgeTest,
    ::testing::Values(
        MalformedCase{"RootNotObject", "[1]", {kK + "(root): must be an object"}},
        MalformedCase{"EmptyObject",
                      "{}",
                      {kK + R"((root): missing field "format")", kK + R"((root): missing field "packages")"}},
        MalformedCase{"FormatTwo", R"({"format": 2, "packages": []})", {kK + "format: must be the integer 1"}},
        MalformedCase{"FormatFloat", R"({"format": 1.0, "packages": []})", {kK + "format: must be the integer 1"}},
        MalformedCase{"FormatString", R"({"format": "1", "packages": []})", {kK + "format: must be the integer 1"}},
        MalformedCase{"PackagesNotArray", R"({"format": 1, "packages": {}})", {kK + "packages: must be an array"}},
        MalformedCase{"PackageNotObject", R"({"format": 1, "packages": ["P"]})", {kK + "packages[0]: must be an object"}},
        MalformedCase{"PackageFields",
                      R"({"format": 1, "packages": [{"types": []}, {"name": "", "types": []},
                                                     {"name": 3, "types": {}}, {"name": "Q"}]})",
                      {kK + R"(packages[0]: missing field "name")", kK + "packages[1].name: must not be empty",
                       kK + "packages[2].name: must be a string", kK + "packages[2].types: must be an array",
                       kK + R"(packages[3]: missing field "types")"}},
        MalformedCase{"DuplicatePackage",
                      R"({"format": 1, "packages": [{"name": "P", "types": []}, {"name": "Q", "types": []},
                                                     {"name": "P", "types": []}, {"name": "P", "types": []}]})",
                      {kK + R"(packages[2].name: duplicate package name "P" (first at packages[0]))",
                       kK + R"(packages[3].name: duplicate package name "P" (first at packages[0]))"}},
        MalformedCase{"DuplicateType",
                      R"({"format": 1, "packages": [
                            {"name": "P", "types": [{"name": "Hole"}, {"name": "Hole"}]},
                            {"name": "Q", "types": [{"name": "Shaft"}, {"name": "Hole"}]}]})",
                      {kK + R"(packages[0].types[1].name: duplicate type name "Hole" (first at packages[0].types[0]))",
                       kK + R"(packages[1].types[1].name: duplicate type name "Hole" (first at packages[0].types[0]))"}},
        MalformedCase{"StandardTypeRedeclared",
                      OnePackage(R"({"name": "Length"}, {"name": "Feature"})"),
                      {kK + R"(packages[0].types[0].name: type name "Length" is a standard type name)",
                       kK + R"(packages[0].types[1].name: type name "Feature" is a standard type name)"}},
        MalformedCase{"TypeFields",
                      OnePackage(R"("Hole", {}, {"name": ""}, {"name": "A", "instantiable": "yes", "attributes": {}})"),
                      {kK + "packages[0].types[0]: must be an object",
                       kK + R"(packages[0].types[1]: missing field "name")",
                       kK + "packages[0].types[2].name: must not be empty",
                       kK + "packages[0].types[3].instantiable: must be a boolean",
                       kK + "packages[0].types[3].attributes: must be an array"}},
        // Only exact names count: a package name, a different case or an empty name is no type.
        MalformedCase{"SuperNamesNoType",
                      OnePackage(R"({"name": "A", "super": "Shaft"}, {"name": "B", "super": "real"},
                                    {"name": "C", "super": "P"}, {"name": "D", "super": ""},
                                    {"name": "E", "super": 7})"),
                      {kK + R"(packages[0].types[0].super: names no type: "Shaft")",
                       kK + R"(packages[0].types[1].super: names no type: "real")",
                       kK + R"(packages[0].types[2].super: names no type: "P")",
                       kK + R"(packages[0].types[3].super: names no type: "")",
                       kK + "packages[0].types[4].super: must be a string"}},
        MalformedCase{"AttributeFields",
                      OnePackage(R"({"name": "Hole", "attributes": [
                                       1, {}, {"name": "", "type": "Real"}, {"name": "D", "type": "Diameter"},
                                       {"name": "E", "type": 5, "visible": 1, "writable": null}]})"),
                      {kK + "packages[0].types[0].attributes[0]: must be an object",
                       kK + R"(packages[0].types[0].attributes[1]: missing field "name")",
                       kK + R"(packages[0].types[0].attributes[1]: missing field "type")",
                       kK + "packages[0].types[0].attributes[2].name: must not be empty",
                       kK + R"(packages[0].types[0].attributes[3].type: names no type: "Diameter")",
                       kK + "packages[0].types[0].attributes[4].type: must be a string",
                       kK + "packages[0].types[0].attributes[4].visible: must be a boolean",
                       kK + "packages[0].types[0].attributes[4].writable: must be a boolean"}},
        MalformedCase{"SignatureMissingFields",
                      OneSignature("{}"),
                      {kK + R"(packages[0].signatures[0]: missing field "name")",
                       kK + R"(packages[0].signatures[0]: missing field "text")",
                       kK + R"(packages[0].signatures[0]: missing field "kind")",
                       kK + R"(packages[0].signatures[0]: missing field "arguments")",
                       kK + R"(packages[0].signatures[0]: missing field "flags")",
                       kK + R"(packages[0].signatures[0]: missing field "available")"}},
        MalformedCase{"SignatureFlags",
                      OneSignature(R"({"name": "", "text": "", "kind": 0, "arguments": [], "flags": 256, "available": true},
                                      {"name": "", "text": "", "kind": 0, "arguments": [], "flags": -1, "available": true},
                                      {"name": "", "text": "", "kind": 0, "arguments": [], "flags": 3.0, "available": true},
                                      {"name": "", "text": "", "kind": 0, "arguments": [], "flags": "7", "available": true})"),
                      {kK + "packages[0].signatures[0].flags: must be an integer from 0 to 255",
                       kK + "packages[0].signatures[1].flags: must be an integer from 0 to 255",
                       kK + "packages[0].signatures[2].flags: must be an integer from 0 to 255",
                       kK + "packages[0].signatures[3].flags: must be an integer from 0 to 255"}},
        MalformedCase{"SignatureKind",
                      OneSignature(R"({"name": "", "text": "", "kind": "x", "arguments": [], "flags": 0, "available": true},
                                      {"name": "", "text": "", "kind": 1.5, "arguments": [], "flags": 0, "available": true},
                                      {"name": "", "text": "", "kind": 2147483648, "arguments": [], "flags": 0, "available": true},
                                      {"name": "", "text": "", "kind": -2147483649, "arguments": [], "flags": 0, "available": true})"),
                      {kK + "packages[0].signatures[0].kind: must be an integer",
                       kK + "packages[0].signatures[1].kind: must be an integer",
                       kK + "packages[0].signatures[2].kind: must be an integer from -2147483648 to 2147483647",
                       kK + "packages[0].signatures[3].kind: must be an integer from -2147483648 to 2147483647"}},
        MalformedCase{"SignatureArgumentsAndAvailable",
                      OneSignature(R"j({"name": "f", "text": "f()", "kind": 1, "arguments": ["Hole", 5, "Gear", "Real"],
                                       "flags": 0, "available": "true"},
                                      {"name": "g", "text": "g()", "kind": 1, "arguments": "Hole", "flags": 0,
                                       "available": false})j"),
                      {kK + "packages[0].signatures[0].arguments[1]: must be a string",
                       kK + R"(packages[0].signatures[0].arguments[2]: names no type: "Gear")",
                       kK + "packages[0].signatures[0].available: must be a boolean",
                       kK + "packages[0].signatures[1].arguments: must be an array"}},
        MalformedCase{"SignaturesNotArray", OnePackage("", R"(, "signatures": {})"),
                      {kK + "packages[0].signatures: must be an array"}},
        MalformedCase{"UnknownFields",
                      R"({"format": 1, "packges": [], "packages": [{"name": "P", "signature": [], "types": [
                            {"name": "Hole", "instanciable": true, "attributes": [
                               {"name": "D", "type": "Length", "visble": false}]}]}],
                          "index": [{"kind": 1, "repositories": [], "repos": []}],
                          "magnitudes": [{"name": "LENGTH", "units": [], "unit": "mm"}]})",
                      {kK + R"(packages[0].types[0].attributes[0]: unknown field "visble")",
                       kK + R"(packages[0].types[0]: unknown field "instanciable")",
                       kK + R"(packages[0]: unknown field "signature")",
                       kK + R"(index[0]: unknown field "repos")", kK + R"(magnitudes[0]: unknown field "unit")",
                       kK + R"((root): unknown field "packges")"}},
        MalformedCase{"SignatureUnknownField",
                      OneSignature(R"({"name": "", "text": "", "kind": 0, "arguments": [], "flag": 1, "available": true})"),
                      {kK + R"(packages[0].signatures[0]: missing field "flags")",
                       kK + R"(packages[0].signatures[0]: unknown field "flag")"}},
        MalformedCase{"Installed",
                      R"({"format": 1, "packages": [], "installed": ["P", 1, ""]})",
                      {kK + "installed[1]: must be a string"}},
        MalformedCase{"InstalledNotArray", R"({"format": 1, "packages": [], "installed": "P"})",
                      {kK + "installed: must be an array"}},
        MalformedCase{"Index",
                      R"({"format": 1, "packages": [], "index": [3, {"repositories": ["R", null]},
                                                                 {"kind": true, "repositories": "R"}]})",
                      {kK + "index[0]: must be an object", kK + R"(index[1]: missing field "kind")",
                       kK + "index[1].repositories[1]: must be a string", kK + "index[2].kind: must be an integer",
                       kK + "index[2].repositories: must be an array"}},
        MalformedCase{"Magnitudes",
                      R"({"format": 1, "packages": [], "magnitudes": [{"units": ["mm"]}, {"name": 1, "units": "mm"},
                                                                      {"name": "ANGLE", "units": ["deg", 2]}]})",
                      {kK + R"(magnitudes[0]: missing field "name")", kK + "magnitudes[1].name: must be a string",
                       kK + "magnitudes[1].units: must be an array", kK + "magnitudes[2].units[1]: must be a string"}},
        MalformedCase{"Constants", R"({"format": 1, "packages": [], "constants": ["PI", false]})",
                      {kK + "constants[1]: must be a string"}},
        MalformedCase{"MagnitudesAndConstantsNotArrays",
                      R"({"format": 1, "packages": [], "magnitudes": {}, "constants": "PI"})",
                      {kK + "magnitudes: must be an array", kK + "constants: must be an array"}},
        // Quoting keeps a line whole whatever the name holds, and leaves other scripts as they are.
        MalformedCase{"NamesQuotedOnOneLine",
                      OnePackage(R"({"name": "A", "super": "Sh\"a\nft"}, {"name": "B", "super": "Wälze"})"),
                      {kK + R"(packages[0].types[0].super: names no type: "Sh\"a\nft")",
                       kK + R"(packages[0].types[1].super: names no type: "Wälze")"}}),
    [](const ::testing::TestParamInfo<MalformedCase>& tested) { return tested.param.label; });

// One row of the table of texts that the JSON parser itself refuses, so that no field is ever
// looked at.
struct UnparsableCase {
  std::string label;
  std::string knowledge;
  // Only the beginning of the line is fixed; what follows it is the parser's own wording, which
  // the test leaves open.
  std::string prefix;
};
// Cases print by name, so that test listings stay the same from run to run.
void PrintTo(const UnparsableCase& c, std::ostream* out) { *out << c.label; }

// Separate from the malformed suite because its rows hold a single prefix instead of a full list
// of lines, and so need other checks.
class UnparsableKnowledgeTest : public ::testing::TestWithParam<UnparsableCase> {
 protected:
  TempFolder folder_;
};

// A parse failure must end in exactly one line, however broken the text is, and that line must fit
// on one row of output and be valid UTF-8.
TEST_P(UnparsableKnowledgeTest, YieldsOneLineWithThePosition) {
  folder_.Write("knowledge.json", GetParam().knowledge);
  KnowledgeBaseData data;
  Lines errors;
  EXPECT_FALSE(LoadKnowledgeBaseData(folder_.Path(), data, errors));
  // Stops the test here if the count is wrong, because the checks below read errors[0], which does
  // not exist in an empty list.
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_TRUE(errors[0].starts_with(GetParam().prefix)) << errors[0];
  // The parser's message can echo pieces of the input, and some rows contain line breaks, so the
  // line is searched for a raw one.
  EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
  // Serializing throws on ill-formed UTF-8, which the parser's echo of bad bytes would bring in.
  EXPECT_NO_THROW((void)nlohmann::json(errors[0]).dump());
}

INSTANTIATE_TEST_SUITE_P(
    KnowledgeBaseData, UnparsableKnowledgeTest,
    ::testing::Values(
        UnparsableCase{"Truncated", "{\"format\": 1,\n  \"packages\": [}",
                       "knowledge.json: (root): invalid JSON: parse error at line 2, column 16: "},
        UnparsableCase{"Empty", "", "knowledge.json: (root): invalid JSON: parse error at line 1, column 1: "},
        UnparsableCase{"TrailingText", "{\"format\": 1, \"packages\": []}\n\nx",
                       "knowledge.json: (root): invalid JSON: parse error at line 3, column 1: "},
        UnparsableCase{"TrailingBracket", "{\"format\": 1, \"packages\": []}]",
                       "knowledge.json: (root): invalid JSON: parse error at line 1, column 30: "},
        UnparsableCase{"SecondDocument", "{\"format\": 1, \"packages\": []} {}",
                       "knowledge.json: (root): invalid JSON: parse error at line 1, column 31: "},
        UnparsableCase{"IllFormedUtf8", "{\"format\": 1, \"packages\": [{\"name\": \"P\xff\", \"types\": []}]}",
                       "knowledge.json: (root): invalid JSON: parse error at line 1, column 39: "},
        UnparsableCase{"NumberOverflow", "{\"format\": 1e999, \"packages\": []}",
                       "knowledge.json: (root): invalid JSON: "}),
    [](const ::testing::TestParamInfo<UnparsableCase>& tested) { return tested.param.label; });

// Walks through the ways the input can be absent or of the wrong kind, from the folder itself to
// knowledge.json inside it. The steps build on each other in one folder, so their order matters.
TEST_F(KnowledgeBaseDataTest, MissingFolderOrFileIsOneLine) {
  {
    // Calls the loader directly instead of through Errors(), which always loads the root of the
    // scratch folder and not a path below it.
    KnowledgeBaseData data;
    Lines errors;
    EXPECT_FALSE(LoadKnowledgeBaseData(folder_.Path() / "absent", data, errors));
    EXPECT_EQ(errors, Lines{".: (root): no such folder"});
  }
  // An ordinary file, which is then passed as if it were the knowledge base folder. Its content is
  // a JSON object, yet the answer concerns only what kind of entry the path is.
  folder_.Write("plain", "{}");
  {
    KnowledgeBaseData data;
    Lines errors;
    EXPECT_FALSE(LoadKnowledgeBaseData(folder_.Path() / "plain", data, errors));
    EXPECT_EQ(errors, Lines{".: (root): not a folder"});
  }
  // The scratch folder exists by now but holds only the file plain, so the complaint moves from
  // the folder to the missing knowledge.json.
  EXPECT_EQ(Errors(), Lines{"knowledge.json: (root): file not found"});
  // Must come after the check above, since it makes the name exist. A folder under that name
  // counts as present but unreadable, which gives a different line from a missing file.
  fs::create_directory(folder_.Path() / "knowledge.json");
  EXPECT_EQ(Errors(), Lines{"knowledge.json: (root): cannot be read"});
}

// Gives every field a value and reads each one back. Where a field has a default, at least one
// value differs from it, such as instantiable true or visible false, so a field the loader ignored
// would show up. The names RepositoryOnly and Elsewhere match no package here and must still be
// accepted, unlike type names, which have to resolve.
TEST_F(KnowledgeBaseDataTest, ReadsEveryField) {
  // Types refer forward across packages; empty signature, magnitude, unit and constant names are allowed.
  folder_.Write("knowledge.json", R"({
    "format": 1,
    "installed": ["Mechanical", "RepositoryOnly"],
    "packages": [
      {"name": "Mechanical",
       "types": [
         {"name": "Hole", "super": "Pocket", "instantiable": true,
          "attributes": [{"name": "Diameter", "type": "Length", "visible": false, "writable": false},
                         {"name": "Bottom", "type": "Pocket", "visible": true, "writable": true}]}],
       "signatures": [
         {"name": "Drill", "text": "Drill(Hole, Length) : Boolean", "kind": 2, "arguments": ["Hole", "Length"],
          "flags": 255, "available": true},
         {"name": "", "text": "", "kind": -3, "arguments": [], "flags": 0, "available": false}]},
      {"name": "Shapes", "types": [{"name": "Pocket", "super": "Feature", "instantiable": false}]}],
    "index": [{"kind": 4, "repositories": ["Mechanical", "Elsewhere"]}, {"kind": 0, "repositories": []}],
    "magnitudes": [{"name": "LENGTH", "units": ["mm", "in"]}, {"name": "", "units": [""]}],
    "constants": ["PI", ""]
  })");
  // An empty catalog text is a value like any other: Title must come back as an empty string and
  // not be dropped.
  folder_.Write("msg/VYNMechanical.json", R"({"Hole.Comment": "A drilled hole", "Title": ""})");
  // Only the final .json is removed to form the catalog's name, so this one is listed as
  // Icons.Large.
  folder_.Write("rsc/Icons.Large.json", R"({"Hole": "hole.png"})");

  const KnowledgeBaseData data = Load();

  EXPECT_TRUE(data.hasInstalled);
  EXPECT_EQ(data.installed, (Lines{"Mechanical", "RepositoryOnly"}));
  // The sizes are asserted before elements are read by index, here and below, so a short list ends
  // the test instead of reading past its end.
  ASSERT_EQ(data.packages.size(), 2u);

  const auto& mechanical = data.packages[0];
  EXPECT_EQ(mechanical.name, "Mechanical");
  ASSERT_EQ(mechanical.types.size(), 1u);
  const auto& hole = mechanical.types[0];
  EXPECT_EQ(hole.name, "Hole");
  // The presence of a super type is a flag of its own, so users of the data do not have to infer
  // it from an empty name.
  EXPECT_TRUE(hole.hasSuper);
  EXPECT_EQ(hole.super, "Pocket");
  EXPECT_TRUE(hole.instantiable);
  ASSERT_EQ(hole.attributes.size(), 2u);
  EXPECT_EQ(hole.attributes[0].name, "Diameter");
  EXPECT_EQ(hole.attributes[0].type, "Length");
  // Both flags are true when left out, so only the false values of this attribute prove that the
  // fields are read. The second attribute covers true written explicitly.
  EXPECT_FALSE(hole.attributes[0].visible);
  EXPECT_FALSE(hole.attributes[0].writable);
  EXPECT_EQ(hole.attributes[1].name, "Bottom");
  EXPECT_EQ(hole.attributes[1].type, "Pocket");
  EXPECT_TRUE(hole.attributes[1].visible);
  EXPECT_TRUE(hole.attributes[1].writable);

  ASSERT_EQ(mechanical.signatures.size(), 2u);
  const auto& drill = mechanical.signatures[0];
  EXPECT_EQ(drill.name, "Drill");
  EXPECT_EQ(drill.text, "Drill(Hole, Length) : Boolean");
  EXPECT_EQ(drill.kind, 2);
  EXPECT_EQ(drill.arguments, (Lines{"Hole", "Length"}));
  // The largest value the loader accepts; 256 is refused in the table above. The second signature
  // takes the smallest, 0.
  EXPECT_EQ(drill.flags, 255);
  EXPECT_TRUE(drill.available);
  // Empty name and text and a negative kind are valid for a signature, and the entry keeps its
  // place in the list instead of being skipped.
  const auto& unnamed = mechanical.signatures[1];
  EXPECT_EQ(unnamed.name, "");
  EXPECT_EQ(unnamed.text, "");
  EXPECT_EQ(unnamed.kind, -3);
  EXPECT_TRUE(unnamed.arguments.empty());
  EXPECT_EQ(unnamed.flags, 0);
  EXPECT_FALSE(unnamed.available);

  const auto& shapes = data.packages[1];
  EXPECT_EQ(shapes.name, "Shapes");
  ASSERT_EQ(shapes.types.size(), 1u);
  EXPECT_EQ(shapes.types[0].name, "Pocket");
  EXPECT_TRUE(shapes.types[0].hasSuper);
  EXPECT_EQ(shapes.types[0].super, "Feature");
  // This type also leaves out its attributes, and its package leaves out its signatures; both are
  // accepted.
  EXPECT_FALSE(shapes.types[0].instantiable);
  EXPECT_TRUE(shapes.signatures.empty());

  ASSERT_EQ(data.index.size(), 2u);
  EXPECT_EQ(data.index[0].kind, 4);
  EXPECT_EQ(data.index[0].repositories, (Lines{"Mechanical", "Elsewhere"}));
  EXPECT_EQ(data.index[1].kind, 0);
  EXPECT_TRUE(data.index[1].repositories.empty());

  ASSERT_EQ(data.magnitudes.size(), 2u);
  EXPECT_EQ(data.magnitudes[0].name, "LENGTH");
  EXPECT_EQ(data.magnitudes[0].units, (Lines{"mm", "in"}));
  EXPECT_EQ(data.magnitudes[1].name, "");
  // A list holding one empty string, which is not the same as an empty list: the empty unit has to
  // be kept.
  EXPECT_EQ(data.magnitudes[1].units, Lines{""});

  EXPECT_EQ(data.constants, (Lines{"PI", ""}));

  // Comparing the whole map also proves that no further catalog appeared, and that the file under
  // msg did not end up among the resources.
  EXPECT_EQ(data.messageCatalogs,
            (std::map<std::string, vynkb::Catalog>{{"VYNMechanical", {{"Hole.Comment", "A drilled hole"}, {"Title", ""}}}}));
  EXPECT_EQ(data.resourceCatalogs, (std::map<std::string, vynkb::Catalog>{{"Icons.Large", {{"Hole", "hole.png"}}}}));
}

// Loads a minimal document and checks what the fields left out turn into, then adds an empty
// installed list to show that presence alone changes the result.
TEST_F(KnowledgeBaseDataTest, OptionalFieldsTakeTheirDefaults) {
  folder_.Write("knowledge.json", OnePackage(R"({"name": "Hole", "attributes": [{"name": "D", "type": "Real"}]})"));
  {
    // The inner block limits this reading to the first document, so that the same name can be used
    // for the second one below.
    const KnowledgeBaseData data = Load();
    EXPECT_FALSE(data.hasInstalled);
    EXPECT_TRUE(data.installed.empty());
    EXPECT_TRUE(data.index.empty());
    EXPECT_TRUE(data.magnitudes.empty());
    EXPECT_TRUE(data.constants.empty());
    EXPECT_TRUE(data.messageCatalogs.empty());
    // Neither msg nor rsc exists in this folder, and Load() has already required that no error
    // line was given, so missing catalog folders are valid.
    EXPECT_TRUE(data.resourceCatalogs.empty());
    ASSERT_EQ(data.packages.size(), 1u);
    EXPECT_TRUE(data.packages[0].signatures.empty());
    ASSERT_EQ(data.packages[0].types.size(), 1u);
    const auto& hole = data.packages[0].types[0];
    EXPECT_FALSE(hole.hasSuper);
    EXPECT_FALSE(hole.instantiable);
    ASSERT_EQ(hole.attributes.size(), 1u);
    // Attributes default to visible and writable, while a type defaults to not instantiable, so
    // the defaults cannot be replaced by one common value.
    EXPECT_TRUE(hole.attributes[0].visible);
    EXPECT_TRUE(hole.attributes[0].writable);
  }
  // An empty list of installed names means nothing is installed, unlike an absent one.
  folder_.Write("knowledge.json", R"({"format": 1, "packages": [{"name": "P", "types": []}], "installed": []})");
  // Reads the folder again after knowledge.json was overwritten; without the new Write above it
  // would return the first document's data.
  const KnowledgeBaseData data = Load();
  EXPECT_TRUE(data.hasInstalled);
  EXPECT_TRUE(data.installed.empty());
  ASSERT_EQ(data.packages.size(), 1u);
  EXPECT_TRUE(data.packages[0].types.empty());
}

// Fixes the list of standard names and its order, then uses each name as an attribute type to show
// that the loader resolves it without a declaration.
TEST_F(KnowledgeBaseDataTest, EveryStandardTypeIsKnown) {
  EXPECT_EQ(vynkb::StandardTypeNames(),
            (Lines{"Real", "Integer", "String", "Boolean", "Length", "Angle", "Enum", "Dimension", "Feature"}));
  nlohmann::json attributes = nlohmann::json::array();
  // The prefix only makes the attribute names differ from the type names, for example aReal with
  // type Real. The inner pairs of a string and a value become one JSON object per attribute.
  for (const auto& name : vynkb::StandardTypeNames()) attributes.push_back({{"name", "a" + name}, {"type", name}});
  folder_.Write("knowledge.json", OnePackage(nlohmann::json{{"name", "T"}, {"attributes", attributes}}.dump()));
  // Nine attributes for the nine names above. An unresolved type would already have failed inside
  // Load(), because it produces an error line.
  EXPECT_EQ(Load().packages.at(0).types.at(0).attributes.size(), 9u);
}

// The loader checks that a super name is declared, not where the chain leads: A and B name each
// other and C names itself. Code that follows super names through the loaded data must therefore
// guard against running in circles.
TEST_F(KnowledgeBaseDataTest, SuperTypeCyclesAreAccepted) {
  folder_.Write("knowledge.json", OnePackage(R"({"name": "A", "super": "B"}, {"name": "B", "super": "A"},
                                                {"name": "C", "super": "C"})"));
  const KnowledgeBaseData data = Load();
  ASSERT_EQ(data.packages.at(0).types.size(), 3u);
  EXPECT_EQ(data.packages[0].types[0].super, "B");
  EXPECT_EQ(data.packages[0].types[1].super, "A");
  EXPECT_EQ(data.packages[0].types[2].super, "C");
}

TEST_F(KnowledgeBaseDataTest, CollectsProblemsOfAllFiles) {
  // Catalogs are still read when knowledge.json is wrong, and their lines come after its own.
  folder_.Write("knowledge.json", R"({"format": 1, "packages": [
      {"name": "P", "types": [{"name": "A", "super": "X"}]},
      {"name": "Q", "types": [{"name": "A"}], "signatures": [
        {"name": "f", "text": "", "kind": 0, "arguments": ["Y"], "flags": 999, "available": true}]}]})");
  // Written before A.json on purpose of the order check: the lines are expected sorted by file
  // name, with msg before rsc, whatever order the files were created in.
  folder_.Write("msg/B.json", R"({"Name": 1})");
  folder_.Write("msg/A.json", "[]");
  // Name holds a string and yields no line; only Size does, so a catalog is judged entry by entry.
  folder_.Write("rsc/A.json", R"({"Name": "ok", "Size": {}})");
  // Inside one package the types come before the signatures, and inside a signature the arguments
  // come before the flags.
  EXPECT_EQ(Errors(), (Lines{
                          R"(knowledge.json: packages[0].types[0].super: names no type: "X")",
                          R"(knowledge.json: packages[1].types[0].name: duplicate type name "A" (first at packages[0].types[0]))",
                          R"(knowledge.json: packages[1].signatures[0].arguments[0]: names no type: "Y")",
                          "knowledge.json: packages[1].signatures[0].flags: must be an integer from 0 to 255",
                          "msg/A.json: (root): must be an object",
                          R"(msg/B.json: "Name": must be a string)",
                          R"(rsc/A.json: "Size": must be a string)",
                      }));
}

// Starts from a valid knowledge.json, so that any error line in these tests can only come from msg
// or rsc.
class CatalogTest : public KnowledgeBaseDataTest {
 protected:
  // An empty package list is valid, which makes this about the smallest document the loader
  // accepts.
  void SetUp() override { folder_.Write("knowledge.json", R"({"format": 1, "packages": []})"); }
};

// The files to be skipped hold text that is not valid JSON. Had the loader opened one as a
// catalog, an error line would have made Load() fail.
TEST_F(CatalogTest, ReadsJsonFilesOnlyAndNamesThemByStem) {
  folder_.Write("msg/VYNPackageX.json", R"({"Hole.Comment": "Through hole", "Name": "X"})");
  // Shows two things at once: a dot inside the name is kept, giving Part.Design, and a catalog
  // without entries is still listed.
  folder_.Write("msg/Part.Design.json", "{}");
  folder_.Write("msg/notes.txt", "not json at all");
  // The name contains .json but does not end in it, so a test for the mere presence of that text
  // would wrongly pick the file up.
  folder_.Write("msg/VYNPackageX.json.bak", "[");
  folder_.Write("msg/README", "{");
  // The same stem as a file under msg. The two kinds of catalogs are kept in separate maps, so
  // neither replaces the other.
  folder_.Write("rsc/VYNPackageX.json", R"({"Icon": "x.png"})");
  const KnowledgeBaseData data = Load();
  EXPECT_EQ(data.messageCatalogs, (std::map<std::string, vynkb::Catalog>{
                                      {"Part.Design", {}},
                                      {"VYNPackageX", {{"Hole.Comment", "Through hole"}, {"Name", "X"}}}}));
  EXPECT_EQ(data.resourceCatalogs, (std::map<std::string, vynkb::Catalog>{{"VYNPackageX", {{"Icon", "x.png"}}}}));
}

// Covers an entry of the wrong type, a catalog that is no object, a folder named like a catalog
// and a file in place of a catalog folder, all in one load.
TEST_F(CatalogTest, ReportsBadCatalogs) {
  // Two bad entries between good ones: both must be reported, and null counts as not being a
  // string, not as a missing entry.
  folder_.Write("msg/VYNPackageX.json", R"({"Hole.Comment": "ok", "Name": 3, "Other": null, "Title": "ok"})");
  folder_.Write("msg/List.json", R"(["a"])");
  // The name ends in .json, so the loader tries it as a catalog and reports it instead of passing
  // over it silently.
  fs::create_directories(folder_.Path() / "msg" / "Folder.json");
  // Occupies the name of the resource folder itself. A missing rsc is fine, but one that is not a
  // folder is an error.
  folder_.Write("rsc", "a file where a folder belongs");
  EXPECT_EQ(Errors(), (Lines{
                          "msg/Folder.json: (root): cannot be read",
                          "msg/List.json: (root): must be an object",
                          R"(msg/VYNPackageX.json: "Name": must be a string)",
                          R"(msg/VYNPackageX.json: "Other": must be a string)",
                          "rsc: (root): not a folder",
                      }));
}

// On the second line the key "c" takes columns 1 to 3 and the closing brace stands in column 4,
// where a colon was required. The path also shows that catalog errors name the folder and the
// file.
TEST_F(CatalogTest, ReportsUnparsableCatalogOnOneLine) {
  folder_.Write("rsc/Broken.json", "{\"a\": \"b\",\n\"c\"}");
  const Lines errors = Errors();
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_TRUE(errors[0].starts_with("rsc/Broken.json: (root): invalid JSON: parse error at line 2, column 4: "))
      << errors[0];
}

// Names are compared and stored as bytes, without Unicode normalization. JSON escapes inside the
// raw strings reach the parser untouched, because C++ does not process escapes there.
TEST_F(KnowledgeBaseDataTest, KeepsNonAsciiNamesByteForByte) {
  // "\u8EF8" decodes to the same bytes as the raw name, so it is a duplicate; the decomposed "é" is not "é".
  folder_.Write("knowledge.json", R"({"format": 1, "packages": [{"name": "Paquet_é", "types": [
      {"name": "Pièce", "attributes": [{"name": "Länge", "type": "軸"}]},
      {"name": "軸", "super": "Pièce"},
      {"name": "Pie\u0300ce"}]}],
    "magnitudes": [{"name": "ДЛИНА", "units": ["мм"]}]})");
  // The file name is not ASCII either, and its stem must come back unchanged as the key of the
  // catalog.
  folder_.Write("msg/Catálogo.json", R"({"Trou.Diamètre": "直径 ⌀"})");
  const KnowledgeBaseData data = Load();
  ASSERT_EQ(data.packages.size(), 1u);
  // The expected bytes are spelled out so that the check does not depend on how this source file's
  // own text is encoded; C3 A9 is é in UTF-8.
  EXPECT_EQ(data.packages[0].name, "Paquet_\xC3\xA9");
  ASSERT_EQ(data.packages[0].types.size(), 3u);
  // The literal is split because a hex escape takes in all hex digits that follow, and c and e are
  // hex digits. Without the split, \xA8 and ce would run together into one value too large for a
  // character.
  EXPECT_EQ(data.packages[0].types[0].name, "Pi\xC3\xA8" "ce");
  EXPECT_EQ(data.packages[0].types[0].attributes.at(0).name, "L\xC3\xA4nge");
  EXPECT_EQ(data.packages[0].types[0].attributes.at(0).type, "\xE8\xBB\xB8");
  EXPECT_EQ(data.packages[0].types[1].super, "Pièce");
  // The letter e followed by the combining accent, CC 80. It looks like the first type's name but
  // has other bytes, so the two coexist without a duplicate line.
  EXPECT_EQ(data.packages[0].types[2].name, "Pie\xCC\x80" "ce");
  EXPECT_EQ(data.magnitudes.at(0).units, Lines{"мм"});
  EXPECT_EQ(data.messageCatalogs.at("Catálogo").at("Trou.Diamètre"), "直径 ⌀");

  folder_.Write("knowledge.json", R"({"format": 1, "packages": [{"name": "P", "types": [
      {"name": "軸"}, {"name": "\u8EF8"}]}]})");
  // The name is quoted as the character itself although the second declaration used an escape,
  // since the message is made from the decoded text.
  EXPECT_EQ(Errors(), Lines{R"(knowledge.json: packages[0].types[1].name: duplicate type name "軸" (first at packages[0].types[0]))"});
}

// Checks that references resolve across a large document, and that two mistakes at its very end
// are found with the right paths.
TEST_F(KnowledgeBaseDataTest, LargeBaseResolvesFarReferences) {
  // Each type's super is declared one package later, and the last type repeats the very first name.
  constexpr int kPackages = 20;
  constexpr int kTypesPerPackage = 1000;
  nlohmann::json packages = nlohmann::json::array();
  for (int p = 0; p < kPackages; ++p) {
    nlohmann::json types = nlohmann::json::array();
    for (int t = 0; t < kTypesPerPackage; ++t) {
      // Numbers run on through all packages, so each name is unique: type 7 of package 3 is T3007,
      // and its super is T4007, the same position one package later.
      const int number = p * kTypesPerPackage + t;
      nlohmann::json type{{"name", "T" + std::to_string(number)}};
      // The last package has no successor, so its types get no super; otherwise they would name
      // types that do not exist.
      if (p + 1 < kPackages) type["super"] = "T" + std::to_string(number + kTypesPerPackage);
      types.push_back(std::move(type));
    }
    packages.push_back({{"name", "P" + std::to_string(p)}, {"types", std::move(types)}});
  }
  // Appended after the 1000 regular types, so its index is 1000 in packages[19]. It carries two
  // mistakes to show that a duplicate name does not stop the check of its super.
  packages.back()["types"].push_back({{"name", "T0"}, {"super", "Missing"}});
  folder_.Write("knowledge.json", nlohmann::json{{"format", 1}, {"packages", packages}}.dump());
  // Only these two lines are expected, so the 19000 references to a type declared further on must
  // all have resolved.
  EXPECT_EQ(Errors(), (Lines{
                          R"(knowledge.json: packages[19].types[1000].name: duplicate type name "T0" (first at packages[0].types[0]))",
                          R"(knowledge.json: packages[19].types[1000].super: names no type: "Missing")",
                      }));
}

// Everything the data holds but the links, as JSON, to compare two readings.
nlohmann::json DataAsJson(const KnowledgeBaseData& data) {
  // Entries become arrays of values in a fixed order instead of objects. Both readings pass
  // through this function, so the order only has to be the same for both.
  nlohmann::json packages = nlohmann::json::array();
  for (const auto& package : data.packages) {
    nlohmann::json types = nlohmann::json::array(), signatures = nlohmann::json::array();
    for (const auto& type : package.types) {
      nlohmann::json attributes = nlohmann::json::array();
      for (const auto& attribute : type.attributes)
        attributes.push_back({attribute.name, attribute.type, attribute.visible, attribute.writable});
      // The super name is used only when the flag says there is one, so whatever the field holds
      // otherwise cannot cause a difference.
      types.push_back({type.name, type.hasSuper, type.hasSuper ? type.super : "", type.instantiable, attributes});
    }
    for (const auto& signature : package.signatures)
      signatures.push_back(
          {signature.name, signature.text, signature.kind, signature.arguments, signature.flags, signature.available});
    packages.push_back({package.name, types, signatures});
  }
  nlohmann::json index = nlohmann::json::array(), magnitudes = nlohmann::json::array();
  for (const auto& element : data.index) index.push_back({element.kind, element.repositories});
  for (const auto& magnitude : data.magnitudes) magnitudes.push_back({magnitude.name, magnitude.units});
  return {data.hasInstalled, data.installed, packages, index, magnitudes, data.constants};
}

// Random knowledge bases whose names need every kind of escape (quotes, backslashes, control
// characters, non-ASCII written raw or as \u escapes), written compact or indented, some of
// their keys written with escapes: the first reading takes in each one whose keys are plain,
// and reads the same data as the checker, which reads the same file with a key repeated.
TEST_F(KnowledgeBaseDataTest, FirstReadingReadsWhatTheCheckerReads) {
  // The fixed seed gives the generator the same sequence on each run, so a failing round can be
  // reached again.
  std::mt19937 random(20261226);
  // Whole UTF-8 characters, so that any joining of them stays valid UTF-8, which dump() requires.
  // The backslash followed by u and the brace, colon and comma are there to mislead a reader that
  // does not keep track of strings and escapes.
  const std::vector<std::string> pieces = {"A", "b", "Z9", "_", " ", "\"", "\\", "/", "\t", "\n", "\x01",
                                           "\xC3\xA9", "\xE8\xBB\xB8", "\xF0\x9F\x98\x80", "\\u", "}", ":", ","};
  // Answers a number from 0 to count - 1. The count must be at least 1: for 0 the subtraction
  // would wrap around to the largest size.
  const auto pick = [&random](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
  // Joins between 1 and the given number of pieces, so a name is never empty. The count is drawn
  // once, when the loop starts.
  const auto name = [&](std::size_t most) {
    std::string text;
    for (std::size_t k = 1 + pick(most); k > 0; --k) text += pieces[pick(pieces.size())];
    return text;
  };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Names declared so far in this round, over all packages. References are drawn from it, so
    // they always resolve.
    std::vector<std::string> typeNames;
    nlohmann::json packages = nlohmann::json::array();
    // The count is drawn in the loop's first part; in the condition it would be drawn anew before
    // each pass.
    for (std::size_t p = 0, packageCount = 1 + pick(3); p < packageCount; ++p) {
      nlohmann::json types = nlohmann::json::array(), signatures = nlohmann::json::array();
      for (std::size_t t = 0, typeCount = pick(4); t < typeCount; ++t) {
        // The number after # grows with each type, and no piece contains #, so two names cannot be
        // equal and none can match a standard type name.
        std::string typeName = name(4) + "#" + std::to_string(typeNames.size());  // each name once
        nlohmann::json type{{"name", typeName}};
        // The test for an empty list comes first, so that pick() is never called with 0. In the
        // first type of a round, a super can therefore only be Feature.
        if (pick(2) == 0) type["super"] = typeNames.empty() || pick(3) == 0 ? "Feature" : typeNames[pick(typeNames.size())];
        if (pick(2) == 0) type["instantiable"] = pick(2) == 0;
        nlohmann::json attributes = nlohmann::json::array();
        for (std::size_t a = 0, attributeCount = pick(4); a < attributeCount; ++a) {
          nlohmann::json attribute{{"name", name(3)}, {"type", typeNames.empty() || pick(2) == 0 ? "Real" : typeNames[pick(typeNames.size())]}};
          // Written in about half of the cases, so both the stated value and the default pass
          // through the two readings.
          if (pick(2) == 0) attribute["visible"] = pick(2) == 0;
          attributes.push_back(std::move(attribute));
        }
        // An empty list is sometimes written and sometimes left out, since both spellings must
        // lead to the same data.
        if (!attributes.empty() || pick(2) == 0) type["attributes"] = std::move(attributes);
        // Added only after the type's own references were drawn, so a type refers to earlier types
        // and not to itself. The JSON object already holds its own copy of the name, which makes
        // the move harmless.
        typeNames.push_back(std::move(typeName));
        types.push_back(std::move(type));
      }
      // Kinds range from 1 to 3 and flags over the whole accepted range from 0 to 255, so that
      // every generated signature is valid.
      for (std::size_t s = 0, signatureCount = pick(3); s < signatureCount; ++s)
        signatures.push_back({{"name", name(3)}, {"text", name(8)}, {"kind", 1 + static_cast<int>(pick(3))},
                              {"arguments", nlohmann::json::array({"Length", typeNames.empty() ? "Real" : typeNames[pick(typeNames.size())]})},
                              {"flags", static_cast<int>(pick(256))}, {"available", pick(2) == 0}});
      packages.push_back({{"name", name(3) + "#" + std::to_string(p)}, {"types", types}, {"signatures", signatures}});
    }
    // The names in installed and repositories are random and match no package, which the format
    // allows. The magnitude always has a name, which the replacement of a key further down relies
    // on.
    const nlohmann::json knowledge{{"format", 1},
                                   {"installed", {name(3)}},
                                   {"packages", packages},
                                   {"index", {{{"kind", 1}, {"repositories", {name(3)}}}}},
                                   {"magnitudes", {{{"name", name(3)}, {"units", {name(2), ""}}}}},
                                   {"constants", {name(3)}}};
    std::string text = knowledge.dump(pick(2) == 0 ? -1 : 2, ' ', pick(2) == 0);
    const bool escapedKey = pick(4) == 0;
    // Six characters, the word and its quotes, give way to a spelling that decodes to the same
    // key. Quotes inside values are written with a backslash and no piece spells the word, so the
    // match is a key. Keys are dumped in sorted order, so it is the one in magnitudes, which comes
    // before packages.
    if (escapedKey) text.replace(text.find("\"name\""), 6, "\"n\\u0061me\"");

    folder_.Write("knowledge.json", text);
    const KnowledgeBaseData first = Load();
    // The flag tells which reading produced the data: it is set when the first reading took the
    // document in, and stays unset when an escaped key left it to the checker.
    EXPECT_EQ(first.links.made, !escapedKey);
    // Puts a second format field in front and drops the original opening brace. Both fields hold
    // 1, so the repetition changes the way the file is read but not its meaning.
    folder_.Write("knowledge.json", "{\"format\": 1, " + text.substr(1));
    const KnowledgeBaseData checked = Load();
    // If the first reading had taken this document too, the comparison below would only compare it
    // with itself, so the test stops here in that case.
    ASSERT_FALSE(checked.links.made);
    // In rounds with an escaped key both sides come from the checker, and the comparison then
    // shows that the escaped key was understood as name. The document is printed on failure, as it
    // exists nowhere else.
    EXPECT_EQ(DataAsJson(first), DataAsJson(checked)) << text;
  }
}

}  // namespace
