// The host's object model: the base object, class kinds, interface tables, adapters,
// handles, the null-handle error, the live-object count and the fatal-error service.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VYNBaseUnknown.h"
#include "VYNFatalError.h"
#include "VYNHandle.h"
#include "VYNTestSupport.h"

namespace {

// ---------------------------------------------------------------------------------------
// Test interfaces and classes. Every name starts with "VYNOMT" so that it collides with no
// class registered by another test program or file (the registry is keyed by name).

const IID IID_VYNOMTIPing = {0x5a0e1c01, 0x1111, 0x4a4a, {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};
const IID IID_VYNOMTIValue = {0x5a0e1c02, 0x2222, 0x4b4b, {0x80, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}};
const IID IID_VYNOMTITear = {0x5a0e1c03, 0x3333, 0x4c4c, {0x80, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27}};
// Registered for no interface in this file, so queries and lookups with it must fail.
const IID IID_VYNOMTUnknown = {0x5a0e1cff, 0xffff, 0x4fff, {0x80, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7}};

class VYNOMTIPing : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  virtual int Ping() = 0;
};
// Registers the interface under its C++ name together with its id and framework. The meta object
// test finds it again both by name and by id.
VYN_IMPLEMENT_INTERFACE_IN(VYNOMTIPing, IID_VYNOMTIPing, "OMTFramework")

class VYNOMTIValue : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  virtual int Value() = 0;
};
VYN_IMPLEMENT_INTERFACE_IN(VYNOMTIValue, IID_VYNOMTIValue, "OMTFramework")

class VYNOMTITear : public VYNBaseUnknown {
  VYN_DECLARE_INTERFACE
 public:
  // No class here derives from this interface to serve it directly except the tear-off, so
  // reaching this method proves that the tear-off was made.
  virtual int Tear() = 0;
};
VYN_IMPLEMENT_INTERFACE_IN(VYNOMTITear, IID_VYNOMTITear, "OMTFramework")

// Counts destructions so that tests can tell when Release destroyed an object.
int destroyed = 0;

// The main subject of the tests: a plain object with a value, no interface table, and a destructor
// that can be counted. The adapters and most handle tests are built on it.
class VYNOMTBase : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
 public:
  // The default of 7 is relied on by the handle test that reads the payload of a default-made
  // VYNOMTDetached.
  explicit VYNOMTBase(int iValue = 7) : value(iValue) {}
  VYNOMTBase(const VYNOMTBase&) = default;
  int value;
  // Called through handles, so a test can tell a call that went through from one that threw.
  int Payload() const { return value; }

 protected:
  // Protected, so a test cannot delete an object and has to go through Release. It also runs for
  // the classes derived from VYNOMTBase, so their ends are counted as well.
  ~VYNOMTBase() override { ++destroyed; }
};
// The arguments are the class, the class whose meta object is the base, the parent's name as text,
// and the framework. "VYNNull" as the name means that there is no parent.
VYN_IMPLEMENT_CLASS_IN(VYNOMTBase, VYNBaseUnknown, "VYNNull", "OMTFramework")

// Registered with its C++ base as parent and base meta object.
class VYNOMTChild : public VYNOMTBase {
  VYN_DECLARE_CLASS
};
VYN_IMPLEMENT_CLASS_IN(VYNOMTChild, VYNOMTBase, "VYNOMTBase", "OMTFramework")

// Names its parent only: the base meta object given is the root object.
class VYNOMTGrandChild : public VYNOMTChild {
  VYN_DECLARE_CLASS
};
// The walk goes by name from here to VYNOMTChild and from there to VYNOMTBase. Giving the root as
// base meta object does not cut that chain.
VYN_IMPLEMENT_CLASS_IN(VYNOMTGrandChild, VYNBaseUnknown, "VYNOMTChild", "OMTFramework")

// Derives (C++) from a registered class but registers no parent and the root as base meta
// object: it is not a kind of its C++ base.
class VYNOMTDetached : public VYNOMTBase {
  VYN_DECLARE_CLASS
};
// A dynamic_cast to VYNOMTBase succeeds for these objects while IsAKindOf denies it, which keeps
// the two questions apart in the tests.
VYN_IMPLEMENT_CLASS_IN(VYNOMTDetached, VYNBaseUnknown, "VYNNull", "OMTFramework")

// Registers no parent ("VYNnull" spelling) but gives its C++ base as base meta object,
// which is followed.
class VYNOMTViaBase : public VYNOMTChild {
  VYN_DECLARE_CLASS
};
VYN_IMPLEMENT_CLASS_IN(VYNOMTViaBase, VYNOMTChild, "VYNnull", "OMTFramework")

// Names a parent that is not its C++ base at all.
class VYNOMTAdoptive : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
};
// The reverse of VYNOMTDetached: a kind of VYNOMTBase by registration only, so a dynamic_cast to
// it fails.
VYN_IMPLEMENT_CLASS_IN(VYNOMTAdoptive, VYNBaseUnknown, "VYNOMTBase", "OMTFramework")

// Registrations that loop: a class naming itself, and two classes naming each other.
class VYNOMTSelfParent : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
};
VYN_IMPLEMENT_CLASS_IN(VYNOMTSelfParent, VYNBaseUnknown, "VYNOMTSelfParent", "OMTFramework")
class VYNOMTCycleA : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
};
// Following the parent names goes from A to B and back to A, so a walk that looked only for the
// end of the chain would not finish.
VYN_IMPLEMENT_CLASS_IN(VYNOMTCycleA, VYNBaseUnknown, "VYNOMTCycleB", "OMTFramework")
class VYNOMTCycleB : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
};
VYN_IMPLEMENT_CLASS_IN(VYNOMTCycleB, VYNBaseUnknown, "VYNOMTCycleA", "OMTFramework")

// A chain whose upper classes are never used in this program before their descendants are
// asked about them (their class kinds must be known all the same).
class VYNOMTQuietTop : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
};
VYN_IMPLEMENT_CLASS_IN(VYNOMTQuietTop, VYNBaseUnknown, "VYNNull", "OMTFramework")
class VYNOMTQuietMid : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
};
VYN_IMPLEMENT_CLASS_IN(VYNOMTQuietMid, VYNBaseUnknown, "VYNOMTQuietTop", "OMTFramework")
class VYNOMTQuietLeaf : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
};
// Only the parent names tie the three classes together; in C++ each derives directly from the
// root.
VYN_IMPLEMENT_CLASS_IN(VYNOMTQuietLeaf, VYNBaseUnknown, "VYNOMTQuietMid", "OMTFramework")

// The same for adapters: an adapter declared for the top class of an unused chain.
class VYNOMTAdTop : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
};
VYN_IMPLEMENT_CLASS_IN(VYNOMTAdTop, VYNBaseUnknown, "VYNNull", "OMTFramework")
class VYNOMTAdMid : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
};
VYN_IMPLEMENT_CLASS_IN(VYNOMTAdMid, VYNBaseUnknown, "VYNOMTAdTop", "OMTFramework")
class VYNOMTAdLeaf : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
};
VYN_IMPLEMENT_CLASS_IN(VYNOMTAdLeaf, VYNBaseUnknown, "VYNOMTAdMid", "OMTFramework")

// Names a registered, unrelated parent and gives VYNOMTBase as base meta object: both links
// of the class kind lead to adapters, as they do for IsAKindOf.
class VYNOMTBaseLinked : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
};
// Since VYNOMTBase is not a C++ base here, an adapter made for such an object finds no payload and
// its Value() gives -1.
VYN_IMPLEMENT_CLASS_IN(VYNOMTBaseLinked, VYNOMTBase, "VYNOMTOther", "OMTFramework")

