// A knowledge.json beyond one of the bounds is refused with one line that names the bound,
// whether the file is otherwise flawless or not; at the bound it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYNKnowledgeBaseData.h"
#include "VYNTestSupport.h"

namespace {

// Builds the JSON text by hand so that its size and its repeated names are exactly what a case
// asks for. With counts 2, 2, 2 it yields packages P0 and P1, types T0_0 to T1_1 and attributes A0
// and A1 in each type. A non-empty typeName goes to every type, so two types in a package then
// share one name.
std::string packages(int count, int typesEach, int attributesEach, const std::string& typeName = "") {
  std::string text = "{\"format\":1,\"packages\":[";
  for (int p = 0; p < count; ++p) {
    text += (p > 0 ? ",{\"name\":\"P" : "{\"name\":\"P") + std::to_string(p) + "\",\"types\":[";
    for (int t = 0; t < typesEach; ++t) {
      const std::string name = typeName.empty() ? "T" + std::to_string(p) + "_" + std::to_string(t) : typeName;
      text += (t > 0 ? ",{\"name\":\"" : "{\"name\":\"") + name + "\",\"attributes\":[";
      for (int a = 0; a < attributesEach; ++a)
        text += (a > 0 ? ",{\"name\":\"A" : "{\"name\":\"A") + std::to_string(a) + "\",\"type\":\"Real\"}";
      text += "]}";
    }
    text += "]}";
  }
  return text + "]}";
}

// The loader takes no limits argument: what SetLimits was given last stays in force for later
// loads, so the fixture has to put the defaults back.
class LimitsTest : public vyntest::LiveObjectTest {
 protected:
  void TearDown() override {
    // Runs after a failed assertion too, so a tight bound from one case cannot make later tests
    // refuse their files.
    vynkb::SetLimits(vynkb::Limits{});
    LiveObjectTest::TearDown();
  }
};

TEST_F(LimitsTest, EachBoundRefusesTheFileWithOneLineAndTheBoundItselfIsAccepted) {
  struct Case {
    const char* what;
    vynkb::Limits limits;
    std::string knowledgeJson;
    std::string error;  // empty: the file opens
  };
  // Starts from the default limits and lets a case change a single bound, so a refusal can be
  // traced to that bound alone.
  auto limits = [](auto change) {
    vynkb::Limits bounds;
    change(bounds);
    return bounds;
  };
  // Holds 2 packages, 4 types and 8 attributes in all, which is why 3 types and 7 attributes are
  // each one too few.
  const std::string small = packages(2, 2, 2);
  const std::string longName(40, 'N');
  const Case cases[] = {
      {"file at its bound", limits([&](vynkb::Limits& l) { l.maxFileBytes = small.size(); }), small, ""},
      {"file beyond", limits([&](vynkb::Limits& l) { l.maxFileBytes = small.size() - 1; }), small,
       "knowledge.json: (root): larger than " + std::to_string(small.size() - 1) +
           " bytes, the largest file that is read"},
      {"packages at their bound", limits([](vynkb::Limits& l) { l.maxPackages = 2; }), small, ""},
      {"packages beyond", limits([](vynkb::Limits& l) { l.maxPackages = 1; }), small,
       "knowledge.json: packages: more than 1 packages, the most a knowledge base may hold"},
      {"types beyond", limits([](vynkb::Limits& l) { l.maxTypes = 3; }), small,
       "knowledge.json: (root): more than 3 types, the most a knowledge base may hold"},
      {"attributes beyond", limits([](vynkb::Limits& l) { l.maxAttributes = 7; }), small,
       "knowledge.json: (root): more than 7 attributes, the most a knowledge base may hold"},
      {"type name beyond", limits([](vynkb::Limits& l) { l.maxNameBytes = 39; }), packages(1, 1, 0, longName),
       "knowledge.json: packages[0].types[0].name: longer than 39 bytes, the longest a name may be"},
      {"type name at its bound", limits([](vynkb::Limits& l) { l.maxNameBytes = 40; }), packages(1, 1, 0, longName),
       ""},
      // A file with other problems says only that it is beyond the bound.
      {"duplicate names beyond the bound", limits([](vynkb::Limits& l) { l.maxTypes = 1; }),
       packages(1, 2, 0, "Same"), "knowledge.json: (root): more than 1 types, the most a knowledge base may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vyntest::TempDir folder;
    folder.Write("knowledge.json", c.knowledgeJson);
    vynkb::SetLimits(c.limits);
    vynkb::KnowledgeBaseData data;
    std::vector<std::string> errors;
    const bool loaded = vynkb::LoadKnowledgeBaseData(folder.Path(), data, errors);
    if (c.error.empty()) {
      EXPECT_TRUE(loaded);
      EXPECT_EQ(errors, std::vector<std::string>{});
    } else {
      EXPECT_FALSE(loaded);
      // Comparing the whole list demands exactly one line: a second message about the same file
      // fails the case.
      EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
  }
}

}  // namespace
