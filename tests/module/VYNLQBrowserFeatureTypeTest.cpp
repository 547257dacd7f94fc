// Feature types and references to them: the one lazy fill from the description, attributes
// of their own and of the base chain, the references handed out, and cleaning.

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
using vyntest::MakeFeatureType;
using vyntest::MakeReference;
using vyntest::MakeSimple;
using vyntest::ReleaseTable;
using vyntest::TableContent;
using vyntest::TypeName;
using vyntest::VYNLQTestDescription;
using vyntest::VYNLQTestEntry;
using Strings = std::vector<std::string>;

// Drops the result code, so a caller sees only the value, and a miss comes back as a null var. The
// lookup climbs to the base types and fills whatever it asks, so a test that counts loads or
// checks isLoaded has to do so before calling this.
VYNLQBrowserCompositeType_var attribute(const VYNLQBrowserFeatureType_var& type, const char* key) {
  VYNLQBrowserCompositeType_var value;
  type->getAttributeTypeForKey(value, key);
  return value;
}

// Starting from a null pointer makes getAttributes create the table. Each entry reads "key=type
// name". ReleaseTable then gives back the table and the references getAttributes took, so reading
// the content leaves the reference counts as they were.
Strings attributesOf(const VYNLQBrowserFeatureType_var& type, unsigned char inherited) {
  VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
  type->getAttributes(table, inherited);
  Strings content = TableContent(table);
  ReleaseTable(table);
  return content;
}

// Gives the entry a key that differs from its type name, so a test can tell which level of a chain
// answered: "k1" may yield OwnK1 or NearK1. Entries made without Key are found under their name.
VYNLQTestEntry simpleAt(const char* name, const char* key) {
  VYNLQTestEntry entry = VYNLQTestEntry::Simple(name, VYNLQBrowserSimpleType::String);
  entry.Key(key);
  return entry;
}

// A description and a dictionary to make feature types in; the chain Far <- Near <- Own has
// keys that overlap from one level to the next.
class FeatureTypeTest : public vyntest::VYNLQBrowserTest {
 protected:
  void SetUp() override {
    VYNLQBrowserTest::SetUp();
    description = VYNLQTestDescription::Create();
    home = MakeDictionary(description, "Home", "home");
  }
  // Releases in the reverse order of SetUp: the dictionary made with the description goes first,
  // then the description, and both before the base fixture ends.
  void TearDown() override {
    home = nullptr;
    description = nullptr;
    VYNLQBrowserTest::TearDown();
  }

  // Each member holds one reference of its own, so every link stays alive and can be inspected
  // even after the type derived from it has dropped its base.
  struct Chain {
    VYNLQBrowserFeatureType_var far, near, own;
  };
  // Seen from Own, k0 and k1 come from Own itself, k2 from Near, which hides Far's, and k3 from
  // Far alone. Types are made from the far end because each takes its base when it is made. No
  // type is filled on return, so load counts start at zero.
  Chain makeChain() {
    description->AddAttribute("Own", simpleAt("OwnK0", "k0"));
    description->AddAttribute("Own", simpleAt("OwnK1", "k1"));
    description->AddAttribute("Near", simpleAt("NearK1", "k1"));
    description->AddAttribute("Near", simpleAt("NearK2", "k2"));
    description->AddAttribute("Far", simpleAt("FarK0", "k0"));
    description->AddAttribute("Far", simpleAt("FarK2", "k2"));
    description->AddAttribute("Far", simpleAt("FarK3", "k3"));
    Chain chain;
    chain.far = MakeFeatureType(description, home, "Far");
    chain.near = MakeFeatureType(description, home, "Near", chain.far);
    chain.own = MakeFeatureType(description, home, "Own", chain.near);
    return chain;
  }

  vyntest::VYNLQTestDescription_var description;
  VYNLQBrowserDictionnary_var home;
};

struct Trigger {
  const char* name;
  // The second argument is a value to store. Only the adding operation uses it, the others ignore
  // it.
  std::function<void(VYNLQBrowserFeatureType&, const VYNLQBrowserCompositeType_var&)> run;
};