// An unrelated class.
class VYNOMTOther : public VYNBaseUnknown {
  VYN_DECLARE_CLASS
 protected:
  // Adds to the same counter as VYNOMTBase, so a test that mixes both classes sees the sum.
  ~VYNOMTOther() override { ++destroyed; }
};
VYN_IMPLEMENT_CLASS_IN(VYNOMTOther, VYNBaseUnknown, "VYNNull", "OMTFramework")

// A class that offers an interface itself and another through a tear-off.
class VYNOMTPinger;
// A separate object that serves VYNOMTITear on behalf of its owner. It has its own reference count
// and keeps the owner alive by holding one reference on it.
class VYNOMTTearOff : public VYNOMTITear {
 public:
  // The owner must not be null. The reference taken here is paired with the Release in the
  // destructor.
  explicit VYNOMTTearOff(VYNBaseUnknown* owner) : _owner(owner) { _owner->AddRef(); }
  int Tear() override { return 99; }
  // Forwards to the owner, so asking the tear-off for its implementation leads to the object it
  // was torn from.
  VYNBaseUnknown* GetImpl(int level) override { return _owner->GetImpl(level); }

 protected:
  // Gives back the constructor's reference, which destroys the owner if it was the last one.
  ~VYNOMTTearOff() override { _owner->Release(); }

 private:
  // A counted reference, held for the whole life of the tear-off.
  VYNBaseUnknown* _owner;
};

// Serves VYNOMTIPing by deriving from it, so that answer is the object itself and shares its
// count. VYNOMTITear is answered by a separate VYNOMTTearOff.
class VYNOMTPinger : public VYNOMTIPing {
  VYN_DECLARE_CLASS
  VYN_DECLARE_INTERFACE_MAP
 public:
  int Ping() override { return 42; }
};
VYN_IMPLEMENT_CLASS_IN(VYNOMTPinger, VYNOMTIPing, "VYNNull", "OMTFramework")
VYN_INTERFACE_MAP_BEGIN(VYNOMTPinger)
VYN_INTERFACE_ENTRY(VYNOMTIPing)
VYN_INTERFACE_TEAROFF(VYNOMTITear, VYNOMTTearOff)
VYN_INTERFACE_MAP_END(VYNOMTIPing)

// The adapter that offers VYNOMTIValue for VYNOMTBase objects.
class VYNOMTValueAdapter : public VYNAdapter<VYNOMTIValue> {
 public:
  // The base class keeps the implementation as _impl and holds the reference on it that the
  // adapter tests count.
  explicit VYNOMTValueAdapter(VYNBaseUnknown* implementation) : VYNAdapter<VYNOMTIValue>(implementation) {}
  int Value() override {
    // The cast must be checked, because adapters are chosen by registered kind and a kind need not
    // be a C++ base. An adapter for VYNOMTBase(11) gives 11, one for a VYNOMTAdLeaf gives -1.
    auto* base = dynamic_cast<VYNOMTBase*>(_impl);
    return base ? base->Payload() : -1;
  }
};

// Grows over the whole run, so tests compare it with a value taken beforehand.
int adaptersMade = 0;
// The new adapter's initial count of one becomes the reference that the querying caller has to
// release.
VYNBaseUnknown* MakeValueAdapter(VYNBaseUnknown* implementation) {
  ++adaptersMade;
  return new VYNOMTValueAdapter(implementation);
}
// Null from a maker means refusal; the query must turn it into E_NOINTERFACE.
VYNBaseUnknown* RefuseAdapter(VYNBaseUnknown*) { return nullptr; }

// Queries `object` for `iid`; answers the raw result.
template <class I>
I* Query(VYNBaseUnknown* object, const IID& iid, HRESULT* status = nullptr) {
  void* out = reinterpret_cast<void*>(0x1);  // not null: the query must clear it
  const HRESULT hr = object->QueryInterface(iid, &out);
  if (status) *status = hr;
  return static_cast<I*>(out);
}

class HostObjectModelTest : public vyntest::LiveObjectTest {};

// ---------------------------------------------------------------------------------------
// Reference counts and the live-object count.

TEST_F(HostObjectModelTest, CountStartsAtOneAndReleaseToZeroDestroys) {
  // Both counters cover the whole program, so each test works with differences from its own
  // starting values.
  const long live = VYNBaseUnknown::LiveObjectCount();
  const int destroyedBefore = destroyed;
  auto* object = new VYNOMTBase;
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), live + 1);
  EXPECT_EQ(object->GetRefCount(), 1u);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->AddRef(), 3u);
  EXPECT_EQ(object->GetRefCount(), 3u);
  EXPECT_EQ(object->Release(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  // Two of the three references are gone and the object must still exist.
  EXPECT_EQ(destroyed, destroyedBefore);
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), live + 1);
  // The last Release answers 0 and destroys the object, so only the counters may be looked at
  // afterwards.
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(destroyed, destroyedBefore + 1);
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), live);
}

TEST_F(HostObjectModelTest, CopyConstructionCountsAsANewObjectWithItsOwnCount) {
  const long live = VYNBaseUnknown::LiveObjectCount();
  auto* original = new VYNOMTBase(5);
  // Raises the original to 2, so a copy that took over the count would show 2 instead of 1.
  original->AddRef();
  auto* copy = new VYNOMTBase(*original);
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), live + 2);
  EXPECT_EQ(copy->GetRefCount(), 1u);
  EXPECT_EQ(copy->value, 5);
  EXPECT_EQ(original->GetRefCount(), 2u);
  // Assignment copies the value, never the count.
  auto* third = new VYNOMTBase(1);
  *third = *original;
  EXPECT_EQ(third->value, 5);
  // The original's count is 2 at this moment; the assignment must leave the target's own count at
  // 1.
  EXPECT_EQ(third->GetRefCount(), 1u);
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), live + 3);
  third->Release();
  copy->Release();
  // One Release each was enough for the copy and the third object, which confirms their separate
  // counts.
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), live + 1);
  // Two calls are needed: one for the AddRef above, one for the reference from creation.
  original->Release();
  original->Release();
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), live);
}

// ---------------------------------------------------------------------------------------
// Interface queries.

