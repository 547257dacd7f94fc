// The browser dialog's help lookup on a knowledge base whose package names could name another
// catalog: the help comes from the catalog the whole name names, or is "nodoc"; never from a
// catalog that a cut at a NUL or a walk out of the folder would reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VYNLQBrowserDlgFixture.h"
#include "VYNLQTestKnowledgeBase.h"

namespace {

using namespace vyntest;

class BrowserHelpLookupTest : public BrowserDlgFixture {
 protected:
  // Picks the dictionary whose line is `name` exactly (a NUL in it included).
  bool PickDictionary(const std::string& name) {
    const Strings lines = Lines("dicoList");
    const auto found = std::find(lines.begin(), lines.end(), name);
    return found != lines.end() && VYNUser::Pick(List("dicoList"), static_cast<int>(found - lines.begin()));
  }
};

TEST_F(BrowserHelpLookupTest, APackageNameThatCouldNameAnotherCatalogGivesNoHelp) {
  const std::vector<std::string> packages = {
      std::string("x\0y", 3),  // cut at the NUL it would be package "x"
      std::string("x\0", 2),
      "x\ny",
      "x\x1B",
      "x:y",
      "../rsc/VYNPackagex",    // the same catalog, reached through the folder
      "x\\..\\x",
      std::string(300, 'x'),
  };
  vyntest::VYNLQTestKnowledge knowledge;
  knowledge.Package("x").Type("Plain", "Feature");
  knowledge.Resource("VYNPackagex", "VYNKnowledge.Plain.LongHelpId", "x-help");
  for (std::size_t i = 0; i < packages.size(); ++i) {
    const std::string type = "T" + std::to_string(i);
    knowledge.Package(packages[i]).Type(type, "Feature");
    knowledge.Resource("VYNPackagex", "VYNKnowledge." + type + ".LongHelpId", "x-help");
  }
  vyntest::VYNLQTestKnowledgeBase base(knowledge);
  Open(1, VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription());

  ASSERT_TRUE(Show("x", "Plain"));
  EXPECT_EQ(Help(), "x-help");  // the layout is right: the plain name finds its catalog
  for (std::size_t i = 0; i < packages.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(packages[i]));
    ASSERT_TRUE(PickDictionary(packages[i]));
    ASSERT_TRUE(Pick("sectionList", ("T" + std::to_string(i)).c_str()));
    EXPECT_EQ(Help(), "nodoc");
  }
  delete dialog;
  dialog = nullptr;
}

}  // namespace
