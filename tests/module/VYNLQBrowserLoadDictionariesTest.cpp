// The list of dictionaries that the default description registers, and their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "VYNLQTestKnowledgeBase.h"

namespace {

using namespace std::string_literals;
using vyntest::AttributeKeys;
using vyntest::Attributes;
using vyntest::BaseOf;
using vyntest::Describe;
using vyntest::Entry;
using vyntest::EntryKeys;
using vyntest::RegisteredDictionaries;
using vyntest::RegisteredDictionary;
using vyntest::VYNLQTestKnowledge;

class LoadDictionariesTest : public vyntest::VYNLQKnowledgeTest {};

TEST_F(LoadDictionariesTest, FailsWithoutAKnowledgeBaseAndRegistersNothing) {
  EXPECT_EQ(VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription()->LoadDictionaries(), E_FAIL);
  EXPECT_TRUE(RegisteredDictionaries().empty());
}

// The display name comes from the "PackageName" message of the catalog named exactly after
// the package; only when that catalog does not exist is "VYNPackage" + name tried.
TEST_F(LoadDictionariesTest, DisplayNamesComeFromThePackageCatalogs) {
  struct Case {
    std::string package;
    vyntest::VYNLQTestCatalogs catalogs;
    std::string displayName;
  };
  const std::vector<Case> cases = {
      {"Exact", {{"Exact", {{"PackageName", "Exact Design"}}}, {"VYNPackageExact", {{"PackageName", "Never"}}}},
       "Exact Design"},
      {"Prefixed", {{"VYNPackagePrefixed", {{"PackageName", "Prefixed Design"}}}}, "Prefixed Design"},
      {"NoMessage", {{"VYNPackageNoMessage", {{"NoMessage.Comment", "a comment, no name"}}}}, "NoMessage"},
      {"EmptyMessage", {{"EmptyMessage", {{"PackageName", ""}}}, {"VYNPackageEmptyMessage", {{"PackageName", "Never"}}}},
       "EmptyMessage"},
      {"ExactEmpty", {{"ExactEmpty", {}}, {"VYNPackageExactEmpty", {{"PackageName", "Never"}}}}, "ExactEmpty"},
      {"NoCatalog", {}, "NoCatalog"},
      {"Matériaux", {{"Matériaux", {{"PackageName", "材料 – Matériaux ✓"}}}}, "材料 – Matériaux ✓"},
      {"部品 Ünïcode", {}, "部品 Ünïcode"},
      {"With Space", {{"VYNPackageWith Space", {{"PackageName", "Spaced Out"}}}}, "Spaced Out"},
  };
  VYNLQTestKnowledge knowledge;
  std::vector<std::string> expected;
  int typeNumber = 0;
  for (const Case& c : cases) {
    knowledge.Package(c.package).Type("T" + std::to_string(++typeNumber), "Feature");
    for (const auto& [catalog, texts] : c.catalogs) {
      knowledge.MessageCatalog(catalog);
      for (const auto& [key, text] : texts) knowledge.Message(catalog, key, text);
    }
    expected.push_back(c.displayName + "=" + c.package);
  }
  Open(knowledge);
  Load();

  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(RegisteredDictionaries(), expected);
}

TEST_F(LoadDictionariesTest, RepositoriesOfTheIndexBecomeDictionariesWhenInstalled) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Shapes").Type("Shape", "Feature");
  knowledge.Package("Script.VYNGScript").Type("Scripted", "Feature");  // has types: listed all the same
  knowledge.Package("Both").Type("Bolt", "Feature");
  knowledge.Package("NotInstalled").Type("Nut", "Feature");  // has types: the filter is for repositories only
  knowledge.Installed({"Shapes", "Script.VYNGScript", "Both", "Repo", "Lib.VYNGScript", "Lib.VYNGScript.Extra",
                       "LibVYNGScript", "Other", "FunctionRepo"});
  knowledge.Index(VYNPymIndexKind::Types,
                  {"Repo", "Gone", "Lib.VYNGScript", "Lib.VYNGScript.Extra", "LibVYNGScript", "Both", "Both"});
  knowledge.Index(3, {"Other"});  // a kind of neither types nor functions
  knowledge.Index(VYNPymIndexKind::Functions, {"FunctionRepo", "GoneFunctions"});
  knowledge.Message("VYNPackageRepo", "PackageName", "Repository");
  Open(knowledge);
  Load();

  EXPECT_EQ(RegisteredDictionaries(),
            (std::vector<std::string>{"Both=Both", "Functions=Functions", "LibVYNGScript=LibVYNGScript", "NotInstalled=NotInstalled", "Repository=Repo",
                                      "Script.VYNGScript=Script.VYNGScript", "Shapes=Shapes"}));
  // The functions dictionary holds one page per function repository, even one without signatures.
  EXPECT_EQ(EntryKeys("Functions"), std::vector<std::string>{"FunctionRepo"});
  // A repository without types or functions is an empty dictionary.
  EXPECT_TRUE(EntryKeys("Repository").empty());
  EXPECT_EQ(EntryKeys("Both"), std::vector<std::string>{"Bolt"});
}

