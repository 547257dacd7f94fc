// The description interface, the default descriptions and what the module registers while
// it is loaded.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNILQBrowserDescription.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQTestDescription.h"
#include "VYNTrace.h"

// Declared by hand with C linkage, so the linker matches the name alone: a changed return type in
// the definition would go unnoticed here.
extern "C" int VYNLQBrowserIsInternalComponent();

namespace {

using vyntest::MakeDictionary;
using vyntest::MakeFeatureType;
using vyntest::VYNLQTestDescription;

class DescriptionTest : public vyntest::VYNLQBrowserTest {};

struct Creator {
  const char* name;
  VYNILQBrowserDescription_var (*create)();
};

// The GLQ creator is left out on purpose: its description does not fill feature types, so it
// cannot be compared with these two for equal answers.
const std::vector<Creator>& dictionaryBrowserCreators() {
  static const std::vector<Creator> creators = {
      {"CreateDefaultLQBrowserDescription", &VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription},
      {"CreateDefaultORLABrowserDescription", &VYNLQBrowserDescriptionServices::CreateDefaultORLABrowserDescription},
  };
  return creators;
}

// Works on a copy, so that the creator added here does not end up in the shared static list.
std::vector<Creator> allCreators() {
  std::vector<Creator> creators = dictionaryBrowserCreators();
  creators.push_back(
      {"CreateDefaultGLQBrowserDescription", &VYNLQBrowserDescriptionServices::CreateDefaultGLQBrowserDescription});
  return creators;
}

// The identifier is spelled out as a literal rather than taken from the header, so that a changed
// constant fails here. The registry lookup and the class's own accessor must then lead to the same
// meta object, not merely to equal ones.
TEST(DescriptionInterfaceTest, IsRegisteredUnderItsIdentifier) {
  const IID expected = {0x852B5C8A, 0xEEC9, 0x11D3, {0x96, 0x6D, 0x00, 0x04, 0xAC, 0x96, 0x31, 0xC9}};
  EXPECT_TRUE(IID_VYNILQBrowserDescription == expected);
  EXPECT_TRUE(VYNILQBrowserDescription::ClassId() == expected);
  const VYNMetaObject* meta = VYNMetaObject::Find(expected);
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta->Name(), "VYNILQBrowserDescription");
  EXPECT_STREQ(meta->Framework(), "Morvane");
  EXPECT_EQ(meta->Kind(), VYNMetaKind::Interface);
  ASSERT_NE(meta->Iid(), nullptr);
  EXPECT_TRUE(*meta->Iid() == expected);
  EXPECT_EQ(meta, VYNILQBrowserDescription::MetaObject());
  EXPECT_STREQ(VYNILQBrowserDescription::ClassName(), "VYNILQBrowserDescription");
}

// Needs no fixture and creates nothing first: the channel must already be found because the module
// is loaded.
TEST(ModuleFrameTest, RegistersItsTraceChannelAndMarksItselfInternal) {
  const VYNTrace* trace = VYNTrace::Find("VYNLQBrowser");
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->Name(), "VYNLQBrowser");
  EXPECT_EQ(trace->Title(), "Traces for module VYNLQBrowser");
  EXPECT_EQ(trace->Level(), 0);
  EXPECT_EQ(trace->Output(), "STDERR");
  EXPECT_EQ(trace->BufferSize(), 1024);
  EXPECT_EQ(VYNLQBrowserIsInternalComponent(), 1);
}

TEST_F(DescriptionTest, EveryCallMakesADistinctDescriptionThatItsHandleAloneOwns) {
  for (const Creator& creator : allCreators()) {
    SCOPED_TRACE(creator.name);
    // Taken before the inner scope, which ends both handles; the count after it must be back at
    // this value.
    const long atStart = VYNBaseUnknown::LiveObjectCount();
    {
      VYNILQBrowserDescription_var first = creator.create();
      VYNILQBrowserDescription_var second = creator.create();
      ASSERT_FALSE(!first);
      ASSERT_FALSE(!second);
      // GetImpl(0) lends the pointer without adding a reference, as the count of 1 below confirms,
      // so it is not released here.
      VYNBaseUnknown* implementation = first->GetImpl(0);
      EXPECT_NE(implementation, second->GetImpl(0));
      // All three creators answer the same class name, so the class does not tell a type chooser
      // description from the others.
      EXPECT_STREQ(implementation->IsA(), "VYNLQBrowserDescriptionImpl");
      EXPECT_EQ(first->GetRefCount(), 1u);
      EXPECT_EQ(implementation->GetRefCount(), 1u) << "someone besides the interface holds the description";
    }
    EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), atStart) << "the description outlived its handle";
  }
}

TEST_F(DescriptionTest, TheImplementationOffersTheInterfaceAndItsOperations) {
  for (const Creator& creator : allCreators()) {
    SCOPED_TRACE(creator.name);
    VYNILQBrowserDescription_var description = creator.create();
    VYNBaseUnknown* implementation = description->GetImpl(0);
    // Starts from the bare implementation pointer, so the handle has to obtain the interface from
    // it; an empty handle would mean that it is not offered.
    VYNILQBrowserDescription_var queried = implementation;
    ASSERT_FALSE(!queried);
    EXPECT_EQ(queried->GetImpl(0), implementation);
    EXPECT_EQ(queried->ReservedOperation(), E_FAIL);
    EXPECT_EQ(description->ReservedOperation(), E_FAIL);
    // Asking the interface for the identity answers the implementation.
    void* identity = nullptr;
    // A successful query adds a reference for the caller, hence the Release below; without it the
    // implementation would stay alive after its handles.
    ASSERT_EQ(queried->QueryInterface(IID_VYNBaseUnknown, &identity), S_OK);
    EXPECT_EQ(identity, implementation);
    static_cast<VYNBaseUnknown*>(identity)->Release();
  }
}

