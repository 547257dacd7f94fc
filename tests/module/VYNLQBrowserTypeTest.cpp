// Browser types as a whole: the flags and texts every entry starts with, the value kinds of
// simple types, and the class kinds of every browser type.

#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserFeatureTypeReference.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQTestDescription.h"

namespace {

using vyntest::MakeDictionary;
using vyntest::MakeFeatureType;
using vyntest::MakeReference;
using vyntest::MakeSimple;
using vyntest::VYNLQTestDescription;
using Value = VYNLQBrowserSimpleType::VYNValueType;

// Checks what all browser types made by the factory have in common and where the kinds part ways.
// Most cases walk a table: one of makers for each kind, one of setters, one of value kinds and one
// of static class functions. Each round makes fresh objects through the factory, so a changed flag
// or text does not leak into the next. Output texts often start with a marker value, which shows
// whether a getter wrote to them or left them alone.
class BrowserTypeTest : public vyntest::VYNLQBrowserTest {};

// One object of each kind that the factory makes, held by the returned handle.
struct Kind {
  const char* className;
  // Takes the description to make the object from and the name to give it, and returns the handle
  // that keeps it alive.
  std::function<VYNLQBrowserCompositeType_var(const VYNILQBrowserDescription_var&, const std::string& name)> make;
};

// The order matters: the class kind test pairs these entries by index with its own table of
// expectations, so a new kind has to be added at the same place in both.
std::vector<Kind> allKinds() {
  return {
      {"VYNLQBrowserSimpleType",
       [](const VYNILQBrowserDescription_var& d, const std::string& name) -> VYNLQBrowserCompositeType_var {
         return vyntest::MakeSimple(d, name, VYNLQBrowserSimpleType::Integer, "paste", "ref");
       }},
      {"VYNLQBrowserFeatureType",
       [](const VYNILQBrowserDescription_var& d, const std::string& name) -> VYNLQBrowserCompositeType_var {
         // A feature type cannot be made without a dictionary. The local handle goes on return,
         // but the factory keeps Home, and the next call gets the same one.
         VYNLQBrowserDictionnary_var home = vyntest::MakeDictionary(d, "Home");
         return vyntest::MakeFeatureType(d, home, name, {}, "paste", "ref");
       }},
      {"VYNLQBrowserFeatureTypeReference",
       [](const VYNILQBrowserDescription_var& d, const std::string& name) -> VYNLQBrowserCompositeType_var {
         // The empty second argument means no target; a reference can be made without one.
         return vyntest::MakeReference(d, name, {});
       }},
      {"VYNLQBrowserDictionnary",
       [](const VYNILQBrowserDescription_var& d, const std::string& name) -> VYNLQBrowserCompositeType_var {
         return vyntest::MakeDictionary(d, name, "internal");
       }},
  };
}

TEST_F(BrowserTypeTest, EveryKindStartsShownWriteableUnloadedAndWithoutDescriptionText) {
  auto description = VYNLQTestDescription::Create();
  for (const Kind& kind : allKinds()) {
    SCOPED_TRACE(kind.className);
    VYNLQBrowserCompositeType_var type = kind.make(description, "Fresh");
    ASSERT_FALSE(!type);
    // Flags and texts are read through the root class, so one loop body serves all kinds.
    const VYNLQBrowserType* base = type;
    EXPECT_EQ(base->IsShown(), 1);
    EXPECT_EQ(base->IsWriteable(), 1);
    EXPECT_EQ(base->isLoaded(), 0);
    VYNUnicodeString text = "sentinel";
    // The qualified call goes past overriding versions. Called normally, the simple type here
    // would answer "Integer" after its value kind instead of the empty stored text.
    EXPECT_EQ(base->VYNLQBrowserType::getDescription(text), S_OK);
    EXPECT_EQ(text, "");
    EXPECT_EQ(vyntest::TypeName(base), "Fresh");
    // Initialisation may be asked for again on an object that is already in use, and succeeds as
    // long as the name is not empty.
    EXPECT_EQ(base->InitObject(), S_OK);
  }
  // Making a feature type reads its dictionary; nothing made asked to be filled itself.
  EXPECT_EQ(description->LoadFeatureTypeCalls(), 0);
}

TEST_F(BrowserTypeTest, AnEmptyNameFailsInitialisationAndTheFactoryAnswersNullSaveForReferences) {
  auto description = VYNLQTestDescription::Create();
  // A valid dictionary, made before the objects are counted, so that the feature type below can be
  // refused for its empty name alone.
  VYNLQBrowserDictionnary_var home = MakeDictionary(description, "Home");
  const long before = VYNBaseUnknown::LiveObjectCount();

  EXPECT_TRUE(!MakeDictionary(description, "", "internal"));
  EXPECT_TRUE(!MakeFeatureType(description, home, ""));
  EXPECT_TRUE(!MakeSimple(description, "", VYNLQBrowserSimpleType::Boolean, "paste"));
  // The three refused requests may create objects on the way, but none may still be alive here.
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), before) << "a discarded object outlived its creation";

  // The factory hands out an unnamed reference all the same. Its faulty state shows only when
  // InitObject is asked, so a caller cannot take a handle that is not null as proof of a name.
  VYNLQBrowserFeatureTypeReference_var unnamed = MakeReference(description, "", {});
  ASSERT_FALSE(!unnamed);
  EXPECT_EQ(unnamed->InitObject(), E_FAIL);
  EXPECT_EQ(unnamed->GetRefCount(), 1u);
}

