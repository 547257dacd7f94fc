// vynlq-kb complete, lint and resolve, run as a program on the bundled sample knowledge base:
// their lines and JSON, their statuses, and their errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "VYNTestSupport.h"

namespace {

// Each call starts a process of its own, so a test can judge the tool only by its exit code,
// standard output and error output.
vyntest::ProgramRun Kb(const std::vector<std::string>& arguments) { return vyntest::RunProgram("vynlq-kb", arguments); }

const std::string kSample = (vyntest::SourceDir() / "kb").string();

TEST(KbCompleteCommand, ListsHolesMembersAfterHoleOwnFirst) {
  // "Result = Hole." is 14 characters long, so caret 14 stands just after the dot, where no letter
  // of a member name has been typed yet.
  const vyntest::ProgramRun answer = Kb({"complete", kSample, "--formula", "Result = Hole.", "--caret", "14"});
  ASSERT_EQ(answer.exitCode, 0) << answer.err;
  const std::string out = answer.out;
  // The last field is empty for a member of Hole itself; for Volume below it reads Solid, the type
  // it is inherited from.
  EXPECT_EQ(out.substr(0, out.find('\n')), "attribute\tBottom\tHoleBottom\tBottom\t");
  EXPECT_NE(out.find("method\tSetDiameter\tHole->SetDiameter(d: Length)\tSetDiameter()\t\n"), std::string::npos);
  EXPECT_NE(out.find("attribute\tVolume\tReal\tVolume\tSolid\n"), std::string::npos);
  // Nothing from unrelated types.
  EXPECT_EQ(out.find("AngleConstraint"), std::string::npos);
  // The tabs on both sides tie the search to a whole field, so a longer name that merely contains
  // Sector would not fail the test.
  EXPECT_EQ(out.find("\tSector\t"), std::string::npos);

  // Without --caret the end of the formula counts: the text has 17 characters, and the range from
  // 14 to 17 covers the typed "Dia".
  const vyntest::ProgramRun json = Kb({"complete", kSample, "--formula", "Result = Hole.Dia", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const nlohmann::json list = nlohmann::json::parse(json.out);
  EXPECT_EQ(list["start"], 14);
  EXPECT_EQ(list["end"], 17);
  EXPECT_EQ(list["objectType"], "Hole");
  // Stops the test on an empty list, because indexing a const JSON array past its end is
  // undefined.
  ASSERT_FALSE(list["candidates"].empty());
  EXPECT_EQ(list["candidates"][0]["label"], "Diameter");
  EXPECT_EQ(list["candidates"][0]["kind"], "attribute");
  EXPECT_EQ(list["candidates"][0]["detail"], "Length");
  EXPECT_EQ(list["candidates"][0]["helpId"], "kb_partdesign_hole_diameter");
}

TEST(KbLintCommand, OneLinePerWarningAndStrictFails) {
  const vyntest::TempDir folder;
  // Columns count from 1: in the second line `Diamter` begins at column 10 and `Ofset` at column
  // 33. The second mistake is looked up in Plane, the type of Hole.Support, and not in Hole.
  folder.Write("a.vynlq", "x = 1\ny = Hole.Diamter + Hole.Support.Ofset\n");
  // Nothing here may be warned about: `param` is not a known type, so its member cannot be judged.
  // The exact output expected for both files, and the strict run on this one, depend on that.
  folder.Write("b.vynlq", "z = Hole.Diameter + param.whatever\n");
  const std::string a = (folder.Path() / "a.vynlq").string();
  const std::string b = (folder.Path() / "b.vynlq").string();
  const vyntest::ProgramRun files = Kb({"lint", kSample, a, b});
  EXPECT_EQ(files.exitCode, 0) << files.err;
  EXPECT_EQ(files.out, a + ":2:10: warning: `Hole` has no member `Diamter`; did you mean `Diameter`?\n" + a +
                           ":2:33: warning: `Plane` has no member `Ofset`; did you mean `Offset`?\n");
  // The same warnings that leave the status at 0 above make it 1 under --strict.
  EXPECT_EQ(Kb({"lint", kSample, "--strict", a}).exitCode, 1);
  EXPECT_EQ(Kb({"lint", kSample, "--strict", b}).exitCode, 0);
  const vyntest::ProgramRun formula = Kb({"lint", kSample, "--formula", "Hole->SetDiamter(1)"});
  EXPECT_EQ(formula.out, "<formula>:1:7: warning: `Hole` has no member `SetDiamter`; did you mean `SetDiameter`?\n");

  // Status 2 stands for a command line that makes no sense, status 1 for an input that cannot be
  // read.
  struct Failure {
    std::vector<std::string> arguments;
    int status;
    const char* error;
  };
  const Failure failures[] = {
      {{"lint", kSample}, 2, "lint: give either formula files or --formula\n"},
      {{"lint", kSample, a, "--formula", "x"}, 2, "lint: give either formula files or --formula\n"},
      {{"lint", kSample, (folder.Path() / "none.vynlq").string()}, 1, "none.vynlq: cannot be read\n"},
      {{"lint", "/no/such", "--formula", "x"}, 1, "/no/such: no such folder\n"},
      {{"complete", "/no/such", "--formula", "x"}, 1, "/no/such: no such folder\n"},
  };
  for (const Failure& failure : failures) {
    const vyntest::ProgramRun run = Kb(failure.arguments);
    EXPECT_EQ(run.exitCode, failure.status) << failure.arguments.back();
    // Only the end is compared, because the message for the missing formula file has the path of
    // the temporary folder in front of its name.
    EXPECT_TRUE(run.err.ends_with(failure.error)) << run.err;
  }
}

TEST(KbResolveCommand, PrintsEachNameOfThePath) {
  // Caret 28 falls right after "Nope", so " + 1" plays no part. Each name is looked up in the type
  // of the one before: Hole gives Support, a Plane, and Plane gives Offset. Nope is then unknown,
  // which makes 3 of 4.
  const vyntest::ProgramRun answer = Kb({"resolve", kSample, "--formula", "x = Hole.Support.Offset.Nope + 1", "--caret", "28"});
  ASSERT_EQ(answer.exitCode, 0) << answer.err;
  EXPECT_EQ(answer.out,
            "resolved 3 of 4\n"
            "type\tHole\tSolid\tPart Design\tHole\t\n"
            "attribute\tSupport\tPlane\tPart Design\tHole\tSupport\n"
            "attribute\tOffset\tLength\tMechanical Design\tPlane\tOffset\n"
            "unresolved\tNope\t\n");
  // A caret out of range counts as the end; an empty formula resolves nothing.
  EXPECT_EQ(Kb({"resolve", kSample, "--formula", "Hole", "--caret", "99"}).out,
            "resolved 1 of 1\ntype\tHole\tSolid\tPart Design\tHole\t\n");
  EXPECT_EQ(Kb({"resolve", kSample, "--formula", ""}).out, "resolved 0 of 0\n");
}

}  // namespace
