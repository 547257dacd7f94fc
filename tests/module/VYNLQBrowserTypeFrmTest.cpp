// The type-browser frame, driven as a user drives it: the lists after Build, choosing
// dictionaries and entries, the notification to the parent, the section titles, back and
// forward with what the editor and the title show then, browsing to a super type and to an
// attribute's type in dictionaries the frame never showed, an empty dictionary, and the type
// factory's life across frames and browser dialogs.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQBrowserTypeFrm.h"
#include "VYNLQTestDescription.h"
#include "VYNMsgCatalog.h"
#include "VYNTestSupport.h"

namespace {

using vyntest::VYNLQTestDescription;
using vyntest::VYNLQTestDescription_var;
using vyntest::VYNLQTestEntry;
using Strings = std::vector<std::string>;

using vyntest::Utf8;

// The world (displayed name, internal name in parentheses):
//   Parts (parts):   Cube (base: Shapes' Point), Sphere, volume(Cube) (a function)
//   Shapes (shapes): Body, Point
//   Unfiled (""):    Thing
//   Void (void):     nothing
//   Late (late):     Anchor, Hook; registered only when Cube's attributes are first read,
//                    so after the frame filled its dictionary list
// Cube's own attributes: Size, and Anchor under the empty key (what browse type follows).
class TypeFrmTest : public vyntest::VYNLQBrowserTest {
 protected:
  // The catalogue root has to be in place before a frame is built, because the frame takes its
  // section titles from there. No frame is made here: each case calls Build itself, or makes an
  // unbuilt one.
  void SetUp() override {
    VYNLQBrowserTest::SetUp();
    // The keys are built from the internal name, not the displayed one: Parts is found under
    // "parts.SectionTitle". Unfiled and Late get no title here, and the cases expect the frame to
    // show "Unfiled" for the first and an empty title for the second.
    _catalogs.Write("msg/VYNLQELQBrowserDescription.json",
                    nlohmann::json({{"parts.SectionTitle", "Solid parts"},
                                    {"shapes.SectionTitle", "Basic shapes"},
                                    {"void.SectionTitle", "Nothing here"}})
                        .dump());
    VYNCatalogRoots::Prepend(_catalogs.Path());
    description = VYNLQTestDescription::Create();
    AddWorld();
    window = new VYNDlgDialog(nullptr, "host");
    // No sender is named in the registration, so the callback compares the sender itself. It reads
    // the frame member when it runs, not when it is registered, since the frame does not exist yet
    // at this point.
    window->AddAnalyseNotificationCB(nullptr, TypeSelectedNotification::ClassName(),
                                     [this](VYNCommand* sender, VYNNotification* notification, void*) {
                                       // A notification from another sender is kept as "elsewhere"
                                       // rather than skipped, so it makes the comparisons with the
                                       // expected list fail.
                                       notifications.push_back(sender == frame ? notification->IsA() : "elsewhere");
                                       // Read at the moment of the notification, which shows
                                       // whether the editor had already followed the choice.
                                       editorWhenNotified.push_back(EditorText());
                                     },
                                     nullptr);
  }

  // Undoes SetUp in reverse order. The frame is a child of the window, so its pointer is only
  // cleared here and not deleted. The catalogue root must be taken out again, or later tests would
  // find these titles.
  void TearDown() override {
    if (VYNCommand::IsAlive(window)) delete window;
    frame = nullptr;
    description = nullptr;
    VYNCatalogRoots::Remove(_catalogs.Path());
    VYNLQBrowserTest::TearDown();
  }

  // The frame wants a handle on the description interface, not on the test class, so the object is
  // passed by way of its common base.
  VYNILQBrowserDescription_var Description() const {
    return VYNILQBrowserDescription_var(static_cast<VYNBaseUnknown*>(description.Get()));
  }

