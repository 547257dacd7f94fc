// What reading a package dictionary puts into it, and into the dictionaries it reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VYNLQTestKnowledgeBase.h"

namespace {

using vyntest::AttributeKeys;
using vyntest::BaseOf;
using vyntest::Describe;
using vyntest::Entry;
using vyntest::EntryKeys;
using vyntest::NameOf;
using vyntest::RegisteredDictionaries;
using vyntest::RegisteredDictionary;
using vyntest::VYNLQTestKnowledge;

using Strings = std::vector<std::string>;

class LoadDictionaryTest : public vyntest::VYNLQKnowledgeTest {};

TEST_F(LoadDictionaryTest, HoldsTheFeatureTypesOfThePackageAndInModeZeroItsFunctions) {
  struct Case {
    int mode;
    Strings keys;
  };
  for (const Case& c : {Case{0, {"Circle", "Shape", "area(s: Shape): Real", "max(a: Real, b: Real): Real"}},
                        Case{1, {"Circle"}}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    VYNLQTestKnowledge knowledge;
    knowledge.Package("Shapes")
        .Type("Shape", "Feature")
        .Type("Circle", "Feature", true)
        .Type("Color", "Enum", true)  // a value type: never an entry, instantiable or not
        .Type("Gauge", "", true)
        .Type("Pressure", "Real")
        .Function("area", "area(s: Shape): Real", {"Shape"})
        .Signature("max", "max(a: Real, b: Real): Real", VYNPymSignatureKind::OtherFunction, {"Real", "Real"})
        .Signature("assert", "assert(b: Boolean)", 4, {"Boolean"});
    Open(knowledge);
    VYNILQBrowserDescription_var description = Load(c.mode);

    EXPECT_EQ(EntryKeys("Shapes"), c.keys);
    // The standard Feature type belongs to no package: the base of Circle lives in "DefaultPackage".
    EXPECT_EQ(NameOf(BaseOf(Entry("Shapes", "Circle"))), "Feature");
    EXPECT_EQ(EntryKeys("DefaultPackage"), Strings{"Feature"});

    description = VYNILQBrowserDescription_var();
    VYNLQBrowserTypeFactory::deleteFactory();
  }
}

TEST_F(LoadDictionaryTest, MethodsGoToTheFeatureTypeOfTheirObjectWhereverItLives) {
  struct Case {
    int mode;
    Strings opsKeys;
    bool shapesLoaded;
    Strings circleKeys;
  };
  for (const Case& c : {Case{0, {"sum(a: Real, b: Real): Real"}, true, {"Grow()", "Radius"}},
                        Case{1, {}, false, {}}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    VYNLQTestKnowledge knowledge;
    knowledge.Package("Shapes").Type("Circle", "Feature", true).Attribute("Radius", "Length");
    knowledge.Package("Ops")
        .Method("Grow", "Circle.Grow(f: Real)", {"Circle", "Real"})
        .Method("Spin", "Feature.Spin()", {"Feature"})
        .Method("Update", "Update()", {})
        .Function("sum", "sum(a: Real, b: Real): Real", {"Real", "Real"});
    knowledge.Index(VYNPymIndexKind::Types, {"Ops"});  // Ops has no types: the index makes it a dictionary
    Open(knowledge);
    VYNILQBrowserDescription_var description = Load(c.mode);
    ASSERT_FALSE(RegisteredDictionary("Shapes")->isLoaded());

    EXPECT_EQ(EntryKeys("Ops"), c.opsKeys);
    EXPECT_EQ(RegisteredDictionary("Shapes")->isLoaded(), c.shapesLoaded ? 1 : 0);
    if (c.shapesLoaded) {
      EXPECT_EQ(AttributeKeys(Entry("Shapes", "Circle")), c.circleKeys);
      // A type that no package defines is found in "DefaultPackage".
      EXPECT_EQ(AttributeKeys(Entry("DefaultPackage", "Feature")), Strings{"Spin()"});
    } else {
      EXPECT_TRUE(!RegisteredDictionary("DefaultPackage"));
    }

    description = VYNILQBrowserDescription_var();
    VYNLQBrowserTypeFactory::deleteFactory();
  }
}

TEST_F(LoadDictionaryTest, AMethodWithoutArgumentsGivesNoEntry) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Ops")
      .Type("Tool", "Feature")
      .Method("Update", "Update()", {})
      .Signature("Reset", "Reset()", VYNPymSignatureKind::Method, {}, 0xC0);
  Open(knowledge);
  Load();

  EXPECT_EQ(EntryKeys("Ops"), Strings{"Tool"});
  EXPECT_TRUE(AttributeKeys(Entry("Ops", "Tool")).empty());
  EXPECT_EQ(RegisteredDictionaries(), (Strings{"DefaultPackage=DefaultPackage", "Functions=Functions", "Ops=Ops"}));
}

// Two packages with one display name share one dictionary: reading it shows the types and the
// functions of both, the package it was registered for first, and the functions page of that
// display name shows the functions of both.
TEST_F(LoadDictionaryTest, PackagesWithOneDisplayNameFillTheirSharedDictionary) {
  struct Case {
    const char* name;
    int mode;
    bool secondIsRepository;  // the second package then registers the dictionary first
    std::string internalName;
    Strings keys;
    std::string sameRefName;
  };
  const std::vector<Case> cases = {
      {"mode 0", 0, false, "Alpha", {"T1", "T2", "fa()", "fb()", "same()"}, "first"},
      {"mode 0, second package first", 0, true, "Beta", {"T1", "T2", "fa()", "fb()", "same()"}, "second"},
      {"mode 1", 1, false, "Alpha", {"T1", "T2"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VYNLQTestKnowledge knowledge;
    knowledge.Package("Alpha")
        .Type("T1", "Feature", true)
        .Function("fa", "fa()")
        .Function("first", "same()");
    knowledge.Package("Middle").Type("M", "Feature", true);
    knowledge.Package("Beta")
        .Type("T2", "Feature", true)
        .Function("fb", "fb()")
        .Function("second", "same()")
        .Method("m", "T1.m()", {"T1"});
    knowledge.Message("VYNPackageAlpha", "PackageName", "Shared")
        .Message("VYNPackageAlpha", "T2.Comment", "from the catalog of Alpha")
        .Message("VYNPackageBeta", "PackageName", "Shared")
        .Message("VYNPackageBeta", "T2.Comment", "from the catalog of Beta");
    if (c.secondIsRepository) knowledge.Index(VYNPymIndexKind::Types, {"Beta"});
    Open(knowledge);
    VYNILQBrowserDescription_var description = Load(c.mode);

    EXPECT_EQ(RegisteredDictionaries(), (Strings{"Functions=Functions", "Middle=Middle", "Shared=" + c.internalName}));
    EXPECT_EQ(EntryKeys("Shared"), c.keys);
    if (c.mode == 0) {
      EXPECT_EQ(Describe(Entry("Shared", "same()")), "VYNLQBrowserSimpleType | same() |  | same() | " + c.sameRefName + " | 1");
      EXPECT_EQ(AttributeKeys(Entry("Functions", "Shared")), (Strings{"fa()", "fb()", "same()"}));
    } else {
      EXPECT_TRUE(AttributeKeys(Entry("Functions", "Shared")).empty());
    }
    // The dictionary keeps its internal name for every type it holds.
    EXPECT_EQ(Describe(Entry("Shared", "T2")),
              "VYNLQBrowserFeatureType | T2 |  | from the catalog of " + c.internalName + " | VYNPackage" +
                  c.internalName + " | 1");
    EXPECT_EQ(AttributeKeys(Entry("Shared", "T1")), Strings{"m()"});

    description = VYNILQBrowserDescription_var();
    VYNLQBrowserTypeFactory::deleteFactory();
  }
}

// A feature type built during a dictionary's type loop is marked loaded without its lazy
// fill; one built later is filled from the package that its reference name names.
TEST_F(LoadDictionaryTest, OnlyTypesBuiltOutsideTheTypeLoopGetTheirLazyFill) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Shapes")
      .Type("Circle", "Feature")
      .Attribute("Radius", "Length")
      .Type("Gauge")  // not a feature type: built only as the object of its method
      .Method("read", "Gauge.read(): Real", {"Gauge"});
  // The reference name of the types of Shapes is "VYNPackageShapes".
  knowledge.Package("VYNPackageShapes").Function("extra", "extra(): Real");
  Open(knowledge);
  Load();

  EXPECT_EQ(EntryKeys("Shapes"), (Strings{"Circle", "Gauge"}));
  EXPECT_EQ(AttributeKeys(Entry("Shapes", "Circle")), Strings{"Radius"});
  EXPECT_EQ(AttributeKeys(Entry("Shapes", "Gauge")), (Strings{"extra(): Real", "read()"}));
}

TEST_F(LoadDictionaryTest, FailsForANullDictionaryAndAFeatureTypeHandle) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Shapes").Type("Circle", "Feature");
  Open(knowledge);
  VYNILQBrowserDescription_var lq = Load(0);
  VYNILQBrowserDescription_var glq = Load(1);

  EXPECT_EQ(lq->LoadDictionary(VYNLQBrowserDictionnary_var()), E_FAIL);
  EXPECT_EQ(glq->LoadDictionary(VYNLQBrowserDictionnary_var()), E_FAIL);
  EXPECT_EQ(lq->LoadFeatureType(VYNLQBrowserFeatureType_var()), E_FAIL);
  // Mode 1 declines before it looks at the handle.
  EXPECT_EQ(glq->LoadFeatureType(VYNLQBrowserFeatureType_var()), S_OK);
  EXPECT_EQ(lq->ReservedOperation(), E_FAIL);
}

// Accents, CJK and emoji pass through names, keys, texts and catalogs unchanged.
TEST_F(LoadDictionaryTest, NamesInAnyScriptAreKeptWhole) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Matériaux")
      .Type("部品", "Feature")
      .Attribute("長さ", "Length")
      .Type("Pièce", "Feature")
      .Attribute("Matière", "部品")
      .Function("Σ", "Σ(x: Réel): Réel 😀", {"Real"})
      .Method("Größe", "部品.Größe(): Réel", {"部品"});
  knowledge.Message("Matériaux", "PackageName", "材料 – Matériaux")
      .Message("VYNPackageMatériaux", "部品.Comment", "部品のコメント")
      .Message("VYNPackageMatériaux", "Pièce.Matière.Comment", "la matière — 素材");
  Open(knowledge);
  Load();

  EXPECT_EQ(RegisteredDictionaries(),
            (Strings{"Functions=Functions", "材料 – Matériaux=Matériaux"}));
  EXPECT_EQ(EntryKeys("材料 – Matériaux"), (Strings{"Pièce", "Σ(x: Réel): Réel 😀", "部品"}));
  EXPECT_EQ(Describe(Entry("材料 – Matériaux", "部品")),
            "VYNLQBrowserFeatureType | 部品 |  | 部品のコメント | VYNPackageMatériaux | 1");
  EXPECT_EQ(AttributeKeys(Entry("材料 – Matériaux", "部品")), (Strings{"Größe()", "長さ"}));
  EXPECT_EQ(Describe(vyntest::AttributeOf(Entry("材料 – Matériaux", "部品"), "Größe()")),
            "VYNLQBrowserSimpleType | Größe() | ->部品.Größe(): Réel | 部品->Größe(): Réel | Größe | 1");
  EXPECT_EQ(Describe(vyntest::AttributeOf(Entry("材料 – Matériaux", "Pièce"), "Matière")),
            "VYNLQBrowserFeatureTypeReference | 部品 |  | la matière — 素材 |  | 1");
  EXPECT_EQ(Describe(Entry("材料 – Matériaux", "Σ(x: Réel): Réel 😀")),
            "VYNLQBrowserSimpleType | Σ(x: Réel): Réel 😀 |  | Σ(x: Réel): Réel 😀 | Σ | 1");
  EXPECT_EQ(AttributeKeys(Entry("Functions", "材料 – Matériaux")), Strings{"Σ(x: Réel): Réel 😀"});
}

}  // namespace