// The operations that would fill a type. Lookup and removal use a key that is not there, which
// shows that the fill does not depend on finding anything and leaves the description's attribute
// in place for the later check.
std::vector<Trigger> fillingOperations() {
  return {
      {"addAttributeTypeForKey",
       [](VYNLQBrowserFeatureType& t, const VYNLQBrowserCompositeType_var& v) { t.addAttributeTypeForKey(v, "added"); }},
      {"getAttributeTypeForKey",
       [](VYNLQBrowserFeatureType& t, const VYNLQBrowserCompositeType_var&) {
         VYNLQBrowserCompositeType_var found;
         t.getAttributeTypeForKey(found, "absent");
       }},
      {"removeAttributeForKey",
       [](VYNLQBrowserFeatureType& t, const VYNLQBrowserCompositeType_var&) { t.removeAttributeForKey("absent"); }},
      {"getAttributes(own)",
       [](VYNLQBrowserFeatureType& t, const VYNLQBrowserCompositeType_var&) {
         VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
         t.getAttributes(table, 0);
         ReleaseTable(table);
       }},
      {"getAttributes(inherited)",
       [](VYNLQBrowserFeatureType& t, const VYNLQBrowserCompositeType_var&) {
         VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
         t.getAttributes(table, 1);
         ReleaseTable(table);
       }},
  };
}

TEST_F(FeatureTypeTest, FillsItselfOnceOnTheFirstOperationOnItsAttributes) {
  VYNLQBrowserSimpleType_var value = MakeSimple(description, "Value");
  const std::vector<Trigger> triggers = fillingOperations();
  for (const Trigger& trigger : triggers) {
    SCOPED_TRACE(trigger.name);
    // A separate name for each trigger keeps the load counts apart, since they are read by name
    // from one shared description.
    const std::string name = std::string("Lazy ") + trigger.name;
    description->AddAttribute(name, VYNLQTestEntry::Simple("Filled", VYNLQBrowserSimpleType::Integer));
    VYNLQBrowserFeatureType_var type = MakeFeatureType(description, home, name);

    // Reading the base type or the flag never fills.
    VYNLQBrowserFeatureType_var base;
    type->getBaseType(base);
    EXPECT_EQ(type->isLoaded(), 0);
    EXPECT_EQ(description->LoadFeatureTypeCalls(name), 0);

    trigger.run(*type, value);
    EXPECT_EQ(description->LoadFeatureTypeCalls(name), 1);
    EXPECT_EQ(type->isLoaded(), 1);
    // This lookup would itself fill the type, so it comes after the count and the flag have been
    // checked.
    EXPECT_FALSE(!attribute(type, "Filled")) << "the description's attribute is missing";

    // Runs every operation again, including the one that did the fill, to show that none of them
    // asks the description a second time.
    for (const Trigger& again : triggers) again.run(*type, value);
    EXPECT_EQ(description->LoadFeatureTypeCalls(name), 1);
  }
}

TEST_F(FeatureTypeTest, CleaningAnUnfilledTypeAsksNothing) {
  VYNLQBrowserFeatureType_var type = MakeFeatureType(description, home, "Untouched");
  EXPECT_EQ(type->CleanObject(), S_OK);
  EXPECT_EQ(description->LoadFeatureTypeCalls(), 0);
}

TEST_F(FeatureTypeTest, IsMarkedLoadedBeforeTheDescriptionIsAskedSoItsAdditionsStoreDirectly) {
  description->AddAttribute("Busy", VYNLQTestEntry::Simple("FromTable", VYNLQBrowserSimpleType::Double));
  VYNLQBrowserSimpleType_var byHand = MakeSimple(description, "ByHand");
  // A value that is neither 0 nor 1, so the check below also fails if the callback never ran.
  int loadedDuringLoad = -1;
  Strings seenDuringLoad;
  // The callback runs inside the fill and calls back into the type being filled. Because the
  // loaded flag is already set, the add and the listing work directly on the table; were it set
  // only afterwards, each would start another fill from within the first.
  description->OnLoadFeatureType([&](const VYNLQBrowserFeatureType_var& type) {
    loadedDuringLoad = type->isLoaded();
    type->addAttributeTypeForKey(byHand, "byHand");
    seenDuringLoad = attributesOf(type, 1);
  });
  VYNLQBrowserFeatureType_var type = MakeFeatureType(description, home, "Busy");

  // This listing triggers the fill, so it has to come before the checks on what the callback
  // recorded.
  EXPECT_EQ(attributesOf(type, 0), (Strings{"FromTable=FromTable", "byHand=ByHand"}));
  EXPECT_EQ(loadedDuringLoad, 1);
  EXPECT_EQ(seenDuringLoad, (Strings{"FromTable=FromTable", "byHand=ByHand"}));
  EXPECT_EQ(description->LoadFeatureTypeCalls("Busy"), 1);
  // The callback captures locals of this test by reference, and the description lives on until
  // TearDown, so the callback is taken out before those locals end.
  description->OnLoadFeatureType(nullptr);
}