TEST_F(HostObjectModelTest, BaseIdentityAlwaysAnswersTheObjectWithAReference) {
  auto* object = new VYNOMTBase;
  HRESULT hr = E_FAIL;
  VYNBaseUnknown* identity = Query<VYNBaseUnknown>(object, IID_VYNBaseUnknown, &hr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(identity, object);
  // The answer is the object itself, so the query's reference shows on the object: one from
  // creation plus one.
  EXPECT_EQ(object->GetRefCount(), 2u);
  identity->Release();

  auto* pinger = new VYNOMTPinger;  // a class with an interface table
  identity = Query<VYNBaseUnknown>(pinger, IID_VYNBaseUnknown, &hr);
  EXPECT_EQ(hr, S_OK);
  // The pointer must be the same as a plain upcast gives, since identity is compared by address.
  EXPECT_EQ(identity, static_cast<VYNBaseUnknown*>(pinger));
  EXPECT_EQ(pinger->GetRefCount(), 2u);
  identity->Release();
  pinger->Release();
  object->Release();
}

TEST_F(HostObjectModelTest, UnknownInterfaceAnswersNoInterfaceAndNull) {
  auto* object = new VYNOMTBase;
  auto* pinger = new VYNOMTPinger;
  // One object without an interface table and one with a table, so both ways of answering are
  // covered.
  for (VYNBaseUnknown* candidate : {static_cast<VYNBaseUnknown*>(object), static_cast<VYNBaseUnknown*>(pinger)}) {
    HRESULT hr = S_OK;
    EXPECT_EQ(Query<void>(candidate, IID_VYNOMTUnknown, &hr), nullptr);
    EXPECT_EQ(hr, E_NOINTERFACE);
    // A refused query must not leave a reference behind, or the object could never be destroyed by
    // its owner.
    EXPECT_EQ(candidate->GetRefCount(), 1u);
  }
  // VYNOMTBase has no table and no adapter for the ping interface.
  HRESULT hr = S_OK;
  EXPECT_EQ(Query<void>(object, IID_VYNOMTIPing, &hr), nullptr);
  EXPECT_EQ(hr, E_NOINTERFACE);
  // A query without a place for the answer is refused.
  EXPECT_EQ(object->QueryInterface(IID_VYNBaseUnknown, nullptr), E_INVALIDARG);
  // A wanted interface that the table does hold makes no difference: the missing place for the
  // answer is refused first.
  EXPECT_EQ(pinger->QueryInterface(IID_VYNOMTIPing, nullptr), E_INVALIDARG);
  EXPECT_EQ(object->GetRefCount(), 1u);
  pinger->Release();
  object->Release();
}

TEST_F(HostObjectModelTest, InterfaceTableAnswersItsInterfacesAndTearOffs) {
  auto* pinger = new VYNOMTPinger;
  HRESULT hr = E_FAIL;
  auto* ping = Query<VYNOMTIPing>(pinger, IID_VYNOMTIPing, &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_EQ(ping, static_cast<VYNOMTIPing*>(pinger));
  EXPECT_EQ(ping->Ping(), 42);
  // The interface is part of the object, so the count rises on the pinger itself.
  EXPECT_EQ(pinger->GetRefCount(), 2u);
  ping->Release();

  // Taken while the pinger already exists, so the tear-off is the only new object in the
  // difference.
  const long live = VYNBaseUnknown::LiveObjectCount();
  auto* tear = Query<VYNOMTITear>(pinger, IID_VYNOMTITear, &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_NE(tear, nullptr);
  EXPECT_EQ(tear->Tear(), 99);
  EXPECT_EQ(tear->GetImpl(0), static_cast<VYNBaseUnknown*>(pinger));
  // The tear-off starts its own count at 1; unlike the ping interface, it does not share the
  // pinger's.
  EXPECT_EQ(tear->GetRefCount(), 1u);
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), live + 1);
  tear->Release();
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), live);
  // Destroying the tear-off has returned its reference on the pinger, leaving the one from
  // creation.
  EXPECT_EQ(pinger->GetRefCount(), 1u);
  pinger->Release();
}

// ---------------------------------------------------------------------------------------
// Adapters.

class HostAdapterTest : public HostObjectModelTest {
 protected:
  void SetUp() override {
    HostObjectModelTest::SetUp();
    // The registration is keyed by interface id and class name and applies to kinds of that class
    // as well. It is made by a free function, so it would outlast the test if TearDown did not
    // remove it.
    VYNRegisterAdapter(IID_VYNOMTIValue, "VYNOMTBase", MakeValueAdapter);
  }
  void TearDown() override {
    // Removes whatever maker is registered under this key at the end, including RefuseAdapter,
    // which one test puts in its place.
    VYNUnregisterAdapter(IID_VYNOMTIValue, "VYNOMTBase");
    HostObjectModelTest::TearDown();
  }
};

TEST_F(HostAdapterTest, AdapterIsMadeForTheRegisteredClass) {
  auto* object = new VYNOMTBase(11);
  // Taken after the object is made, so the rise by one below is the adapter alone.
  const long live = VYNBaseUnknown::LiveObjectCount();
  const int made = adaptersMade;
  HRESULT hr = E_FAIL;
  auto* value = Query<VYNOMTIValue>(object, IID_VYNOMTIValue, &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(adaptersMade, made + 1);
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), live + 1);
  EXPECT_EQ(value->Value(), 11);
  // The caller gets the adapter with exactly one reference, its own.
  EXPECT_EQ(value->GetRefCount(), 1u);
  EXPECT_EQ(value->GetImpl(0), static_cast<VYNBaseUnknown*>(object));
  // VYNOMTValueAdapter is not registered as a class; the name comes from the interface it serves.
  EXPECT_STREQ(value->IsA(), "VYNOMTIValue");
  // The adapter holds one reference on its implementation.
  EXPECT_EQ(object->GetRefCount(), 2u);

  // Through the adapter, the base identity answers the implementation.
  auto* identity = Query<VYNBaseUnknown>(value, IID_VYNBaseUnknown, &hr);
  EXPECT_EQ(hr, S_OK);
  // Identity belongs to the implementation, so a caller can tell that the object and its adapter
  // are the same thing.
  EXPECT_EQ(identity, static_cast<VYNBaseUnknown*>(object));
  identity->Release();
  // The adapter answers its own interface with a reference on itself.
  auto* again = Query<VYNOMTIValue>(value, IID_VYNOMTIValue, &hr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(again, value);
  // The reference goes to the adapter this time, while the identity query above counted on the
  // implementation.
  EXPECT_EQ(value->GetRefCount(), 2u);
  again->Release();
  // And refuses what the implementation refuses.
  EXPECT_EQ(Query<void>(value, IID_VYNOMTUnknown, &hr), nullptr);
  EXPECT_EQ(hr, E_NOINTERFACE);

  // The caller's last reference destroys the adapter, which in turn drops its reference on the
  // object from 2 to 1.
  value->Release();
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), live);
  EXPECT_EQ(object->GetRefCount(), 1u);
  object->Release();
}

TEST_F(HostAdapterTest, AdapterKeepsTheImplementationAlive) {
  const int destroyedBefore = destroyed;
  auto* object = new VYNOMTBase(3);
  auto* value = Query<VYNOMTIValue>(object, IID_VYNOMTIValue);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(object->Release(), 1u);  // the caller's reference is gone
  EXPECT_EQ(destroyed, destroyedBefore);
  // Reads the payload after the creator has let go, so only the adapter's reference keeps the
  // object valid.
  EXPECT_EQ(value->Value(), 3);
  EXPECT_EQ(value->GetImpl(0)->IsAKindOf(VYNOMTBase::ClassName()), 1);
  // One Release ends both: the adapter goes, and with it the last reference on the object.
  value->Release();
  EXPECT_EQ(destroyed, destroyedBefore + 1);
}

TEST_F(HostAdapterTest, AdapterIsMadeForKindsOfTheRegisteredClass) {
  // Parent name directly (VYNOMTChild, VYNOMTAdoptive), further up (VYNOMTGrandChild), through
  // the base meta object (VYNOMTViaBase), and through the base meta object of a class whose
  // parent name leads elsewhere (VYNOMTBaseLinked).
  VYNBaseUnknown* objects[] = {new VYNOMTChild, new VYNOMTGrandChild, new VYNOMTViaBase, new VYNOMTAdoptive,
                               new VYNOMTBaseLinked};
  for (VYNBaseUnknown* object : objects) {
    SCOPED_TRACE(object->IsA());
    HRESULT hr = E_FAIL;
    auto* value = Query<VYNOMTIValue>(object, IID_VYNOMTIValue, &hr);
    EXPECT_EQ(hr, S_OK);
    ASSERT_NE(value, nullptr);
    // Value() is not asked here, because VYNOMTAdoptive and VYNOMTBaseLinked are no VYNOMTBase in
    // C++ and would give -1.
    EXPECT_EQ(value->GetImpl(0), object);
    value->Release();
    // Releasing the adapter must return the object to its creation reference for every kind of
    // link.
    EXPECT_EQ(object->GetRefCount(), 1u);
  }
  for (VYNBaseUnknown* object : objects) object->Release();
}

