// The type factory: its instance, the dictionaries it caches by name, feature types cached in
// their dictionary, and what survives its deletion.

#include <gtest/gtest.h>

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
using vyntest::MakeFeatureType;
using vyntest::MakeReference;
using vyntest::MakeSimple;
using vyntest::TableContent;
using vyntest::VYNLQTestDescription;
using vyntest::VYNLQTestEntry;
using Strings = std::vector<std::string>;

// Checks which objects the type factory shares and which it makes anew, by comparing handles,
// reference counts and the number of live objects. Dictionaries are shared by name within the
// factory and feature types by name within their dictionary, while simple types and references
// come out new on each request. The factory is one instance that outlasts a single call, so the
// cases count on starting with no dictionary registered. The counters of the test description tell
// when something was really loaded and from which description.
class TypeFactoryTest : public vyntest::VYNLQBrowserTest {};

// getFactory makes a factory when there is none, so calling this after a deletion creates a new,
// empty one. The texts come in name order, not in order of registration: Other, added after
// Shared, is listed before it.
Strings registeredDictionaries() {
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  EXPECT_EQ(VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(dictionaries), S_OK);
  return TableContent(dictionaries);
}

// The status of the lookup is dropped, so callers judge the handle alone. The lookup also makes a
// dictionary fill itself from its description if it has not done so yet, which some cases use on
// purpose.
VYNLQBrowserCompositeType_var typeAt(const VYNLQBrowserDictionnary_var& dictionary, const char* key) {
  VYNLQBrowserCompositeType_var type;
  dictionary->getTypeForKey(type, key);
  return type;
}

TEST_F(TypeFactoryTest, ThereIsOneInstanceAndCallersGetNoReferenceOnIt) {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(VYNLQBrowserTypeFactory::getFactory(), factory);
  // Two calls have been made by now and the count is still 1, so a caller must not release the
  // pointer it gets.
  EXPECT_EQ(factory->GetRefCount(), 1u);
  EXPECT_STREQ(factory->IsA(), "VYNLQBrowserTypeFactory");
  EXPECT_EQ(registeredDictionaries(), Strings{});
}

TEST_F(TypeFactoryTest, ADictionaryNameAnswersTheSameObjectWithTheFirstDescriptionAndInternalName) {
  auto first = VYNLQTestDescription::Create();
  auto second = VYNLQTestDescription::Create();
  VYNLQBrowserDictionnary_var made = MakeDictionary(first, "Shared", "first internal");
  ASSERT_FALSE(!made);
  EXPECT_EQ(made->GetRefCount(), 2u) << "the factory and the caller";
  // The name alone decides: Shared exists already, so the description and internal name given here
  // have no effect.
  VYNLQBrowserDictionnary_var again = MakeDictionary(second, "Shared", "second internal");
  EXPECT_TRUE(again == made);
  EXPECT_EQ(made->GetRefCount(), 3u);

  VYNUnicodeString internalName;
  again->getInternalName(internalName);
  EXPECT_EQ(internalName, "first internal");
  // The key need not exist. The lookup is there to force the load, which must go to the first
  // description under the first internal name.
  typeAt(again, "anything");
  EXPECT_EQ(first->LoadDictionaryCalls("first internal"), 1);
  EXPECT_EQ(second->LoadDictionaryCalls(), 0);
  // The one reference left is the local handle itself.
  EXPECT_EQ(second->GetRefCount(), 1u) << "the unused description was kept";
  EXPECT_EQ(registeredDictionaries(), (Strings{"Shared=Shared"}));

  // The returned handle is dropped at once, yet Other stays listed because the factory holds a
  // reference of its own.
  MakeDictionary(first, "Other", "other");
  EXPECT_EQ(registeredDictionaries(), (Strings{"Other=Other", "Shared=Shared"}));
}

TEST_F(TypeFactoryTest, AFeatureTypeNeedsADictionary) {
  auto description = VYNLQTestDescription::Create();
  VYNLQBrowserSimpleType_var notADictionary = MakeSimple(description, "Impostor");
  // Taken once the description and the simple type exist, so a higher count later can only come
  // from the two refused requests.
  const long before = VYNBaseUnknown::LiveObjectCount();
  EXPECT_TRUE(!MakeFeatureType(description, {}, "Homeless"));
  // A simple type passed through a dictionary handle must be refused just like the empty handle
  // above.
  EXPECT_TRUE(!MakeFeatureType(description, VYNLQBrowserDictionnary_var(notADictionary.Get()), "Homeless"));
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), before) << "something was made without a dictionary";
  EXPECT_EQ(description->LoadFeatureTypeCalls(), 0);
}