TEST_F(BrowserTypeTest, SettersChangeOnlyTheirOwnValue) {
  auto description = VYNLQTestDescription::Create();
  struct Setter {
    const char* name;
    std::function<void(VYNLQBrowserType&)> apply;
  };
  // The names are more than labels: the expectations in the loop compare against them, so a
  // renamed row must be renamed there as well.
  const std::vector<Setter> setters = {
      {"SetWriteable(0)", [](VYNLQBrowserType& t) { t.SetWriteable(0); }},
      {"Show(0)", [](VYNLQBrowserType& t) { t.Show(0); }},
      {"setPastableText", [](VYNLQBrowserType& t) { t.setPastableText("other paste"); }},
      {"setDescription", [](VYNLQBrowserType& t) { t.setDescription("described"); }},
  };
  for (const Setter& setter : setters) {
    SCOPED_TRACE(setter.name);
    // Made anew for each setter, so that one change cannot hide another. The value kind is
    // Described because that kind answers with the stored text; an Integer would say "Integer"
    // whatever setDescription was given.
    VYNLQBrowserSimpleType_var type = MakeSimple(description, "Length", VYNLQBrowserSimpleType::Described, "paste", "ref");
    setter.apply(*type);
    VYNUnicodeString paste, text, ref;
    type->getPastableText(paste);
    type->getDescription(text);
    type->GetRefName(ref);
    const std::string name = setter.name;
    // One line for each value: the changed result is expected only in the row of its own setter,
    // the starting value in all the others.
    EXPECT_EQ(type->IsWriteable(), name == "SetWriteable(0)" ? 0 : 1);
    EXPECT_EQ(type->IsShown(), name == "Show(0)" ? 0 : 1);
    EXPECT_EQ(paste, name == "setPastableText" ? "other paste" : "paste");
    EXPECT_EQ(text, name == "setDescription" ? "described" : "");
    EXPECT_EQ(ref, "ref");
    EXPECT_EQ(vyntest::TypeName(type), "Length");
    EXPECT_EQ(type->isLoaded(), 0);
  }
}

// One row of the value kind table. The first three fields go into making the type; the last two
// are what it must answer before any setter is called.
struct ValueKindCase {
  Value valueType;
  const char* typeName;
  const char* pastableText;
  // The description expected while no text has been stored, which is why it is empty for the
  // Described row.
  const char* description;
  // The text expected back from getPastableText. It equals pastableText except for lists, which
  // answer with their type name.
  const char* pasted;
};
// Cases print by name, so that test listings stay the same from run to run.
void PrintTo(const ValueKindCase& c, std::ostream* out) { *out << c.typeName; }