TEST_F(HostAdapterTest, AdapterIsNotMadeForOtherClasses) {
  // Unrelated, detached from its C++ base, or the root class.
  VYNBaseUnknown* objects[] = {new VYNOMTOther, new VYNOMTDetached, new VYNOMTPinger, new VYNOMTSelfParent};
  // VYNOMTDetached has a payload the adapter could read, yet it is refused, because only the
  // registration counts. For VYNOMTSelfParent the search for a matching ancestor must also come to
  // an end.
  for (VYNBaseUnknown* object : objects) {
    SCOPED_TRACE(object->IsA());
    HRESULT hr = S_OK;
    EXPECT_EQ(Query<void>(object, IID_VYNOMTIValue, &hr), nullptr);
    EXPECT_EQ(hr, E_NOINTERFACE);
    EXPECT_EQ(object->GetRefCount(), 1u);
  }
  for (VYNBaseUnknown* object : objects) object->Release();
}

TEST_F(HostAdapterTest, AdapterReachesDescendantsOfClassesNotYetUsed) {
  // Nothing in this program touches VYNOMTAdTop or VYNOMTAdMid before this query.
  VYNRegisterAdapter(IID_VYNOMTIValue, "VYNOMTAdTop", MakeValueAdapter);
  // Only the leaf is created; the match has to be found by the names from VYNOMTAdLeaf over
  // VYNOMTAdMid to VYNOMTAdTop.
  auto* leaf = new VYNOMTAdLeaf;
  HRESULT hr = E_FAIL;
  auto* value = Query<VYNOMTIValue>(leaf, IID_VYNOMTIValue, &hr);
  EXPECT_EQ(hr, S_OK);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->Value(), -1);  // not a VYNOMTBase
  value->Release();
  VYNUnregisterAdapter(IID_VYNOMTIValue, "VYNOMTAdTop");
  // The same object is refused once the registration is gone, so an earlier success must not be
  // remembered for it.
  EXPECT_EQ(Query<void>(leaf, IID_VYNOMTIValue, &hr), nullptr);
  EXPECT_EQ(hr, E_NOINTERFACE);
  leaf->Release();
}

TEST_F(HostAdapterTest, UnregisteredOrRefusingAdapterAnswersNoInterface) {
  auto* object = new VYNOMTBase;
  // Takes away what SetUp registered; the object is still a VYNOMTBase, only the maker is missing.
  VYNUnregisterAdapter(IID_VYNOMTIValue, "VYNOMTBase");
  HRESULT hr = S_OK;
  EXPECT_EQ(Query<void>(object, IID_VYNOMTIValue, &hr), nullptr);
  EXPECT_EQ(hr, E_NOINTERFACE);
  // The same key now has a maker that answers null, and the caller must see the same result as
  // with no maker.
  VYNRegisterAdapter(IID_VYNOMTIValue, "VYNOMTBase", RefuseAdapter);
  EXPECT_EQ(Query<void>(object, IID_VYNOMTIValue, &hr), nullptr);
  EXPECT_EQ(hr, E_NOINTERFACE);
  // Neither failure may leave a reference on the object.
  EXPECT_EQ(object->GetRefCount(), 1u);
  object->Release();
}

// ---------------------------------------------------------------------------------------
// Class kinds.

TEST_F(HostObjectModelTest, IsAAndClassNameAnswerTheClassName) {
  auto* base = new VYNOMTBase;
  auto* child = new VYNOMTChild;
  // Asked through the root type, so the answers below must come from the object's real class and
  // not from the pointer's type.
  VYNBaseUnknown* asBase = child;
  EXPECT_STREQ(base->IsA(), "VYNOMTBase");
  EXPECT_STREQ(asBase->IsA(), "VYNOMTChild");
  EXPECT_STREQ(VYNOMTBase::ClassName(), "VYNOMTBase");
  EXPECT_STREQ(VYNOMTChild::ClassName(), "VYNOMTChild");
  EXPECT_STREQ(VYNBaseUnknown::ClassName(), "VYNBaseUnknown");
  EXPECT_STREQ(VYNOMTIPing::ClassName(), "VYNOMTIPing");
  EXPECT_EQ(VYNOMTIPing::ClassId(), IID_VYNOMTIPing);
  EXPECT_EQ(VYNBaseUnknown::ClassId(), IID_VYNBaseUnknown);
  // Each class has a single meta object, so comparing addresses is enough.
  EXPECT_EQ(asBase->GetMetaObject(), VYNOMTChild::MetaObject());
  EXPECT_STREQ(asBase->GetMetaObject()->Name(), "VYNOMTChild");
  child->Release();
  base->Release();
}

