// Knowledge bases of every shape that once ran the loaders out of stack (deep super-type
// chains in either order of declaration, attributes that refer back down a chain, loops of
// every length, a large base): each opens, dumps, shows its deepest type in the dictionary
// browser with the inherited attributes, and in the type chooser, under the default stack.
// The sanitizer build runs them at a tenth of the size.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VYNDriveSession.h"
#include "VYNKnowledgeDump.h"
#include "VYNKnowledgeSession.h"
#include "VYNTestSupport.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kScale = 10;
#else
constexpr int kScale = 1;
#endif

// knowledge.json written as text: a million types through a JSON library would take longer
// than the loaders.
class KnowledgeText {
 public:
  void Package(const std::string& name) {
    if (_packages++ > 0) _text += "]},";
    _text += "{\"name\":\"" + name + "\",\"types\":[";
    _types = 0;
  }
  // Every type is instantiable, so that the type chooser lists it too.
  void Type(const std::string& name, const std::string& super, const std::string& attributes = "") {
    if (_types++ > 0) _text += ',';
    _text += "{\"name\":\"" + name + "\",\"instantiable\":true";
    if (!super.empty()) _text += ",\"super\":\"" + super + "\"";
    if (!attributes.empty()) _text += ",\"attributes\":[" + attributes + "]";
    _text += '}';
  }
  static std::string Attribute(const std::string& name, const std::string& type) {
    return "{\"name\":\"" + name + "\",\"type\":\"" + type + "\"}";
  }
  std::string Json() const { return "{\"format\":1,\"packages\":[" + _text + "]}]}"; }

 private:
  std::string _text;
  int _packages = 0;
  int _types = 0;
};

std::string name(int i) { return "T" + std::to_string(i); }

// T0 extends T1, which extends T2, ... up to the root, which holds the attribute RootMark.
// Declared from T0 on (deepest first) or from the root on; `backReference` gives every type
// an attribute typed by T0, which each type of the chain reaches while T0 waits for its base.
std::string chain(int count, bool deepestFirst, bool backReference) {
  KnowledgeText text;
  text.Package("Chain");
  for (int k = 0; k < count; ++k) {
    const int i = deepestFirst ? k : count - 1 - k;
    std::string attributes = KnowledgeText::Attribute("Size", "Real");
    if (backReference) attributes += "," + KnowledgeText::Attribute("Deepest", name(0));
    if (i == count - 1) attributes += "," + KnowledgeText::Attribute("RootMark", "Integer");
    text.Type(name(i), i == count - 1 ? "Feature" : name(i + 1), attributes);
  }
  return text.Json();
}

// Loops of every length from 1 to `longest`, then one long loop. No loop reaches Feature, so
// their types are no feature types: T0, a feature type, refers to a member of each loop.
std::string loops(int longest, int longLoop) {
  KnowledgeText text;
  text.Package("Chain");
  std::string attributes = KnowledgeText::Attribute("RootMark", "Integer");
  int next = 1;
  auto loop = [&](int length) {
    const int first = next;
    for (int k = 0; k < length; ++k, ++next) text.Type(name(next), name(k + 1 == length ? first : next + 1));
    attributes += "," + KnowledgeText::Attribute("L" + std::to_string(length), name(first));
  };
  for (int length = 1; length <= longest; ++length) loop(length);
  loop(longLoop);
  text.Type(name(0), "Feature", attributes);
  text.Type(name(next), name(0));
  return text.Json();
}

// Packages of 100 types whose super types and feature-typed attributes point anywhere before
// them, across packages; the package "Chain" holds T0, at the end of a chain through every
// package.
std::string large(int packages) {
  std::mt19937 random(11);
  KnowledgeText text;
  int declared = 0;
  for (int p = 0; p < packages; ++p) {
    text.Package("P" + std::to_string(p));
    for (int t = 0; t < 100; ++t, ++declared) {
      const std::string self = "P" + std::to_string(p) + "_" + std::to_string(t);
      std::string super = declared == 0 ? "Feature" : "P" + std::to_string(random() % (p + 1)) + "_0";
      if (t > 0) super = "P" + std::to_string(p) + "_" + std::to_string(t - 1);
      if (t == 0 && p > 0) super = "P" + std::to_string(p - 1) + "_99";
      std::string attributes = KnowledgeText::Attribute("Length", "Length");
      if (declared > 0) {
        const int other = static_cast<int>(random() % static_cast<unsigned>(declared));
        attributes += "," + KnowledgeText::Attribute(
                                "Other", "P" + std::to_string(other / 100) + "_" + std::to_string(other % 100));
      }
      if (declared == 0) attributes += "," + KnowledgeText::Attribute("RootMark", "Integer");
      text.Type(self, super, attributes);
    }
  }
  text.Package("Chain");
  text.Type(name(0), "P" + std::to_string(packages - 1) + "_99");
  return text.Json();
}

struct Shape {
  const char* name;
  std::string (*knowledgeJson)();
};

const Shape kShapes[] = {
    {"BackReferencingChainOf110DeepestFirst", [] { return chain(110, true, true); }},
    {"BackReferencingChainOf110RootFirst", [] { return chain(110, false, true); }},
    {"BackReferencingChainOf600", [] { return chain(600, true, true); }},
    {"ChainOf1000000DeepestFirst", [] { return chain(1000000 / kScale, true, false); }},
    {"ChainOf200000RootFirst", [] { return chain(200000 / kScale, false, false); }},
    {"LoopsOfEveryLengthTo200AndOneOf100000", [] { return loops(200 / kScale, 100000 / kScale); }},
    {"Types200000In2000Packages", [] { return large(2000 / kScale); }},
};

class DeepKnowledgeTest : public vyntest::LiveObjectTest, public ::testing::WithParamInterface<Shape> {
 protected:
  void TearDown() override {
    knowledge.Close();
    LiveObjectTest::TearDown();
  }
  VYNKnowledgeSession knowledge;
};

// What the user does with the deepest type T0 of the dictionary "Chain".
const char* const kSession = R"(press formula browser
pick browser dicoList Chain
pick browser sectionList T0
state browser inheritedAttrs
lines browser subSectionList
close browser
typecmd
pick typedlg dicoList Chain
pick typedlg sectionList T0
press typedlg browseSuperType
text typedlg typeSelected
ok
result
)";

// The dictionary browser's dump, the browser and the type chooser (the two descriptions).
TEST_P(DeepKnowledgeTest, LoadsDumpsAndShowsItsDeepestTypeInTheBrowserAndTheChooser) {
  vyntest::TempDir folder;
  folder.Write("knowledge.json", GetParam().knowledgeJson());
  std::vector<std::string> errors;
  ASSERT_TRUE(knowledge.Open(folder.Path(), errors)) << (errors.empty() ? "" : errors.front());

  std::ostringstream dump;
  DumpModelSnapshot(*knowledge.Snapshot(0), dump);
  EXPECT_NE(dump.str().find("D\tChain\tChain\n\tS\tT0\tVYNLQBrowserFeatureType\tT0"), std::string::npos);

  std::istringstream script(kSession);
  std::ostringstream out, err;
  {
    VYNDriveSession session(knowledge, out, err);
    EXPECT_EQ(session.Run(script), 0);
  }
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find("browser.inheritedAttrs\tsensitive\tshown\ton\n"), std::string::npos);
  EXPECT_NE(out.str().find("\tRootMark"), std::string::npos) << "the inherited attributes of T0 are listed";
  EXPECT_NE(out.str().find("\tended\n"), std::string::npos) << "the type chooser ended on OK";
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepKnowledgeTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

}  // namespace