  // Entries are filed under the internal name of their dictionary, while a base type is named by
  // the displayed one: Cube goes into "parts", but its base is given as Shapes and Point.
  void AddWorld() {
    using VT = VYNLQBrowserSimpleType;
    VYNLQTestDescription& d = *description;
    d.AddDictionary("Parts", "parts");
    d.AddDictionary("Shapes", "shapes");
    d.AddDictionary("Unfiled", "");
    d.AddDictionary("Void", "void");
    d.AddDictionaryEntry("parts", VYNLQTestEntry::Feature("Cube", {"Shapes", "Point"}));
    d.AddDictionaryEntry("parts", VYNLQTestEntry::Feature("Sphere"));
    // Name, pastable text and key differ on purpose: the lists, the editor and the history must
    // show the key "volume(Cube)", neither "volume" nor "volume(c)".
    d.AddDictionaryEntry("parts", VYNLQTestEntry::Simple("volume", VT::Described, "volume(c)").Key("volume(Cube)"));
    d.AddDictionaryEntry("shapes", VYNLQTestEntry::Feature("Body"));
    d.AddDictionaryEntry("shapes", VYNLQTestEntry::Feature("Point"));
    d.AddDictionaryEntry("", VYNLQTestEntry::Simple("Thing", VT::String));
    // Late has an entry but no AddDictionary call, so it stays out of the list until the hook
    // below registers it.
    d.AddDictionaryEntry("late", VYNLQTestEntry::Simple("Hook", VT::String));
    d.AddAttribute("Cube", VYNLQTestEntry::Simple("Size", VT::Double));
    // The hook is kept by the description itself. A captured handle would be a reference of the
    // description on itself and keep it alive forever, so the plain pointer is captured.
    VYNLQTestDescription* raw = description;
    d.OnLoadFeatureType([raw](const VYNLQBrowserFeatureType_var& loading) {
      // The hook runs for other feature types too; without this test each of them would get an
      // Anchor of its own.
      if (vyntest::TypeName(loading) != "Cube") return;
      const VYNILQBrowserDescription_var self(static_cast<VYNBaseUnknown*>(raw));
      VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
      // Asking the factory for Late is what registers it. Anchor is then made inside it and ends
      // up beside Hook, which comes from the entries of "late".
      auto late = VYNLQBrowserDictionnary_var::Adopt(factory->getVYNLQBrowserDictionnary(self, "Late", "late"));
      auto anchor = VYNLQBrowserFeatureType_var::Adopt(
          factory->getVYNLQBrowserFeatureTypeInDictionnary(self, "Anchor", {}, late, "", ""));
      loading->addAttributeTypeForKey(VYNLQBrowserCompositeType_var(anchor.Get()), "");
    });
  }

  void Build() {
    // The member is set before Build runs, so a notification sent during Build would already be
    // matched with the right frame. The constructor alone has asked the description for its
    // dictionaries by then.
    frame = new VYNLQBrowserTypeFrm(window, "BrowserFrm", Description());
    frame->Build();
  }

  template <class C>
  C* Control(const char* name) const {
    // The search reaches below direct children: the buttons sit inside Frame040 and are still
    // found from the frame. A missing control and one of another class both give null.
    return dynamic_cast<C*>(frame->FindChild(name));
  }
  VYNDlgSelectorList* List(const char* name) const { return Control<VYNDlgSelectorList>(name); }
  VYNDlgPushButton* Button(const char* name) const { return Control<VYNDlgPushButton>(name); }

