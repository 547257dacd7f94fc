// Dictionaries: the one fill from the description, their entries, and what destroying one
// does to the entries, cycles of feature types included.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserFeatureTypeReference.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQTestDescription.h"

namespace {

using vyntest::MakeDictionary;
using vyntest::MakeSimple;
using vyntest::ReleaseTable;
using vyntest::TableContent;
using vyntest::TypeName;
using vyntest::VYNLQTestDescription;
using vyntest::VYNLQTestEntry;
using Strings = std::vector<std::string>;

// Checks when a dictionary fills itself from its description, what its key table keeps, and what
// its destruction does to the types in it. A test scripts entries in a VYNLQTestDescription under
// an internal name, makes the dictionary, and reads it back through typesOf, typeAt and
// attributesOf as "key=name" strings. Making a dictionary loads nothing; the first access to its
// types does, so the entries have to be scripted before that access. The destruction tests drop
// their own dictionary handles and then call deleteFactory, because the factory holds the
// dictionaries too, and compare the live object count with one taken earlier.
class DictionaryTest : public vyntest::VYNLQBrowserTest {};

// The table belongs to the dictionary and is handed out as const, so it is not released here,
// unlike the one in attributesOf. Calling this counts as an access and triggers the fill.
Strings typesOf(const VYNLQBrowserDictionnary_var& dictionary) {
  const VYNHashDicVYNLQBrowserCompositeType* types = nullptr;
  dictionary->getTypes(types);
  return TableContent(types);
}

// Looks up by key, which can differ from the type's name: "centre" finds the type named CentreOf.
// An absent key leaves the result null, which the tests check with the ! operator.
VYNLQBrowserCompositeType_var typeAt(const VYNLQBrowserDictionnary_var& dictionary, const char* key) {
  VYNLQBrowserCompositeType_var type;
  dictionary->getTypeForKey(type, key);
  return type;
}

// The 1 asks for the inherited attributes as well, so a derived type also fills its base type. The
// caller owns the table it gets, hence the release once the content has been copied into strings.
Strings attributesOf(VYNLQBrowserFeatureType* type) {
  VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
  type->getAttributes(table, 1);
  Strings content = TableContent(table);
  ReleaseTable(table);
  return content;
}

TEST_F(DictionaryTest, WithoutDescriptionItIsLoadedOnTheFirstReadAndHasNoTable) {
  VYNLQBrowserDictionnary_var dictionary = MakeDictionary({}, "Plain", "plain");
  ASSERT_FALSE(!dictionary);
  // Asking whether it is loaded must not itself cause the load.
  EXPECT_EQ(dictionary->isLoaded(), 0);
  // Starts from a pointer that is not null, so the null expected below proves that getTypes writes
  // its result even when there is no table.
  const VYNHashDicVYNLQBrowserCompositeType* types = reinterpret_cast<const VYNHashDicVYNLQBrowserCompositeType*>(1);
  EXPECT_EQ(dictionary->getTypes(types), S_OK);
  EXPECT_EQ(types, nullptr);
  EXPECT_EQ(dictionary->isLoaded(), 1);
  EXPECT_TRUE(!typeAt(dictionary, "anything"));
}

// Each way of reaching the types gets a dictionary of its own, since only the first access to a
// dictionary can show the fill.
TEST_F(DictionaryTest, FillsItselfOnceOnTheFirstAccessToItsTypes) {
  struct Trigger {
    const char* name;
    std::function<void(VYNLQBrowserDictionnary&, const VYNLQBrowserCompositeType_var&)> run;
  };
  const std::vector<Trigger> triggers = {
      {"getTypeForKey",
       [](VYNLQBrowserDictionnary& d, const VYNLQBrowserCompositeType_var&) {
         VYNLQBrowserCompositeType_var found;
         d.getTypeForKey(found, "absent");
       }},
      {"getTypes",
       [](VYNLQBrowserDictionnary& d, const VYNLQBrowserCompositeType_var&) {
         const VYNHashDicVYNLQBrowserCompositeType* types = nullptr;
         d.getTypes(types);
       }},
      {"addTypeForKey",
       [](VYNLQBrowserDictionnary& d, const VYNLQBrowserCompositeType_var& v) { d.addTypeForKey(v, "added"); }},
  };
  auto description = VYNLQTestDescription::Create();
  VYNLQBrowserSimpleType_var value = MakeSimple(description, "Added");
  for (const Trigger& trigger : triggers) {
    SCOPED_TRACE(trigger.name);
    // The internal name differs from the displayed one, so the call counts show that the
    // description is asked by internal name.
    const std::string internal = std::string("internal ") + trigger.name;
    description->AddDictionaryEntry(internal, VYNLQTestEntry::Simple("Filled", VYNLQBrowserSimpleType::Integer));
    VYNLQBrowserDictionnary_var dictionary = MakeDictionary(description, trigger.name, internal);

    VYNUnicodeString internalName;
    // Reading the names comes before the trigger on purpose: neither name may cause the fill, so
    // the call count is still 0 afterwards.
    EXPECT_EQ(dictionary->getInternalName(internalName), S_OK);
    EXPECT_EQ(internalName, internal.c_str());
    EXPECT_EQ(TypeName(dictionary), trigger.name);
    EXPECT_EQ(description->LoadDictionaryCalls(internal), 0);
    EXPECT_EQ(dictionary->isLoaded(), 0);

    trigger.run(*dictionary, value);
    // Has to be checked before the typeAt below, which is an access of its own and would hide a
    // trigger that did not fill.
    EXPECT_EQ(description->LoadDictionaryCalls(internal), 1);
    EXPECT_EQ(dictionary->isLoaded(), 1);
    EXPECT_EQ(TypeName(typeAt(dictionary, "Filled")), "Filled");

    // Runs all three accesses again, the first one included; the count must stay at 1.
    for (const Trigger& again : triggers) again.run(*dictionary, value);
    EXPECT_EQ(description->LoadDictionaryCalls(internal), 1);
  }
  // Three dictionaries with one load each. The total also catches a load made under some other
  // name.
  EXPECT_EQ(description->LoadDictionaryCalls(), 3);
}

TEST_F(DictionaryTest, TheDescriptionFillsItWithTheEntriesOfItsTable) {
  auto description = VYNLQTestDescription::Create();
  description->AddDictionaryEntry("shapes", VYNLQTestEntry::Feature("Point", {}, "Point paste", "PointRef"));
  description->AddDictionaryEntry("shapes", VYNLQTestEntry::Feature("Circle", {"", "Point"}));
  // A reference stored under a key that is not its type name, so the table check below can tell
  // key from name.
  description->AddDictionaryEntry("shapes", VYNLQTestEntry::Reference("CentreOf", {"", "Circle"}).Key("centre"));
  description->AddDictionaryEntry(
      "shapes", VYNLQTestEntry::Simple("Radius", VYNLQBrowserSimpleType::Described).Description("How far"));
  VYNLQBrowserDictionnary_var shapes = MakeDictionary(description, "Shapes", "shapes");

  // The lines come in key order with capitals before small letters, which puts "centre" last
  // although it was added before "Radius".
  EXPECT_EQ(typesOf(shapes), (Strings{"Circle=Circle", "Point=Point", "Radius=Radius", "centre=CentreOf"}));
  VYNLQBrowserFeatureType_var circle(typeAt(shapes, "Circle").Get());
  VYNLQBrowserFeatureType_var base;
  circle->getBaseType(base);
  EXPECT_TRUE(base == VYNLQBrowserFeatureType_var(typeAt(shapes, "Point").Get()));
  VYNLQBrowserFeatureTypeReference_var centre(typeAt(shapes, "centre").Get());
  // The reference answers for its target: it refers to Circle, so the base type it gives is
  // Circle's base, Point.
  centre->getBaseType(base);
  EXPECT_TRUE(base == VYNLQBrowserFeatureType_var(typeAt(shapes, "Point").Get())) << "the reference lost its target";
  VYNUnicodeString text;
  typeAt(shapes, "Radius")->getDescription(text);
  EXPECT_EQ(text, "How far");
  typeAt(shapes, "Point")->getPastableText(text);
  EXPECT_EQ(text, "Point paste");
  EXPECT_EQ(description->LoadDictionaryCalls("shapes"), 1);
}

TEST_F(DictionaryTest, TwoTypesUnderOneKeyKeepTheFirstAndOnlyItIsReferenced) {
  VYNLQBrowserDictionnary_var dictionary = MakeDictionary({}, "Keys");
  VYNLQBrowserSimpleType_var first = MakeSimple({}, "First");
  VYNLQBrowserSimpleType_var second = MakeSimple({}, "Second");
  EXPECT_EQ(dictionary->addTypeForKey(first, "key"), S_OK);
  // Adding under a taken key still returns S_OK, so a caller cannot tell from the result that its
  // type was not kept.
  EXPECT_EQ(dictionary->addTypeForKey(second, "key"), S_OK);
  EXPECT_EQ(dictionary->addTypeForKey(first, "key"), S_OK);
  EXPECT_EQ(typesOf(dictionary), (Strings{"key=First"}));
  // One reference is the local variable's and one the table's; adding the same type again under
  // its key took no third. The rejected type has only its local reference left.
  EXPECT_EQ(first->GetRefCount(), 2u);
  EXPECT_EQ(second->GetRefCount(), 1u);
}

TEST_F(DictionaryTest, IsMarkedLoadedBeforeTheDescriptionIsAskedAndAFailedFillIsNotRetried) {
  auto description = VYNLQTestDescription::Create();
  description->SetLoadResult(E_FAIL);
  description->AddDictionaryEntry("busy", VYNLQTestEntry::Simple("FromTable", VYNLQBrowserSimpleType::Boolean));
  VYNLQBrowserSimpleType_var byHand = MakeSimple(description, "ByHand");
  // Neither 0 nor 1, so a hook that never ran would show up in the check below.
  int loadedDuringLoad = -1;
  Strings seenDuringLoad;
  // The hook uses the dictionary while it is being filled. If the loaded mark were set only after
  // the load, addTypeForKey and typesOf would start another fill from in here.
  description->OnLoadDictionary([&](const VYNLQBrowserDictionnary_var& dictionary) {
    loadedDuringLoad = dictionary->isLoaded();
    dictionary->addTypeForKey(byHand, "byHand");
    seenDuringLoad = typesOf(dictionary);
  });
  VYNLQBrowserDictionnary_var dictionary = MakeDictionary(description, "Busy", "busy");

  // The load reports E_FAIL, yet the entries put in during it stay readable.
  EXPECT_EQ(typesOf(dictionary), (Strings{"FromTable=FromTable", "byHand=ByHand"}));
  EXPECT_EQ(loadedDuringLoad, 1);
  EXPECT_EQ(seenDuringLoad, (Strings{"FromTable=FromTable", "byHand=ByHand"}));
  EXPECT_TRUE(!typeAt(dictionary, "absent"));
  EXPECT_EQ(description->LoadDictionaryCalls("busy"), 1);
  // The hook refers to locals of this test, so it is removed before they go out of scope.
  description->OnLoadDictionary(nullptr);
}

TEST_F(DictionaryTest, DestroyingItCleansEveryEntryThatOthersStillHold) {
  auto description = VYNLQTestDescription::Create();
  description->AddDictionaryEntry("kept", VYNLQTestEntry::Feature("Base"));
  description->AddDictionaryEntry("kept", VYNLQTestEntry::Feature("Derived", {"", "Base"}));
  description->AddDictionaryEntry("kept", VYNLQTestEntry::Reference("ToBase", {"", "Base"}));
  description->AddDictionaryEntry("kept", VYNLQTestEntry::Simple("Leaf", VYNLQBrowserSimpleType::Unit, "leaf"));
  description->AddAttribute("Derived", VYNLQTestEntry::Simple("Size", VYNLQBrowserSimpleType::Double));
  description->AddAttribute("Base", VYNLQTestEntry::Simple("Colour", VYNLQBrowserSimpleType::Enum));
  VYNLQBrowserDictionnary_var dictionary = MakeDictionary(description, "Kept", "kept");

  // Base is deliberately not held here: only the dictionary and the links from the other types
  // keep it alive.
  VYNLQBrowserFeatureType_var derived(typeAt(dictionary, "Derived").Get());
  VYNLQBrowserFeatureTypeReference_var toBase(typeAt(dictionary, "ToBase").Get());
  VYNLQBrowserSimpleType_var leaf(typeAt(dictionary, "Leaf").Get());
  // Reading the attributes fills Derived and, for the inherited ones, Base. That creates Size and
  // Colour, which the count taken next must already include.
  ASSERT_EQ(attributesOf(derived), (Strings{"Colour=Colour", "Size=Size"}));
  const long beforeDestruction = VYNBaseUnknown::LiveObjectCount();

  dictionary = nullptr;
  ASSERT_EQ(VYNLQBrowserTypeFactory::deleteFactory(), S_OK);

  // The factory, the dictionary, Base with its attribute and Derived's attribute are gone.
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), beforeDestruction - 5);
  // Starts as a type that is not null, so the null result shows that getBaseType clears its
  // argument.
  VYNLQBrowserFeatureType_var base = derived;
  EXPECT_EQ(derived->getBaseType(base), S_OK);
  EXPECT_TRUE(!base);
  EXPECT_EQ(attributesOf(derived), Strings{});
  // A cleaned type still counts as loaded. That keeps the attribute read above from asking the
  // description again, so the calls stay at two, one for Derived and one for Base.
  EXPECT_EQ(derived->isLoaded(), 1);
  EXPECT_EQ(toBase->isLoaded(), 1) << "the reference kept its target";
  EXPECT_EQ(derived->GetRefCount(), 1u);
  EXPECT_EQ(toBase->GetRefCount(), 1u);
  EXPECT_EQ(leaf->GetRefCount(), 1u);
  VYNUnicodeString text;
  // Cleaning cuts the links to other types but leaves an entry's own texts in place.
  leaf->getPastableText(text);
  EXPECT_EQ(text, "leaf");
  EXPECT_EQ(description->LoadFeatureTypeCalls(), 2) << "a cleaned type was filled again";
}