// Walks each kind of registered link in turn: a direct parent, parents further up, the base meta
// object, and a parent that is no C++ base. On an object the answer is an int, 1 or 0.
TEST_F(HostObjectModelTest, IsAKindOfFollowsParentNamesAndBaseMetaObjects) {
  auto* base = new VYNOMTBase;
  auto* child = new VYNOMTChild;
  auto* grandChild = new VYNOMTGrandChild;
  auto* viaBase = new VYNOMTViaBase;
  auto* adoptive = new VYNOMTAdoptive;

  EXPECT_EQ(base->IsAKindOf(VYNOMTBase::ClassName()), 1);
  // The root is reached through the base meta object even though the parent name is "VYNNull".
  EXPECT_EQ(base->IsAKindOf(VYNBaseUnknown::ClassName()), 1);
  // Kinds are followed upwards only, so a parent is not a kind of its child.
  EXPECT_EQ(base->IsAKindOf(VYNOMTChild::ClassName()), 0);

  EXPECT_EQ(child->IsAKindOf(VYNOMTChild::ClassName()), 1);
  EXPECT_EQ(child->IsAKindOf(VYNOMTBase::ClassName()), 1);
  EXPECT_EQ(child->IsAKindOf(VYNBaseUnknown::ClassName()), 1);
  EXPECT_EQ(child->IsAKindOf(VYNOMTGrandChild::ClassName()), 0);

  // Parent names further up.
  EXPECT_EQ(grandChild->IsAKindOf(VYNOMTGrandChild::ClassName()), 1);
  EXPECT_EQ(grandChild->IsAKindOf(VYNOMTChild::ClassName()), 1);
  // Two steps by name: VYNOMTGrandChild names VYNOMTChild, which names VYNOMTBase.
  EXPECT_EQ(grandChild->IsAKindOf(VYNOMTBase::ClassName()), 1);
  EXPECT_EQ(grandChild->IsAKindOf(VYNBaseUnknown::ClassName()), 1);

  // The base meta object's chain, its parent names included.
  EXPECT_EQ(viaBase->IsAKindOf(VYNOMTViaBase::ClassName()), 1);
  EXPECT_EQ(viaBase->IsAKindOf(VYNOMTChild::ClassName()), 1);
  // First the base meta object leads to VYNOMTChild, then that class's parent name leads to
  // VYNOMTBase.
  EXPECT_EQ(viaBase->IsAKindOf(VYNOMTBase::ClassName()), 1);
  EXPECT_EQ(viaBase->IsAKindOf(VYNBaseUnknown::ClassName()), 1);

  // A parent that is not the C++ base: the registration decides.
  EXPECT_EQ(adoptive->IsAKindOf(VYNOMTBase::ClassName()), 1);
  // Both links: an unrelated parent name and VYNOMTBase as base meta object.
  EXPECT_TRUE(VYNOMTBaseLinked::MetaObject()->IsAKindOf(VYNOMTOther::ClassName()));
  EXPECT_TRUE(VYNOMTBaseLinked::MetaObject()->IsAKindOf(VYNOMTBase::ClassName()));
  // VYNOMTChild lies below VYNOMTBase, so reaching VYNOMTBase must not bring it in.
  EXPECT_FALSE(VYNOMTBaseLinked::MetaObject()->IsAKindOf(VYNOMTChild::ClassName()));

  // Never true for other names, the chain ends or nothing.
  for (VYNBaseUnknown* object : {static_cast<VYNBaseUnknown*>(base), static_cast<VYNBaseUnknown*>(child),
                                 static_cast<VYNBaseUnknown*>(grandChild), static_cast<VYNBaseUnknown*>(viaBase)}) {
    SCOPED_TRACE(object->IsA());
    EXPECT_EQ(object->IsAKindOf(VYNOMTOther::ClassName()), 0);
    // VYNOMTDetached derives from VYNOMTBase in C++, but it is an ancestor of none of these
    // objects.
    EXPECT_EQ(object->IsAKindOf(VYNOMTDetached::ClassName()), 0);
    // The two end marks stand in registrations as parent names, yet they must not count as a class
    // that an object can be a kind of.
    EXPECT_EQ(object->IsAKindOf("VYNNull"), 0);
    EXPECT_EQ(object->IsAKindOf("VYNnull"), 0);
    EXPECT_EQ(object->IsAKindOf(""), 0);
    // A null name is accepted and answers 0, as the empty one does.
    EXPECT_EQ(object->IsAKindOf(nullptr), 0);
    // Names are compared with regard to case.
    EXPECT_EQ(object->IsAKindOf("vynomtbase"), 0);
  }
  for (VYNBaseUnknown* object : {static_cast<VYNBaseUnknown*>(adoptive), static_cast<VYNBaseUnknown*>(viaBase),
                                 static_cast<VYNBaseUnknown*>(grandChild), static_cast<VYNBaseUnknown*>(child),
                                 static_cast<VYNBaseUnknown*>(base)})
    object->Release();
}

TEST_F(HostObjectModelTest, NullParentCutsTheCppBaseUnlessItIsTheBaseMetaObject) {
  auto* detached = new VYNOMTDetached;
  VYNOMTBase* asCppBase = detached;  // it is a VYNOMTBase in C++ ...
  EXPECT_STREQ(asCppBase->IsA(), "VYNOMTDetached");
  EXPECT_EQ(asCppBase->IsAKindOf(VYNOMTDetached::ClassName()), 1);
  EXPECT_EQ(asCppBase->IsAKindOf(VYNOMTBase::ClassName()), 0);  // ... but not by its registration
  // The root is still reached, because it is the base meta object given in the registration.
  EXPECT_EQ(asCppBase->IsAKindOf(VYNBaseUnknown::ClassName()), 1);
  // With the C++ base passed as base meta object, the base is followed.
  auto* viaBase = new VYNOMTViaBase;
  EXPECT_EQ(viaBase->IsAKindOf(VYNOMTChild::ClassName()), 1);
  viaBase->Release();
  detached->Release();
}

TEST_F(HostObjectModelTest, IsAKindOfKnowsAncestorsNotYetUsed) {
  // Nothing in this program touches VYNOMTQuietTop or VYNOMTQuietMid before this test.
  auto* leaf = new VYNOMTQuietLeaf;
  EXPECT_EQ(leaf->IsAKindOf(VYNOMTQuietMid::ClassName()), 1);
  EXPECT_EQ(leaf->IsAKindOf(VYNOMTQuietTop::ClassName()), 1);
  // The topmost class can be found by name although no object of it was made.
  EXPECT_NE(fct_RetrieveMetaObject("VYNOMTQuietTop"), nullptr);
  leaf->Release();
}

TEST_F(HostObjectModelTest, LoopingRegistrationsEnd) {
  auto* self = new VYNOMTSelfParent;
  auto* cycle = new VYNOMTCycleA;
  // A class is a kind of itself before any link is followed, so the self-reference does no harm
  // here.
  EXPECT_EQ(self->IsAKindOf(VYNOMTSelfParent::ClassName()), 1);
  // No class in the loop has this name, so the walk has to notice that it is going round and
  // answer 0.
  EXPECT_EQ(self->IsAKindOf(VYNOMTOther::ClassName()), 0);
  EXPECT_EQ(cycle->IsAKindOf(VYNOMTCycleB::ClassName()), 1);
  EXPECT_EQ(cycle->IsAKindOf(VYNOMTOther::ClassName()), 0);
  EXPECT_EQ(VYNOMTCycleB::MetaObject()->IsAKindOf(VYNOMTCycleA::ClassName()), true);
  // No class has this name, so the search for an adapter cannot stop early and must go round the
  // whole loop and end.
  VYNRegisterAdapter(IID_VYNOMTIValue, "VYNOMTNowhere", MakeValueAdapter);
  HRESULT hr = S_OK;
  EXPECT_EQ(Query<void>(cycle, IID_VYNOMTIValue, &hr), nullptr);
  EXPECT_EQ(hr, E_NOINTERFACE);
  EXPECT_EQ(Query<void>(self, IID_VYNOMTIValue, &hr), nullptr);
  // This fixture removes no adapters in its TearDown, so the test has to do it.
  VYNUnregisterAdapter(IID_VYNOMTIValue, "VYNOMTNowhere");
  cycle->Release();
  self->Release();
}

// These classes could be made with new, but the declaration macro used here gives them no creation
// by name: the answer is null, not an error.
TEST_F(HostObjectModelTest, CreateItselfAnswersNull) {
  EXPECT_EQ(VYNBaseUnknown::CreateItself(), nullptr);
  EXPECT_EQ(VYNOMTBase::CreateItself(), nullptr);
  EXPECT_EQ(VYNOMTChild::CreateItself(), nullptr);
}