  static Strings Lines(const VYNDlgSelectorList* list) { return vyntest::Lines(list); }
  static std::string Selected(const VYNDlgSelectorList* list) {
    // The preset text survives when no line is selected, which makes an empty selection visible in
    // the comparisons.
    VYNUnicodeString text = "(none)";
    list->GetSelect(&text, 1);
    return Utf8(text);
  }
  std::string EditorText() const {
    // The notification callback comes through here as well, so a frame that is not set has to be
    // coped with.
    auto* editor = frame == nullptr ? nullptr : Control<VYNDlgEditor>("typeSelected");
    return editor == nullptr ? "(no editor)" : Utf8(editor->GetText());
  }
  std::string SectionTitle() const { return Utf8(frame->FindChild("sectionTitle")->GetTitle()); }
  std::string TypeSelected() const {
    // The preset stays when the frame writes nothing, as before Build or in an empty dictionary.
    // That is how the cases tell "no answer" from an empty one.
    VYNUnicodeString type = "(unchanged)";
    frame->GetTypeSelected(type);
    return Utf8(type);
  }
  /// What the frame shows: dictionary | entry | editor | section title.
  std::string Shown() const {
    return Selected(List("dicoList")) + " | " + Selected(List("sectionList")) + " | " + EditorText() + " | " +
           SectionTitle();
  }
  /// The sensitive buttons among back, forward, browseType, browseSuperType.
  Strings SensitiveButtons() const {
    // Names are collected in the fixed order of the loop, so expected lists must be written in
    // that order too.
    Strings sensitive;
    for (const char* name : {"back", "forward", "browseType", "browseSuperType"})
      if (Button(name)->GetSensitivity() == VYNDlgEnable) sensitive.push_back(name);
    return sensitive;
  }
  Strings History() const {
    Strings entries;
    // Positions count from 1 up to and including the size. An entry without a section reads
    // "Void/", and a subsection is appended only when there is one.
    for (int position = 1; position <= frame->GetHistorySize(); ++position) {
      VYNUnicodeString dictionary, section, subSection;
      frame->GetHistoryEntry(position, dictionary, section, subSection);
      entries.push_back(Utf8(dictionary) + "/" + Utf8(section) + (subSection.IsEmpty() ? "" : "/" + Utf8(subSection)));
    }
    return entries;
  }

  VYNLQTestDescription_var description;
  // Created in SetUp and deleted in TearDown, unless a case has already destroyed it.
  VYNDlgDialog* window = nullptr;
  // Null until a case makes a frame. A case that deletes the frame itself must reset this pointer,
  // since the helpers test it only against null.
  VYNLQBrowserTypeFrm* frame = nullptr;
  Strings notifications;
  // Runs parallel to notifications: the same index belongs to the same notification.
  Strings editorWhenNotified;

