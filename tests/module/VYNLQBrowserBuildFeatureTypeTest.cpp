// How a host type becomes a browser feature type: base types, attributes, comments, methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "VYNKnowledgeBase.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQTestKnowledgeBase.h"

namespace {

using vyntest::AttributeKeys;
using vyntest::AttributeOf;
using vyntest::Attributes;
using vyntest::BaseOf;
using vyntest::Describe;
using vyntest::Entry;
using vyntest::EntryKeys;
using vyntest::NameOf;
using vyntest::RegisteredDictionary;
using vyntest::VYNLQTestKnowledge;
using vyntest::VYNLQTestKnowledgeBase;

using Strings = std::vector<std::string>;

class BuildFeatureTypeTest : public vyntest::VYNLQKnowledgeTest {};

// The names up the base-type chain of the entry, "-" where it stops.
std::string Chain(VYNLQBrowserCompositeType_var type) {
  std::string chain = NameOf(type);
  for (VYNLQBrowserFeatureType_var base = BaseOf(type); !!base; base = BaseOf(base)) {
    chain += " > " + NameOf(base);
    if (chain.size() > 200) return chain + " ...";
  }
  return chain;
}

bool Same(const VYNLQBrowserCompositeType_var& a, const VYNLQBrowserCompositeType_var& b) {
  return !!a && a.Get() == b.Get();
}

TEST_F(BuildFeatureTypeTest, BaseTypesAreBuiltUpTheChainEachInItsOwnPackage) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Design").Type("Pad", "SketchBased");
  knowledge.Package("Base").Type("SketchBased", "Solid");
  knowledge.Package("Core").Type("Solid", "Feature");
  Open(knowledge);
  Load();
  ASSERT_FALSE(RegisteredDictionary("Base")->isLoaded());

  VYNLQBrowserCompositeType_var pad = Entry("Design", "Pad");
  EXPECT_EQ(Chain(pad), "Pad > SketchBased > Solid > Feature");
  EXPECT_EQ(RegisteredDictionary("Base")->isLoaded(), 1);
  EXPECT_EQ(RegisteredDictionary("Core")->isLoaded(), 1);
  // Each base is the entry of its own package's dictionary, not a copy.
  EXPECT_TRUE(Same(BaseOf(pad), Entry("Base", "SketchBased")));
  EXPECT_TRUE(Same(BaseOf(Entry("Base", "SketchBased")), Entry("Core", "Solid")));
  EXPECT_TRUE(Same(BaseOf(Entry("Core", "Solid")), Entry("DefaultPackage", "Feature")));
  EXPECT_EQ(Describe(pad), "VYNLQBrowserFeatureType | Pad |  |  | VYNPackageDesign | 1");
  EXPECT_EQ(Describe(Entry("DefaultPackage", "Feature")),
            "VYNLQBrowserFeatureType | Feature |  |  | VYNPackageDefaultPackage | 1");
}