TEST_F(FeatureTypeTest, AFailedFillLeavesTheTypeLoadedAndIsNotRetried) {
  description->SetLoadResult(E_FAIL);
  description->AddAttribute("Failing", VYNLQTestEntry::Simple("Partial", VYNLQBrowserSimpleType::Boolean));
  VYNLQBrowserFeatureType_var type = MakeFeatureType(description, home, "Failing");

  // The description stores its entry and still reports a failure. The type keeps what it was
  // given, and a later lookup does not ask again.
  EXPECT_EQ(attributesOf(type, 1), (Strings{"Partial=Partial"}));
  EXPECT_EQ(type->isLoaded(), 1);
  EXPECT_TRUE(!attribute(type, "absent"));
  EXPECT_EQ(description->LoadFeatureTypeCalls("Failing"), 1);
}

TEST_F(FeatureTypeTest, WithoutDescriptionItIsMarkedLoadedAndWorksOnItsOwn) {
  VYNLQBrowserFeatureType_var type = MakeFeatureType({}, home, "Orphan");
  ASSERT_FALSE(!type);
  EXPECT_EQ(type->isLoaded(), 0);
  // Even a lookup that finds nothing marks the type as loaded, although there is no description to
  // ask.
  EXPECT_TRUE(!attribute(type, "absent"));
  EXPECT_EQ(type->isLoaded(), 1);
  VYNLQBrowserSimpleType_var value = MakeSimple({}, "Value");
  EXPECT_EQ(type->addAttributeTypeForKey(value, "v"), S_OK);
  EXPECT_EQ(attributesOf(type, 1), (Strings{"v=Value"}));
  EXPECT_EQ(description->LoadFeatureTypeCalls(), 0);
}

TEST_F(FeatureTypeTest, GetAttributesAddsTheBaseChainNearestFirstAndKeepsWhatTheTableHeld) {
  Chain chain = makeChain();
  EXPECT_EQ(attributesOf(chain.own, 0), (Strings{"k0=OwnK0", "k1=OwnK1"}));
  EXPECT_EQ(description->LoadFeatureTypeCalls("Near"), 0) << "own attributes filled the base type";

  VYNLQBrowserSimpleType_var held = MakeSimple(description, "CallerK0");
  VYNLQBrowserCompositeType_var ownK1 = attribute(chain.own, "k1");
  VYNLQBrowserCompositeType_var nearK1 = attribute(chain.near, "k1");
  VYNLQBrowserCompositeType_var nearK2 = attribute(chain.near, "k2");
  VYNLQBrowserCompositeType_var farK2 = attribute(chain.far, "k2");
  VYNLQBrowserCompositeType_var farK3 = attribute(chain.far, "k3");
  // The baseline is taken after the lookups above, which fill all three types and leave one local
  // reference on each value. From here on, only the table can change the counts.
  const ULONG heldRefs = held->GetRefCount(), ownK1Refs = ownK1->GetRefCount(), nearK1Refs = nearK1->GetRefCount(),
              nearK2Refs = nearK2->GetRefCount(), farK2Refs = farK2->GetRefCount(), farK3Refs = farK3->GetRefCount();

  auto* table = new VYNHashDicVYNLQBrowserCompositeType(10);
  table->Insert("k0", held);  // the caller's own value: no reference goes with it
  VYNHashDicVYNLQBrowserCompositeType* const original = table;
  // The second pass finds every key already present and must take no further reference, so the
  // counts stay at baseline plus one rather than plus two.
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(chain.own->getAttributes(table, 1), S_OK);
    EXPECT_EQ(table, original);
    // The caller's k0 keeps out both OwnK0 and FarK0. Own supplies k1, Near supplies k2 ahead of
    // Far, and k3 is left for Far.
    EXPECT_EQ(TableContent(table), (Strings{"k0=CallerK0", "k1=OwnK1", "k2=NearK2", "k3=FarK3"}));
    EXPECT_EQ(held->GetRefCount(), heldRefs);
    EXPECT_EQ(ownK1->GetRefCount(), ownK1Refs + 1);
    EXPECT_EQ(nearK2->GetRefCount(), nearK2Refs + 1);
    EXPECT_EQ(farK3->GetRefCount(), farK3Refs + 1);
    EXPECT_EQ(nearK1->GetRefCount(), nearK1Refs) << "a shadowed value was referenced";
    EXPECT_EQ(farK2->GetRefCount(), farK2Refs) << "a shadowed value was referenced";
  }
  // ReleaseTable drops one reference for each value still in the table. The caller's k0 went in
  // without one, so it has to come out first or its count would end one too low.
  table->Remove("k0");
  ReleaseTable(table);
  EXPECT_EQ(ownK1->GetRefCount(), ownK1Refs);

  EXPECT_EQ(attributesOf(chain.near, 1), (Strings{"k0=FarK0", "k1=NearK1", "k2=NearK2", "k3=FarK3"}));
  EXPECT_EQ(attributesOf(chain.far, 1), (Strings{"k0=FarK0", "k2=FarK2", "k3=FarK3"}));
  for (const char* name : {"Far", "Near", "Own"}) EXPECT_EQ(description->LoadFeatureTypeCalls(name), 1) << name;
}

