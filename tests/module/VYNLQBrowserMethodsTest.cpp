// The entries of methods and functions, which signatures are listed, and the functions pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VYNLQTestKnowledgeBase.h"

namespace {

using vyntest::AttributeKeys;
using vyntest::AttributeOf;
using vyntest::Attributes;
using vyntest::Describe;
using vyntest::Entry;
using vyntest::EntryKeys;
using vyntest::RegisteredDictionary;
using vyntest::VYNLQTestKnowledge;

using Strings = std::vector<std::string>;

class MethodsTest : public vyntest::VYNLQKnowledgeTest {};

TEST_F(MethodsTest, AMethodIsListedUnderItsNameWithTheTextToPasteAfterAnObject) {
  struct Case {
    std::string name;
    std::string text;
    std::string entry;  // Describe of the entry under name + "()"
  };
  const std::vector<Case> cases = {
      {"Area", "Shape.Area(): Real", "VYNLQBrowserSimpleType | Area() | ->Shape.Area(): Real | Shape->Area(): Real | Area | 1"},
      // Only the first "." becomes "->".
      {"Move", "Shape.Move(d: Direction.X): Shape.Y",
       "VYNLQBrowserSimpleType | Move() | ->Shape.Move(d: Direction.X): Shape.Y | Shape->Move(d: Direction.X): Shape.Y | "
       "Move | 1"},
      {"Bare", "Bare(x: Real)", "VYNLQBrowserSimpleType | Bare() | ->Bare(x: Real) | Bare(x: Real) | Bare | 1"},
      {"Blank", "", "VYNLQBrowserSimpleType | Blank() | -> |  | Blank | 1"},
      {"Tabbed", "Shape.\tTabbed()\n", "VYNLQBrowserSimpleType | Tabbed() | ->Shape.\tTabbed()\n | Shape->\tTabbed()\n | Tabbed | 1"},
  };
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Shapes").Type("Shape", "Feature");
  // In another package, so that the entries come from the reading of Ops as well as from the
  // method scan of Shape; both make the same entry.
  knowledge.Package("Ops");
  for (const Case& c : cases) knowledge.Method(c.name, c.text, {"Shape"}, 0x80);
  knowledge.Index(VYNPymIndexKind::Types, {"Ops"});
  Open(knowledge);
  Load();

  EXPECT_TRUE(EntryKeys("Ops").empty());
  auto attributes = Attributes(Entry("Shapes", "Shape"));
  EXPECT_EQ(attributes.size(), cases.size());
  for (const Case& c : cases) EXPECT_EQ(Describe(attributes[c.name + "()"]), c.entry) << c.name;
}

// Which signatures are listed, and how a function is shown: in its package's dictionary and in
// the package's page of the functions dictionary alike.
TEST_F(MethodsTest, ListedFunctionsAreKeyedAndDescribedByTheirText) {
  struct Case {
    std::string name;
    std::string text;
    int kind;
    int flags;
    bool available;
    bool listed;
  };
  using VYNPymSignatureKind::Function;
  using VYNPymSignatureKind::OtherFunction;
  const std::vector<Case> cases = {
      {"sqrt", "sqrt(x: Real): Real", Function, 0x40, true, true},
      {"max", "max(a: Real, b: Real): Real", OtherFunction, 0x80, true, true},
      {"min", "min(a: Real, b: Real): Real", OtherFunction, 0xC0, true, true},
      {"abs", "abs(x: Real): Real", Function, 0xFF, true, true},
      {"floor", "floor(x: Real): Integer", Function, 0x41, true, true},
      {"random", "random(): Real", Function, 0x01, true, false},
      {"noise", "noise(): Real", Function, 0x3F, true, false},
      {"zero", "zero(): Real", Function, 0x00, true, false},
      {"gone", "gone(): Real", Function, 0xC0, false, false},
      {"assert", "assert(b: Boolean)", 4, 0xC0, true, false},
      {"nothing", "nothing()", 0, 0xC0, true, false},
      {"", "operator+(a: Real, b: Real): Real", Function, 0x40, true, false},
      {"identity", "", Function, 0x40, true, false},
  };
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Math");
  Strings listed;
  for (const Case& c : cases) {
    knowledge.Signature(c.name, c.text, c.kind, {"Real"}, c.flags, c.available);
    if (c.listed) listed.push_back(c.text);
  }
  std::sort(listed.begin(), listed.end());
  knowledge.Index(VYNPymIndexKind::Types, {"Math"});
  Open(knowledge);
  Load();

  EXPECT_EQ(EntryKeys("Math"), listed);
  EXPECT_EQ(AttributeKeys(Entry("Functions", "Math")), listed);
  const std::string sqrt = "VYNLQBrowserSimpleType | sqrt(x: Real): Real |  | sqrt(x: Real): Real | sqrt | 1";
  EXPECT_EQ(Describe(Entry("Math", "sqrt(x: Real): Real")), sqrt);
  EXPECT_EQ(Describe(AttributeOf(Entry("Functions", "Math"), "sqrt(x: Real): Real")), sqrt);
}

TEST_F(MethodsTest, UnlistedMethodsAreNeverAdded) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Shapes").Type("Shape", "Feature");
  knowledge.Package("Ops")
      .Method("hide", "Shape.hide()", {"Shape"}, 0x01)
      .Method("look", "Shape.look()", {"Shape"}, 0x40, false)
      .Method("peek", "Shape.peek()", {"Shape"}, 0x3F)
      .Signature("odd", "Shape.odd()", 5, {"Shape"});
  knowledge.Index(VYNPymIndexKind::Types, {"Ops"});
  Open(knowledge);
  Load();