 private:
  // Being a member, it is still there in TearDown, which needs its path to take the root out.
  vyntest::TempDir _catalogs;
};

// --- Before and after Build -----------------------------------------------------------------------

TEST_F(TypeFrmTest, BuildShowsEveryDictionaryAndChoosesTheFirstEntryWithoutNotifying) {
  Build();
  // Square brackets mark the selected line. Both browse buttons are still insensitive although
  // Cube is chosen and has a base; in this world they become sensitive once Cube is picked or
  // reached through the history.
  EXPECT_EQ(VYNDialogToolkit::Snapshot(frame),
            "VYNDlgFrame BrowserFrm \"Knowledge types\"\n"
            "  VYNDlgLabel dictionnary \"Dictionaries\"\n"
            "  VYNDlgLabel sectionTitle \"Solid parts\"\n"
            "  VYNDlgSelectorList sectionList \"Entries\" lines: [\"Cube\"] \"Sphere\" \"volume(Cube)\"\n"
            "  VYNDlgEditor typeSelected \"Chosen type\" insensitive text: \"Cube\" selection: 0..0\n"
            "  VYNDlgSelectorList dicoList \"Dictionaries\" lines: [\"Parts\"] \"Shapes\" \"Unfiled\" \"Void\"\n"
            "  VYNDlgFrame Frame040 \"\"\n"
            "    VYNDlgPushButton back \"Back\" insensitive\n"
            "    VYNDlgPushButton forward \"Forward\" insensitive\n"
            "    VYNDlgPushButton browseType \"Go to type\" insensitive\n"
            "    VYNDlgPushButton browseSuperType \"Go to super type\" insensitive\n");
  // The choice made by Build counts as the first history entry, so later expectations all start
  // with "Parts/Cube".
  EXPECT_EQ(History(), Strings{"Parts/Cube"});
  EXPECT_EQ(frame->GetHistoryPosition(), 1);
  EXPECT_TRUE(notifications.empty());
  ASSERT_NE(frame->GetTypeSelectedNotification(), nullptr);
  EXPECT_STREQ(frame->GetTypeSelectedNotification()->IsA(), "TypeSelectedNotification");
  EXPECT_EQ(TypeSelected(), "Cube");
  EXPECT_EQ(frame->GetStyle(), 1u);
  EXPECT_EQ(List("dicoList")->GetGridRow(), 2);
  EXPECT_EQ(frame->IsGridRowResizable(2), 1);
  EXPECT_EQ(frame->FindChild("Frame040")->GetStyle(), 0x80001u);
}

TEST_F(TypeFrmTest, BeforeBuildTheFrameAnswersNothingAndCannotListDictionaries) {
  frame = new VYNLQBrowserTypeFrm(window, "BrowserFrm", Description());
  // The constructor has already asked for the dictionaries; what is lacking before Build is the
  // controls to show them in.
  EXPECT_EQ(description->LoadDictionariesCalls(), 1);
  EXPECT_EQ(TypeSelected(), "(unchanged)");
  EXPECT_EQ(frame->GetTypeSelectedNotification(), nullptr);
  EXPECT_STREQ(frame->GetResourceFilename(0), "VYNLQBrowserTypeFrm");
  EXPECT_STREQ(frame->GetResourceFilename(1), "");
  EXPECT_STREQ(frame->IsA(), "VYNDlgFrame");
  // The update needs the dictionary list that Build creates and stops with a fatal error without
  // it. Message, source file and line are all compared, so another failing assertion would not
  // pass for this one.
  const vyntest::FatalErrorRaised raised = vyntest::ExpectFatalError([&] { frame->UpdateDataRepresention(); });
  EXPECT_EQ(raised.message, "AssertionFailed:iSelector");
  EXPECT_EQ(raised.sourceFile, "Morvane/VYNLQBrowser.m/src/VYNLQBrowserTypeFrm");
  EXPECT_EQ(raised.line, 891);
}

// --- Choosing -------------------------------------------------------------------------------------

TEST_F(TypeFrmTest, EachChoiceNotifiesTheParentShowsTheKeyAndIsRecordedOnce) {
  Build();
  struct Step {
    const char* list;
    const char* line;
    const char* shown;
    const char* lastHistory;
  };
  // The second row picks Sphere again: the parent is notified once more, but the history keeps a
  // single "Parts/Sphere". Picking a dictionary also chooses its first entry, so Shapes leads
  // straight to Body.
  const std::vector<Step> steps = {
      {"sectionList", "Sphere", "Parts | Sphere | Sphere | Solid parts", "Parts/Sphere"},
      {"sectionList", "Sphere", "Parts | Sphere | Sphere | Solid parts", "Parts/Sphere"},
      {"sectionList", "volume(Cube)", "Parts | volume(Cube) | volume(Cube) | Solid parts", "Parts/volume(Cube)"},
      {"dicoList", "Shapes", "Shapes | Body | Body | Basic shapes", "Shapes/Body"},
      {"dicoList", "Unfiled", "Unfiled | Thing | Thing | Unfiled", "Unfiled/Thing"},
  };
  Strings expectedHistory = History();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    notifications.clear();
    // Cleared in each round, so only the last step is left after the loop. When Unfiled is picked
    // the editor still shows Body from the step before, and that is what the parent sees.
    editorWhenNotified.clear();
    ASSERT_TRUE(VYNUser::PickText(List(step.list), step.line));
    EXPECT_EQ(Shown(), step.shown);
    EXPECT_EQ(TypeSelected(), Selected(List("sectionList")));
    EXPECT_EQ(notifications, Strings{"TypeSelectedNotification"});
    // Mirrors the frame's rule that a choice equal to the last entry is not recorded. After the
    // repeated Sphere the list stays at "Parts/Cube", "Parts/Sphere".
    if (expectedHistory.back() != step.lastHistory) expectedHistory.push_back(step.lastHistory);
    EXPECT_EQ(History(), expectedHistory);
  }
  // The parent is told before the editor follows: what it reads is the frame's list.
  EXPECT_EQ(editorWhenNotified, Strings{"Body"});
}

TEST_F(TypeFrmTest, BrowseSuperTypeFollowsOnlyAChosenFeatureTypeWithABase) {
  Build();
  // Sphere has neither a base nor an attribute under the empty key, so only back is left, thanks
  // to the entry Build recorded.
  VYNUser::PickText(List("sectionList"), "Sphere");
  EXPECT_EQ(SensitiveButtons(), Strings{"back"});
  VYNUser::PickText(List("sectionList"), "Cube");
  EXPECT_EQ(SensitiveButtons(), (Strings{"back", "browseType", "browseSuperType"}));
}