TEST_F(FeatureTypeTest, GetAttributesMakesATableForANullPointerEvenWithoutAttributes) {
  VYNLQBrowserFeatureType_var bare = MakeFeatureType(description, home, "Bare");
  for (const unsigned char inherited : {0, 1}) {
    VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
    EXPECT_EQ(bare->getAttributes(table, inherited), S_OK);
    // Success comes with an empty table, not a null pointer, so the caller has a table to release
    // even when there are no attributes.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Size(), 0);
    ReleaseTable(table);
  }
}

TEST_F(FeatureTypeTest, GetAttributeTypeForKeyClimbsTheWholeChain) {
  Chain chain = makeChain();
  struct Lookup {
    const char* key;
    const char* fromOwn;
    const char* fromNear;
  };
  const std::vector<Lookup> lookups = {
      {"k0", "OwnK0", "FarK0"}, {"k1", "OwnK1", "NearK1"}, {"k2", "NearK2", "NearK2"},
      {"k3", "FarK3", "FarK3"}, {"absent", "", ""},
  };
  for (const Lookup& lookup : lookups) {
    SCOPED_TRACE(lookup.key);
    VYNLQBrowserCompositeType_var found = chain.own;  // a stale value must not survive a miss
    EXPECT_EQ(chain.own->getAttributeTypeForKey(found, lookup.key), S_OK);
    EXPECT_EQ(TypeName(found), lookup.fromOwn);
    // A miss is not an error: the call still answers S_OK, and only the null var tells the caller
    // that nothing was found.
    EXPECT_EQ(!found, *lookup.fromOwn == '\0' ? 1 : 0);
    EXPECT_EQ(TypeName(attribute(chain.near, lookup.key)), lookup.fromNear);
  }
}

TEST_F(FeatureTypeTest, RemoveAttributeForKeyDropsTheReferenceOfAnOwnAttributeOnly) {
  VYNLQBrowserFeatureType_var bare = MakeFeatureType(description, home, "Bare");
  EXPECT_EQ(bare->removeAttributeForKey("anything"), E_FAIL) << "a type without table answers a failure";
  EXPECT_EQ(bare->isLoaded(), 1);

  Chain chain = makeChain();
  EXPECT_EQ(chain.own->removeAttributeForKey("absent"), S_OK);
  EXPECT_EQ(chain.own->removeAttributeForKey("k2"), S_OK) << "a base attribute is no own attribute";
  EXPECT_EQ(TypeName(attribute(chain.near, "k2")), "NearK2");

  // The local var keeps the value alive after its removal, so its count can still be read.
  VYNLQBrowserCompositeType_var ownK1 = attribute(chain.own, "k1");
  const ULONG refs = ownK1->GetRefCount();
  EXPECT_EQ(chain.own->removeAttributeForKey("k1"), S_OK);
  EXPECT_EQ(ownK1->GetRefCount(), refs - 1);
  EXPECT_EQ(TypeName(attribute(chain.own, "k1")), "NearK1") << "the base's attribute shows again";
  // With the own k1 gone, a second removal still succeeds, but it neither releases the value again
  // nor touches Near's k1.
  EXPECT_EQ(chain.own->removeAttributeForKey("k1"), S_OK);
  EXPECT_EQ(ownK1->GetRefCount(), refs - 1);
}