TEST_F(TypeFactoryTest, AFeatureTypeIsCachedInItsDictionaryByName) {
  auto description = VYNLQTestDescription::Create();
  auto other = VYNLQTestDescription::Create();
  VYNLQBrowserDictionnary_var home = MakeDictionary(description, "Home", "home");
  VYNLQBrowserDictionnary_var away = MakeDictionary(description, "Away", "away");
  VYNLQBrowserFeatureType_var base = MakeFeatureType(description, home, "Base");
  VYNLQBrowserFeatureType_var otherBase = MakeFeatureType(description, home, "OtherBase");

  VYNLQBrowserFeatureType_var made = MakeFeatureType(description, home, "Part", base, "part paste", "PartRef");
  ASSERT_FALSE(!made);
  EXPECT_EQ(made->GetRefCount(), 2u) << "the dictionary and the caller";
  EXPECT_TRUE(VYNLQBrowserFeatureType_var(typeAt(home, "Part").Get()) == made);

  // Description, base, pastable text and reference name all differ from the first request, so the
  // checks below tell which of the two requests shaped the object.
  VYNLQBrowserFeatureType_var again = MakeFeatureType(other, home, "Part", otherBase, "other paste", "OtherRef");
  EXPECT_TRUE(again == made);
  EXPECT_EQ(made->GetRefCount(), 3u);
  VYNLQBrowserFeatureType_var baseType;
  again->getBaseType(baseType);
  EXPECT_TRUE(baseType == base);
  VYNUnicodeString text;
  again->getPastableText(text);
  EXPECT_EQ(text, "part paste");
  again->GetRefName(text);
  EXPECT_EQ(text, "PartRef");
  VYNLQBrowserCompositeType_var found;
  // Asking even for an absent attribute makes the feature type load its attributes. Without this
  // call both load counters below would stay at 0 and prove nothing.
  again->getAttributeTypeForKey(found, "absent");
  EXPECT_EQ(description->LoadFeatureTypeCalls("Part"), 1);
  EXPECT_EQ(other->LoadFeatureTypeCalls(), 0);

  // Another dictionary has a feature type of its own under the same name.
  VYNLQBrowserFeatureType_var elsewhere = MakeFeatureType(description, away, "Part");
  ASSERT_FALSE(!elsewhere);
  EXPECT_FALSE(elsewhere == made);
}

TEST_F(TypeFactoryTest, AKeyHeldByAnotherKindOfEntryAnswersNullAndKeepsTheEntry) {
  auto description = VYNLQTestDescription::Create();
  description->AddDictionaryEntry("mixed", VYNLQTestEntry::Simple("Taken", VYNLQBrowserSimpleType::Integer));
  description->AddDictionaryEntry("mixed", VYNLQTestEntry::Reference("Pointer", {}));
  VYNLQBrowserDictionnary_var mixed = MakeDictionary(description, "Mixed", "mixed");
  for (const char* key : {"Taken", "Pointer"}) {
    SCOPED_TRACE(key);
    VYNLQBrowserCompositeType_var entry = typeAt(mixed, key);
    // Read while entry holds the object. The temporary handle in the comparison further down is
    // gone again before the count is compared, so both readings cover the same holders.
    const ULONG refs = entry->GetRefCount();
    const long before = VYNBaseUnknown::LiveObjectCount();
    EXPECT_TRUE(!MakeFeatureType(description, mixed, key));
    EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), before);
    EXPECT_TRUE(typeAt(mixed, key) == entry);
    EXPECT_EQ(entry->GetRefCount(), refs);
  }
  // The lambda turns the output parameter of getTypes into a value. The table must still have its
  // two entries, with nothing added by the refused requests.
  EXPECT_EQ(TableContent([&] {
              const VYNHashDicVYNLQBrowserCompositeType* types = nullptr;
              mixed->getTypes(types);
              return types;
            }()),
            (Strings{"Pointer=Pointer", "Taken=Taken"}));
}