class SimpleTypeValueKindTest : public vyntest::VYNLQBrowserTest,
                                public ::testing::WithParamInterface<ValueKindCase> {};

// Checks a new type first and then stores a description and a pastable text, to show which value
// kinds listen to them. The order counts, as the first half expects the untouched values.
TEST_P(SimpleTypeValueKindTest, DescribesAndPastesAfterItsValueKind) {
  const ValueKindCase& c = GetParam();
  auto description = VYNLQTestDescription::Create();
  VYNLQBrowserSimpleType_var type = MakeSimple(description, c.typeName, c.valueType, c.pastableText, "ref");
  ASSERT_FALSE(!type);

  VYNUnicodeString text = "sentinel";
  EXPECT_EQ(type->getDescription(text), S_OK);
  // Most kinds answer with a fixed word, but a Unit answers with its own name, "mm", and a List
  // puts its name behind a prefix: "Point" gives "List of Point".
  EXPECT_EQ(text, c.description);
  VYNUnicodeString pasted;
  EXPECT_EQ(type->getPastableText(pasted), S_OK);
  // The List row was made with the pastable text "ignored" and must still paste "Point".
  EXPECT_EQ(pasted, c.pasted);
  Value stored = VYNLQBrowserSimpleType::Boolean;
  EXPECT_EQ(type->getValueType(stored), S_OK);
  EXPECT_EQ(stored, c.valueType);

  // Only a described type shows the stored text; the others keep describing their kind.
  type->setDescription("Stored text");
  type->getDescription(text);
  EXPECT_EQ(text, c.valueType == VYNLQBrowserSimpleType::Described ? "Stored text" : c.description);
  // A list keeps pasting its type name whatever text it is given.
  type->setPastableText("Changed paste");
  type->getPastableText(pasted);
  EXPECT_EQ(pasted, c.valueType == VYNLQBrowserSimpleType::List ? c.typeName : "Changed paste");
}

// Unit and List have two rows each, the second with characters outside ASCII, because these two
// kinds build their description from the name: "Längé" must come back whole in "List of Längé".
INSTANTIATE_TEST_SUITE_P(
    AllValueKinds, SimpleTypeValueKindTest,
    ::testing::Values(ValueKindCase{VYNLQBrowserSimpleType::Boolean, "Flag", "flag paste", "Boolean", "flag paste"},
                      ValueKindCase{VYNLQBrowserSimpleType::Integer, "Count", "count", "Integer", "count"},
                      ValueKindCase{VYNLQBrowserSimpleType::Double, "Ratio", "", "Double", ""},
                      ValueKindCase{VYNLQBrowserSimpleType::String, "Label", "lab", "String", "lab"},
                      ValueKindCase{VYNLQBrowserSimpleType::Unit, "mm", "mm paste", "mm", "mm paste"},
                      ValueKindCase{VYNLQBrowserSimpleType::Described, "Note", "note", "", "note"},
                      ValueKindCase{VYNLQBrowserSimpleType::Enum, "Colour", "col", "Enum", "col"},
                      ValueKindCase{VYNLQBrowserSimpleType::List, "Point", "ignored", "List of Point", "Point"},
                      ValueKindCase{VYNLQBrowserSimpleType::List, "Längé", "", "List of Längé", "Längé"},
                      ValueKindCase{VYNLQBrowserSimpleType::Unit, "µm²", "", "µm²", ""}));

TEST_F(BrowserTypeTest, AValueTypeOutsideTheKindsFailsToDescribeAndLeavesTheOutputAlone) {
  auto description = VYNLQTestDescription::Create();
  // None of these numbers is one of the value kinds; they lie close to the range, below zero and
  // at the upper limit of int.
  for (const int raw : {8, -1, 42, INT_MAX}) {
    SCOPED_TRACE(raw);
    VYNLQBrowserSimpleType_var type = MakeSimple(description, "Odd", static_cast<Value>(raw), "odd paste");
    // The factory does not check the value kind, so the object exists and the failure shows only
    // when it is asked to describe itself.
    ASSERT_FALSE(!type);
    VYNUnicodeString text = "untouched";
    EXPECT_EQ(type->getDescription(text), E_FAIL);
    EXPECT_EQ(text, "untouched");
    // Storing a text does not help: the value kind is looked at first, and only Described answers
    // with what was stored.
    type->setDescription("Stored");
    EXPECT_EQ(type->getDescription(text), E_FAIL);
    EXPECT_EQ(text, "untouched");
    VYNUnicodeString pasted;
    // Pasting still works, because an unknown kind is treated like the others that are not lists
    // and gives back its stored text.
    EXPECT_EQ(type->getPastableText(pasted), S_OK);
    EXPECT_EQ(pasted, "odd paste");
  }
}