TEST_F(FeatureTypeTest, AddingUnderAPresentKeyKeepsTheFirstAndLeavesTheSecondUnreferenced) {
  VYNLQBrowserFeatureType_var type = MakeFeatureType(description, home, "Keeper");
  VYNLQBrowserSimpleType_var first = MakeSimple(description, "First");
  VYNLQBrowserSimpleType_var second = MakeSimple(description, "Second");

  EXPECT_EQ(type->addAttributeTypeForKey(first, "key"), S_OK);
  // One reference belongs to the local var and one to the type's table. The second value, refused
  // because the key is taken, stays at one. Since the answer is S_OK either way, the result does
  // not tell the caller whether the value was stored.
  EXPECT_EQ(first->GetRefCount(), 2u);
  EXPECT_EQ(type->addAttributeTypeForKey(second, "key"), S_OK);
  EXPECT_EQ(type->addAttributeTypeForKey(first, "key"), S_OK);
  EXPECT_EQ(first->GetRefCount(), 2u);
  EXPECT_EQ(second->GetRefCount(), 1u);
  EXPECT_EQ(attributesOf(type, 0), (Strings{"key=First"}));
}

TEST_F(FeatureTypeTest, AttributeKeysAreNotListed) {
  Chain chain = makeChain();
  for (const unsigned char inherited : {0, 1}) {
    VYNListValVYNUnicodeString keys;
    // Own has keys to report, yet the call fails and leaves the list empty. The keys can be
    // reached through the table from getAttributes.
    EXPECT_EQ(chain.own->getAllAttributeTypeKeys(keys, inherited), E_FAIL);
    EXPECT_EQ(keys.Size(), 0);
  }
}

TEST_F(FeatureTypeTest, CleanObjectDropsAttributesAndBaseTypeAndStaysLoaded) {
  Chain chain = makeChain();
  VYNLQBrowserCompositeType_var ownK0 = attribute(chain.own, "k0");
  const ULONG attributeRefs = ownK0->GetRefCount();
  // Counts the chain's own reference to Near and the one Own holds as its base; cleaning Own must
  // give up only the latter.
  const ULONG baseRefs = chain.near->GetRefCount();

  EXPECT_EQ(chain.own->CleanObject(), S_OK);

  EXPECT_EQ(ownK0->GetRefCount(), attributeRefs - 1);
  EXPECT_EQ(chain.near->GetRefCount(), baseRefs - 1);
  // Starts out non-null to show that getBaseType overwrites it with null once the base is gone.
  VYNLQBrowserFeatureType_var base = chain.far;
  EXPECT_EQ(chain.own->getBaseType(base), S_OK);
  EXPECT_TRUE(!base);
  EXPECT_EQ(chain.own->isLoaded(), 1);
  EXPECT_EQ(attributesOf(chain.own, 1), Strings{});
  EXPECT_TRUE(!attribute(chain.own, "k3"));
  // Cleaning removes the table itself, so removal fails just as it does for a type that never had
  // attributes.
  EXPECT_EQ(chain.own->removeAttributeForKey("k0"), E_FAIL);
  EXPECT_EQ(description->LoadFeatureTypeCalls("Own"), 1) << "a cleaned type was filled again";
  // The base chain itself is untouched.
  EXPECT_EQ(attributesOf(chain.near, 1), (Strings{"k0=FarK0", "k1=NearK1", "k2=NearK2", "k3=FarK3"}));
}

