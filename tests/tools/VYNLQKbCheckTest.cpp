// The warnings of `vynlq-kb check`: what loads but is probably a mistake, one class a case.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "VYNTestSupport.h"
#include "VYNToolRun.h"

namespace {

// Catalogs that leave nothing to warn about: package P has a display name, the Units and
// Constants dictionaries have theirs. A case replaces or removes (text "") some of them.
const std::map<std::string, std::string> kQuietCatalogs = {
    {"msg/VYNPackageP.json", R"j({"PackageName": "P shown"})j"},
    {"msg/VYNLQEWizardDescription.json", R"j({"Functions": "Functions", "Units": "Units", "Constants": "Constants"})j"},
};

// Both parameters are pasted in as raw JSON, so several types or signatures are passed already
// joined by commas. The package is always called "P", which ties it to msg/VYNPackageP.json among
// the quiet catalogs.
std::string package(const std::string& types, const std::string& signatures = "") {
  return R"j({"name": "P", "types": [)j" + types + R"j(], "signatures": [)j" + signatures + "]}";
}

// The rest is pasted straight behind the packages array and must therefore begin with its own
// comma, as in , "constants": ["PI"]. Left empty, it gives a knowledge base of packages alone.
std::string knowledge(const std::string& packages, const std::string& rest = "") {
  return R"j({"format": 1, "packages": [)j" + packages + "]" + rest + "}";
}

// Kinds 1 and 3 are functions, and 2 is a method whose first argument names its object's type.
// Functions repeat by their text, methods by object type and name, so "Shape.Grow(by: Real)"
// repeats "Shape.Grow()" while "Solid.Grow()" does not. The flags 64 and 128 both count as listed
// in the cases below, 0 does not.
std::string signature(const std::string& name, const std::string& text, int kind, const std::string& arguments,
                      int flags = 64) {
  // Name and text are not escaped here, so a caller can pass a JSON escape: the C++ literal
  // "T\\nU" arrives as T\nU in the file and is read as a name with a line break.
  return R"j({"name": ")j" + name + R"j(", "text": ")j" + text + R"j(", "kind": )j" + std::to_string(kind) +
         R"j(, "arguments": [)j" + arguments + R"j(], "flags": )j" + std::to_string(flags) + R"j(, "available": true})j";
}

// One knowledge base with the changes to its catalogs and the exact standard error expected from
// check. An empty expectation means that there is nothing to warn about, and then the strict run
// must succeed too.
struct Case {
  const char* name;
  std::string knowledge;
  std::map<std::string, std::string> catalogs;  // over kQuietCatalogs; "" removes one
  std::string warnings;
};

// Each case is run three times on the same folder: check must print exactly the expected warnings
// and still succeed, check --strict must print the same and fail if there are any, and dump must
// work without mentioning them. Comparing the whole text also fixes the order of the warnings and
// catches one too many.
TEST(KbCheckWarnings, EachClassIsOneLineAndChangesNothingThatLoads) {
  // Most cases use this single type, whose super-type gives no warning, so that only the part
  // under test can produce one.
  const std::string shape = R"j({"name": "Shape", "super": "Feature"})j";
  // In the first loop case A leads to B, B to C and C back to A, so the warning falls on C, whose
  // link closes the ring. D only hangs on that ring and gets none, while X is a ring of one. In
  // the case of missing names, two magnitudes are declared but the warning counts 1, because RATIO
  // has no units and would not be shown anyway.
  const std::vector<Case> cases = {
      {"nothing to warn about",
       knowledge(package(shape, signature("area", "area(s: Shape): Real", 1, R"j("Shape")j") + ", " +
                                    signature("Grow", "Shape.Grow()", 2, R"j("Shape")j")),
                 R"j(, "index": [{"kind": 1, "repositories": ["P", "Scripts.VYNGScript"]}], "installed": ["P"],
                     "magnitudes": [{"name": "LENGTH", "units": ["mm", "m"]}], "constants": ["PI"])j"),
       {},
       ""},
      {"super-type loops",
       knowledge(package(R"j({"name": "A", "super": "B"}, {"name": "B", "super": "C"}, {"name": "C", "super": "A"},
                            {"name": "D", "super": "A"}, {"name": "X", "super": "X"})j")),
       {},
       "knowledge.json: packages[0].types[2].super: warning: the super-type chain loops (A -> B -> C -> A): \"C\" loses "
       "its base type\n"
       "knowledge.json: packages[0].types[4].super: warning: the super-type chain loops (X -> X): \"X\" loses its base "
       "type\n"},
      // A repeated key leaves the file to the checker's reading, which links super-types by name.
      {"super-type loops, a key repeated",
       R"j({"format": 1, "format": 1, "packages": [)j" +
           package(R"j({"name": "A", "super": "B"}, {"name": "B", "super": "A"}, {"name": "D", "super": "A"})j") + "]}",
       {},
       "knowledge.json: (root): warning: key \"format\" repeated at line 1 (first at line 1): only one of them is read\n"
       "knowledge.json: packages[0].types[1].super: warning: the super-type chain loops (A -> B -> A): \"B\" loses "
       "its base type\n"},
      {"repeated attribute",
       knowledge(package(R"j({"name": "Shape", "super": "Feature", "attributes": [
           {"name": "Size", "type": "Real"}, {"name": "Color", "type": "String"}, {"name": "Size", "type": "Length"}]})j")),
       {},
       "knowledge.json: packages[0].types[0].attributes[2].name: warning: attribute \"Size\" repeated (first at "
       "packages[0].types[0].attributes[0]): only the first is shown\n"},
      {"names quoted on one line",
       knowledge(package(R"j({"name": "Shape", "super": "Feature", "attributes": [
           {"name": "a\n\"b\"\u001b", "type": "Real"}, {"name": "a\n\"b\"\u001b", "type": "Real"}]})j")),
       {},
       "knowledge.json: packages[0].types[0].attributes[1].name: warning: attribute \"a\\n\\\"b\\\"\\e\" repeated "
       "(first at packages[0].types[0].attributes[0]): only the first is shown\n"},
      {"repeated function, listed ones only",
       knowledge(package(shape, signature("f", "f(x: Real): Real", 1, R"j("Real")j") + ", " +
                                    signature("f", "f(x: Real): Real", 3, R"j("Real")j", 0) + ", " +
                                    signature("f", "f(x: Real): Real", 3, R"j("Real")j", 128))),
       {},
       "knowledge.json: packages[0].signatures[2].text: warning: function \"f(x: Real): Real\" repeated (first at "
       "packages[0].signatures[0]): only the first is listed\n"},
      {"repeated method of one type",
       knowledge(package(shape + R"j(, {"name": "Solid", "super": "Shape"})j",
                         signature("Grow", "Shape.Grow()", 2, R"j("Shape")j") + ", " +
                             signature("Grow", "Solid.Grow()", 2, R"j("Solid")j") + ", " +
                             signature("Grow", "Shape.Grow(by: Real)", 2, R"j("Shape", "Real")j"))),
       {},
       "knowledge.json: packages[0].signatures[2].name: warning: method \"Grow\" of \"Shape\" repeated (first at "
       "packages[0].signatures[0]): only the first is listed\n"},
      // A method's key is its object's type and its name joined by a line break, so that the
      // two below have one key.
      {"repeated method, a line break inside the names",
       knowledge(package(R"j({"name": "S\nT", "super": "Feature"}, {"name": "S", "super": "Feature"})j",
                         signature("U", "S.U()", 2, R"j("S\nT")j") + ", " + signature("T\\nU", "S.TU()", 2, R"j("S")j"))),
       {},
       "knowledge.json: packages[0].signatures[1].name: warning: method \"T\\nU\" of \"S\" repeated (first at "
       "packages[0].signatures[0]): only the first is listed\n"},
      {"repeated magnitude, unit and constant",
       knowledge(package(shape), R"j(, "magnitudes": [{"name": "LENGTH", "units": ["mm", "", "mm"]},
                                    {"name": "LENGTH", "units": ["m"]}], "constants": ["PI", "E", "PI"])j"),
       {},
       "knowledge.json: magnitudes[0].units[2]: warning: unit \"mm\" repeated (first at magnitudes[0].units[0]): only "
       "the first is shown\n"
       "knowledge.json: magnitudes[1].name: warning: magnitude \"LENGTH\" repeated (first at magnitudes[0]): its units "
       "join the first one's\n"
       "knowledge.json: constants[2]: warning: constant \"PI\" repeated (first at constants[0]): only the first is "
       "shown\n"},
      {"unknown signature kind",
       knowledge(package(shape, signature("check", "check(x: Real)", 4, R"j("Real")j"))),
       {},
       "knowledge.json: packages[0].signatures[0].kind: warning: unknown signature kind 4: only 1 and 3 (functions) "
       "and 2 (methods) are listed\n"},
      {"method without its object",
       knowledge(package(shape, signature("Update", "Update()", 2, ""))),
       {},
       "knowledge.json: packages[0].signatures[0].arguments: warning: method \"Update\" has no argument naming its "
       "object (the first): it is listed nowhere\n"},
      {"index kind and names",
       knowledge(package(shape), R"j(, "index": [{"kind": 3, "repositories": ["P"]},
                                   {"kind": 1, "repositories": ["Q", "Tools.VYNGScript"]}], "installed": ["P", "R"])j"),
       {},
       "knowledge.json: index[0].kind: warning: index kind 3 is read by no dictionary (1: packages of types, 2: "
       "packages of functions)\n"
       "knowledge.json: index[1].repositories[0]: warning: \"Q\" names no package\n"
       "knowledge.json: installed[1]: warning: \"R\" names no package\n"},
      {"no display name: no catalog",
       knowledge(package(shape)),
       {{"msg/VYNPackageP.json", ""}},
       "knowledge.json: packages[0].name: warning: package \"P\" has no display name (neither msg/P.json nor "
       "msg/VYNPackageP.json is found): it is shown as \"P\"\n"},
      {"no display name: the catalog named after the package hides the other",
       knowledge(package(shape)),
       {{"msg/P.json", R"j({"Shape.Comment": "A shape"})j"}},
       "knowledge.json: packages[0].name: warning: package \"P\" has no display name (msg/P.json gives no "
       "\"PackageName\"): it is shown as \"P\"\n"},
      {"units and constants without their names",
       knowledge(package(shape), R"j(, "magnitudes": [{"name": "LENGTH", "units": ["mm"]}, {"name": "RATIO", "units": []}],
                                    "constants": ["PI", "E"])j"),
       {{"msg/VYNLQEWizardDescription.json", R"j({"Functions": "Functions", "Units": ""})j"}},
       "msg/VYNLQEWizardDescription.json: \"Units\": warning: missing or empty, so the Units dictionary and its 1 "
       "magnitudes are not shown\n"
       "msg/VYNLQEWizardDescription.json: \"Constants\": warning: missing or empty, so the Constants dictionary and its "
       "2 constants are not shown\n"},
      {"no wizard catalog, nothing to lose",
       knowledge(package(shape)),
       {{"msg/VYNLQEWizardDescription.json", ""}},
       ""},
      {"no wizard catalog",
       knowledge(package(shape), R"j(, "constants": ["PI"])j"),
       {{"msg/VYNLQEWizardDescription.json", ""}},
       "msg/VYNLQEWizardDescription.json: \"Constants\": warning: no such catalog, so the Constants dictionary and its "
       "1 constants are not shown\n"},
      {"package named like a system dictionary",
       knowledge(package(shape) + R"j(, {"name": "Units", "types": []}, {"name": "DefaultPackage", "types": []})j"),
       {{"msg/VYNPackageUnits.json", R"j({"PackageName": "U"})j"},
        {"msg/VYNPackageDefaultPackage.json", R"j({"PackageName": "D"})j"}},
       "knowledge.json: packages[1].name: warning: package \"Units\" is named like the system dictionary \"Units\": "
       "what it declares merges into that dictionary\n"
       "knowledge.json: packages[2].name: warning: package \"DefaultPackage\" is named like the system dictionary "
       "\"DefaultPackage\": what it declares merges into that dictionary\n"},
      {"package shown like a system dictionary",
       knowledge(package(shape) + R"j(, {"name": "Q", "types": []}, {"name": "R", "types": []})j"),
       {{"msg/VYNPackageP.json", R"j({"PackageName": "Quantities"})j"},
        {"msg/VYNPackageQ.json", R"j({"PackageName": "Functions"})j"},
        {"msg/VYNPackageR.json", R"j({"PackageName": "R shown"})j"},
        {"msg/VYNLQEWizardDescription.json", R"j({"Units": "Quantities", "Constants": "Constants"})j"}},
       "knowledge.json: packages[0].name: warning: package \"P\" is shown as \"Quantities\", the name of the system "
       "dictionary \"Units\": the two share one dictionary\n"
       "knowledge.json: packages[1].name: warning: package \"Q\" is shown as \"Functions\", the name of the system "
       "dictionary \"Functions\": the two share one dictionary\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps the catalogs of one case from answering for the next.
    const vyntest::TempDir folder;
    folder.Write("knowledge.json", c.knowledge);
    // The quiet set is copied, so the changes of one case do not reach the others.
    std::map<std::string, std::string> catalogs = kQuietCatalogs;
    // Assignment by key replaces a quiet catalog of the same path and adds a new path beside the
    // others. The case with msg/P.json relies on this: msg/VYNPackageP.json stays in place and is
    // hidden by it.
    for (const auto& [file, text] : c.catalogs) catalogs[file] = text;
    // An empty text means that the file is not written at all, which is how a case removes a
    // catalog. An empty file would instead be a catalog that does not parse.
    for (const auto& [file, text] : catalogs)
      if (!text.empty()) folder.Write(file, text);
    const std::string dir = folder.Path().string();

    const vyntest::ProgramRun check = vyntest::RunProgram("vynlq-kb", {"check", dir});
    // Warnings go to standard error while the status stays 0, because the knowledge base still
    // loads.
    EXPECT_EQ(check.err, c.warnings);
    EXPECT_EQ(check.exitCode, 0);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the output begins with "ok: ".
    EXPECT_EQ(check.out.rfind("ok: ", 0), 0u) << check.out;

    const vyntest::ProgramRun strict = vyntest::RunProgram("vynlq-kb", {"check", dir, "--strict"});
    EXPECT_EQ(strict.err, c.warnings);
    // Only the strict run lets warnings decide the status, and a knowledge base without any must
    // pass it as well.
    EXPECT_EQ(strict.exitCode, c.warnings.empty() ? 0 : 1);
    // With warnings the strict run prints no ok line. Without them it must print the same line as
    // the plain check, counts included.
    EXPECT_EQ(strict.out, c.warnings.empty() ? check.out : "");

    // What loads does not depend on the warnings: the other subcommands say nothing of them.
    const vyntest::ProgramRun dump = vyntest::RunProgram("vynlq-kb", {"dump", dir});
    // A warning describes what is lost or merged and never stops the loading, so dump succeeds
    // even for loops, repeated keys and unknown kinds.
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_EQ(dump.err, "");
  }
}

