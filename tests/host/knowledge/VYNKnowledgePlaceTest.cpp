// Finding the place that a loader's error line names: line and column in the file.
#include "VYNKnowledgePlace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "VYNKnowledgeBaseData.h"
#include "VYNTestSupport.h"

namespace {

using vynkb::FindJsonPlace;
using vynkb::LocateProblem;

// One lookup: the path is written as the loader writes it, and the expected line and column both
// count from 1.
struct PlaceCase {
  const char* what;
  const char* text;
  const char* path;
  int line;
  int column;
};

TEST(KnowledgePlace, FindsTheMemberOrElementThatAPathNames) {
  // The third line carries a string with a comma and a bracket in it, and the fourth has two-byte
  // letters, so a search that splits on raw characters or counts bytes goes wrong here.
  const char* file =
      "{\n"
      "  \"packages\": [\n"
      "    {\"name\": \"A\", \"types\": [{\"name\": \"T\"}, {\"name\": \"U\", \"super\": \"X\", \"note\": [1, \"s,]\", {}]}]},\n"
      "    {\"name\": \"Épée\",\n"
      "     \"types\": []}\n"
      "  ],\n"
      "  \"constants\": [\"a\", \"b\"]\n"
      "}\n";
  const std::vector<PlaceCase> cases = {
      {"the root", file, "(root)", 1, 1},
      {"a member of the root", file, "packages", 2, 3},
      {"an element", file, "packages[0]", 3, 5},
      {"a member after strings holding commas and brackets", file, "packages[0].types[1].super", 3, 58},
      {"a column counts characters, not bytes", "{\"é\": 1, \"b\": 2}", "b", 1, 10},
      {"an element of the second object", file, "packages[1].types", 5, 6},
      {"a string element", file, "constants[1]", 7, 22},
      {"an element past the end gives the array's place", file, "constants[5]", 7, 3},
      {"a member that is not there gives the object's element", file, "packages[1].super", 4, 5},
      {"a repeated name means the last one", "{\"a\": 1,\n \"a\": 2}", "a", 2, 2},
      {"a catalog key, quoted as the loader quotes it", "{\"x\": 1,\n  \"Say \\\"hi\\\"\": 2}", "\"Say \\\"hi\\\"\"", 2, 3},
      {"a path into a value that is no container stops there", file, "constants[0].name", 7, 17},
      {"a text cut short gives what was found", "{\"a\": [1, 2", "a[1]", 1, 11},
  };
  for (const PlaceCase& c : cases) {
    // Both start at -1, which no place can have, so a lookup that answers true without setting
    // them is noticed.
    int line = -1;
    int column = -1;
    EXPECT_TRUE(FindJsonPlace(c.text, c.path, line, column)) << c.what;
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(column, c.column) << c.what;
  }
  int line = -1;
  int column = -1;
  // A text of blanks has no root value to fall back on, so here the answer is false.
  EXPECT_FALSE(FindJsonPlace("  \n ", "a", line, column));
  // Deep nesting is walked without recursion.
  const std::string deep = "{\"a\": " + std::string(200000, '[') + std::string(200000, ']') + ", \"b\": 1}";
  // The opening part up to the first bracket is 6 characters, the brackets are 400,000 and the
  // comma and blank are 2, so "b" begins at column 400,009.
  EXPECT_TRUE(FindJsonPlace(deep, "b", line, column));
  EXPECT_EQ(column, 400009);
}

// Every line the loader writes for a broken knowledge base names a place that is found.
TEST(KnowledgePlace, EveryErrorOfTheLoaderGetsALineAndAColumn) {
  vyntest::TempDir folder;
  // Mistakes are spread over three files: a super-type that does not exist, a number as a type
  // name, a number as a message text and a resource file that is cut short.
  folder.Write("knowledge.json",
               "{\n"
               "  \"packages\": [\n"
               "    {\"name\": \"P\", \"types\": [\n"
               "      {\"name\": \"Shape\"},\n"
               "      {\"name\": \"Hole\", \"super\": \"Shaft\"},\n"
               "      {\"name\": 7}\n"
               "    ]}\n"
               "  ]\n"
               "}\n");
  folder.Write("msg/P.json", "{\"PackageName\": 3}");
  folder.Write("rsc/Bad.json", "{\"a\": ");
  vynkb::KnowledgeBaseData data;
  std::vector<std::string> errors;
  ASSERT_FALSE(vynkb::LoadKnowledgeBaseData(folder.Path(), data, errors));
  // At least one line is due for each of the four mistakes, so a loader that stops at the first
  // one fails here.
  ASSERT_GE(errors.size(), 4u);
  for (const std::string& error : errors) {
    const vynkb::ProblemPlace place = LocateProblem(folder.Path(), error);
    EXPECT_GT(place.line, 0) << error;
    EXPECT_GT(place.column, 0) << error;
    EXPECT_FALSE(place.warning) << error;
    // Joining the parts again must give the line unchanged, which shows that nothing is lost in
    // the split. This holds only for errors, since a warning loses its "warning: " mark.
    EXPECT_EQ(place.file + ": " + place.place + ": " + place.what, error);
  }
  const vynkb::ProblemPlace super = LocateProblem(folder.Path(), "knowledge.json: packages[0].types[1].super: names no type: \"Shaft\"");
  EXPECT_EQ(super.line, 5);
  EXPECT_EQ(super.column, 24);
  EXPECT_EQ(super.what, "names no type: \"Shaft\"");

  // The mark moves from the text into the flag, so what remains is just "odd".
  const vynkb::ProblemPlace warning = LocateProblem(folder.Path(), "knowledge.json: packages[0].types[0]: warning: odd");
  EXPECT_TRUE(warning.warning);
  EXPECT_EQ(warning.what, "odd");
  EXPECT_EQ(warning.line, 4);
  const vynkb::ProblemPlace key = LocateProblem(folder.Path(), "msg/P.json: \"PackageName\": must be a string");
  EXPECT_EQ(key.place, "\"PackageName\"");
  EXPECT_EQ(key.column, 2);
  // Lines of no file, of a file that is gone, and of no known form keep what they say.
  const vynkb::ProblemPlace none = LocateProblem(folder.Path(), ".: (root): no such folder");
  EXPECT_EQ(none.line, 0);
  EXPECT_EQ(none.what, "no such folder");
  EXPECT_EQ(LocateProblem(folder.Path(), "msg/Gone.json: (root): cannot be read").line, 0);
  EXPECT_EQ(LocateProblem(folder.Path(), "../outside.json: (root): x").line, 0);
  EXPECT_EQ(LocateProblem(folder.Path(), "plain words").what, "plain words");
}

// One locator for many lines remembers the containers it walked and the lines it counted:
// in any order, with places repeated, missing or cut short, and across a file long enough to
// hold many counted stretches, it finds what each line alone finds.
TEST(KnowledgePlace, OneLocatorForManyLinesFindsWhatEachLineFindsAlone) {
  vyntest::TempDir folder;
  // The opening takes the first line and each package one more, so package p stands on line p + 2.
  std::string file = "{\"packages\": [\n";
  for (int p = 0; p < 1200; ++p) {
    file += std::string(p ? ",\n" : "") + "  {\"name\": \"Pé" + std::to_string(p) + "\", \"types\": [";
    for (int t = 0; t < 6; ++t)
      file += std::string(t ? ", " : "") + "{\"name\": \"T" + std::to_string(t) + "\", \"super\": \"S\", \"super\": \"Ü\"}";
    file += "]}";
  }
  file += "\n], \"constants\": [\"a\", ";  // cut short: the last element is not there
  folder.Write("knowledge.json", file);
  folder.Write("msg/P.json", "{\"a\": 1,\n \"Say \\\"hi\\\"\": 2, \"a\": 3}");
  ASSERT_GT(file.size(), 3u << 16);

  std::vector<std::string> lines;
  for (int p = 0; p < 1202; p += 37) {
    // The type index runs up to 7 while a package has only six types: package 111 asks for
    // types[7], which is missing, and package 37 for types[5], which is there.
    lines.push_back("knowledge.json: packages[" + std::to_string(p) + "].types[" + std::to_string(p % 8) + "].super: warning: w");
    lines.push_back("knowledge.json: packages[" + std::to_string(p) + "].name: e");
  }
  for (const char* line : {"knowledge.json: constants[0]: e", "knowledge.json: constants[1]: e", "knowledge.json: (root): e",
                           "knowledge.json: packages[7].none.deeper: e", "msg/P.json: \"a\": e", "msg/P.json: \"Say \\\"hi\\\"\": e",
                           "msg/P.json: \"b\": e", "msg/Gone.json: \"a\": e", "plain words"})
    lines.push_back(line);
  // The fixed seed keeps the order the same from run to run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::string> shuffled = lines;
  shuffled.insert(shuffled.end(), lines.begin(), lines.end());
  std::shuffle(shuffled.begin(), shuffled.end(), random);

  std::map<std::string, vynkb::ProblemPlace> alone;
  // The reference answers: each line is located by a separate call, apart from the shared locator
  // tested below.
  for (const std::string& line : lines) alone[line] = LocateProblem(folder.Path(), line);
  vynkb::ProblemLocator locator(folder.Path());
  for (const std::string& line : shuffled) {
    const vynkb::ProblemPlace many = locator.Locate(line);
    const vynkb::ProblemPlace& one = alone[line];
    EXPECT_EQ(many.file, one.file) << line;
    EXPECT_EQ(many.place, one.place) << line;
    EXPECT_EQ(many.what, one.what) << line;
    EXPECT_EQ(many.line, one.line) << line;
    EXPECT_EQ(many.column, one.column) << line;
  }
  // Spot checks of what alone finds: the last of a repeated member, a line far into the file.
  const vynkb::ProblemPlace last = locator.Locate("knowledge.json: packages[1199].types[5].super: e");
  EXPECT_EQ(last.line, 1201);
  // The match begins at the line break, so adding 1 moves to the first character of the package's
  // own line.
  const std::size_t lineStart = file.rfind("\n  {\"name\": \"Pé1199") + 1;
  // The inner search finds the bracket that closes the packages; searching back from there gives
  // the second "super" of the last type, the one that counts.
  const std::size_t superAt = file.rfind("\"super\"", file.rfind("\n]"));
  const std::string before = file.substr(lineStart, superAt - lineStart);
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so leaving them out counts characters.
  const auto characters = std::count_if(before.begin(), before.end(), [](char c) { return (c & 0xC0) != 0x80; });
  EXPECT_EQ(last.column, characters + 1);  // "é" and "Ü" are one character of two bytes each
  EXPECT_EQ(locator.Locate("msg/P.json: \"a\": e").line, 2);
}

}  // namespace