TEST_F(FeatureTypeTest, AReferenceAnswersWithItsTargetsAnswers) {
  Chain chain = makeChain();
  VYNLQBrowserFeatureTypeReference_var reference = MakeReference(description, "Own", chain.own);
  ASSERT_FALSE(!reference);
  // The reference reports its target's loaded state, so the flag turns to 1 only when a call
  // passed through it fills the target.
  EXPECT_EQ(reference->isLoaded(), 0);

  VYNLQBrowserFeatureType_var base;
  EXPECT_EQ(reference->getBaseType(base), S_OK);
  EXPECT_TRUE(base == chain.near);
  EXPECT_EQ(reference->isLoaded(), 0) << "the base type filled the target";

  VYNLQBrowserCompositeType_var found;
  EXPECT_EQ(reference->getAttributeTypeForKey(found, "k3"), S_OK);
  EXPECT_EQ(TypeName(found), "FarK3");
  EXPECT_EQ(reference->isLoaded(), 1);

  for (const unsigned char inherited : {0, 1}) {
    VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
    EXPECT_EQ(reference->getAttributes(table, inherited), S_OK);
    EXPECT_EQ(TableContent(table), attributesOf(chain.own, inherited));
    ReleaseTable(table);
  }
  EXPECT_EQ(description->LoadFeatureTypeCalls("Own"), 1);
}

TEST_F(FeatureTypeTest, AReferenceWithoutTargetAnswersSuccessAndLeavesItsOutputsAlone) {
  Chain chain = makeChain();
  VYNLQBrowserFeatureTypeReference_var dangling = MakeReference(description, "Nowhere", {});
  VYNLQBrowserFeatureTypeReference_var cleaned = MakeReference(description, "Own", chain.own);
  // Taken while the reference still holds its target, so cleaning it must lower the count by
  // exactly one.
  const ULONG targetRefs = chain.own->GetRefCount();
  EXPECT_EQ(cleaned->CleanObject(), S_OK);
  EXPECT_EQ(chain.own->GetRefCount(), targetRefs - 1) << "the reference kept its target";

  // A reference made without a target and one that lost it by cleaning must behave alike. Both
  // count as loaded.
  for (const VYNLQBrowserFeatureTypeReference_var& reference : {dangling, cleaned}) {
    SCOPED_TRACE(TypeName(reference));
    EXPECT_EQ(reference->isLoaded(), 1);
    // The outputs start with values that must survive. A feature type without a base sets this
    // output to null instead, so callers of a reference cannot take S_OK as proof that the output
    // was written.
    VYNLQBrowserFeatureType_var base = chain.far;
    EXPECT_EQ(reference->getBaseType(base), S_OK);
    EXPECT_TRUE(base == chain.far);
    VYNLQBrowserCompositeType_var found = chain.near;
    EXPECT_EQ(reference->getAttributeTypeForKey(found, "k0"), S_OK);
    EXPECT_TRUE(found == VYNLQBrowserCompositeType_var(chain.near));
    VYNHashDicVYNLQBrowserCompositeType* table = nullptr;
    EXPECT_EQ(reference->getAttributes(table, 1), S_OK);
    // Unlike a feature type without attributes, no table is made here, so the pointer has to be
    // checked before use even after S_OK.
    EXPECT_EQ(table, nullptr);
  }
  // Neither cleaning the reference nor the calls on it afterwards reached the former target, which
  // is still unfilled.
  EXPECT_EQ(chain.own->isLoaded(), 0);
}

// Deleting a feature type directly, as only this subclass can, bypasses the reference count.
class DeletableFeatureType : public VYNLQBrowserFeatureType {
 public:
  DeletableFeatureType() : VYNLQBrowserFeatureType({}, "Doomed", {}, "", "") {}
  ~DeletableFeatureType() override = default;
};

// GoogleTest runs suites whose names end in DeathTest before the others, so the suffix matters.
class FeatureTypeDeathTest : public vyntest::VYNLQBrowserTest {};

TEST_F(FeatureTypeDeathTest, DestroyingAReferencedFeatureTypeIsAFatalError) {
  // In this style the child process starts the test program afresh and runs just this test, rather
  // than continuing from a fork of the current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in a child process, whose error output must match the pattern. Nothing releases
  // the new object, so its count is not zero when the destructor checks it. The pattern includes
  // where the assertion sits in its source, so moving the assertion means changing the text here
  // as well.
  EXPECT_DEATH(
      {
        auto* doomed = new DeletableFeatureType;
        delete doomed;
      },
      "AssertionFailed:m_cRef == 0 \\(Morvane/VYNLQBrowser\\.m/src/VYNLQBrowserFeatureType, line 74\\)");
}

}  // namespace