// Feature types that hold each other, by references, as attributes or through base types,
// are all freed once the dictionaries that hold them are gone.
struct CycleScenario {
  const char* name;
  std::function<void(VYNLQTestDescription&)> describe;
  // (dictionary displayed name, type name) of the types to fill before letting go.
  std::vector<std::pair<const char*, const char*>> fill;
  // Whether the test itself holds the first type to fill across the destruction.
  bool holdFirst;
};

// Entries are scripted under the internal name ("d"), while references and In use the displayed
// name ("D").
std::vector<CycleScenario> cycleScenarios() {
  return {
      {"references both ways and a base type across",
       [](VYNLQTestDescription& d) {
         d.AddDictionary("D", "d");
         d.AddDictionaryEntry("d", VYNLQTestEntry::Feature("A"));
         d.AddDictionaryEntry("d", VYNLQTestEntry::Feature("B", {"", "A"}));
         d.AddAttribute("A", VYNLQTestEntry::Reference("toB", {"D", "B"}));
         d.AddAttribute("B", VYNLQTestEntry::Reference("toA", {"D", "A"}));
       },
       {{"D", "A"}, {"D", "B"}},
       false},
      {"a type that refers to itself",
       [](VYNLQTestDescription& d) {
         d.AddDictionary("D", "d");
         d.AddDictionaryEntry("d", VYNLQTestEntry::Feature("A"));
         d.AddAttribute("A", VYNLQTestEntry::Reference("self", {"D", "A"}));
         // Puts A itself into its own attribute table, next to the reference object that also
         // leads back to A.
         d.AddAttribute("A", VYNLQTestEntry::Feature("A").In("D").Key("itself"));
       },
       {{"D", "A"}},
       false},
      {"feature types as attributes of each other",
       [](VYNLQTestDescription& d) {
         d.AddDictionary("D", "d");
         d.AddDictionaryEntry("d", VYNLQTestEntry::Feature("A"));
         d.AddDictionaryEntry("d", VYNLQTestEntry::Feature("B", {"", "A"}));
         d.AddAttribute("A", VYNLQTestEntry::Feature("B").In("D"));
         d.AddAttribute("B", VYNLQTestEntry::Feature("A").In("D"));
       },
       {{"D", "A"}, {"D", "B"}},
       false},
      {"a cycle across two dictionaries",
       [](VYNLQTestDescription& d) {
         d.AddDictionary("D1", "d1");
         d.AddDictionary("D2", "d2");
         d.AddDictionaryEntry("d1", VYNLQTestEntry::Feature("A"));
         // The base type lies in the other dictionary, so neither dictionary's entries are free of
         // links to the other's.
         d.AddDictionaryEntry("d2", VYNLQTestEntry::Feature("B", {"D1", "A"}));
         d.AddAttribute("A", VYNLQTestEntry::Reference("toB", {"D2", "B"}));
         d.AddAttribute("B", VYNLQTestEntry::Reference("toA", {"D1", "A"}));
       },
       {{"D1", "A"}, {"D2", "B"}},
       false},
      {"a cycle member held by the test past the destruction",
       [](VYNLQTestDescription& d) {
         d.AddDictionary("D", "d");
         d.AddDictionaryEntry("d", VYNLQTestEntry::Feature("A"));
         d.AddDictionaryEntry("d", VYNLQTestEntry::Feature("B", {"", "A"}));
         d.AddAttribute("A", VYNLQTestEntry::Reference("toB", {"D", "B"}));
         // B comes first in the fill list and is the one held. Its base type and its attribute
         // both lead to A, whose reference leads back to B.
         d.AddAttribute("B", VYNLQTestEntry::Feature("A").In("D"));
       },
       {{"D", "B"}, {"D", "A"}},
       true},
  };
}