TEST_F(BrowserTypeTest, CleanObjectOnASimpleTypeFailsAndChangesNothing) {
  auto description = VYNLQTestDescription::Create();
  // Described is used so that the stored text can be read back afterwards; other kinds would hide
  // its loss.
  VYNLQBrowserSimpleType_var type = MakeSimple(description, "Count", VYNLQBrowserSimpleType::Described, "paste", "ref");
  type->setDescription("text");
  // Moves the flag away from its starting value of 1, so that a reset would be noticed.
  type->Show(0);
  const ULONG references = type->GetRefCount();
  // A type that released its description would leave the other values as they are, so this count
  // is what would give it away.
  const ULONG descriptionReferences = description->GetRefCount();

  // The failure is the expected answer for a simple type. All that follows checks that no value
  // was reset before it was given.
  EXPECT_EQ(type->CleanObject(), E_FAIL);

  VYNUnicodeString paste, text, ref;
  type->getPastableText(paste);
  type->getDescription(text);
  type->GetRefName(ref);
  EXPECT_EQ(paste, "paste");
  EXPECT_EQ(text, "text");
  EXPECT_EQ(ref, "ref");
  EXPECT_EQ(type->IsShown(), 0);
  EXPECT_EQ(type->IsWriteable(), 1);
  EXPECT_EQ(type->isLoaded(), 0);
  EXPECT_EQ(type->GetRefCount(), references);
  EXPECT_EQ(description->GetRefCount(), descriptionReferences) << "the type let its description go";
}

TEST_F(BrowserTypeTest, EveryKindAnswersItsClassKinds) {
  struct Expectation {
    const char* className;
    std::vector<const char*> kinds;
    std::vector<const char*> notKinds;
  };
  const std::vector<Expectation> expectations = {
      {"VYNLQBrowserSimpleType",
       {"VYNLQBrowserSimpleType", "VYNLQBrowserCompositeType", "VYNLQBrowserType", "VYNBaseUnknown"},
       {"VYNLQBrowserFeatureType", "VYNLQBrowserFeatureTypeReference", "VYNLQBrowserDictionnary"}},
      {"VYNLQBrowserFeatureType",
       {"VYNLQBrowserFeatureType", "VYNLQBrowserCompositeType", "VYNLQBrowserType"},
       {"VYNLQBrowserSimpleType", "VYNLQBrowserFeatureTypeReference", "VYNLQBrowserDictionnary"}},
      {"VYNLQBrowserFeatureTypeReference",
       {"VYNLQBrowserFeatureTypeReference", "VYNLQBrowserCompositeType", "VYNLQBrowserType"},
       {"VYNLQBrowserSimpleType", "VYNLQBrowserFeatureType", "VYNLQBrowserDictionnary"}},
      // Registered under "VYNNull": code that walks browser types never takes a dictionary
      // for one.
      {"VYNLQBrowserDictionnary",
       {"VYNLQBrowserDictionnary"},
       {"VYNLQBrowserType", "VYNLQBrowserSimpleType", "VYNLQBrowserFeatureType", "VYNLQBrowserFeatureTypeReference"}},
  };
  auto description = VYNLQTestDescription::Create();
  const std::vector<Kind> kinds = allKinds();
  // Must hold before the loop, which uses one index for both tables.
  ASSERT_EQ(kinds.size(), expectations.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const Expectation& expected = expectations[i];
    SCOPED_TRACE(expected.className);
    // Guards the pairing: if the two tables are in a different order, the case stops here rather
    // than reporting wrong kinds.
    ASSERT_STREQ(kinds[i].className, expected.className);
    VYNLQBrowserCompositeType_var type = kinds[i].make(description, "Kinded");
    EXPECT_STREQ(type->IsA(), expected.className);
    const VYNMetaObject* meta = type->GetMetaObject();
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->Name(), expected.className);
    EXPECT_STREQ(meta->Framework(), "Morvane");
    // Compares addresses, not names: the object must use the very meta-object that a search by
    // class name finds.
    EXPECT_EQ(meta, VYNMetaObject::Find(expected.className));
    // The answer is an integer, exactly 1 or 0. The class itself counts among its own kinds.
    for (const char* name : expected.kinds) EXPECT_EQ(type->IsAKindOf(name), 1) << name;
    for (const char* name : expected.notKinds) EXPECT_EQ(type->IsAKindOf(name), 0) << name;
  }
}