TEST_F(HostObjectModelTest, MetaObjectsAreFoundByNameAndRecordTheirRegistration) {
  const VYNMetaObject* base = fct_RetrieveMetaObject("VYNOMTBase");
  ASSERT_NE(base, nullptr);
  // The free function, the class's own accessor and Find must lead to the same meta object, not to
  // equal copies.
  EXPECT_EQ(base, VYNOMTBase::MetaObject());
  EXPECT_EQ(base, VYNMetaObject::Find("VYNOMTBase"));
  EXPECT_STREQ(base->Name(), "VYNOMTBase");
  EXPECT_STREQ(base->Framework(), "OMTFramework");
  // The end mark is kept as it was written and not replaced by null; VYNOMTViaBase below keeps its
  // other spelling in the same way.
  EXPECT_STREQ(base->ParentName(), "VYNNull");
  EXPECT_EQ(base->Size(), sizeof(VYNOMTBase));
  EXPECT_EQ(base->Base(), VYNBaseUnknown::MetaObject());
  EXPECT_EQ(base->Kind(), VYNMetaKind::Implementation);
  // Only interfaces carry an id, so a null here is the normal answer for an implementation class.
  EXPECT_EQ(base->Iid(), nullptr);

  const VYNMetaObject* grandChild = fct_RetrieveMetaObject("VYNOMTGrandChild");
  ASSERT_NE(grandChild, nullptr);
  EXPECT_STREQ(grandChild->ParentName(), "VYNOMTChild");
  EXPECT_EQ(grandChild->Size(), sizeof(VYNOMTGrandChild));
  // The base is the one given at registration, although the C++ base is VYNOMTChild.
  EXPECT_EQ(grandChild->Base(), VYNBaseUnknown::MetaObject());

  const VYNMetaObject* viaBase = fct_RetrieveMetaObject("VYNOMTViaBase");
  ASSERT_NE(viaBase, nullptr);
  EXPECT_EQ(viaBase->Base(), VYNOMTChild::MetaObject());
  EXPECT_STREQ(viaBase->ParentName(), "VYNnull");

  const VYNMetaObject* root = fct_RetrieveMetaObject("VYNBaseUnknown");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root, VYNBaseUnknown::MetaObject());
  EXPECT_STREQ(root->Framework(), "System");
  // A null base marks the top, where a walk along the base meta objects ends.
  EXPECT_EQ(root->Base(), nullptr);

  const VYNMetaObject* ping = fct_RetrieveMetaObject("VYNOMTIPing");
  ASSERT_NE(ping, nullptr);
  EXPECT_EQ(ping->Kind(), VYNMetaKind::Interface);
  ASSERT_NE(ping->Iid(), nullptr);
  // Iid() answers a pointer, so the id behind it is compared and not the address.
  EXPECT_EQ(*ping->Iid(), IID_VYNOMTIPing);
  EXPECT_EQ(VYNMetaObject::Find(IID_VYNOMTIPing), ping);
  EXPECT_EQ(VYNMetaObject::Find(IID_VYNBaseUnknown), root);
  EXPECT_EQ(ping->Size(), sizeof(VYNOMTIPing));
  EXPECT_STREQ(ping->Framework(), "OMTFramework");
  EXPECT_TRUE(ping->IsAKindOf(VYNBaseUnknown::ClassName()));

  EXPECT_EQ(fct_RetrieveMetaObject("VYNOMTNoSuchClass"), nullptr);
  // A null name is a valid question with a null answer, as for an unknown name.
  EXPECT_EQ(fct_RetrieveMetaObject(nullptr), nullptr);
  EXPECT_EQ(VYNMetaObject::Find(IID_VYNOMTUnknown), nullptr);
}

TEST_F(HostObjectModelTest, ASecondRegistrationOfANameDefersToTheFirst) {
  const VYNMetaObject* first = VYNOMTBase::MetaObject();
  // Everything but the name and the kind differs from the first registration: no base, another
  // parent and framework, a size of 1. None of it may take effect, because the other tests still
  // depend on the first entry.
  const VYNMetaObject* again = VYNMetaObject::Register("VYNOMTBase", VYNMetaKind::Implementation, nullptr, "Elsewhere",
                                                       "OtherFramework", 1);
  EXPECT_EQ(again, first);
  EXPECT_STREQ(fct_RetrieveMetaObject("VYNOMTBase")->Framework(), "OMTFramework");
}

// ---------------------------------------------------------------------------------------
// Class handles.

TEST_F(HostObjectModelTest, ClassHandleCountsReferences) {
  const int destroyedBefore = destroyed;
  auto* object = new VYNOMTBase(4);
  {
    VYNClassVar<VYNOMTBase> handle(object);
    // The handle adds its own reference to the one from creation; it does not take that one over.
    EXPECT_EQ(object->GetRefCount(), 2u);
    EXPECT_EQ(handle->Payload(), 4);
    EXPECT_EQ(static_cast<VYNOMTBase*>(handle), object);
    EXPECT_EQ(handle.Get(), object);
    EXPECT_FALSE(!handle);
    EXPECT_FALSE(handle.IsNull());
    {
      VYNClassVar<VYNOMTBase> copy(handle);
      EXPECT_EQ(object->GetRefCount(), 3u);
      EXPECT_TRUE(copy == handle);
      VYNClassVar<VYNBaseUnknown> wider(copy);  // conversion between handle classes
      EXPECT_EQ(object->GetRefCount(), 4u);
      VYNClassVar<VYNOMTBase> assigned;
      assigned = handle;
      EXPECT_EQ(object->GetRefCount(), 5u);
      assigned = assigned;  // self-assignment keeps the count
      EXPECT_EQ(object->GetRefCount(), 5u);
      VYNClassVar<VYNOMTBase> moved(std::move(assigned));
      // Moving passes the reference on without counting. The five are the creator, handle, copy,
      // wider, and now moved in place of assigned.
      EXPECT_EQ(object->GetRefCount(), 5u);
      EXPECT_TRUE(assigned.IsNull());
    }
    // The inner block gave back three references, those of copy, wider and moved; the emptied
    // handle had none to give.
    EXPECT_EQ(object->GetRefCount(), 2u);
  }
  EXPECT_EQ(object->GetRefCount(), 1u);
  EXPECT_EQ(destroyed, destroyedBefore);
  object->Release();
  EXPECT_EQ(destroyed, destroyedBefore + 1);
}

TEST_F(HostObjectModelTest, ClassHandleReassignmentDropsTheOldObject) {
  const int destroyedBefore = destroyed;
  auto* first = new VYNOMTBase(1);
  auto* second = new VYNOMTBase(2);
  VYNClassVar<VYNOMTBase> handle(first);
  // From here on the object lives only as long as the handle points to it.
  first->Release();  // the handle holds the only reference
  handle = second;
  EXPECT_EQ(destroyed, destroyedBefore + 1);  // the old object went with its last reference
  // One reference from creation and one from the handle.
  EXPECT_EQ(second->GetRefCount(), 2u);
  EXPECT_EQ(handle->Payload(), 2);
  VYNClassVar<VYNOMTBase> other(second);
  handle = other;  // the same object again
  // Creator, handle and other hold one each. Assigning the object already held must neither lose
  // nor add a reference.
  EXPECT_EQ(second->GetRefCount(), 3u);
  // Assigning a null pointer empties the handle and takes the count from 3 to 2.
  handle = static_cast<VYNBaseUnknown*>(nullptr);
  EXPECT_TRUE(!handle);
  EXPECT_EQ(second->GetRefCount(), 2u);
  auto* third = new VYNOMTBase(9);
  VYNClassVar<VYNOMTBase> target(third);
  // Leaves target as the only holder, so the move below must destroy this object.
  third->Release();
  target = std::move(other);  // move-assignment drops the old and takes over without a count
  EXPECT_EQ(destroyed, destroyedBefore + 2);
  // The creator and target hold it; other has handed its reference over and is empty.
  EXPECT_EQ(second->GetRefCount(), 2u);
  EXPECT_TRUE(other.IsNull());
  // Assigning an empty handle drops the reference, which leaves the creator's as the last one for
  // the Release below.
  target = VYNClassVar<VYNOMTBase>();
  second->Release();
  EXPECT_EQ(destroyed, destroyedBefore + 3);
}