TEST_F(DictionaryTest, DestroyingItsDictionariesFreesEveryCycleOfFeatureTypes) {
  for (const CycleScenario& scenario : cycleScenarios()) {
    SCOPED_TRACE(scenario.name);
    // Taken before the description exists and compared after the inner block ends, so every local
    // handle must be gone by then.
    const long atStart = VYNBaseUnknown::LiveObjectCount();
    {
      auto description = VYNLQTestDescription::Create();
      scenario.describe(*description);
      description->LoadDictionaries();
      VYNLQBrowserFeatureType_var held;
      for (const auto& [dictionaryName, typeName] : scenario.fill) {
        // The displayed name alone gives back the dictionary that LoadDictionaries registered.
        VYNLQBrowserDictionnary_var dictionary = MakeDictionary({}, dictionaryName);
        VYNLQBrowserFeatureType_var type(typeAt(dictionary, typeName).Get());
        ASSERT_FALSE(!type) << typeName;
        // Reading the attributes fills the type and so closes the cycle; without it there would be
        // nothing to break.
        EXPECT_FALSE(attributesOf(type).empty()) << typeName;
        if (scenario.holdFirst && !held) held = type;
      }
      // Each type is filled once. In the last scenario, reading B already fills its base A, so the
      // later read of A adds nothing and the total is 2.
      EXPECT_EQ(description->LoadFeatureTypeCalls(), static_cast<int>(scenario.fill.size()));
      ASSERT_EQ(VYNLQBrowserTypeFactory::deleteFactory(), S_OK);
      if (!!held) {
        EXPECT_EQ(attributesOf(held), Strings{});
        // Only the test's handle is left, so A and its reference no longer hold the type.
        EXPECT_EQ(held->GetRefCount(), 1u);
      }
    }
    EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), atStart);
  }
}

}  // namespace
