// The knowledge session: one open knowledge base with its frames, its type factory and its
// snapshots, and the snapshot's walk, which must leave every browser as it would be without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VYNDriveSession.h"
#include "VYNKnowledgeBase.h"
#include "VYNKnowledgeSession.h"
#include "VYNModelWalk.h"
#include "VYNTestSupport.h"

namespace fs = std::filesystem;

namespace {

fs::path sample() { return vyntest::SourceDir() / "kb"; }

// What a scripted session prints (standard output, then standard error) on the sample, in a
// knowledge session opened with the snapshots of `snapshotModes` taken first.
std::string runScript(const std::string& script, std::initializer_list<int> snapshotModes) {
  VYNKnowledgeSession knowledge;
  std::vector<std::string> errors;
  EXPECT_TRUE(knowledge.Open(sample(), errors, snapshotModes));
  std::istringstream in(script);
  std::ostringstream out, err;
  {
    VYNDriveSession session(knowledge, out, err);
    session.Run(in);
  }
  return out.str() + "--- errors\n" + err.str();
}

class SnapshotFirst : public vyntest::LiveObjectTest, public ::testing::WithParamInterface<fs::path> {};

// Whatever the snapshot reads (DefaultPackage included) is read through its own description
// and dropped with the factory: every browser then loads as it would without it.
TEST_P(SnapshotFirst, ChangesNothingThatARecordedSessionPrints) {
  const std::string script = vyntest::ReadFile(GetParam());
  const std::string without = runScript(script, {});
  EXPECT_EQ(runScript(script, {0}), without);
  EXPECT_EQ(runScript(script, {0, 1}), without);
  EXPECT_EQ(runScript(script, {1}), without);
}

INSTANTIATE_TEST_SUITE_P(Sessions, SnapshotFirst, ::testing::ValuesIn(vyntest::DriveScripts()),
                         vyntest::DriveScriptTestName);

using SnapshotFirstTest = vyntest::LiveObjectTest;

// The dictionary lists of the browser and of the type chooser before any type needs the
// dictionary "DefaultPackage", which the snapshot holds.
TEST_F(SnapshotFirstTest, LoadsNoDictionaryForTheBrowser) {
  const std::string script =
      "press formula browser\nlines browser dicoList\npick browser dicoList Units\nlines browser dicoList\n"
      "close browser\ntypecmd\nlines typedlg dicoList\ncancel\n";
  const std::string without = runScript(script, {});
  EXPECT_EQ(without.find("DefaultPackage"), std::string::npos) << without;
  EXPECT_EQ(runScript(script, {0, 1}), without);

  VYNKnowledgeSession knowledge;
  std::vector<std::string> errors;
  ASSERT_TRUE(knowledge.Open(sample(), errors, {0}));
  bool listed = false;
  for (const VYNModelDictionary& dictionary : knowledge.Snapshot(0)->dictionaries)
    listed = listed || dictionary.internalName == "DefaultPackage";
  EXPECT_TRUE(listed);
}

class KnowledgeSessionTest : public vyntest::LiveObjectTest {
 protected:
  void TearDown() override {
    knowledge.Close();
    LiveObjectTest::TearDown();
  }
  VYNKnowledgeSession knowledge;
  std::vector<std::string> errors;
};

TEST_F(KnowledgeSessionTest, EveryOpenHasANewGenerationAndARefusedOneChangesNothing) {
  EXPECT_FALSE(knowledge.IsOpen());
  EXPECT_EQ(knowledge.Generation(), 0u);
  ASSERT_TRUE(knowledge.Open(sample(), errors));
  const std::uint64_t first = knowledge.Generation();
  EXPECT_NE(first, 0u);
  EXPECT_EQ(first, VYNKnowledgeBase::Generation());

  vyntest::TempDir bad;
  bad.Write("knowledge.json", "{\"format\": 1, \"packages\": [{}]}");
  EXPECT_FALSE(knowledge.Open(bad.Path(), errors));
  EXPECT_FALSE(errors.empty());
  EXPECT_EQ(knowledge.Generation(), first) << "a folder that does not check leaves the open one open";
  EXPECT_EQ(knowledge.Folder(), sample());
  EXPECT_FALSE(knowledge.Open(bad.Path() / "missing", errors));
  EXPECT_EQ(knowledge.Generation(), first);

  ASSERT_TRUE(knowledge.Open(sample(), errors));
  EXPECT_GT(knowledge.Generation(), first) << "the same folder opened again is another knowledge base";
  knowledge.Close();
  EXPECT_FALSE(knowledge.IsOpen());
  EXPECT_EQ(knowledge.Generation(), 0u);
  EXPECT_FALSE(VYNKnowledgeBase::IsOpen());
  EXPECT_EQ(knowledge.Snapshot(0), nullptr);
}

TEST_F(KnowledgeSessionTest, OneKnowledgeBaseIsOpenAtATime) {
  ASSERT_TRUE(knowledge.Open(sample(), errors));
  VYNKnowledgeSession other;
  EXPECT_FALSE(other.Open(sample(), errors));
  EXPECT_FALSE(errors.empty());
  other.Close();
  EXPECT_TRUE(VYNKnowledgeBase::IsOpen()) << "a session closes only what it opened";
  EXPECT_EQ(VYNKnowledgeBase::Generation(), knowledge.Generation());
}

// Checked once and opened from what was read: a folder changed between the check and the open
// opens as it was checked.
TEST_F(KnowledgeSessionTest, OpensWhatItCheckedWithoutReadingTheFolderAgain) {
  vyntest::TempDir folder;
  folder.Write("knowledge.json", R"({"format": 1, "packages": [{"name": "P", "types": [{"name": "T"}]}]})");
  std::unique_ptr<VYNCheckedKnowledgeBase> checked = VYNKnowledgeSession::Check(folder.Path(), errors);
  ASSERT_NE(checked, nullptr);
  EXPECT_FALSE(VYNKnowledgeBase::IsOpen()) << "checking opens nothing";
  folder.Write("knowledge.json", "not JSON");
  ASSERT_TRUE(knowledge.Open(std::move(checked), errors, {0}));
  ASSERT_EQ(knowledge.Snapshot(0)->dictionaries.size(), 1u);
  EXPECT_EQ(knowledge.Snapshot(0)->dictionaries[0].internalName, "P");
  EXPECT_EQ(knowledge.Snapshot(0)->generation, knowledge.Generation());
}

// Once a browser has loaded part of the model, a snapshot would change what it shows next:
// none is taken then, and the one taken at opening stays.
TEST_F(KnowledgeSessionTest, TakesNoSnapshotOnceABrowserHasLoadedTheModel) {
  ASSERT_TRUE(knowledge.Open(sample(), errors, {0}));
  const std::shared_ptr<const VYNModelSnapshot> atOpening = knowledge.Snapshot(0);
  std::istringstream script("press formula browser\npick browser dicoList Units\n");
  std::ostringstream out, err;
  VYNDriveSession session(knowledge, out, err);
  session.Run(script);
  EXPECT_FALSE(VYNModelSnapshotLeavesBrowsersAlone());
  EXPECT_EQ(knowledge.Snapshot(0), atOpening);
  EXPECT_EQ(knowledge.Snapshot(1), nullptr);
}

TEST_F(KnowledgeSessionTest, TheSnapshotOutlivesTheKnowledgeBase) {
  ASSERT_TRUE(knowledge.Open(sample(), errors, {0}));
  const std::shared_ptr<const VYNModelSnapshot> snapshot = knowledge.Snapshot(0);
  knowledge.Close();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_FALSE(snapshot->dictionaries.empty());
  EXPECT_EQ(snapshot->dictionaries.front().displayName, "Assembly Design");
}

// The kind of each line, decided from the browser type's class and the dictionary that lists
// it, on lines of the sample whose texts would mislead a guess.
TEST_F(KnowledgeSessionTest, TheSnapshotGivesEachLineItsKind) {
  ASSERT_TRUE(knowledge.Open(sample(), errors, {0}));
  const VYNModelSnapshot& snapshot = *knowledge.Snapshot(0);
  struct Case {
    const char* dictionary;  // internal name
    const char* section;
    const char* member;      // "" for the section itself
    VYNModelKind kind;
    const char* name;
    const char* signature;
  };
  const Case cases[] = {
      {"PartDesign", "Fillet", "", VYNModelKind::Type, "Fillet", ""},
      {"Measures", "distance(a: Shape, b: Shape): Length", "", VYNModelKind::Function, "distance",
       "distance(a: Shape, b: Shape): Length"},
      {"Functions", "Mathematics", "", VYNModelKind::Package, "Mathematics", ""},
      {"Functions", "Mathematics", "abs(x: Real): Real", VYNModelKind::Function, "abs", "abs(x: Real): Real"},
      {"Units", "ANGLE", "", VYNModelKind::Magnitude, "ANGLE", ""},
      {"Units", "ANGLE", "deg", VYNModelKind::Unit, "deg", ""},
      {"Constants", "PI", "", VYNModelKind::Constant, "PI", ""},
      {"Mechanical", "Shape", "()", VYNModelKind::Method, "", "Shape->operator==(other: Shape): Boolean"},
      {"Assembly", "Product", "Mass()", VYNModelKind::Method, "Mass", "Product->Mass(): Real"},
      {"DefaultPackage", "String", "Capitalize()", VYNModelKind::Method, "Capitalize", "String->Capitalize(): String"},
      {"Measures", "MeasureItem", "Target", VYNModelKind::Attribute, "Target", ""},
      {"Measures", "MeasureItem", "Area", VYNModelKind::Attribute, "Area", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dictionary) + " / " + c.section + " / " + c.member);
    const VYNModelItem* found = nullptr;
    for (const VYNModelDictionary& dictionary : snapshot.dictionaries) {
      if (dictionary.internalName != c.dictionary) continue;
      for (const VYNModelItem& section : dictionary.entries) {
        if (section.key != c.section) continue;
        if (*c.member == '\0') found = &section;
        for (const VYNModelItem& member : section.members)
          if (member.key == c.member) found = &member;
      }
    }
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(VYNModelKindName(found->kind), VYNModelKindName(c.kind));
    EXPECT_EQ(found->name, c.name);
    EXPECT_EQ(found->signature, c.signature);
  }
}

}  // namespace