TEST_F(HostObjectModelTest, AdoptTakesOverTheCallersReference) {
  const int destroyedBefore = destroyed;
  auto* object = new VYNOMTBase;
  {
    VYNClassVar<VYNOMTBase> handle = VYNClassVar<VYNOMTBase>::Adopt(object);
    // The count stays at 1, because Adopt takes the reference from creation instead of adding one.
    EXPECT_EQ(object->GetRefCount(), 1u);
    EXPECT_EQ(handle.Get(), object);
  }
  // No Release is called in this test: the handle's end alone destroyed the object. Releasing by
  // hand after Adopt would be one time too many.
  EXPECT_EQ(destroyed, destroyedBefore + 1);
  VYNClassVar<VYNOMTBase> empty = VYNClassVar<VYNOMTBase>::Adopt(nullptr);
  EXPECT_TRUE(!empty);
}

TEST_F(HostObjectModelTest, CallThroughANullHandleThrowsTheNullHandleError) {
  VYNClassVar<VYNOMTBase> empty;
  // The negation answers an int, 1 for an empty handle, and is compared as such.
  EXPECT_EQ(!empty, 1);
  EXPECT_TRUE(empty.IsNull());
  // Converting an empty handle to a pointer gives null; only the arrow operator throws.
  EXPECT_EQ(static_cast<VYNOMTBase*>(empty), nullptr);
  EXPECT_THROW(empty->Payload(), VYNNullVarError);
  EXPECT_THROW(ThrowErrorNullVar(), VYNNullVarError);
  // The error must also be catchable as the standard logic_error, with its text available through
  // what().
  try {
    ThrowErrorNullVar();
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "call through a null handle");
  }
  // Interface handles follow the same rules and throw the same error.
  VYNInterfaceVar<VYNOMTIPing> noInterface;
  EXPECT_EQ(!noInterface, 1);
  EXPECT_THROW(noInterface->Ping(), VYNNullVarError);
}

TEST_F(HostObjectModelTest, ClassHandleAcceptsAnotherClassButCallsThroughItThrow) {
  auto* other = new VYNOMTOther;
  {
    VYNClassVar<VYNOMTBase> handle(other);  // accepted: the handle asks only for the identity
    EXPECT_EQ(other->GetRefCount(), 2u);
    EXPECT_EQ(!handle, 0);
    EXPECT_FALSE(handle.IsNull());
    // Get() gives the object that is held, whatever its class. The conversion below gives null,
    // because the object is not the handle's C++ type.
    EXPECT_EQ(handle.Get(), static_cast<VYNBaseUnknown*>(other));
    EXPECT_EQ(static_cast<VYNOMTBase*>(handle), nullptr);
    // The handle is not empty, but there is no object of the right type to call, so the error is
    // the same as for an empty one.
    EXPECT_THROW(handle->Payload(), VYNNullVarError);
    // A detached class is still a VYNOMTBase in C++, so calls go through.
    VYNClassVar<VYNOMTBase> detached = VYNClassVar<VYNOMTBase>::Adopt(new VYNOMTDetached);
    // 7 is the default of the VYNOMTBase constructor, so the call reached the real object.
    EXPECT_EQ(detached->Payload(), 7);
  }
  EXPECT_EQ(other->GetRefCount(), 1u);
  other->Release();
}

// ---------------------------------------------------------------------------------------
// Interface handles.

TEST_F(HostObjectModelTest, InterfaceHandleQueriesTheInterface) {
  auto* pinger = new VYNOMTPinger;
  {
    VYNInterfaceVar<VYNOMTIPing> ping(pinger);
    ASSERT_FALSE(!ping);
    EXPECT_EQ(ping->Ping(), 42);
    // The handle keeps the reference that its query obtained and adds no second one.
    EXPECT_EQ(pinger->GetRefCount(), 2u);
    VYNInterfaceVar<VYNOMTIPing> copy(ping);
    EXPECT_EQ(pinger->GetRefCount(), 3u);
    VYNInterfaceVar<VYNOMTIPing> assigned;
    assigned = pinger;
    // The creator, ping, copy and assigned hold one each.
    EXPECT_EQ(pinger->GetRefCount(), 4u);
    assigned = assigned;
    EXPECT_EQ(pinger->GetRefCount(), 4u);
    VYNClassVar<VYNOMTPinger> classHandle(pinger);
    VYNInterfaceVar<VYNOMTIPing> fromClass(classHandle);
    // Two more: one for the class handle and one for the interface handle made from it.
    EXPECT_EQ(pinger->GetRefCount(), 6u);
    VYNInterfaceVar<VYNOMTITear> tear(ping);  // from another interface handle: queries again
    ASSERT_FALSE(!tear);
    EXPECT_EQ(tear->Tear(), 99);
    EXPECT_EQ(pinger->GetRefCount(), 7u);  // the tear-off holds one
  }
  // All handles are gone, and with the tear-off also the reference it held on the pinger.
  EXPECT_EQ(pinger->GetRefCount(), 1u);
  pinger->Release();
}

TEST_F(HostObjectModelTest, InterfaceHandleStaysNullWhenTheObjectRefuses) {
  auto* other = new VYNOMTOther;
  auto* pinger = new VYNOMTPinger;
  {
    VYNInterfaceVar<VYNOMTIPing> ping(other);
    EXPECT_EQ(!ping, 1);
    EXPECT_EQ(ping.Get(), nullptr);
    // The refused query leaves the count untouched, and the empty handle has nothing to release
    // later.
    EXPECT_EQ(other->GetRefCount(), 1u);
    EXPECT_THROW(ping->Ping(), VYNNullVarError);

    ping = pinger;
    // An empty handle can be filled again, so an earlier refusal leaves no trace.
    EXPECT_EQ(pinger->GetRefCount(), 2u);
    ping = other;  // refused: the handle drops the old interface and holds nothing
    EXPECT_TRUE(ping.IsNull());
    // The old interface is released even though the new object gave nothing to put in its place.
    EXPECT_EQ(pinger->GetRefCount(), 1u);
    EXPECT_EQ(other->GetRefCount(), 1u);

    VYNClassVar<VYNOMTOther> otherHandle(other);
    VYNInterfaceVar<VYNOMTIPing> fromClass(otherHandle);
    EXPECT_TRUE(fromClass.IsNull());
    EXPECT_EQ(other->GetRefCount(), 2u);  // only the class handle's
    // Assigning a null pointer to a handle that is already empty is allowed and leaves it empty.
    ping = static_cast<VYNBaseUnknown*>(nullptr);
    EXPECT_TRUE(ping.IsNull());
  }
  EXPECT_EQ(other->GetRefCount(), 1u);
  other->Release();
  pinger->Release();
}

