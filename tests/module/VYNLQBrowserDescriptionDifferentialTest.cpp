// The default description builds, on random knowledge bases, exactly the model that the
// earlier recursive loaders build (kept in the test support as the reference).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VYNKnowledgeDump.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQReferenceDescription.h"
#include "VYNLQTestKnowledgeBase.h"

namespace {

using nlohmann::json;

// A small knowledge base drawn from `seed`: super types anywhere (itself, the standard types,
// other packages, loops), feature-typed attributes that point back and forth, hidden and
// read-only attributes, methods and functions of every kind and flag, packages that share a
// display name, index repositories that are no package, units and constants.
struct RandomKnowledge {
  // The document handed to the test knowledge base as text; a failing seed prints it whole.
  std::string knowledgeJson;
  // Message texts by catalog name, then by key; "PackageName" is the one key filled here.
  vyntest::VYNLQTestCatalogs messages;
};

// Each choice comes from one generator, in a fixed order, so a seed gives the same base each time.
// Adding, removing or moving a draw changes what every seed stands for, including one noted from a
// failure.
RandomKnowledge randomKnowledge(unsigned seed) {
  std::mt19937 random(seed);
  // Gives 0 to n - 1, and n must be above zero. The plain remainder keeps the sequence the same
  // with every standard library, which the standard distributions do not promise.
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> standard = {"Real", "Integer", "String", "Boolean", "Length",
                                             "Angle", "Enum", "Dimension", "Feature"};
  const int packageCount = 1 + below(5);
  // The names of all packages are drawn before any type is written, so that a super type or
  // attribute can also point forward, to a type declared later or in a later package.
  std::vector<std::vector<std::string>> names(static_cast<std::size_t>(packageCount));
  std::vector<std::string> all;
  for (int p = 0; p < packageCount; ++p) {
    // From 0 to 8 types, so a package may be empty.
    const int typeCount = below(9);
    for (int t = 0; t < typeCount; ++t) {
      names[static_cast<std::size_t>(p)].push_back("P" + std::to_string(p) + "T" + std::to_string(t));
      all.push_back(names[static_cast<std::size_t>(p)].back());
    }
  }
  // One draw in four takes a standard type, the others a declared one. The test for an empty list
  // must come first: it keeps below() from being called with zero when no package has a type.
  auto anyType = [&]() -> std::string {
    if (all.empty() || below(4) == 0) return standard[static_cast<std::size_t>(below(9))];
    return all[static_cast<std::size_t>(below(static_cast<int>(all.size())))];
  };

  RandomKnowledge result;
  json packages = json::array();
  std::vector<std::string> packageNames;
  for (int p = 0; p < packageCount; ++p) {
    const std::string packageName = "P" + std::to_string(p);
    packageNames.push_back(packageName);
    json types = json::array();
    for (const std::string& name : names[static_cast<std::size_t>(p)]) {
      json type = {{"name", name}};
      // One in five has no super type, one extends Feature, one extends itself, and the remaining
      // two take whatever anyType answers, which is how longer loops arise.
      switch (below(5)) {
        case 0: break;
        case 1: type["super"] = "Feature"; break;
        case 2: type["super"] = name; break;
        default: type["super"] = anyType();
      }
      if (below(2) == 0) type["instantiable"] = true;
      json attributes = json::array();
      // Counts down, so a draw of 3 gives a3, a2, a1. The names are unique within a type but recur
      // across types, so a subtype can declare a name that its base has too.
      for (int a = below(4); a > 0; --a) {
        json attribute = {{"name", "a" + std::to_string(a)}, {"type", anyType()}};
        if (below(4) == 0) attribute["visible"] = false;
        if (below(4) == 0) attribute["writable"] = false;
        attributes.push_back(attribute);
      }
      if (!attributes.empty()) type["attributes"] = attributes;
      types.push_back(type);
    }
    json signatures = json::array();
    for (int s = below(5); s > 0; --s) {
      const int kind = 1 + below(4);
      const std::string name = "s" + std::to_string(p) + "_" + std::to_string(s);
      json arguments = json::array();
      // A method gets one or two arguments, because the first is its object; the other kinds get
      // none or one.
      for (int a = (kind == VYNPymSignatureKind::Method ? 1 : 0) + below(2); a > 0; --a) arguments.push_back(anyType());
      const int flags[] = {0, 0x40, 0x80, 0xC0, 0x41};
      // The text keeps the generated name even where the name is left empty: the third signature
      // of package 2 has the text "s2_3()" either way.
      signatures.push_back({{"name", below(6) == 0 ? "" : name},
                            {"text", name + "()"},
                            {"kind", kind},
                            {"arguments", arguments},
                            {"flags", flags[below(5)]},
                            {"available", below(5) != 0}});
    }
    packages.push_back({{"name", packageName}, {"types", types}, {"signatures", signatures}});
    // Display names: some packages share one, through either catalog name.
    if (below(3) == 0) {
      const std::string catalog = below(2) == 0 ? packageName : "VYNPackage" + packageName;
      // Just two shared names exist, Shared0 and Shared1, so that two packages of a small base
      // have a fair chance to meet.
      result.messages[catalog]["PackageName"] = "Shared" + std::to_string(below(2));
    }
  }
  json document = {{"format", 1}, {"packages", packages}};
  json index = json::array();
  for (int i = below(3); i > 0; --i) {
    json repositories = json::array();
    // A repository may repeat within an entry, and the Nowhere names cannot match a package, since
    // those are all P and a number.
    for (int r = below(3); r > 0; --r)
      repositories.push_back(below(3) == 0 ? "Nowhere" + std::to_string(r)
                                           : packageNames[static_cast<std::size_t>(below(packageCount))]);
    index.push_back({{"kind", 1 + below(2)}, {"repositories", repositories}});
  }
  // An absent index and an index with empty repository lists are different inputs, and both occur.
  if (!index.empty()) document["index"] = index;
  if (below(3) == 0) document["installed"] = json::array({packageNames.front(), "Nowhere1"});
  if (below(2) == 0) document["magnitudes"] = json::array({{{"name", "LENGTH"}, {"units", {"mm", "m"}}}});
  if (below(2) == 0) document["constants"] = json::array({"PI"});
  result.knowledgeJson = document.dump();
  return result;
}

std::string dump(VYNILQBrowserDescription_var description) {
  std::ostringstream out;
  DumpBrowserModel(std::move(description), out);
  return out.str();
}

class DescriptionDifferentialTest : public vyntest::VYNLQKnowledgeTest {};

TEST_F(DescriptionDifferentialTest, RandomKnowledgeBasesGiveTheReferenceModelInBothModes) {
  // The seeds are fixed, so a failure repeats on the next run; the first mismatch ends the test.
  for (unsigned seed = 1; seed <= 300; ++seed) {
    const RandomKnowledge knowledge = randomKnowledge(seed);
    vyntest::VYNLQTestKnowledgeBase base(knowledge.knowledgeJson, knowledge.messages);
    ASSERT_TRUE(base.IsOpen()) << "seed " << seed << ": " << knowledge.knowledgeJson;
    for (int mode : {0, 1}) {
      // The reference gets the same mode as the description it is held against: 1 pairs with the
      // GLQ creator, 0 with the LQ one. Both read the one base opened for this seed.
      const std::string expected = dump(VYNLQReferenceDescription::Create(mode));
      const std::string actual = dump(mode == 1 ? VYNLQBrowserDescriptionServices::CreateDefaultGLQBrowserDescription()
                                                : VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription());
      ASSERT_EQ(actual, expected) << "seed " << seed << ", mode " << mode << ": " << knowledge.knowledgeJson;
    }
  }
}

}  // namespace