TEST_F(TypeFrmTest, AnEmptyDictionaryClearsTheChoiceAndRecordsAnEmptyEntry) {
  Build();
  notifications.clear();
  ASSERT_TRUE(VYNUser::PickText(List("dicoList"), "Void"));
  EXPECT_TRUE(Lines(List("sectionList")).empty());
  EXPECT_EQ(Shown(), "Void | (none) |  | Nothing here");
  // GetTypeSelected leaves its argument alone when no entry is chosen, although the editor itself
  // has been emptied.
  EXPECT_EQ(TypeSelected(), "(unchanged)");
  EXPECT_EQ(notifications, Strings{"TypeSelectedNotification"});
  EXPECT_EQ(History(), (Strings{"Parts/Cube", "Void/"}));
}

// --- Back and forward -------------------------------------------------------------------------------

TEST_F(TypeFrmTest, BackAndForwardRestoreWhatEditorTitleAndChoiceShowTogether) {
  Build();
  VYNUser::PickText(List("sectionList"), "Sphere");
  VYNUser::PickText(List("dicoList"), "Shapes");
  VYNUser::PickText(List("dicoList"), "Void");
  // The steps below rely on exactly these four entries and on standing at the last one, so nothing
  // further can be checked if they differ.
  ASSERT_EQ(History(), (Strings{"Parts/Cube", "Parts/Sphere", "Shapes/Body", "Void/"}));
  notifications.clear();

  struct Step {
    const char* button;
    const char* shown;
    Strings sensitive;
  };
  // The browse buttons follow the entry arrived at, so they appear only at Cube. Back goes
  // insensitive at position 1 and forward at position 4.
  const std::vector<Step> steps = {
      {"back", "Shapes | Body | Body | Basic shapes", {"back", "forward"}},
      {"back", "Parts | Sphere | Sphere | Solid parts", {"back", "forward"}},
      {"back", "Parts | Cube | Cube | Solid parts", {"forward", "browseType", "browseSuperType"}},
      {"forward", "Parts | Sphere | Sphere | Solid parts", {"back", "forward"}},
      {"forward", "Shapes | Body | Body | Basic shapes", {"back", "forward"}},
      {"forward", "Void | (none) |  | Nothing here", {"back"}},
  };
  // The position counts from 1, so 4 is the "Void/" entry reached last. Each press must move it by
  // exactly one.
  int position = 4;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.button) + " to " + step.shown);
    ASSERT_TRUE(VYNUser::Press(Button(step.button)));
    position += std::string(step.button) == "back" ? -1 : 1;
    EXPECT_EQ(frame->GetHistoryPosition(), position);
    EXPECT_EQ(Shown(), step.shown);
    // The editor must agree with the selected entry, and be empty where the list has no selection,
    // as in Void.
    EXPECT_EQ(EditorText(), Selected(List("sectionList")) == "(none)" ? "" : Selected(List("sectionList")));
    EXPECT_EQ(SensitiveButtons(), step.sensitive);
  }
  // Moving through the history tells the parent nothing and, as the size below shows, adds no
  // entries either.
  EXPECT_TRUE(notifications.empty());
  EXPECT_EQ(History().size(), 4u);

  // A choice made back in the history drops the entries after it.
  VYNUser::Press(Button("back"));
  // Two presses lead from position 4 to 2, Parts/Sphere. The pick that follows drops Shapes/Body
  // and Void/ and becomes the third entry.
  VYNUser::Press(Button("back"));
  VYNUser::PickText(List("sectionList"), "volume(Cube)");
  EXPECT_EQ(History(), (Strings{"Parts/Cube", "Parts/Sphere", "Parts/volume(Cube)"}));
  EXPECT_EQ(SensitiveButtons(), Strings{"back"});
}

// --- Browsing ---------------------------------------------------------------------------------------------