TEST_F(LoadDictionariesTest, WithoutAnInstalledListEveryPackageAndNoOtherNameIsInstalled) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Shapes").Type("Shape", "Feature");
  knowledge.Package("Bare");  // a package without types or functions
  knowledge.Index(VYNPymIndexKind::Types, {"Anywhere", "Bare", "Hidden.VYNGScript"});
  knowledge.Index(VYNPymIndexKind::Functions, {"Nowhere", "Bare"});
  Open(knowledge);
  Load();

  // An index name that is no package makes neither a dictionary nor a function page.
  EXPECT_EQ(RegisteredDictionaries(),
            (std::vector<std::string>{"Bare=Bare", "Functions=Functions", "Shapes=Shapes"}));
  EXPECT_EQ(EntryKeys("Functions"), std::vector<std::string>{"Bare"});
  EXPECT_TRUE(EntryKeys("Bare").empty());
}

// Functions, units and constants dictionaries, by mode and by what the knowledge base holds.
TEST_F(LoadDictionariesTest, BuiltInDictionariesByMode) {
  struct Case {
    const char* name;
    int mode;
    bool signatures;
    bool wizardCatalog;
    std::vector<std::string> dictionaries;
  };
  const std::vector<Case> cases = {
      {"mode 0, all", 0, true, true,
       {"Constantes=Constants", "Fonctions=Functions", "Shapes=Shapes", "Unités=Units"}},
      {"mode 1, all", 1, true, true, {"Fonctions=Functions", "Shapes=Shapes"}},
      {"mode 0, no signature", 0, false, true, {"Constantes=Constants", "Shapes=Shapes", "Unités=Units"}},
      {"mode 1, no signature", 1, false, true, {"Shapes=Shapes"}},
      // Without the catalog the functions dictionary falls back to its own name; units and
      // constants get an empty display name, which the factory refuses.
      {"mode 0, no catalog", 0, true, false, {"Functions=Functions", "Shapes=Shapes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VYNLQTestKnowledge knowledge;
    knowledge.Package("Shapes").Type("Shape", "Feature");
    if (c.signatures) {
      // An unlisted signature is a signature all the same: the package gets its page.
      knowledge.Package("Math").Function("random", "random(): Real", {}, 0x01);
      knowledge.Package("Text").Function("upper", "upper(s: String): String", {"String"});
      knowledge.Message("VYNPackageText", "PackageName", "Text Functions");
    }
    knowledge.Magnitude("LENGTH", {"mm"}).Constant("PI");
    if (c.wizardCatalog) {
      knowledge.Message("VYNLQEWizardDescription", "Functions", "Fonctions")
          .Message("VYNLQEWizardDescription", "Units", "Unités")
          .Message("VYNLQEWizardDescription", "Constants", "Constantes");
    }
    Open(knowledge);
    VYNILQBrowserDescription_var description = Load(c.mode);
    EXPECT_EQ(RegisteredDictionaries(), c.dictionaries);
    if (c.signatures) {
      const std::string functions = c.wizardCatalog ? "Fonctions" : "Functions";
      EXPECT_EQ(EntryKeys(functions), (std::vector<std::string>{"Math", "Text Functions"}));
      EXPECT_EQ(Describe(Entry(functions, "Text Functions")), "VYNLQBrowserFeatureType | Text Functions |  |  | Text | 1");
      EXPECT_TRUE(!BaseOf(Entry(functions, "Math")));
    }
    description = VYNILQBrowserDescription_var();
    VYNLQBrowserTypeFactory::deleteFactory();
    _base.reset();
  }
}

TEST_F(LoadDictionariesTest, UnitsOfMagnitudesAndConstants) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Shapes").Type("Shape", "Feature");
  knowledge.Magnitude("LENGTH", {"mm", "", "m"})
      .Magnitude("RATIO", {})
      .Magnitude("BLANK", {""})
      .Magnitude("TIME", {"s", "s"});
  knowledge.Constant("PI").Constant("").Constant("E");
  knowledge.Message("VYNLQEWizardDescription", "Units", "Units").Message("VYNLQEWizardDescription", "Constants",
                                                                          "Constants");
  Open(knowledge);
  Load();

  // A magnitude without units has no entry; one whose only unit has an empty name has an
  // entry without units.
  EXPECT_EQ(EntryKeys("Units"), (std::vector<std::string>{"BLANK", "LENGTH", "TIME"}));
  EXPECT_EQ(Describe(Entry("Units", "LENGTH")), "VYNLQBrowserFeatureType | LENGTH |  |  |  | 1");
  EXPECT_EQ(AttributeKeys(Entry("Units", "LENGTH")), (std::vector<std::string>{"m", "mm"}));
  EXPECT_EQ(Describe(Attributes(Entry("Units", "LENGTH"))["mm"]), "VYNLQBrowserSimpleType | mm |  | mm |  | 1");
  EXPECT_TRUE(AttributeKeys(Entry("Units", "BLANK")).empty());
  EXPECT_EQ(AttributeKeys(Entry("Units", "TIME")), std::vector<std::string>{"s"});

  EXPECT_EQ(EntryKeys("Constants"), (std::vector<std::string>{"E", "PI"}));
  EXPECT_EQ(Describe(Entry("Constants", "PI")), "VYNLQBrowserFeatureType | PI |  |  |  | 1");
  // A constant's lazy load asks for the functions of the package with the empty name: none.
  EXPECT_TRUE(AttributeKeys(Entry("Constants", "PI")).empty());
}

TEST_F(LoadDictionariesTest, ASecondCallChangesNothing) {
  VYNLQTestKnowledge knowledge;
  knowledge.Package("Shapes").Type("Shape", "Feature").Function("area", "area(s: Shape): Real", {"Shape"});
  knowledge.Package("Twin").Type("Twin1", "Feature");
  knowledge.Message("VYNPackageTwin", "PackageName", "Shapes");
  knowledge.Index(VYNPymIndexKind::Types, {"Shapes"});
  knowledge.Magnitude("LENGTH", {"mm", "m"}).Constant("PI");
  knowledge.Message("VYNLQEWizardDescription", "Units", "Units").Message("VYNLQEWizardDescription", "Constants",
                                                                          "Constants");
  Open(knowledge);

  auto snapshot = [] {
    std::vector<std::string> lines;
    for (const char* name : {"Shapes", "Functions", "Units", "Constants"}) {
      VYNLQBrowserDictionnary_var dictionary = RegisteredDictionary(name);
      lines.push_back(std::string(name) + " @" + std::to_string(reinterpret_cast<std::uintptr_t>(dictionary.Get())));
    }
    for (const auto& [key, unit] : Attributes(Entry("Units", "LENGTH")))
      lines.push_back(key + " @" + std::to_string(reinterpret_cast<std::uintptr_t>(unit.Get())));
    lines.push_back("page @" + std::to_string(reinterpret_cast<std::uintptr_t>(Entry("Functions", "Shapes").Get())));
    return lines;
  };

  VYNILQBrowserDescription_var description = Load();
  const std::vector<std::string> dictionaries = RegisteredDictionaries();
  const std::vector<std::string> first = snapshot();
  EXPECT_EQ(description->LoadDictionaries(), S_OK);
  EXPECT_EQ(RegisteredDictionaries(), dictionaries);
  EXPECT_EQ(snapshot(), first);
  // Another description meets the same cached dictionaries.
  Load();
  EXPECT_EQ(RegisteredDictionaries(), dictionaries);
  EXPECT_EQ(snapshot(), first);
  EXPECT_EQ(EntryKeys("Shapes"), (std::vector<std::string>{"Shape", "Twin1", "area(s: Shape): Real"}));
}

// Catalog names are made from package names; none of these names may reach a catalog file,
// although one waits where each of them would resolve, inside the base and beside it.
TEST_F(LoadDictionariesTest, PackageNamesCannotLeadCatalogLookupsOutOfTheirFolders) {
  vyntest::TempDir outside;
  outside.Write("Outside.json", R"({"PackageName": "LEAKED"})");
  const std::vector<std::string> packages = {
      "../Leak", "../../Outside", "..\\Leak", "Leak\0"s, "Leak\0/../../Outside"s, "..", "/../Leak", "sub/../Leak",
      (outside.Path() / "Outside").string()};

  VYNLQTestKnowledge knowledge;
  nlohmann::json leak{{"PackageName", "LEAKED"}};
  for (std::size_t n = 0; n < packages.size(); ++n) {
    const std::string type = "T" + std::to_string(n);
    knowledge.Package(packages[n]).Type(type, "Feature");
    leak[type + ".Comment"] = "LEAKED";
  }
  knowledge.Package("Plain").Type("Control", "Feature");
  knowledge.Message("VYNPackagePlain", "PackageName", "Plain Name").Message("VYNPackagePlain", "Control.Comment", "found");
  // The base is <temp>/kb; each file is where one of the names above would lead.
  for (const char* file : {"kb/Leak.json", "Outside.json", "kb/msg/..\\Leak.json", "kb/msg/Leak.json",
                                  "kb/msg/VYNPackageLeak.json", "kb/msg/VYNPackage../Leak.json", "kb/msg/...json"})
    knowledge.File(file, leak.dump());
  knowledge.File("kb/msg/VYNPackage/keep", "").File("kb/msg/sub/keep", "");
  Open(knowledge);
  Load();

  std::vector<std::string> expected{"Plain Name=Plain"};
  for (const std::string& package : packages) expected.push_back(package + "=" + package);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(RegisteredDictionaries(), expected);

  auto comment = [](const std::string& dictionary, const std::string& type) {
    VYNUnicodeString text;
    VYNLQBrowserCompositeType_var entry = Entry(dictionary, type);
    if (!entry) return std::string("no entry");
    entry->getDescription(text);
    return vyntest::Utf8(text);
  };
  EXPECT_EQ(comment("Plain Name", "Control"), "found");
  for (std::size_t n = 0; n < packages.size(); ++n)
    EXPECT_EQ(comment(packages[n], "T" + std::to_string(n)), "") << packages[n];
}

}  // namespace