TEST_F(HostObjectModelTest, InterfaceHandleConversionsAdoptAndMove) {
  auto* pinger = new VYNOMTPinger;
  {
    VYNInterfaceVar<VYNOMTIPing> ping(pinger);
    VYNInterfaceVar<VYNOMTITear> tear;
    tear = ping;  // from a handle of another interface: queries
    ASSERT_FALSE(!tear);
    EXPECT_EQ(tear->Tear(), 99);
    // The creator, ping and the tear-off behind tear; the handle's own reference is on the
    // tear-off, not on the pinger.
    EXPECT_EQ(pinger->GetRefCount(), 3u);
    VYNClassVar<VYNOMTOther> other = VYNClassVar<VYNOMTOther>::Adopt(new VYNOMTOther);
    tear = other;  // from a class handle that refuses: null, the tear-off is dropped
    EXPECT_TRUE(tear.IsNull());
    // Losing the tear-off has returned its reference on the pinger.
    EXPECT_EQ(pinger->GetRefCount(), 2u);
    VYNClassVar<VYNOMTPinger> pingerHandle(pinger);
    ping = pingerHandle;
    // The creator, pingerHandle and ping. The last was given the same object again, so it drops
    // one reference and takes one.
    EXPECT_EQ(pinger->GetRefCount(), 3u);

    VYNInterfaceVar<VYNOMTIPing> moved(std::move(ping));
    EXPECT_TRUE(ping.IsNull());
    EXPECT_EQ(pinger->GetRefCount(), 3u);
    VYNInterfaceVar<VYNOMTIPing> target;
    target = std::move(moved);
    EXPECT_TRUE(moved.IsNull());
    // Two moves in a row, by construction and by assignment, hand on one reference without
    // changing the count.
    EXPECT_EQ(pinger->GetRefCount(), 3u);
    EXPECT_EQ(target.Get(), static_cast<VYNOMTIPing*>(pinger));
    EXPECT_EQ(static_cast<VYNOMTIPing*>(target), static_cast<VYNOMTIPing*>(pinger));

    void* raw = nullptr;
    // A direct query hands its reference to the caller. Adopt then takes it over, so the test must
    // not release raw itself.
    ASSERT_EQ(pinger->QueryInterface(IID_VYNOMTIPing, &raw), S_OK);
    VYNInterfaceVar<VYNOMTIPing> adopted = VYNInterfaceVar<VYNOMTIPing>::Adopt(static_cast<VYNOMTIPing*>(raw));
    EXPECT_EQ(pinger->GetRefCount(), 4u);
    EXPECT_TRUE(adopted == target);

    // Between class handles of different classes.
    VYNClassVar<VYNBaseUnknown> wide;
    wide = pingerHandle;
    // The creator, pingerHandle, target, adopted and wide. The handles ping and moved are empty by
    // now.
    EXPECT_EQ(pinger->GetRefCount(), 5u);
    EXPECT_EQ(wide.Get(), static_cast<VYNBaseUnknown*>(pinger));
  }
  // The four handles that still held the pinger have let go, leaving the reference from creation.
  EXPECT_EQ(pinger->GetRefCount(), 1u);
  pinger->Release();
}

// An object that derives from an interface offers it without an interface table.
class VYNOMTPlainPinger : public VYNOMTIPing {
  // Has no interface map, unlike VYNOMTPinger, so only its base class can make it answer for
  // VYNOMTIPing.
  VYN_DECLARE_CLASS
 public:
  int Ping() override { return 7; }
};
// Gives the interface as base meta object; that link is what makes the class a kind of
// VYNOMTIPing.
VYN_IMPLEMENT_CLASS_IN(VYNOMTPlainPinger, VYNOMTIPing, "VYNNull", "OMTFramework")

TEST_F(HostObjectModelTest, DerivingFromAnInterfaceOffersIt) {
  auto* plain = new VYNOMTPlainPinger;
  HRESULT hr = E_FAIL;
  auto* ping = Query<VYNOMTIPing>(plain, IID_VYNOMTIPing, &hr);
  EXPECT_EQ(hr, S_OK);
  ASSERT_EQ(ping, static_cast<VYNOMTIPing*>(plain));
  EXPECT_EQ(plain->GetRefCount(), 2u);
  ping->Release();
  // Without a map there is no tear-off either, so an interface it does not derive from is refused.
  EXPECT_EQ(Query<void>(plain, IID_VYNOMTITear, &hr), nullptr);
  EXPECT_EQ(hr, E_NOINTERFACE);
  EXPECT_EQ(Query<VYNBaseUnknown>(plain, IID_VYNBaseUnknown, &hr), static_cast<VYNBaseUnknown*>(plain));
  // Gives back the reference from the identity query just above; the one from creation is released
  // at the end of the test.
  plain->Release();
  EXPECT_EQ(plain->QueryInterface(IID_VYNOMTIPing, nullptr), E_INVALIDARG);
  EXPECT_EQ(plain->IsAKindOf(VYNOMTIPing::ClassName()), 1);
  plain->Release();
}

TEST_F(HostAdapterTest, InterfaceHandleHoldsAnAdapter) {
  const int destroyedBefore = destroyed;
  VYNInterfaceVar<VYNOMTIValue> value;
  {
    // Adopting the new object makes the class handle its only holder, so it would end with the
    // block if the adapter did not keep it.
    VYNClassVar<VYNOMTChild> child = VYNClassVar<VYNOMTChild>::Adopt(new VYNOMTChild);
    child->value = 21;
    // The adapter is registered for VYNOMTBase and is found through the parent name of
    // VYNOMTChild.
    value = child;
    ASSERT_FALSE(!value);
    // One reference from the class handle and one from the adapter.
    EXPECT_EQ(child.Get()->GetRefCount(), 2u);
  }
  // The class handle is gone, and the adapter held by value keeps the object alive.
  EXPECT_EQ(destroyed, destroyedBefore);
  EXPECT_EQ(value->Value(), 21);
  // Emptying the handle destroys the adapter, which releases the child. The child's end is counted
  // by the destructor it inherits from VYNOMTBase.
  value = VYNInterfaceVar<VYNOMTIValue>();
  EXPECT_EQ(destroyed, destroyedBefore + 1);
}

// ---------------------------------------------------------------------------------------
// The fatal-error service.

TEST(HostFatalErrorTest, TrapReceivesMessageFileAndLine) {
  // The helper runs the call and hands back what the handler was given, so the three arguments can
  // be checked one by one.
  const vyntest::FatalErrorRaised raised =
      vyntest::ExpectFatalError([] { VYNFatalError("AssertionFailed:something", "some/file.cpp", 1234); });
  EXPECT_EQ(raised.message, "AssertionFailed:something");
  EXPECT_EQ(raised.sourceFile, "some/file.cpp");
  EXPECT_EQ(raised.line, 1234);
}

TEST(HostFatalErrorTest, SetHandlerAnswersTheOneItReplaces) {
  using Handler = VYNFatalErrorHandler;
  // Starts from a known state with no handler and keeps the one found, which is put back at the
  // end.
  const Handler original = VYNSetFatalErrorHandler(nullptr);
  // Throws an int, a type no other handler here uses, so the check below shows that this handler
  // was the one called. Without captures the lambda converts to a plain function pointer.
  Handler mine = [](const char*, const char*, int) { throw 5; };
  // Null is the handler set just before, so null is what gets replaced.
  EXPECT_EQ(VYNSetFatalErrorHandler(mine), nullptr);
  EXPECT_THROW(VYNFatalError("x", "y", 1), int);
  {
    vyntest::ScopedFatalErrorTrap trap;  // stacks on top and gives the previous one back
    EXPECT_THROW(VYNFatalError("x", "y", 1), vyntest::FatalErrorRaised);
  }
  // Finding mine here proves that the trap restored it when its block ended. The same call puts
  // the original handler back for later tests.
  EXPECT_EQ(VYNSetFatalErrorHandler(original), mine);
}

TEST(HostFatalErrorDeathTest, WithoutHandlerTheReportGoesToStderrAndTheProcessAborts) {
  // In this style the child process starts the test program anew and runs only this test up to the
  // death statement, instead of going on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        VYNSetFatalErrorHandler(nullptr);
        VYNFatalError("AssertionFailed:dying", "dir/dying.cpp", 77);
      },
      "AssertionFailed:dying \\(dir/dying\\.cpp, line 77\\)");
}

}  // namespace