// A type whose super type is still waiting for its own base is no cycle: it gets its base.
TEST_F(BuildFeatureTypeTest, ATypeBelowOneStillBeingBuiltGetsItsBase) {
  struct Case {
    const char* name;
    VYNLQTestKnowledge knowledge;
    std::string dictionary;  // the one read first
    std::string cDictionary;
  };
  std::vector<Case> cases;
  {
    // Reading One builds A, whose base B loads Two, whose type loop meets C below A.
    VYNLQTestKnowledge knowledge;
    knowledge.Package("One").Type("A", "B");
    knowledge.Package("Two").Type("B", "Feature").Type("C", "A");
    cases.push_back({"through a dictionary load", knowledge, "One", "Two"});
  }
  {
    // Building A builds B first, and B's attribute builds C below A.
    VYNLQTestKnowledge knowledge;
    knowledge.Package("One").Type("A", "B").Type("B", "Feature").Attribute("c", "C").Type("C", "A");
    cases.push_back({"through an attribute", knowledge, "One", "One"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.knowledge);
    VYNILQBrowserDescription_var description = Load();
    EntryKeys(c.dictionary);

    EXPECT_EQ(Chain(Entry(c.dictionary, "A")), "A > B > Feature");
    EXPECT_EQ(Chain(Entry(c.cDictionary, "C")), "C > A > B > Feature");

    description = VYNILQBrowserDescription_var();
    VYNLQBrowserTypeFactory::deleteFactory();
  }
}

// Types on a super-type cycle are no feature types (the chain never reaches Feature); a method
// on one of them still has it built. Building neither hangs nor crashes, and the type whose
// super type would close the cycle gets no base.
TEST_F(BuildFeatureTypeTest, SuperTypeCyclesEndAtTheTypeThatWouldCloseThem) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> types;  // name, super
    std::string object;  // the method's object, where building starts
    Strings chains;
  };
  const std::vector<Case> cases = {
      {"self", {{"X", "X"}}, "X", {"X"}},
      {"two", {{"A", "B"}, {"B", "A"}}, "A", {"A > B", "B"}},
      {"three", {{"A", "B"}, {"B", "C"}, {"C", "A"}}, "A", {"A > B > C", "B > C", "C"}},
      {"into a cycle", {{"D", "A"}, {"A", "B"}, {"B", "A"}}, "D", {"D > A > B", "A > B", "B"}},
      {"entered in the middle", {{"A", "B"}, {"B", "C"}, {"C", "A"}}, "B", {"A", "B > C > A", "C > A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VYNLQTestKnowledge knowledge;
    knowledge.Package("Loops");
    for (const auto& [type, super] : c.types) knowledge.Type(type, super);
    knowledge.Method("touch", c.object + ".touch()", {c.object});
    Open(knowledge);
    VYNILQBrowserDescription_var description = Load();

    Strings chains;
    for (const std::string& key : EntryKeys("Loops")) chains.push_back(Chain(Entry("Loops", key)));
    Strings expected = c.chains;
    std::sort(chains.begin(), chains.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(chains, expected);
    EXPECT_EQ(AttributeKeys(Entry("Loops", c.object)), Strings{"touch()"});

    description = VYNILQBrowserDescription_var();
    VYNLQBrowserTypeFactory::deleteFactory();
  }
}

TEST_F(BuildFeatureTypeTest, ACycleAcrossPackagesEndsToo) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Left").Type("A", "B").Method("touch", "A.touch()", {"A"});
  knowledge.Package("Right").Type("B", "A");
  Open(knowledge);
  Load();

  EntryKeys("Left");
  EXPECT_EQ(Chain(Entry("Left", "A")), "A > B");
  EXPECT_EQ(Chain(Entry("Right", "B")), "B");
}

// Each attribute's entry follows the first standard kind that its type is a kind of.
TEST_F(BuildFeatureTypeTest, AttributeEntriesFollowTheKindOfTheirType) {
  struct Case {
    std::string attribute;
    std::string type;
    std::string entry;  // Describe of the attribute's entry
  };
  const std::vector<Case> cases = {
      {"r", "Real", "VYNLQBrowserSimpleType | Real |  | Double |  | 1"},
      {"i", "Integer", "VYNLQBrowserSimpleType | Integer |  | Integer |  | 1"},
      {"s", "String", "VYNLQBrowserSimpleType | String |  | String |  | 1"},
      {"b", "Boolean", "VYNLQBrowserSimpleType | Boolean |  | Boolean |  | 1"},
      {"l", "Length", "VYNLQBrowserSimpleType | Length |  | String |  | 1"},
      {"a", "Angle", "VYNLQBrowserSimpleType | Angle |  | String |  | 1"},
      {"e", "Enum", "VYNLQBrowserSimpleType | Enum |  | Enum |  | 1"},
      {"d", "Dimension", "VYNLQBrowserSimpleType | Dimension |  | String |  | 1"},
      {"myEnum", "Finish", "VYNLQBrowserSimpleType | Finish |  | Enum |  | 1"},
      {"pressure", "Pressure", "VYNLQBrowserSimpleType | Pressure |  | Double |  | 1"},
      {"direction", "Direction", "VYNLQBrowserSimpleType | Direction |  | String |  | 1"},
      {"target", "Target", "VYNLQBrowserFeatureTypeReference | Target |  | comment of target |  | 1"},
      {"feature", "Feature", "VYNLQBrowserFeatureTypeReference | Feature |  | comment of feature |  | 1"},
      {"self", "Holder", "VYNLQBrowserFeatureTypeReference | Holder |  | comment of self |  | 1"},
      {"readOnly", "Real", "VYNLQBrowserSimpleType | Real |  | Double |  | 0"},
      {"readOnlyTarget", "Target", "VYNLQBrowserFeatureTypeReference | Target |  |  |  | 0"},
  };
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Kinds").Type("Holder", "Feature");
  for (const Case& c : cases) {
    knowledge.Attribute(c.attribute, c.type, true, c.attribute.rfind("readOnly", 0) != 0);
    if (c.attribute.rfind("readOnly", 0) != 0)
      knowledge.Message("VYNPackageKinds", "Holder." + c.attribute + ".Comment", "comment of " + c.attribute);
  }
  knowledge.Type("Finish", "Enum").Type("Pressure", "Real").Type("Direction");
  knowledge.Package("Other").Type("Target", "Feature").Attribute("Size", "Real");
  knowledge.Message("VYNPackageKinds", "Holder.Comment", "what holds")
      .Message("Kinds", "Holder.Comment", "not this one")  // the package's own catalog holds no comments
      .Message("Kinds", "Holder.r.Comment", "not this one");
  Open(knowledge);
  Load();

  VYNLQBrowserCompositeType_var holder = Entry("Kinds", "Holder");
  EXPECT_EQ(Describe(holder), "VYNLQBrowserFeatureType | Holder |  | what holds | VYNPackageKinds | 1");
  auto attributes = Attributes(holder);
  EXPECT_EQ(attributes.size(), cases.size());
  for (const Case& c : cases) EXPECT_EQ(Describe(attributes[c.attribute]), c.entry) << c.attribute;

  // A simple attribute answers its fixed word, but keeps the comment it was given.
  VYNUnicodeString stored;
  attributes["r"]->VYNLQBrowserType::getDescription(stored);
  EXPECT_EQ(vyntest::Utf8(stored), "comment of r");
  // A reference answers for the feature type it designates: the entry of that type's dictionary.
  EXPECT_TRUE(AttributeOf(attributes["target"], "Size").Get() == AttributeOf(Entry("Other", "Target"), "Size").Get());
  EXPECT_TRUE(!!AttributeOf(attributes["target"], "Size"));
  EXPECT_TRUE(RegisteredDictionary("Other")->isLoaded());
  EXPECT_TRUE(Same(BaseOf(attributes["self"]), Entry("DefaultPackage", "Feature")));
}

// Runs with PYM_TYPE_DEBUG as the process found it; the tool's tests set it.
TEST_F(BuildFeatureTypeTest, HiddenAttributesAreLeftOutAndTheSwitchIsReadOnce) {
  if (const char* value = std::getenv("PYM_TYPE_DEBUG"); value != nullptr && VYNPymContext::AtoI(value) != 0)
    GTEST_SKIP() << "PYM_TYPE_DEBUG is set: hidden attributes are listed in this process";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    VYNLQTestKnowledge knowledge;
    knowledge.Package("Shapes")
        .Type("Shape", "Feature")
        .Attribute("Shown", "Real")
        .Attribute("Hidden", "Real", false)
        .Attribute("HiddenTarget", "Shape", false, false)
        .Attribute("ReadOnly", "Real", true, false);
    Open(knowledge);
    VYNILQBrowserDescription_var description = Load();
    EXPECT_EQ(AttributeKeys(Entry("Shapes", "Shape")), (Strings{"ReadOnly", "Shown"}));
    description = VYNILQBrowserDescription_var();
    VYNLQBrowserTypeFactory::deleteFactory();
    // Read at the first attribute examined, never again.
    setenv("PYM_TYPE_DEBUG", "1", 1);
  }
  unsetenv("PYM_TYPE_DEBUG");
}