TEST_F(TypeFactoryTest, SimpleTypesAndReferencesAreMadeAnewEachTime) {
  auto description = VYNLQTestDescription::Create();
  VYNLQBrowserDictionnary_var home = MakeDictionary(description, "Home");
  VYNLQBrowserFeatureType_var target = MakeFeatureType(description, home, "Target");
  VYNLQBrowserSimpleType_var one = MakeSimple(description, "Same", VYNLQBrowserSimpleType::Enum, "p", "r");
  // The arguments repeat those of the line above, so a cache anywhere would show up as the same
  // object twice.
  VYNLQBrowserSimpleType_var two = MakeSimple(description, "Same", VYNLQBrowserSimpleType::Enum, "p", "r");
  EXPECT_FALSE(one == two);
  EXPECT_EQ(one->GetRefCount(), 1u);
  // Read before the references are made, so that only their two holds are counted on top of it.
  const ULONG targetRefs = target->GetRefCount();
  VYNLQBrowserFeatureTypeReference_var first = MakeReference(description, "Target", target);
  VYNLQBrowserFeatureTypeReference_var second = MakeReference(description, "Target", target);
  EXPECT_FALSE(first == second);
  EXPECT_EQ(first->GetRefCount(), 1u);
  EXPECT_EQ(target->GetRefCount(), targetRefs + 2) << "each reference holds its target";
  EXPECT_TRUE(!MakeSimple(description, "", VYNLQBrowserSimpleType::Enum));
}

TEST_F(TypeFactoryTest, DeleteFactoryAnswersAFailureWhenThereIsNone) {
  // Called for its effect alone: it makes sure that a factory exists for the first deletion to
  // succeed on.
  VYNLQBrowserTypeFactory::getFactory();
  EXPECT_EQ(VYNLQBrowserTypeFactory::deleteFactory(), S_OK);
  EXPECT_EQ(VYNLQBrowserTypeFactory::deleteFactory(), E_FAIL);
}

TEST_F(TypeFactoryTest, AfterDeletionANewEmptyFactoryIsMadeAndHeldObjectsSurvive) {
  auto description = VYNLQTestDescription::Create();
  description->AddDictionaryEntry("held", VYNLQTestEntry::Feature("Kept"));
  description->AddAttribute("Kept", VYNLQTestEntry::Simple("Size", VYNLQBrowserSimpleType::Double));
  VYNLQBrowserDictionnary_var held = MakeDictionary(description, "Held", "held");
  // No handle is kept, so the factory is the only holder of Dropped and takes it along when it is
  // deleted.
  MakeDictionary(description, "Dropped", "dropped");
  VYNLQBrowserFeatureType_var kept(typeAt(held, "Kept").Get());
  VYNLQBrowserCompositeType_var size;
  // Loads the attributes of Kept while the factory still exists, so that there is something to
  // lose when it goes.
  kept->getAttributeTypeForKey(size, "Size");
  ASSERT_FALSE(!size);
  const long before = VYNBaseUnknown::LiveObjectCount();

  ASSERT_EQ(VYNLQBrowserTypeFactory::deleteFactory(), S_OK);

  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), before - 2) << "the factory and the unheld dictionary";
  // The count was 2 with the factory's hold; the local handle is what keeps the dictionary alive
  // now.
  EXPECT_EQ(held->GetRefCount(), 1u);
  EXPECT_TRUE(VYNLQBrowserFeatureType_var(typeAt(held, "Kept").Get()) == kept);
  VYNLQBrowserCompositeType_var stillThere;
  kept->getAttributeTypeForKey(stillThere, "Size");
  EXPECT_TRUE(stillThere == size) << "a dictionary that survives keeps its entries whole";

  EXPECT_EQ(registeredDictionaries(), Strings{});
  // The cache went with the old factory, so the same name now yields a second dictionary, and both
  // exist side by side.
  VYNLQBrowserDictionnary_var fresh = MakeDictionary(description, "Held", "held");
  EXPECT_FALSE(fresh == held);
}

TEST_F(TypeFactoryTest, LoadDictionariesOfADescriptionRegistersEachDictionaryOnce) {
  auto description = VYNLQTestDescription::Create();
  description->AddDictionary("Shapes", "shapes");
  description->AddDictionary("Units", "units");
  // The second round asks for names that are registered already and must neither add entries nor
  // fail.
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(description->LoadDictionaries(), S_OK);
    EXPECT_EQ(registeredDictionaries(), (Strings{"Shapes=Shapes", "Units=Units"}));
  }
  EXPECT_EQ(description->LoadDictionariesCalls(), 2);
  EXPECT_EQ(description->LoadDictionaryCalls(), 0) << "registering a dictionary filled it";
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(dictionaries);
  EXPECT_EQ(dictionaries->Locate("Shapes")->GetRefCount(), 1u) << "only the factory holds it";
}

}  // namespace