  EXPECT_TRUE(EntryKeys("Ops").empty());
  EXPECT_TRUE(AttributeKeys(Entry("Functions", "Ops")).empty());
  EXPECT_TRUE(AttributeKeys(Entry("Shapes", "Shape")).empty());
}

TEST_F(MethodsTest, AFunctionAndAMethodOfOneNameDoNotCollide) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Geometry")
      .Type("Line", "Feature")
      .Function("length", "length(s: String): Integer", {"String"})
      .Method("length", "Line.length(): Length", {"Line"});
  Open(knowledge);
  Load();

  EXPECT_EQ(EntryKeys("Geometry"), (Strings{"Line", "length(s: String): Integer"}));
  EXPECT_EQ(AttributeKeys(Entry("Geometry", "Line")), Strings{"length()"});
  EXPECT_EQ(AttributeKeys(Entry("Functions", "Geometry")), Strings{"length(s: String): Integer"});
}

// A package's page of the functions dictionary fills itself once, with the package's
// functions, and puts its methods on their objects' feature types; in mode 1 it stays empty.
TEST_F(MethodsTest, AFunctionsPageFillsItselfOnce) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    VYNLQTestKnowledge knowledge;
    knowledge.Package("Shapes").Type("Circle", "Feature", true).Attribute("Radius", "Length");
    knowledge.Package("Ops").Function("f", "f(): Real").Method("Grow", "Circle.Grow()", {"Circle"});
    Open(knowledge);
    VYNILQBrowserDescription_var description = Load(mode);
    ASSERT_FALSE(RegisteredDictionary("Shapes")->isLoaded());

    VYNLQBrowserCompositeType_var page = Entry("Functions", "Ops");
    auto first = Attributes(page);
    auto second = Attributes(page);
    if (mode == 0) {
      EXPECT_EQ(AttributeKeys(page), Strings{"f(): Real"});
      // Its method went onto Circle, which loaded the dictionary of Shapes on the way.
      EXPECT_TRUE(RegisteredDictionary("Shapes")->isLoaded());
      ASSERT_EQ(second.size(), first.size());
      for (const auto& [key, entry] : first) EXPECT_TRUE(second[key].Get() == entry.Get()) << key;
    } else {
      EXPECT_TRUE(first.empty());
      EXPECT_FALSE(RegisteredDictionary("Shapes")->isLoaded());
    }
    // The method scan of Circle does not look at the mode.
    EXPECT_EQ(AttributeKeys(Entry("Shapes", "Circle")), (Strings{"Grow()", "Radius"}));

    description = VYNILQBrowserDescription_var();
    VYNLQBrowserTypeFactory::deleteFactory();
  }
}

}  // namespace
