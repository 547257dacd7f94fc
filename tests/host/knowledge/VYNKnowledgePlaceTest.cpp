// Finding the place that a loader's error line names: line and column in the file.
#include "VYNKnowledgePlace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYNKnowledgeBaseData.h"
#include "VYNTestSupport.h"

namespace {

using vynkb::FindJsonPlace;
using vynkb::LocateProblem;

struct PlaceCase {
  const char* what;
  const char* text;
  const char* path;
  int line;
  int column;
};

TEST(KnowledgePlace, FindsTheMemberOrElementThatAPathNames) {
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
    int line = -1;
    int column = -1;
    EXPECT_TRUE(FindJsonPlace(c.text, c.path, line, column)) << c.what;
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(column, c.column) << c.what;
  }
  int line = -1;
  int column = -1;
  EXPECT_FALSE(FindJsonPlace("  \n ", "a", line, column));
  // Deep nesting is walked without recursion.
  const std::string deep = "{\"a\": " + std::string(200000, '[') + std::string(200000, ']') + ", \"b\": 1}";
  EXPECT_TRUE(FindJsonPlace(deep, "b", line, column));
  EXPECT_EQ(column, 400009);
}

// Every line the loader writes for a broken knowledge base names a place that is found.
TEST(KnowledgePlace, EveryErrorOfTheLoaderGetsALineAndAColumn) {
  vyntest::TempDir folder;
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
  ASSERT_GE(errors.size(), 4u);
  for (const std::string& error : errors) {
    const vynkb::ProblemPlace place = LocateProblem(folder.Path(), error);
    EXPECT_GT(place.line, 0) << error;
    EXPECT_GT(place.column, 0) << error;
    EXPECT_FALSE(place.warning) << error;
    EXPECT_EQ(place.file + ": " + place.place + ": " + place.what, error);
  }
  const vynkb::ProblemPlace super = LocateProblem(folder.Path(), "knowledge.json: packages[0].types[1].super: names no type: \"Shaft\"");
  EXPECT_EQ(super.line, 5);
  EXPECT_EQ(super.column, 24);
  EXPECT_EQ(super.what, "names no type: \"Shaft\"");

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

}  // namespace
