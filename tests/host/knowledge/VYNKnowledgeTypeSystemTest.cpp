/*
 * Opens small knowledge bases from temporary folders and checks the live object model through its
 * public interfaces. A JSON text is written as knowledge.json and opened, then the dictionaries
 * hand out types, attributes, signatures, constants, magnitudes and the index, which are compared
 * with what the text says. The open base is shared by the whole process, so a test has to close
 * one before it opens the next, and the fixture closes whatever is left. Several tests compare the
 * count of live objects before and after, so handles must be dropped before that count is read.
 * The object lists used here count from 1, unlike the standard vectors beside them.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "VYNDeepChainKnowledge.h"
#include "VYNKnowledge.h"
#include "VYNMsgCatalog.h"
#include "VYNTestSupport.h"

namespace {

using Names = std::vector<std::string>;

// Three packages: a feature hierarchy, a second package extending it, and super-type loops.
const char* const kSmallBase = R"json({
  "format": 1,
  "installed": ["Mech", "Sketch"],
  "packages": [
    { "name": "Mech",
      "types": [
        {"name": "Shape", "super": "Feature", "attributes": [
          {"name": "Name", "type": "String"},
          {"name": "Id", "type": "Integer", "visible": false, "writable": false},
          {"name": "Parent", "type": "Shape"},
          {"name": "Draft", "type": "Angle", "visible": false}
        ]},
        {"name": "Solid", "super": "Shape", "instantiable": true, "attributes": [
          {"name": "Volume", "type": "Real", "writable": false}
        ]},
        {"name": "Hole", "super": "Solid", "instantiable": true},
        {"name": "Finish", "super": "Enum"},
        {"name": "Loose", "instantiable": true}
      ],
      "signatures": [
        {"name": "Volume", "text": "Volume(s: Solid): Real", "kind": 2, "arguments": ["Solid"], "flags": 5, "available": true},
        {"name": "Drill", "text": "Drill(s: Solid, d: Length, f: Finish)", "kind": 1,
         "arguments": ["Solid", "Length", "Finish"], "flags": 255, "available": false}
      ]},
    { "name": "Sketch",
      "types": [ {"name": "Sketch2D", "super": "Shape", "instantiable": true} ],
      "signatures": [ {"name": "Clear", "text": "Clear()", "kind": 0, "arguments": [], "flags": 0, "available": true} ]},
    { "name": "Loops",
      "types": [
        {"name": "Selfish", "super": "Selfish"},
        {"name": "A", "super": "B"}, {"name": "B", "super": "C"}, {"name": "C", "super": "A"},
        {"name": "Tail", "super": "A"}
      ]}
  ],
  "index": [
    {"kind": 1, "repositories": ["Mech", "Ghost"]},
    {"kind": 2, "repositories": ["Sketch", "Mech"]},
    {"kind": 1, "repositories": ["Loops"]},
    {"kind": 3, "repositories": []}
  ],
  "magnitudes": [ {"name": "LENGTH", "units": ["mm", "m", "in"]}, {"name": "ANGLE", "units": ["deg"]} ],
  "constants": ["PI", "E"]
})json";

// Gives a null handle a readable name, so a missing type shows up as a difference in a list of
// names instead of a crash.
std::string NameOf(const VYNIType_var& type) {
  if (type.IsNull()) return "<null>";
  VYNUnicodeString name;
  EXPECT_EQ(type->GetName(name), S_OK);
  return name.ConvertToChar();
}

// Keeps the order of the list, so comparing the result checks the order as well as the content.
Names NamesOf(const VYNListValVYNIType_var& types) {
  Names names;
  for (const VYNIType_var& type : types) names.push_back(NameOf(type));
  return names;
}

Names NamesOf(const VYNListValVYNUnicodeString& list) {
  Names names;
  for (const VYNUnicodeString& name : list) names.push_back(name.ConvertToChar());
  return names;
}

// Compares implementation pointers, because handles to different interfaces of one object may hold
// different addresses. Null is never the same as anything, not even another null, so two failed
// lookups cannot pass as a match.
bool SameObject(VYNBaseUnknown* a, VYNBaseUnknown* b) {
  return a != nullptr && b != nullptr && a->GetImpl(0) == b->GetImpl(0);
}

// Records what the walk of the index shows it.
class RecordingVisitor : public VYNPymDictionaryIndexVisitor {
 public:
  // An empty set of kinds accepts every kind, and a negative stop count lets the walk run to its
  // end.
  RecordingVisitor(std::set<int> iKinds, int iStopAfter) : _kinds(std::move(iKinds)), _stopAfter(iStopAfter) {}

  void visit(const VYNPymDictionaryIndexElement& element) override {
    kinds.push_back(element.getKind());
    Names repositories;
    for (const VYNString& repository : element.getRepositories()) repositories.push_back(repository.Str());
    visited.push_back(repositories);
  }
  // Counts the calls as well as answering them, so a test can tell how far the walk went even when
  // it visited nothing. The method is const, which is why the counter is mutable.
  bool isEndOfVisit() const override {
    ++asked;
    return _stopAfter >= 0 && static_cast<int>(kinds.size()) >= _stopAfter;
  }
  bool acceptKind(int kind) const override { return _kinds.empty() || _kinds.contains(kind); }

  std::vector<int> kinds;
  std::vector<Names> visited;
  mutable int asked = 0;

 private:
  std::set<int> _kinds;
  int _stopAfter;
};

// Takes a catalog root out again however the test ends.
class ScopedCatalogRoot {
 public:
  // The root goes to the front of the search order, ahead of the roots that are already there.
  explicit ScopedCatalogRoot(std::filesystem::path root) : _root(std::move(root)) { VYNCatalogRoots::Prepend(_root); }
  ~ScopedCatalogRoot() { VYNCatalogRoots::Remove(_root); }
  // A copy would remove the same root when it is destroyed, while the first object still counts on
  // it.
  ScopedCatalogRoot(const ScopedCatalogRoot&) = delete;
  ScopedCatalogRoot& operator=(const ScopedCatalogRoot&) = delete;

 private:
  std::filesystem::path _root;
};

class KnowledgeTypeSystemTest : public vyntest::LiveObjectTest {
 protected:
  void TearDown() override {
    // Many tests have closed the base by now, so Close has to accept that nothing is open. It
    // comes before the base class's teardown so that the fixture's own objects are let go first.
    VYNKnowledgeBase::Close();
    vyntest::LiveObjectTest::TearDown();
  }

  // Writes `knowledge` as the folder's knowledge.json and opens the folder.
  void OpenBase(const std::string& knowledge, const vyntest::TempDir& folder) {
    folder.Write("knowledge.json", knowledge);
    std::vector<std::string> errors;
    // A failed assertion here leaves only this helper, not the test that called it, so later
    // checks in that test still run and may fail in turn.
    ASSERT_TRUE(VYNKnowledgeBase::Open(folder.Path(), errors)) << (errors.empty() ? "" : errors.front());
    ASSERT_TRUE(errors.empty());
  }
  void OpenSmall() { OpenBase(kSmallBase, _folder); }

  VYNITypeDictionary_var Dictionary() {
    VYNITypeDictionary_var dictionary = VYNGlobalFunctions::GetTypeDictionary();
    EXPECT_FALSE(dictionary.IsNull());
    return dictionary;
  }

  // Reports a miss under the name that was asked for but still returns the null handle, so callers
  // should pass names they know to be in the open base.
  VYNIType_var Type(const std::string& name) {
    VYNIType_var type;
    EXPECT_EQ(Dictionary()->FindType(name, type), S_OK) << name;
    EXPECT_FALSE(type.IsNull()) << name;
    return type;
  }

  vyntest::TempDir _folder;
};

// ---------------------------------------------------------------------------------------------
// Opening and closing

TEST_F(KnowledgeTypeSystemTest, OpenCloseAndOpenAnotherGiveBackEveryObject) {
  // Taken before anything is opened: the count must come back to this number after each Close.
  const long start = VYNBaseUnknown::LiveObjectCount();
  EXPECT_FALSE(VYNKnowledgeBase::IsOpen());
  EXPECT_TRUE(VYNGlobalFunctions::GetTypeDictionary().IsNull());

  OpenSmall();
  EXPECT_TRUE(VYNKnowledgeBase::IsOpen());
  ASSERT_NE(VYNKnowledgeBase::Data(), nullptr);
  EXPECT_EQ(VYNKnowledgeBase::Data()->packages.size(), 3u);
  const VYNKnowledgeBase::Counts counts = VYNKnowledgeBase::GetCounts();
  EXPECT_EQ(counts.packages, 3);
  // Five types of Mech, one of Sketch and five of Loops make 11; the nine standard types are left
  // out of the count.
  EXPECT_EQ(counts.types, 11);
  EXPECT_EQ(counts.signatures, 3);
  EXPECT_GT(VYNBaseUnknown::LiveObjectCount(), start);
  {
    // Both handles end with this block, so neither is alive when the objects are counted after
    // Close.
    VYNITypeDictionary_var first = VYNGlobalFunctions::GetTypeDictionary();
    VYNITypeDictionary_var second = VYNGlobalFunctions::GetTypeDictionary();
    EXPECT_TRUE(SameObject(first, second));
  }
  VYNKnowledgeBase::Close();

  EXPECT_FALSE(VYNKnowledgeBase::IsOpen());
  EXPECT_EQ(VYNKnowledgeBase::Data(), nullptr);
  // With no base open the accessors still answer, with zero counts, null pointers or null handles,
  // so callers can ask without checking IsOpen first.
  EXPECT_EQ(VYNKnowledgeBase::GetCounts().types, 0);
  EXPECT_TRUE(VYNGlobalFunctions::GetTypeDictionary().IsNull());
  EXPECT_EQ(VYNPymMethodDictionary::GetMethodDictionary(), nullptr);
  EXPECT_EQ(VYNPymEquationContext::GetDictionary(), nullptr);
  EXPECT_TRUE(VYNParmDictionary::RealType().IsNull());
  EXPECT_TRUE(VYNParmDictionary::FeatureType().IsNull());
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), start);

  vyntest::TempDir other;
  OpenBase(R"({"format": 1, "packages": [{"name": "Other", "types": [{"name": "Gear", "super": "Feature"}]}]})", other);
  VYNIType_var type;
  // A name from the first base must be unknown in the second, which shows that nothing was carried
  // over.
  EXPECT_EQ(Dictionary()->FindType("Solid", type), E_FAIL);
  EXPECT_EQ(Dictionary()->FindType("Gear", type), S_OK);
  EXPECT_EQ(VYNKnowledgeBase::GetCounts().packages, 1);
  // The handle still holds Gear. Without this reset the object would outlive Close and the count
  // below would be one too high.
  type = VYNIType_var();
  VYNKnowledgeBase::Close();
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), start);
}

TEST_F(KnowledgeTypeSystemTest, OpeningWhileOpenIsRefusedAndKeepsTheOpenBase) {
  OpenSmall();
  // This second base is valid in itself, so the refusal can only come from the one that is already
  // open.
  vyntest::TempDir other;
  other.Write("knowledge.json", R"({"format": 1, "packages": []})");
  std::vector<std::string> errors;
  EXPECT_FALSE(VYNKnowledgeBase::Open(other.Path(), errors));
  EXPECT_EQ(errors, Names{"a knowledge base is already open"});
  EXPECT_TRUE(VYNKnowledgeBase::IsOpen());
  EXPECT_EQ(VYNKnowledgeBase::GetCounts().packages, 3);
  // The catalog roots must not change either: the first base's folder still leads them.
  EXPECT_EQ(VYNCatalogRoots::Roots().front(), std::filesystem::absolute(_folder.Path()));
}

TEST_F(KnowledgeTypeSystemTest, FailedOpenLeavesNothingOpen) {
  struct Case {
    const char* label;
    const char* knowledge;  // null: no file at all
  };
  const std::vector<Case> cases = {
      {"no knowledge file", nullptr},
      {"invalid JSON", "{\"format\": 1, "},
      {"unknown super-type", R"({"format": 1, "packages": [{"name": "P", "types": [{"name": "T", "super": "Nope"}]}]})"},
      {"unknown argument type", R"json({"format": 1, "packages": [{"name": "P", "types": [],
        "signatures": [{"name": "f", "text": "f()", "kind": 0, "arguments": ["Nope"], "flags": 0, "available": true}]}]})json"},
  };
  // The roots and the count are noted once for all cases, so anything a failed Open leaves behind
  // also shows in the cases after it.
  const long start = VYNBaseUnknown::LiveObjectCount();
  const auto roots = VYNCatalogRoots::Roots();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    vyntest::TempDir folder;
    // Without a file the folder exists but is empty, which is a different failure from the missing
    // folder tried at the end.
    if (c.knowledge != nullptr) folder.Write("knowledge.json", c.knowledge);
    std::vector<std::string> errors;
    EXPECT_FALSE(VYNKnowledgeBase::Open(folder.Path(), errors));
    EXPECT_FALSE(errors.empty());
    EXPECT_FALSE(VYNKnowledgeBase::IsOpen());
    EXPECT_EQ(VYNKnowledgeBase::Data(), nullptr);
    EXPECT_TRUE(VYNGlobalFunctions::GetTypeDictionary().IsNull());
    EXPECT_EQ(VYNCatalogRoots::Roots(), roots);
    EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), start);
  }
  std::vector<std::string> errors;
  // Here the folder itself does not exist; that too must end in a message and nothing open.
  EXPECT_FALSE(VYNKnowledgeBase::Open(_folder.Path() / "missing", errors));
  EXPECT_FALSE(errors.empty());
  EXPECT_FALSE(VYNKnowledgeBase::IsOpen());
}

// Objects that callers keep past Close must stay safe to use and go once released.
TEST_F(KnowledgeTypeSystemTest, HandlesKeptAcrossCloseAreCutOffNotDangling) {
  const long start = VYNBaseUnknown::LiveObjectCount();
  OpenSmall();
  VYNITypeDictionary_var dictionary = Dictionary();
  VYNIType_var hole = Type("Hole");
  VYNIType_var shape = Type("Shape");
  VYNIType_var real = Type("Real");
  // Built from the type's handle, this asks the same object for its attribute interface and keeps
  // the object alive as well.
  VYNIAttributesDescription_var description(shape);
  VYNListValVYNAttributeInfos attributes;
  ASSERT_EQ(description->ListAttributes(attributes, VYNPymListFlagsNone), S_OK);
  VYNListValVYNBaseUnknown_var signatures;
  ASSERT_EQ(dictionary->ListMethods("Mech", signatures), S_OK);
  VYNPymMethodDictionary* methods = VYNPymMethodDictionary::GetMethodDictionary();
  // GetMethodDictionary hands out a plain pointer without a reference for the caller, so one is
  // added here to keep the object past Close and given back by the Release further down.
  methods->AddRef();
  VYNKnowledgeBase::Close();

  // Close cuts the link to the super-type but not the object's own identity: Hole is still a kind
  // of itself, no longer of Shape, though Shape is also still held.
  EXPECT_TRUE(hole->IsaKindOf(hole));
  EXPECT_FALSE(hole->IsaKindOf(shape));
  EXPECT_EQ(hole->GetSuperType(), nullptr);
  EXPECT_EQ(NameOf(hole), "Hole");
  // The package's name outlives the package.
  EXPECT_EQ(hole->GetPackageName().ConvertToChar(), "Mech");
  EXPECT_TRUE(real->GetPackageName().IsEmpty());
  // The fourth attribute is Draft, of type Angle. The attribute entry holds its type itself, so
  // the answer survives the cut.
  EXPECT_EQ(NameOf(attributes[4].Type()), "Angle");
  VYNListValVYNAttributeInfos after;
  // The attribute list succeeds and adds nothing, while the dictionary's lookups below report
  // E_FAIL.
  EXPECT_EQ(description->ListAttributes(after, VYNPymListFlagsNone), S_OK);
  EXPECT_EQ(after.Size(), 0);
  VYNIType_var found;
  EXPECT_EQ(dictionary->FindType("Hole", found), E_FAIL);
  VYNListValVYNUnicodeString packages;
  EXPECT_EQ(dictionary->ListPackages(packages), E_FAIL);
  EXPECT_EQ(packages.Size(), 0);
  // The second signature of Mech is Drill, the one with three arguments.
  VYNIPymSignature_var drill(signatures[2].Get());
  EXPECT_EQ(drill->ArgumentCount(), 3);
  VYNListValVYNBaseUnknown_var arguments;
  EXPECT_EQ(drill->Arguments(arguments), S_OK);
  ASSERT_EQ(arguments.Size(), 3);
  // The argument objects are still handed out in full number, but they no longer lead to a type.
  EXPECT_TRUE(VYNIPymArg_var(arguments[1].Get())->Type().IsNull());
  VYNListValVYNBaseUnknown_var all;
  EXPECT_EQ(methods->Methods(all), E_FAIL);
  methods->Release();

  // From here every handle kept past Close is let go. The count can only match if the kept objects
  // did not hold each other in a ring.
  dictionary = VYNITypeDictionary_var();
  hole = shape = real = VYNIType_var();
  description = VYNIAttributesDescription_var();
  attributes.RemoveAll();
  signatures.RemoveAll();
  drill = VYNIPymSignature_var();
  arguments.RemoveAll();
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), start);
}

// ---------------------------------------------------------------------------------------------
// Listings and lookups

TEST_F(KnowledgeTypeSystemTest, ListingsFollowTheFileAndAppend) {
  OpenSmall();
  VYNITypeDictionary_var dictionary = Dictionary();

  VYNListValVYNUnicodeString packages;
  // A name that is there beforehand shows that the listing appends and does not clear the list.
  packages.Append("kept");
  EXPECT_EQ(dictionary->ListPackages(packages), S_OK);
  EXPECT_EQ(NamesOf(packages), (Names{"kept", "Mech", "Sketch", "Loops"}));

  struct Case {
    const char* package;
    Names all;
    Names instantiable;
  };
  // An unknown package, a name in the wrong case and an empty name are no errors for the listings:
  // they succeed and add nothing.
  const std::vector<Case> cases = {
      {"Mech", {"Shape", "Solid", "Hole", "Finish", "Loose"}, {"Solid", "Hole", "Loose"}},
      {"Sketch", {"Sketch2D"}, {"Sketch2D"}},
      {"Loops", {"Selfish", "A", "B", "C", "Tail"}, {}},
      {"NoSuchPackage", {}, {}},
      {"mech", {}, {}},
      {"", {}, {}},
  };
  VYNIBrowseTypeDictionary_var browse(dictionary);
  ASSERT_FALSE(browse.IsNull());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    VYNListValVYNIType_var types;
    // Serves the same purpose as the name kept above: a Real in front of the result proves that
    // types are appended too.
    types.Append(VYNParmDictionary::RealType());
    EXPECT_EQ(dictionary->ListTypes(c.package, types, VYNPymListFlagsNone), S_OK);
    Names expected{"Real"};
    expected.insert(expected.end(), c.all.begin(), c.all.end());
    EXPECT_EQ(NamesOf(types), expected);

    VYNListValVYNIType_var browsable;
    EXPECT_EQ(browse->ListBrowsableTypes(c.package, browsable, false), S_OK);
    EXPECT_EQ(NamesOf(browsable), c.all);
    VYNListValVYNIType_var instantiable;
    EXPECT_EQ(browse->ListBrowsableTypes(c.package, instantiable, true), S_OK);
    EXPECT_EQ(NamesOf(instantiable), c.instantiable);

    // Unlike the listings, this call tells a known package from an unknown one. The table marks
    // the unknown ones by an empty list of types.
    EXPECT_EQ(dictionary->PreparePackage(c.package), c.all.empty() ? E_FAIL : S_OK);
  }
}

TEST_F(KnowledgeTypeSystemTest, FindTypeAndFindTypeInPackage) {
  OpenSmall();
  VYNITypeDictionary_var dictionary = Dictionary();
  struct Case {
    const char* name;
    const char* package;  // package the type should be found in, "" for a standard type, null for none
  };
  // Names are matched with their case, so "solid" is not found, and a standard type is found with
  // an empty package name.
  const std::vector<Case> cases = {
      {"Real", ""},      {"Feature", ""},   {"Solid", "Mech"}, {"Sketch2D", "Sketch"},
      {"Selfish", "Loops"}, {"solid", nullptr}, {"Nope", nullptr}, {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VYNIType_var type = VYNParmDictionary::IntegerType();  // must be reset on failure
    const HRESULT hr = dictionary->FindType(c.name, type);
    if (c.package == nullptr) {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_TRUE(type.IsNull());
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(NameOf(type), c.name);
    EXPECT_EQ(type->GetPackageName().ConvertToChar(), c.package);
  }

  struct InPackage {
    const char* name;
    const char* package;
    bool found;
  };
  // A standard type belongs to no package, and asking for it with an empty package name does not
  // find it either; FindType is the way to reach it.
  const std::vector<InPackage> inPackage = {
      {"Solid", "Mech", true},  {"Sketch2D", "Sketch", true}, {"Solid", "Sketch", false},
      {"Real", "", false},      {"Real", "Mech", false},      {"Nope", "Mech", false},
      {"Solid", "Nope", false},
  };
  for (const InPackage& c : inPackage) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.package);
    // Starts with a valid handle so that a failed search has to clear it, not just leave it alone.
    VYNIType_var type = VYNParmDictionary::IntegerType();
    EXPECT_EQ(dictionary->FindTypeInPackage(c.name, c.package, type, false), c.found ? S_OK : E_FAIL);
    EXPECT_EQ(NameOf(type), c.found ? c.name : "<null>");
  }
}

TEST_F(KnowledgeTypeSystemTest, EveryPathToATypeAnswersTheSameObject) {
  OpenSmall();
  VYNITypeDictionary_var dictionary = Dictionary();
  VYNIType_var shape = Type("Shape");
  EXPECT_TRUE(SameObject(shape, Type("Shape")));

  // Lists, attributes and super-type links are separate routes into the model. If one of them made
  // its own copy of a type, comparing types by identity would break.
  VYNListValVYNIType_var types;
  dictionary->ListTypes("Mech", types, VYNPymListFlagsNone);
  EXPECT_TRUE(SameObject(types[1], shape));
  VYNIType_var inPackage;
  dictionary->FindTypeInPackage("Shape", "Mech", inPackage, true);
  EXPECT_TRUE(SameObject(inPackage, shape));

  VYNListValVYNAttributeInfos attributes;
  VYNIAttributesDescription_var(shape)->ListAttributes(attributes, VYNPymListFlagsNone);
  // The third attribute, Parent, has Shape itself as its type, so the link leads back to the
  // object being described.
  EXPECT_TRUE(SameObject(attributes[3].Type(), shape));
  EXPECT_TRUE(SameObject(attributes[1].Type(), VYNParmDictionary::StringType()));

  // The pointer comes with a reference for the caller, and Adopt takes it over without adding
  // another.
  VYNIType_var super = VYNIType_var::Adopt(Type("Solid")->GetSuperType());
  EXPECT_TRUE(SameObject(super, shape));

  // The handle is for a different interface, so its address may differ from the type's; the shared
  // implementation is what proves they are one object.
  VYNIAttributesDescription_var description(shape);
  EXPECT_TRUE(SameObject(description, shape));
}

TEST_F(KnowledgeTypeSystemTest, StandardTypesAreDistinctAndKindOfOnlyThemselves) {
  OpenSmall();
  // The order must match that of StandardTypeNames, since the loop below pairs the two by
  // position.
  const std::vector<VYNIType_var> standard = {
      VYNParmDictionary::RealType(),   VYNParmDictionary::IntegerType(),   VYNParmDictionary::StringType(),
      VYNParmDictionary::BooleanType(), VYNParmDictionary::LengthType(),   VYNParmDictionary::AngleType(),
      VYNParmDictionary::EnumType(),   VYNParmDictionary::DimensionType(), VYNParmDictionary::FeatureType(),
  };
  ASSERT_EQ(standard.size(), vynkb::StandardTypeNames().size());
  for (std::size_t i = 0; i < standard.size(); ++i) {
    const std::string& name = vynkb::StandardTypeNames()[i];
    SCOPED_TRACE(name);
    ASSERT_FALSE(standard[i].IsNull());
    EXPECT_EQ(NameOf(standard[i]), name);
    EXPECT_TRUE(SameObject(standard[i], Type(name)));
    EXPECT_EQ(standard[i]->GetSuperType(), nullptr);
    EXPECT_TRUE(standard[i]->GetPackageName().IsEmpty());
    // Nine types give 81 pairs, and only the nine of a type with itself may be true. Length, for
    // one, is not a kind of Real.
    for (std::size_t j = 0; j < standard.size(); ++j) EXPECT_EQ(standard[i]->IsaKindOf(standard[j]), i == j) << j;
  }
}

TEST_F(KnowledgeTypeSystemTest, IsaKindOfFollowsTheSuperTypeChain) {
  OpenSmall();
  struct Case {
    const char* type;
    const char* other;
    bool kindOf;
  };
  // Hole reaches Feature in three steps, through Solid and Shape. In the loops, A reaches C by way
  // of B, and Tail reaches B by way of A, but A never reaches Tail because nothing in the loop
  // points to it.
  const std::vector<Case> cases = {
      {"Hole", "Hole", true},       {"Hole", "Solid", true},     {"Hole", "Shape", true},
      {"Hole", "Feature", true},    {"Solid", "Hole", false},    {"Sketch2D", "Shape", true},
      {"Sketch2D", "Solid", false}, {"Shape", "Sketch2D", false}, {"Finish", "Enum", true},
      {"Finish", "Feature", false}, {"Loose", "Feature", false}, {"Feature", "Shape", false},
      // Loops: the walk goes once round and stops.
      {"Selfish", "Selfish", true}, {"Selfish", "Feature", false}, {"A", "C", true},
      {"C", "B", true},             {"Tail", "B", true},         {"A", "Tail", false},
      {"Tail", "Hole", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " / " + c.other);
    EXPECT_EQ(Type(c.type)->IsaKindOf(Type(c.other)), c.kindOf);
  }
  // A null target is a valid question with the answer false.
  EXPECT_FALSE(Type("Hole")->IsaKindOf(VYNIType_var()));
}

TEST_F(KnowledgeTypeSystemTest, SuperTypeAnswersWhatTheFileSays) {
  OpenSmall();
  struct Case {
    const char* type;
    const char* super;  // null: none
  };
  // A type may name itself or a member of a loop as its super-type, and the model hands back just
  // that link without breaking the loop.
  const std::vector<Case> cases = {
      {"Shape", "Feature"}, {"Hole", "Solid"},   {"Finish", "Enum"}, {"Loose", nullptr},
      {"Selfish", "Selfish"}, {"A", "B"},        {"C", "A"},         {"Tail", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    VYNIType_var type = Type(c.type);
    VYNIType_var super = VYNIType_var::Adopt(type->GetSuperType());
    if (c.super == nullptr) {
      EXPECT_TRUE(super.IsNull());
      continue;
    }
    EXPECT_TRUE(SameObject(super, Type(c.super)));
  }
  // Three steps round the loop lead back to the start.
  VYNIType_var node = Type("A");
  // The steps go from A to B, from B to C and from C to A. Each assignment releases the type
  // before it, so the loop costs no lasting references.
  for (int step = 0; step < 3; ++step) node = VYNIType_var::Adopt(node->GetSuperType());
  EXPECT_TRUE(SameObject(node, Type("A")));
}

// ---------------------------------------------------------------------------------------------
// Interfaces of types

TEST_F(KnowledgeTypeSystemTest, TearOffsAnswerOnlyForTheRightTypes) {
  OpenSmall();
  struct Case {
    const char* type;
    bool describesAttributes;
    bool instantiable;
  };
  // Attributes are described only by types whose chain ends in Feature, so Finish under Enum and
  // the loops have none. Being instantiable depends on the flag in the file alone: Loose has it
  // without any super-type.
  const std::vector<Case> cases = {
      {"Feature", true, false}, {"Shape", true, false},   {"Solid", true, true},    {"Hole", true, true},
      {"Sketch2D", true, true}, {"Real", false, false},   {"Enum", false, false},   {"Finish", false, false},
      {"Loose", false, true},   {"Selfish", false, false}, {"A", false, false},     {"Tail", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    VYNIType_var type = Type(c.type);
    // Starts as a non-null pointer so that the null check below proves that the failed call
    // cleared it.
    void* raw = this;
    const HRESULT described = type->QueryInterface(IID_VYNIAttributesDescription, &raw);
    EXPECT_EQ(SUCCEEDED(described), c.describesAttributes);
    if (SUCCEEDED(described)) {
      // A successful QueryInterface gives the caller a reference, which has to be released by hand
      // because raw is no smart handle.
      static_cast<VYNIAttributesDescription*>(raw)->Release();
    } else {
      EXPECT_EQ(raw, nullptr);
    }

    VYNIInstanciation_var instanciation(type);
    EXPECT_EQ(instanciation.IsNull(), !c.instantiable);
    if (!instanciation.IsNull()) {
      EXPECT_EQ(instanciation->IsInstanciable(), 1);
      EXPECT_TRUE(SameObject(instanciation, type));
      // The tear-off hands back the type itself for its other interfaces.
      VYNIType_var back(instanciation);
      // Compares the interface pointers themselves, which is stricter than SameObject: the way
      // back must lead to the very same interface.
      EXPECT_EQ(back.Get(), type.Get());
    }
  }
}

TEST_F(KnowledgeTypeSystemTest, AttributesAreTheTypesOwnWithTheirFlagsAndTypes) {
  OpenSmall();
  struct Attribute {
    const char* name;
    const char* type;
    bool visible;
    bool writable;
  };
  struct Case {
    const char* type;
    std::vector<Attribute> attributes;
  };
  // Solid lists only Volume and not the four attributes of Shape above it, and Hole, which
  // declares none, lists nothing. Where the file leaves out "visible" or "writable", the value is
  // true, as for Name and Parent.
  const std::vector<Case> cases = {
      {"Shape",
       {{"Name", "String", true, true},
        {"Id", "Integer", false, false},
        {"Parent", "Shape", true, true},
        {"Draft", "Angle", false, true}}},
      {"Solid", {{"Volume", "Real", true, false}}},
      {"Hole", {}},
      {"Feature", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    VYNIAttributesDescription_var description(Type(c.type));
    ASSERT_FALSE(description.IsNull());
    VYNListValVYNAttributeInfos list;
    // Takes the first position, so the attributes of the type begin at the second.
    list.Append(VYNAttributeInfos("kept", VYNIType_var(), true, true));
    ASSERT_EQ(description->ListAttributes(list, VYNPymListFlagsNone), S_OK);
    ASSERT_EQ(list.Size(), static_cast<int>(c.attributes.size()) + 1);
    EXPECT_EQ(list[1].Name(), "kept");
    for (std::size_t i = 0; i < c.attributes.size(); ++i) {
      // The table counts from 0, the list from 1 and the kept entry adds one more, so entry i is
      // found at i + 2.
      const VYNAttributeInfos& info = list[static_cast<int>(i) + 2];
      SCOPED_TRACE(c.attributes[i].name);
      EXPECT_EQ(info.Name(), c.attributes[i].name);
      EXPECT_TRUE(SameObject(info.Type(), Type(c.attributes[i].type)));
      EXPECT_EQ(info.IsVisible(), c.attributes[i].visible);
      EXPECT_EQ(info.IsWritable(), c.attributes[i].writable);
    }
  }
}

TEST_F(KnowledgeTypeSystemTest, AttributeInfosCompareByEveryField) {
  OpenSmall();
  // Visible but not writable, so that a comparison that mixes up the two flags has a chance to
  // show.
  const VYNAttributeInfos base("Length", VYNParmDictionary::LengthType(), true, false);
  const VYNAttributeInfos copy = base;
  EXPECT_TRUE(copy == base);
  EXPECT_TRUE(SameObject(copy.Type(), base.Type()));
  // Each entry differs from the base in one field only, so a field left out of the comparison lets
  // its entry pass as equal. The null type checks that comparing with no type at all works.
  const std::vector<VYNAttributeInfos> different = {
      {"Width", VYNParmDictionary::LengthType(), true, false},
      {"Length", VYNParmDictionary::RealType(), true, false},
      {"Length", VYNIType_var(), true, false},
      {"Length", VYNParmDictionary::LengthType(), false, false},
      {"Length", VYNParmDictionary::LengthType(), true, true},
  };
  for (std::size_t i = 0; i < different.size(); ++i) EXPECT_FALSE(different[i] == base) << i;
}

// ---------------------------------------------------------------------------------------------
// Signatures, constants, magnitudes

TEST_F(KnowledgeTypeSystemTest, SignaturesCarryTheirFieldsAndArguments) {
  OpenSmall();
  struct Case {
    const char* name;
    const char* text;
    int kind;
    Names arguments;
    int available;
    unsigned char flags;
  };
  // Listed in file order across the packages, so a package's signatures form one unbroken stretch
  // of this table.
  const std::vector<Case> all = {
      {"Volume", "Volume(s: Solid): Real", 2, {"Solid"}, 1, 5},
      {"Drill", "Drill(s: Solid, d: Length, f: Finish)", 1, {"Solid", "Length", "Finish"}, 0, 255},
      {"Clear", "Clear()", 0, {}, 1, 0},
  };
  // Compares a list with the stretch of the table that starts at first and is count entries long.
  // A failed assertion leaves only this lambda, so the lists checked after it are still compared.
  auto check = [&](const VYNListValVYNBaseUnknown_var& list, std::size_t first, std::size_t count) {
    ASSERT_EQ(list.Size(), static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
      const Case& c = all[first + i];
      SCOPED_TRACE(c.name);
      // Lists hold plain base objects, so each entry is asked for its signature interface, and a
      // null result means that the wrong kind of object is in the list.
      VYNIPymSignature_var signature(list[static_cast<int>(i) + 1].Get());
      ASSERT_FALSE(signature.IsNull());
      EXPECT_EQ(signature->Name(), c.name);
      EXPECT_EQ(signature->Text(), c.text);
      EXPECT_EQ(signature->Kind(), c.kind);
      EXPECT_EQ(signature->Availability().Value(), c.available);
      // The availability can be read by its method or by conversion to a number, and both must
      // agree.
      EXPECT_EQ(static_cast<int>(signature->Availability()), c.available);
      EXPECT_EQ(signature->Flags(), c.flags);
      EXPECT_EQ(signature->ArgumentCount(), static_cast<int>(c.arguments.size()));
      VYNListValVYNBaseUnknown_var arguments;
      EXPECT_EQ(signature->Arguments(arguments), S_OK);
      ASSERT_EQ(arguments.Size(), static_cast<int>(c.arguments.size()));
      for (int a = 1; a <= arguments.Size(); ++a) {
        VYNIPymArg_var argument(arguments[a].Get());
        ASSERT_FALSE(argument.IsNull());
        // The type of an argument must be the same object that a lookup by name gives, not one
        // that merely shares its name.
        EXPECT_TRUE(SameObject(argument->Type(), Type(c.arguments[static_cast<std::size_t>(a - 1)]))) << a;
      }
    }
  };

  VYNITypeDictionary_var dictionary = Dictionary();
  VYNListValVYNBaseUnknown_var mech;
  EXPECT_EQ(dictionary->ListMethods("Mech", mech), S_OK);
  check(mech, 0, 2);
  VYNListValVYNBaseUnknown_var sketch;
  EXPECT_EQ(dictionary->ListMethods("Sketch", sketch), S_OK);
  check(sketch, 2, 1);
  // Loops is a package without signatures and Nope is no package; both calls succeed and leave the
  // shared list empty.
  VYNListValVYNBaseUnknown_var none;
  EXPECT_EQ(dictionary->ListMethods("Loops", none), S_OK);
  EXPECT_EQ(dictionary->ListMethods("Nope", none), S_OK);
  EXPECT_EQ(none.Size(), 0);

  VYNPymMethodDictionary* methods = VYNPymMethodDictionary::GetMethodDictionary();
  ASSERT_NE(methods, nullptr);
  VYNListValVYNBaseUnknown_var every;
  EXPECT_EQ(methods->Methods(every), S_OK);
  // The method dictionary joins all packages in file order: the two of Mech, then the one of
  // Sketch.
  check(every, 0, 3);
  // Both routes lead to one signature object, so the listings do not build new ones.
  EXPECT_TRUE(SameObject(every[1].Get(), mech[1].Get()));
}

TEST_F(KnowledgeTypeSystemTest, ConstantsMagnitudesAndUnits) {
  OpenSmall();
  VYNPymMethodDictionary* methods = VYNPymMethodDictionary::GetMethodDictionary();
  ASSERT_NE(methods, nullptr);
  VYNListValVYNBaseUnknown_var constants;
  EXPECT_EQ(methods->Constants(constants), S_OK);
  Names constantNames;
  for (const VYNBaseUnknown_var& constant : constants) {
    // The entries come as plain base objects, and a constant is recognised by answering for the
    // parameter interface.
    VYNIPymParm_var parm(constant.Get());
    ASSERT_FALSE(parm.IsNull());
    constantNames.push_back(parm->Name().ConvertToChar());
  }
  EXPECT_EQ(constantNames, (Names{"PI", "E"}));

  VYNPymEquationDictionary* equations = VYNPymEquationContext::GetDictionary();
  ASSERT_NE(equations, nullptr);
  VYNListValVYNBaseUnknown_var magnitudes;
  EXPECT_EQ(equations->Magnitudes(magnitudes), S_OK);
  // Pairs keep both the order of the magnitudes and the order of the units within each, which maps
  // would lose.
  std::vector<std::pair<std::string, Names>> seen;
  for (const VYNBaseUnknown_var& object : magnitudes) {
    VYNIPymMagnitude_var magnitude(object.Get());
    ASSERT_FALSE(magnitude.IsNull());
    VYNListValVYNBaseUnknown_var units;
    EXPECT_EQ(magnitude->Units(units), S_OK);
    Names unitNames;
    for (const VYNBaseUnknown_var& unit : units) {
      VYNIPymUnit_var asUnit(unit.Get());
      ASSERT_FALSE(asUnit.IsNull());
      unitNames.push_back(asUnit->Name().ConvertToChar());
    }
    seen.emplace_back(magnitude->Name().ConvertToChar(), unitNames);
  }
  const std::vector<std::pair<std::string, Names>> expected = {{"LENGTH", {"mm", "m", "in"}}, {"ANGLE", {"deg"}}};
  EXPECT_EQ(seen, expected);
}

// ---------------------------------------------------------------------------------------------
// Index

TEST_F(KnowledgeTypeSystemTest, VisitIndexHonoursKindsAndTheEndOfTheVisit) {
  OpenSmall();
  // The index is reached by another interface of the dictionary object, so the handle is built
  // from the ordinary one.
  VYNITypeDictionaryInternal_var internal(Dictionary());
  ASSERT_FALSE(internal.IsNull());
  struct Case {
    const char* label;
    std::set<int> kinds;  // empty: every kind
    int stopAfter;        // visits after which the visitor ends the walk; -1: never
    std::vector<int> visitedKinds;
    int asked;  // how often the walk asked whether to stop
  };
  // The walk asks whether to stop before each of the four elements, also before those whose kind
  // is refused, so a full walk asks 4 times. Stopping after two visits takes 3 questions: after
  // none, after one and after two. With kind 1 alone and one visit allowed, the second question
  // ends the walk.
  const std::vector<Case> cases = {
      {"every kind", {}, -1, {1, 2, 1, 3}, 4},
      {"kind 1", {1}, -1, {1, 1}, 4},
      {"kinds 2 and 3", {2, 3}, -1, {2, 3}, 4},
      {"an unused kind", {7}, -1, {}, 4},
      {"stops at once", {}, 0, {}, 1},
      {"stops after two", {}, 2, {1, 2}, 3},
      {"stops after the first kind 1", {1}, 1, {1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingVisitor visitor(c.kinds, c.stopAfter);
    EXPECT_EQ(internal->VisitIndex(visitor), S_OK);
    EXPECT_EQ(visitor.kinds, c.visitedKinds);
    EXPECT_EQ(visitor.asked, c.asked);
  }

  RecordingVisitor all({}, -1);
  internal->VisitIndex(all);
  // Repositories come as the file lists them, installed or not.
  const std::vector<Names> repositories = {{"Mech", "Ghost"}, {"Sketch", "Mech"}, {"Loops"}, {}};
  EXPECT_EQ(all.visited, repositories);
}

TEST_F(KnowledgeTypeSystemTest, InstalledPackagesVisitorGathersEachInstalledNameOnce) {
  struct Case {
    const char* label;
    bool withInstalledField;
    Names before;
    Names after;
  };
  // The walk meets Mech and Ghost, then Sketch and Mech, then Loops. With the installed field only
  // Mech and Sketch pass, and the second Mech is dropped as already present. With Sketch and Other
  // there beforehand, only Mech is added, at the end.
  const std::vector<Case> cases = {
      {"installed listed", true, {}, {"Mech", "Sketch"}},
      {"names already present", true, {"Sketch", "Other"}, {"Sketch", "Other", "Mech"}},
      // Every package is installed then, and a repository that is no package is not.
      {"no installed field: every package installed", false, {}, {"Mech", "Sketch", "Loops"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    nlohmann::json knowledge = nlohmann::json::parse(kSmallBase);
    // Works on a parsed copy of the small base, so the two forms differ in this one field and
    // nothing else.
    if (!c.withInstalledField) knowledge.erase("installed");
    vyntest::TempDir folder;
    OpenBase(knowledge.dump(), folder);

    VYNListValVYNUnicodeString names;
    for (const std::string& name : c.before) names.Append(name);
    // The visitor fills the list it is given, so the list must live as long as the visitor does.
    VYNPymDictionaryIndexVisitorInstalledPackages visitor(names);
    // The installed visitor takes an element of a kind that no file here uses, so it leaves the
    // choice of kinds to nobody else.
    EXPECT_TRUE(visitor.acceptKind(12345));
    VYNITypeDictionaryInternal_var internal(Dictionary());
    EXPECT_EQ(internal->VisitIndex(visitor), S_OK);
    EXPECT_EQ(NamesOf(names), c.after);

    // Each element answers for installation whatever names it holds.
    struct Probe : VYNPymDictionaryIndexVisitor {
      // Two elements may share a kind, and then the later one overwrites the answers. That does no
      // harm, as the answer does not depend on the names an element holds.
      void visit(const VYNPymDictionaryIndexElement& element) override {
        ghost = element.isInstalled("Ghost");
        mech = element.isInstalled("Mech");
      }
      bool acceptKind(int kind) const override { return kind == VYNPymIndexKind::Functions; }
      bool ghost = false;
      bool mech = false;
    } probe;
    internal->VisitIndex(probe);
    EXPECT_FALSE(probe.ghost) << "Ghost is no package and is not listed";
    EXPECT_TRUE(probe.mech);
    // Dropped before Close so that no handle to the dictionary outlives the base it belongs to.
    internal = VYNITypeDictionaryInternal_var();
    VYNKnowledgeBase::Close();
  }
}

// ---------------------------------------------------------------------------------------------
// Catalogs

TEST_F(KnowledgeTypeSystemTest, CatalogsOfTheBaseComeFirstWhileItIsOpen) {
  const std::string catalog = "VYNKnowledgeTypeSystemTestCatalog";
  vyntest::TempDir elsewhere;
  elsewhere.Write("msg/" + catalog + ".json", R"({"Title": "from elsewhere"})");
  // Stays in place for the whole test, so the message catalog exists in two roots while the base
  // is open and the order of the roots decides between them.
  ScopedCatalogRoot root(elsewhere.Path());
  _folder.Write("msg/" + catalog + ".json", R"({"Title": "from the base"})");
  _folder.Write("rsc/" + catalog + ".json", R"({"Icon": "I_Base"})");
  // Taken after the extra root was added, as that root must still be there once the base is
  // closed.
  const auto rootsBefore = VYNCatalogRoots::Roots();

  auto message = [&] {
    // A new catalog object for each question, so the answer cannot come from one that was filled
    // earlier.
    VYNMsgCatalog messages;
    if (!messages.LoadMsgCatalog(catalog.c_str())) return std::string("<none>");
    return messages.GetCatalogMsg("Title").BuildMessage().ConvertToChar();
  };
  auto resource = [&] {
    VYNUnicodeString text;
    if (!VYNRscCatalog::BuildResource(catalog.c_str(), "Icon", text)) return std::string("<none>");
    return text.ConvertToChar();
  };
  // Before the base opens only the other root has a message catalog, and no root has the resource
  // catalog.
  EXPECT_EQ(message(), "from elsewhere");
  EXPECT_EQ(resource(), "<none>");

  OpenSmall();
  // The base's folder now stands in front, so its title hides the other one.
  EXPECT_EQ(message(), "from the base");
  EXPECT_EQ(resource(), "I_Base");

  VYNKnowledgeBase::Close();
  EXPECT_EQ(VYNCatalogRoots::Roots(), rootsBefore);
  // The old title must return, so nothing read while the base was open may be served after Close.
  EXPECT_EQ(message(), "from elsewhere");
  EXPECT_EQ(resource(), "<none>");
}

// ---------------------------------------------------------------------------------------------
// Helpers and size

TEST(VYNPymContextTest, AtoIReadsALeadingIntegerSafely) {
  struct Case {
    const char* text;
    int value;
  };
  // Blanks and one sign may come first, then digits are read up to the first other character: "12
  // 34" gives 12. A second sign or a blank after the sign leaves no digits and gives 0, as does
  // null. Leading zeros do not change the base, and values outside the int range stop at its ends,
  // so 2147483648 gives 2147483647.
  const std::vector<Case> cases = {
      {"42", 42},
      {"  -17", -17},
      {"+8", 8},
      {"\t\n 3x", 3},
      {"0012", 12},
      {"12 34", 12},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"+-1", 0},
      {"- 5", 0},
      {"x12", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"-99999999999999999999999", INT_MIN},
      {nullptr, 0},
  };
  for (const Case& c : cases) {
    // The null case needs its own wording, because a null pointer cannot be printed as text.
    EXPECT_EQ(VYNPymContext::AtoI(c.text), c.value) << (c.text ? c.text : "(null)");
  }
}

// ---------------------------------------------------------------------------------------------
// The loader's links

// Fields in every order, references forward and backward, names longer than the short ones,
// a loop, and an attribute naming its own type.
const char* const kShuffledBase = R"json({
  "packages": [
    { "types": [
        {"attributes": [{"type": "Later", "name": "Next"}, {"writable": false, "type": "Real", "name": "Size"}],
         "super": "AVeryLongTypeNameOfMoreThanSixteenBytes", "name": "First", "instantiable": true},
        {"name": "AVeryLongTypeNameOfMoreThanSixteenBytes", "super": "Feature",
         "attributes": [{"name": "Self", "type": "AVeryLongTypeNameOfMoreThanSixteenBytes"}]},
        {"super": "Round", "name": "Loop"}, {"name": "Round", "super": "Loop"}
      ],
      "signatures": [
        {"arguments": ["Later", "First", "Length"], "available": true, "flags": 5, "kind": 2, "text": "Later.Go(f: First, l: Length)", "name": "Go"}
      ],
      "name": "Front"},
    { "name": "Back", "signatures": [], "types": [
        {"name": "Later", "super": "First", "attributes": [{"name": "Back", "type": "First", "visible": false}]},
        {"attributes": [{"name": "Other", "type": "Later"}], "name": "Ünïcödé", "super": "Later"}
      ]}
  ],
  "format": 1
})json";

// What the model answers of every type and signature, one line each.
Names DescribeModel() {
  // Walks the model by its public interfaces and turns it into text, types first and then
  // signatures for each package. Two models built in different ways can then be compared as lists,
  // and a difference names the type it concerns.
  Names lines;
  VYNITypeDictionary_var dictionary = VYNGlobalFunctions::GetTypeDictionary();
  VYNListValVYNUnicodeString packages;
  EXPECT_EQ(dictionary->ListPackages(packages), S_OK);
  for (const VYNUnicodeString& package : packages) {
    VYNListValVYNIType_var types;
    EXPECT_EQ(dictionary->ListTypes(package, types, 0), S_OK);
    for (const VYNIType_var& type : types) {
      // A type without a super-type would show "<null>" after the sign, and a loop is harmless
      // because only one step up is taken.
      std::string line = package.ConvertToChar() + " " + NameOf(type) + " < " +
                         NameOf(VYNIType_var::Adopt(type->GetSuperType())) + " {";
      VYNListValVYNAttributeInfos attributes;
      // Only feature types describe their attributes.
      if (VYNIAttributesDescription_var description(type); !description.IsNull())
        description->ListAttributes(attributes, VYNPymListFlagsNone);
      for (const VYNAttributeInfos& attribute : attributes)
        line += " " + attribute.Name().ConvertToChar() + ": " + NameOf(attribute.Type()) +
                (attribute.IsVisible() ? "" : " hidden") + (attribute.IsWritable() ? "" : " fixed");
      lines.push_back(line + " }");
    }
    VYNListValVYNBaseUnknown_var signatures;
    EXPECT_EQ(dictionary->ListMethods(package, signatures), S_OK);
    for (int i = 1; i <= signatures.Size(); ++i) {
      VYNIPymSignature_var signature(signatures[i].Get());
      std::string line = package.ConvertToChar() + " " + signature->Name().ConvertToChar() + "(";
      VYNListValVYNBaseUnknown_var arguments;
      EXPECT_EQ(signature->Arguments(arguments), S_OK);
      // Order matters for arguments, so they are written in the order of the signature, as in "Go(
      // Later First Length )".
      for (int a = 1; a <= arguments.Size(); ++a) line += " " + NameOf(VYNIPymArg_var(arguments[a].Get())->Type());
      lines.push_back(line + " )");
    }
  }
  return lines;
}

// The model built from the positions the loader found while reading is the one built by
// looking every name up, whatever the order of the fields; a file that the first reading
// leaves to the checker (a key repeated) is linked by name.
TEST_F(KnowledgeTypeSystemTest, TheLoadersLinksMakeTheModelThatNamesMake) {
  // Position 1 is just behind the opening brace, so "format" now stands there with 2 and again at
  // the end with 1. The file still loads.
  const std::string repeated = std::string(kShuffledBase).insert(1, R"("format": 2,)");
  // One list serves all four models, two files each opened with and without the loader's links, so
  // none of them may differ even in order.
  const Names expected = {
      "Front First < AVeryLongTypeNameOfMoreThanSixteenBytes { Next: Later Size: Real fixed }",
      "Front AVeryLongTypeNameOfMoreThanSixteenBytes < Feature { Self: AVeryLongTypeNameOfMoreThanSixteenBytes }",
      "Front Loop < Round { }",
      "Front Round < Loop { }",
      "Front Go( Later First Length )",
      "Back Later < First { Back: First hidden }",
      "Back Ünïcödé < Later { Other: Later }",
  };
  for (const std::string& knowledge : {std::string(kShuffledBase), repeated}) {
    SCOPED_TRACE(knowledge == repeated ? "a key repeated" : "flawless");
    _folder.Write("knowledge.json", knowledge);
    vynkb::KnowledgeBaseData data;
    std::vector<std::string> errors;
    ASSERT_TRUE(vynkb::LoadKnowledgeBaseData(_folder.Path(), data, errors)) << (errors.empty() ? "" : errors.front());
    // The links are made for the flawless file and not for the one with the repeated key, which
    // proves that both ways of linking are really used below.
    EXPECT_EQ(data.links.made, knowledge != repeated);

    // The copy has to be taken before the loop, as opening moves the data away. Clearing its links
    // leaves only the names to go by.
    vynkb::KnowledgeBaseData byName = data;
    byName.links = vynkb::KnowledgeLinks{};
    for (vynkb::KnowledgeBaseData* opened : {&data, &byName}) {
      // Open takes over the data, so the structure is not read again after this call.
      ASSERT_TRUE(VYNKnowledgeBase::Open(_folder.Path(), std::move(*opened), errors));
      EXPECT_EQ(DescribeModel(), expected);
      VYNKnowledgeBase::Close();
    }
  }
}

// Links that do not fit the data they travel with (the data was changed after loading) are
// not followed: the model is linked by name.
TEST_F(KnowledgeTypeSystemTest, LinksThatDoNotFitTheDataAreNotFollowed) {
  _folder.Write("knowledge.json", kShuffledBase);
  vynkb::KnowledgeBaseData data;
  std::vector<std::string> errors;
  ASSERT_TRUE(vynkb::LoadKnowledgeBaseData(_folder.Path(), data, errors));
  // Without links in the first place the test would prove nothing, so it stops here.
  ASSERT_TRUE(data.links.made);
  // Gives the last type one more attribute than the loader saw, so the recorded links no longer
  // match the number of attributes.
  data.packages[1].types[1].attributes.push_back({"Added", "First", true, true});
  ASSERT_TRUE(VYNKnowledgeBase::Open(_folder.Path(), std::move(data), errors));
  // The seventh line describes the last type of the second package. It must show the added
  // attribute with its type found by name and the older one unchanged.
  EXPECT_EQ(DescribeModel().at(6), "Back Ünïcödé < Later { Other: Later Added: First }");
}

// One chain of 50,000 types down from Feature: it opens, lookups find every type, and the
// deepest type still reaches the top. How fast it opens is measured by the benchmarks.
TEST_F(KnowledgeTypeSystemTest, LargeBaseOpensAndResolvesDeepChains) {
  // Deep enough that a lookup or a release that calls itself once per step of the chain would be
  // under real strain.
  constexpr int count = 50000;
  _folder.Write("knowledge.json", vyntest::DeepChainKnowledge(count).dump());

  std::vector<std::string> errors;
  ASSERT_TRUE(VYNKnowledgeBase::Open(_folder.Path(), errors));
  EXPECT_EQ(VYNKnowledgeBase::GetCounts().types, count);

  VYNITypeDictionary_var dictionary = Dictionary();
  VYNIType_var type;
  // Reuses one handle, so each hit releases the type before it, and stops at the first miss
  // instead of reporting thousands.
  for (int i = 0; i < count; ++i) ASSERT_EQ(dictionary->FindType("T" + std::to_string(i), type), S_OK) << i;
  VYNIType_var deepest = Type("T" + std::to_string(count - 1));
  // The longest question there is in this base: from the last type through the whole chain to the
  // standard type on top.
  EXPECT_TRUE(deepest->IsaKindOf(VYNParmDictionary::FeatureType()));
  EXPECT_TRUE(deepest->IsaKindOf(Type("T0")));
  // The chain leads upwards only, so the top type is no kind of the deepest one.
  EXPECT_FALSE(Type("T0")->IsaKindOf(deepest));
  // Describing attributes depends on reaching Feature, so this too has to work from the bottom of
  // the chain.
  EXPECT_FALSE(VYNIAttributesDescription_var(deepest).IsNull());

  VYNListValVYNIType_var instantiable;
  VYNIBrowseTypeDictionary_var(dictionary)->ListBrowsableTypes("Big", instantiable, true);
  // Half of the types are instantiable, which makes 25,000 of the 50,000.
  EXPECT_EQ(instantiable.Size(), count / 2);
}

}  // namespace