// No catalogs are written here, so standard error may hold warnings about missing names. The test
// looks only at the status and the ok line.
TEST(KbCheckWarnings, OkLineCountsWhatTheKnowledgeBaseDeclares) {
  const vyntest::TempDir folder;
  // The types are Shape and Kind. Of the four signatures, f of kind 1 and g of kind 3 are
  // functions and Grow of kind 2 is the method. The last, h, has kind 7 and counts only in the
  // total, so 2 and 1 do not add up to 4. LENGTH brings both units, and RATIO counts as a
  // magnitude although it has none.
  folder.Write("knowledge.json",
               knowledge(package(R"j({"name": "Shape", "super": "Feature"}, {"name": "Kind"})j",
                                 signature("f", "f()", 1, "") + ", " + signature("g", "g(x: Real, ...)", 3, R"j("Real")j") +
                                     ", " + signature("Grow", "Shape.Grow()", 2, R"j("Shape")j") + ", " +
                                     signature("h", "h()", 7, "", 0)),
                         R"j(, "magnitudes": [{"name": "LENGTH", "units": ["mm", "m"]}, {"name": "RATIO", "units": []}],
                             "constants": ["PI", "E", "G"])j"));
  const vyntest::ProgramRun run = vyntest::RunProgram("vynlq-kb", {"check", folder.Path().string()});
  EXPECT_EQ(run.exitCode, 0);
  // The whole output is compared, so the line must be the only one and must keep its plural words
  // even for a count of 1.
  EXPECT_EQ(run.out,
            "ok: 1 packages, 2 types, 4 signatures (2 functions, 1 methods), 2 magnitudes, 2 units, 3 constants\n");
}

}  // namespace