TEST_F(TypeFrmTest, BrowseSuperTypeShowsTheBaseInADictionaryNeverShownAndRecordsOnlyIt) {
  Build();
  // Build leaves the browse buttons insensitive, so the case goes to Sphere and returns to Cube to
  // get them enabled. That detour is also why Cube appears twice in the expected history.
  VYNUser::PickText(List("sectionList"), "Sphere");
  VYNUser::PickText(List("sectionList"), "Cube");
  notifications.clear();
  ASSERT_TRUE(VYNUser::Press(Button("browseSuperType")));
  EXPECT_EQ(Shown(), "Shapes | Point | Point | Basic shapes");
  EXPECT_EQ(Lines(List("sectionList")), (Strings{"Body", "Point"}));
  // The switch to Shapes chose its first entry, Body, on the way: that is no history entry.
  EXPECT_EQ(History(), (Strings{"Parts/Cube", "Parts/Sphere", "Parts/Cube", "Shapes/Point"}));
  // Point has no base: the button follows the entry arrived at.
  EXPECT_EQ(SensitiveButtons(), Strings{"back"});
  // The parent heard both choices, Body's and Point's.
  EXPECT_EQ(notifications.size(), 2u);
}

TEST_F(TypeFrmTest, BrowseTypeReachesADictionaryRegisteredAfterTheListWasFilled) {
  Build();
  ASSERT_EQ(Lines(List("dicoList")), (Strings{"Parts", "Shapes", "Unfiled", "Void"}));
  VYNUser::PickText(List("sectionList"), "Sphere");
  // Choosing Cube reads its attributes, which runs the hook from AddWorld and registers Late
  // behind the back of the filled list.
  VYNUser::PickText(List("sectionList"), "Cube");
  ASSERT_TRUE(VYNUser::Press(Button("browseType")));
  // Browsing has to refill the dictionary list, since Late could not be selected in the old one.
  // It comes first because the names are sorted.
  EXPECT_EQ(Lines(List("dicoList")), (Strings{"Late", "Parts", "Shapes", "Unfiled", "Void"}));
  EXPECT_EQ(Shown(), "Late | Anchor | Anchor | ");
  EXPECT_EQ(Lines(List("sectionList")), (Strings{"Anchor", "Hook"}));
  EXPECT_EQ(History(), (Strings{"Parts/Cube", "Parts/Sphere", "Parts/Cube", "Late/Anchor"}));

  // Back and forward cross the switch as one step each way.
  VYNUser::Press(Button("back"));
  EXPECT_EQ(Shown(), "Parts | Cube | Cube | Solid parts");
  VYNUser::Press(Button("forward"));
  EXPECT_EQ(Shown(), "Late | Anchor | Anchor | ");
}

// --- The type factory's life ----------------------------------------------------------------------------

TEST_F(TypeFrmTest, TheFactoryGoesWithTheLastFrameOrBrowserDialog) {
  struct Case {
    const char* name;
    bool otherIsDialog;
    bool frameFirst;
  };
  const std::vector<Case> cases = {
      {"frame, then another frame", false, true},
      {"frame, then a browser dialog", true, true},
      {"browser dialog, then the frame", true, false},
  };
  // Each round starts without a factory, because the one before ended with both holders gone. All
  // rounds share the window.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    // The second holder is never built: constructing it must be enough to keep the factory.
    VYNDialog* other = c.otherIsDialog
                           ? static_cast<VYNDialog*>(new VYNLQBrowserDlg(window, Description(), 0))
                           : static_cast<VYNDialog*>(new VYNLQBrowserTypeFrm(window, "Second", Description()));
    VYNDialog* first = c.frameFirst ? static_cast<VYNDialog*>(frame) : other;
    VYNDialog* last = c.frameFirst ? other : static_cast<VYNDialog*>(frame);
    delete first;
    const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
    // getFactory would quietly make a new factory if the old one had gone with the first holder.
    // Only the table size tells: a new factory has none, the old one at least Parts, Shapes,
    // Unfiled and Void.
    VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(dictionaries);
    ASSERT_NE(dictionaries, nullptr);
    EXPECT_GE(dictionaries->Size(), 4);
    delete last;
    // The frame is deleted in either order of the cases, so the pointer must not be left for the
    // helpers to use.
    frame = nullptr;
    // deleteFactory is the way to ask whether a factory exists without making one: it fails only
    // when there is none.
    EXPECT_EQ(VYNLQBrowserTypeFactory::deleteFactory(), E_FAIL) << "the factory outlived both";
  }
}

}  // namespace