TEST_F(BrowserTypeTest, ClassNamesMetaObjectsAndCreateItselfOfEveryClass) {
  // Pointers to static functions, so the classes can be asked without an object of them. That lets
  // the two base classes be covered as well, which the table of kinds leaves out.
  struct ClassCase {
    const char* name;
    const char* (*className)();
    const VYNMetaObject* (*metaObject)();
    VYNBaseUnknown* (*createItself)();
  };
  const std::vector<ClassCase> classes = {
      {"VYNLQBrowserType", &VYNLQBrowserType::ClassName, &VYNLQBrowserType::MetaObject,
       &VYNLQBrowserType::CreateItself},
      {"VYNLQBrowserCompositeType", &VYNLQBrowserCompositeType::ClassName, &VYNLQBrowserCompositeType::MetaObject,
       &VYNLQBrowserCompositeType::CreateItself},
      {"VYNLQBrowserSimpleType", &VYNLQBrowserSimpleType::ClassName, &VYNLQBrowserSimpleType::MetaObject,
       &VYNLQBrowserSimpleType::CreateItself},
      {"VYNLQBrowserFeatureType", &VYNLQBrowserFeatureType::ClassName, &VYNLQBrowserFeatureType::MetaObject,
       &VYNLQBrowserFeatureType::CreateItself},
      {"VYNLQBrowserFeatureTypeReference", &VYNLQBrowserFeatureTypeReference::ClassName,
       &VYNLQBrowserFeatureTypeReference::MetaObject, &VYNLQBrowserFeatureTypeReference::CreateItself},
      {"VYNLQBrowserDictionnary", &VYNLQBrowserDictionnary::ClassName, &VYNLQBrowserDictionnary::MetaObject,
       &VYNLQBrowserDictionnary::CreateItself},
      {"VYNLQBrowserTypeFactory", &VYNLQBrowserTypeFactory::ClassName, &VYNLQBrowserTypeFactory::MetaObject,
       &VYNLQBrowserTypeFactory::CreateItself},
  };
  for (const ClassCase& c : classes) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.className(), c.name);
    // Fetched from the class, whereas the test above gets it from an object.
    const VYNMetaObject* meta = c.metaObject();
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->Name(), c.name);
    EXPECT_STREQ(meta->Framework(), "Morvane");
    EXPECT_EQ(meta->Kind(), VYNMetaKind::Implementation);
    EXPECT_TRUE(meta->IsAKindOf(c.name));
    // CreateItself gives null for each of the seven classes, so objects cannot be obtained this
    // way; the tests get theirs from the factory.
    EXPECT_EQ(c.createItself(), nullptr);
  }
  // The composite type names the browser type as its parent; the factory is no browser type.
  EXPECT_TRUE(VYNLQBrowserCompositeType::MetaObject()->IsAKindOf(VYNLQBrowserType::ClassName()));
  // The relation holds in one direction only: a parent is not a kind of its child.
  EXPECT_FALSE(VYNLQBrowserType::MetaObject()->IsAKindOf(VYNLQBrowserCompositeType::ClassName()));
  EXPECT_FALSE(VYNLQBrowserTypeFactory::MetaObject()->IsAKindOf(VYNLQBrowserType::ClassName()));
}

}  // namespace