// Whatever the default loaders find, the two dictionary browser descriptions find the same.
TEST_F(DescriptionTest, TheDictionaryBrowserDescriptionsBehaveAlike) {
  // One line of text per creator, holding the class name, the result codes and the table contents,
  // so that a single comparison covers them all.
  std::vector<std::string> answers;
  for (const Creator& creator : dictionaryBrowserCreators()) {
    SCOPED_TRACE(creator.name);
    VYNILQBrowserDescription_var description = creator.create();
    VYNBaseUnknown* implementation = description->GetImpl(0);
    std::string answer = std::string(implementation->IsA()) + " " + std::to_string(description->ReservedOperation());
    {
      // The dictionary is given the description under test, so its types come from that
      // description's loaders.
      VYNLQBrowserDictionnary_var probe = MakeDictionary(description, "Probe", "Probe");
      const VYNHashDicVYNLQBrowserCompositeType* types = nullptr;
      probe->getTypes(types);
      for (const std::string& line : vyntest::TableContent(types)) answer += " " + line;
      VYNLQBrowserDictionnary_var home = MakeDictionary({}, "Home");
      // Made without a description, so that the explicit LoadFeatureType call below is what puts
      // the loaders to work on this type.
      VYNLQBrowserFeatureType_var type = MakeFeatureType({}, home, "Probe");
      answer += " " + std::to_string(description->LoadFeatureType(type));
      VYNHashDicVYNLQBrowserCompositeType* attributes = nullptr;
      type->getAttributes(attributes, 1);
      for (const std::string& line : vyntest::TableContent(attributes)) answer += " " + line;
      // The attribute table is handed to the caller, who releases it; the dictionary's table above
      // is const and stays with the dictionary.
      vyntest::ReleaseTable(attributes);
    }
    // Comes after the scope that drops the handles. The next creator must start with a new
    // factory, or it could be answered with types that the first one built.
    VYNLQBrowserTypeFactory::deleteFactory();
    answers.push_back(answer);
  }
  // Stops before the indexing below if the list of creators changes length.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], answers[1]);
}

TEST_F(DescriptionTest, TheTypeChooserDescriptionLeavesFeatureTypesAsTheyAre) {
  VYNILQBrowserDescription_var chooser = VYNLQBrowserDescriptionServices::CreateDefaultGLQBrowserDescription();
  VYNLQBrowserFeatureType_var type = MakeFeatureType(chooser, MakeDictionary({}, "Home"), "Chosen");
  ASSERT_FALSE(!type);
  // Without a factory, making anything at all would show in the live-object count.
  VYNLQBrowserTypeFactory::deleteFactory();
  // Counted after the factory is gone; counted earlier, the objects that went with it could hide
  // new ones.
  const long before = VYNBaseUnknown::LiveObjectCount();
  EXPECT_EQ(chooser->LoadFeatureType(type), S_OK);
  // Success alone does not mark the type as loaded. The mark appears only after getAttributes
  // below, so it belongs to the lazy fill and not to the description's operation.
  EXPECT_EQ(type->isLoaded(), 0);
  VYNHashDicVYNLQBrowserCompositeType* attributes = nullptr;
  type->getAttributes(attributes, 1);  // the lazy fill asks the same operation
  // The table exists but is empty; it has to be released before the last count, which would
  // include anything it keeps alive.
  EXPECT_EQ(attributes->Size(), 0);
  vyntest::ReleaseTable(attributes);
  EXPECT_EQ(type->isLoaded(), 1);
  EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), before);
}

TEST_F(DescriptionTest, ATestDescriptionAnswersTheInterfaceItselfAndCountsItsCalls) {
  auto description = VYNLQTestDescription::Create();
  EXPECT_STREQ(description->IsA(), "VYNLQTestDescription");
  EXPECT_STREQ(description->GetMetaObject()->Framework(), "Tests");
  VYNILQBrowserDescription_var asInterface = description;
  ASSERT_FALSE(!asInterface);
  EXPECT_EQ(asInterface->GetImpl(0), description.Get());
  // One reference for each of the two handles: here the object is its own interface and they share
  // one count, unlike the default descriptions, where interface and implementation each count 1.
  EXPECT_EQ(description->GetRefCount(), 2u);
  EXPECT_EQ(asInterface->ReservedOperation(), E_FAIL);
  EXPECT_EQ(description->ReservedOperationCalls(), 1);
  // Empty handles are accepted with S_OK but leave the counters alone, so a test that counts loads
  // sees only calls with a real object.
  EXPECT_EQ(asInterface->LoadDictionary({}), S_OK);
  EXPECT_EQ(asInterface->LoadFeatureType({}), S_OK);
  EXPECT_EQ(description->LoadDictionaryCalls() + description->LoadFeatureTypeCalls(), 0)
      << "a null argument was counted";
}

}  // namespace