// The method scan of a type reads every package and takes the methods whose object is exactly
// that type, in both modes; it does not look at the name.
TEST_F(BuildFeatureTypeTest, TheTypeTakesTheMethodsWhoseObjectIsExactlyIt) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    VYNLQTestKnowledge knowledge;
    knowledge.Package("Shapes").Type("Shape", "Feature", true).Type("Circle", "Shape", true);
    knowledge.Package("Ops")
        .Method("Area", "Shape.Area(): Real", {"Shape"})
        .Method("Radius", "Circle.Radius(): Length", {"Circle"})
        .Method("", "Shape.operator==(other: Shape): Boolean", {"Shape", "Shape"})
        .Method("Hide", "Shape.Hide()", {"Shape"}, 0x01)
        .Method("Gone", "Shape.Gone()", {"Shape"}, 0x40, false)
        .Function("measure", "measure(s: Shape): Real", {"Shape"})
        .Method("Loose", "Loose()", {});
    Open(knowledge);
    VYNILQBrowserDescription_var description = Load(mode);

    EXPECT_EQ(AttributeKeys(Entry("Shapes", "Shape")), (Strings{"()", "Area()"}));
    EXPECT_EQ(Describe(AttributeOf(Entry("Shapes", "Shape"), "()")),
              "VYNLQBrowserSimpleType | () | ->Shape.operator==(other: Shape): Boolean | "
              "Shape->operator==(other: Shape): Boolean |  | 1");
    // Inherited through the base, not copied onto the subtype; the subtype's own is not the base's.
    EXPECT_EQ(AttributeKeys(Entry("Shapes", "Circle")), Strings{"Radius()"});

    description = VYNILQBrowserDescription_var();
    VYNLQBrowserTypeFactory::deleteFactory();
  }
}

TEST_F(BuildFeatureTypeTest, EveryWayToATypeAnswersTheSameObject) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Shapes").Type("Circle", "Feature").Attribute("Radius", "Length");
  knowledge.Package("Users")
      .Type("Wheel", "Circle")
      .Attribute("rim", "Circle")
      .Type("Car", "Feature")
      .Attribute("wheel", "Wheel")
      .Method("Roll", "Circle.Roll()", {"Circle"});
  Open(knowledge);
  Load();

  EntryKeys("Users");
  VYNLQBrowserCompositeType_var circle = Entry("Shapes", "Circle");
  VYNLQBrowserCompositeType_var radius = AttributeOf(circle, "Radius");
  ASSERT_TRUE(!!radius);
  EXPECT_TRUE(Same(BaseOf(Entry("Users", "Wheel")), circle));
  EXPECT_TRUE(Same(AttributeOf(AttributeOf(Entry("Users", "Wheel"), "rim"), "Radius"), radius));
  EXPECT_EQ(AttributeKeys(circle), (Strings{"Radius", "Roll()"}));
  // Reading again builds nothing new.
  EXPECT_TRUE(Same(Entry("Shapes", "Circle"), circle));
  EXPECT_TRUE(Same(AttributeOf(Entry("Shapes", "Circle"), "Radius"), radius));
}

// What the loaders found for a host type holds for the factory and the knowledge base of
// then: the same description, under a new factory or on another knowledge base, finds the
// types of now.
TEST_F(BuildFeatureTypeTest, AnAttributeFindsTheTypeOfTheFactoryAndKnowledgeBaseOfNow) {
  VYNLQTestKnowledge first;
  first.Package("Shapes").Type("Circle", "Feature").Attribute("Radius", "Length");
  first.Package("Users").Type("Car", "Feature").Attribute("wheel", "Circle");
  VYNLQTestKnowledge second;
  second.Package("Curves").Type("Circle", "Feature").Attribute("Center", "Length");
  second.Package("Others").Type("Cart", "Feature").Attribute("wheel", "Circle");
  Open(first);
  // Written beside the open one, which refuses it.
  VYNLQTestKnowledgeBase next(second, false);
  VYNILQBrowserDescription_var description = Load();
  {
    VYNLQBrowserCompositeType_var circle = Entry("Shapes", "Circle");
    EXPECT_EQ(AttributeKeys(AttributeOf(Entry("Users", "Car"), "wheel")), (Strings{"Radius"}));

    VYNLQBrowserTypeFactory::deleteFactory();
    EXPECT_EQ(description->LoadDictionaries(), S_OK);
    VYNLQBrowserCompositeType_var again = Entry("Shapes", "Circle");
    ASSERT_TRUE(!!again);
    EXPECT_FALSE(Same(again, circle)) << "a new factory builds its own types";
    VYNLQBrowserCompositeType_var wheel = AttributeOf(Entry("Users", "Car"), "wheel");
    EXPECT_TRUE(Same(AttributeOf(wheel, "Radius"), AttributeOf(again, "Radius")));
  }

  // The factory stays while the knowledge base changes under it.
  VYNKnowledgeBase::Close();
  std::vector<std::string> errors;
  ASSERT_TRUE(VYNKnowledgeBase::Open(next.Folder(), errors));
  EXPECT_EQ(description->LoadDictionaries(), S_OK);
  EXPECT_EQ(AttributeKeys(AttributeOf(Entry("Others", "Cart"), "wheel")), (Strings{"Center"}));
  EXPECT_EQ(AttributeKeys(Entry("Curves", "Circle")), (Strings{"Center"}));
  description = VYNILQBrowserDescription_var();
  VYNLQBrowserTypeFactory::deleteFactory();
  VYNKnowledgeBase::Close();
}

}  // namespace
