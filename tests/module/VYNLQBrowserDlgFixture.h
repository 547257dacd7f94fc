#ifndef VYNLQBrowserDlgFixture_H
#define VYNLQBrowserDlgFixture_H

// What the browser dialog tests share: a test description with a small drawing world, the
// dialog's catalogs in a temporary catalog root, an active command with context help, a
// parent command that records the closed notifications, and the dialog made and built as
// the toolbar makes it, read through its controls by name.
//
// The world after Build (dictionaries by displayed name, internal name in parentheses):
//   Drawing (drawing):   Circle (base Shape), Shape, area(Shape) (a function)
//   Points (points):     Marker (base Drawing's Shape), Point
//   Functions:           Geometry (a package page with the function dist(Point, Point))
//   Units (units):       LENGTH with the units mm and in; never loaded by Build
//   DefaultPackage:      Anchor; registered while Drawing loads, so after the dictionary
//                        list was filled: it has no line until something shows it
// Circle's own attributes: Anchor, Centre (references), Ghost (a reference to nothing),
// Grow() (a method), Origin (the feature type Point itself), Radius, Shade; Shape's:
// Name, ShapeKind, Tools (a reference into Functions), Visible.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "VYNApplicationFrame.h"
#include "VYNCommandSelector.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQBrowserDlgClosedNotification.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQTestDescription.h"
#include "VYNMsgCatalog.h"
#include "VYNTestSupport.h"

namespace vyntest {

using Strings = std::vector<std::string>;
using Catalog = std::map<std::string, std::string>;

/// The command that makes the dialogs, as the toolbar does: it listens for their closing.
class ParentCommand : public VYNCommand {
 public:
  ParentCommand() : VYNCommand(nullptr, "toolbar") {}
  void Listen(VYNLQBrowserDlg* dialog) {
    AddAnalyseNotificationCB(dialog, VYNLQBrowserDlgClosedNotification::ClassName(),
                             [this, dialog](VYNCommand* sender, VYNNotification* notification, void*) {
                               closed.push_back(notification->IsA());
                               senderWasDialog.push_back(sender == dialog);
                               aliveInCallback.push_back(VYNCommand::IsAlive(dialog));
                             },
                             nullptr);
  }
  Strings closed;
  std::vector<bool> senderWasDialog;
  std::vector<bool> aliveInCallback;
};

/// A window with a formula editor in it.
struct EditorWindow {
  VYNDlgDialog* window = nullptr;
  VYNLQEditorDlg* editor = nullptr;
};

class BrowserDlgFixture : public LiveObjectTest {
 protected:
  void SetUp() override {
    VYNLQBrowserTypeFactory::deleteFactory();
    LiveObjectTest::SetUp();
    WriteCatalog("msg", "VYNLQBrowserDlg",
                 {{"commentName1.labelSignature", "Signature:"},
                  {"commentName1.Type", "Type:"},
                  {"commentName1.NoDesc", "No description"}});
    VYNCatalogRoots::Prepend(_catalogs.Path());
    description = VYNLQTestDescription::Create();
    help = new HelpCommand;
    VYNCommandSelector::GetDefaultCommandSelectorInstance()->SetActivatedCommand(help);
    parent = new ParentCommand;
  }

  void TearDown() override {
    const std::vector<VYNDlgWindow*> windows = VYNDialogToolkit::OpenWindows();
    for (VYNDlgWindow* window : windows)
      if (VYNCommand::IsAlive(window)) delete window;
    dialog = nullptr;
    delete parent;
    parent = nullptr;
    delete help;
    help = nullptr;
    VYNLQBrowserTypeFactory::deleteFactory();
    VYNApplicationFrame::DestroyFrame();
    description = nullptr;
    VYNCatalogRoots::Remove(_catalogs.Path());
    LiveObjectTest::TearDown();
  }

  /// Writes a catalog of the root ("msg" or "rsc"); the roots forget what they read before.
  void WriteCatalog(const std::string& kind, const std::string& name, const Catalog& texts) {
    _catalogs.Write(kind + "/" + name + ".json", nlohmann::json(texts).dump());
    if (VYNCatalogRoots::Remove(_catalogs.Path())) VYNCatalogRoots::Prepend(_catalogs.Path());
  }

  VYNILQBrowserDescription_var Description() const {
    return VYNILQBrowserDescription_var(static_cast<VYNBaseUnknown*>(description.Get()));
  }

  void AddDrawingWorld() {
    using VT = VYNLQBrowserSimpleType;
    VYNLQTestDescription& d = *description;
    d.AddDictionary("Drawing", "drawing");
    d.AddDictionary("Points", "points");
    d.AddDictionary("Functions", "Functions");
    d.AddDictionary("Units", "units");
    d.AddDictionaryEntry("drawing", VYNLQTestEntry::Feature("Shape", {}, "", "Drawing Pkg").Description("Any shape"));
    d.AddDictionaryEntry("drawing",
                         VYNLQTestEntry::Feature("Circle", {"", "Shape"}, "", "Drawing Pkg").Description("A round shape"));
    d.AddDictionaryEntry("drawing", VYNLQTestEntry::Simple("area", VT::Described, "area(s)", "Drawing Pkg")
                                        .Key("area(Shape)")
                                        .Description("area(s: Shape): Real"));
    d.AddDictionaryEntry("points", VYNLQTestEntry::Feature("Marker", {"Drawing", "Shape"}).Description("A marker"));
    d.AddDictionaryEntry("points", VYNLQTestEntry::Feature("Point").Description("A point"));
    d.AddDictionaryEntry("Functions", VYNLQTestEntry::Feature("Geometry").Description("Geometry functions"));
    d.AddDictionaryEntry("units", VYNLQTestEntry::Feature("LENGTH"));
    d.AddDictionaryEntry("defaultpkg", VYNLQTestEntry::Feature("Anchor").Description("An anchor"));

    d.AddAttribute("Shape", VYNLQTestEntry::Simple("Name", VT::String, "", "Name Ref"));
    d.AddAttribute("Shape", VYNLQTestEntry::Simple("Visible", VT::Boolean));
    d.AddAttribute("Shape", VYNLQTestEntry::Simple("ShapeKind", VT::Enum));
    d.AddAttribute("Shape", VYNLQTestEntry::Reference("Geometry", {"Functions", "Geometry"}).Key("Tools"));
    d.AddAttribute("Circle", VYNLQTestEntry::Simple("Radius", VT::Double));
    d.AddAttribute("Circle", VYNLQTestEntry::Reference("Point", {"Points", "Point"}).Key("Centre"));
    d.AddAttribute("Circle", VYNLQTestEntry::Simple("Grow", VT::Described, "Grow(factor)")
                                 .Key("Grow()")
                                 .Description("Grow(factor: Real): Circle"));
    d.AddAttribute("Circle", VYNLQTestEntry::Reference("Anchor", {"DefaultPackage", "Anchor"}).Key("Anchor"));
    d.AddAttribute("Circle", VYNLQTestEntry::Simple("Shade", VT::String));
    d.AddAttribute("Circle", VYNLQTestEntry::Feature("Point").In("Points").Key("Origin"));
    d.AddAttribute("Circle", VYNLQTestEntry::Reference("Ghost", {}).Key("Ghost"));
    d.AddAttribute("Point", VYNLQTestEntry::Simple("X", VT::Double));
    d.AddAttribute("Geometry", VYNLQTestEntry::Simple("dist", VT::Described, "dist(a, b)")
                                   .Key("dist(Point, Point)")
                                   .Description("dist(a: Point, b: Point): Length"));
    d.AddAttribute("LENGTH", VYNLQTestEntry::Simple("mm", VT::Unit));
    d.AddAttribute("LENGTH", VYNLQTestEntry::Simple("in", VT::Unit));

    // The default description makes "DefaultPackage" on demand while it loads a package.
    VYNLQTestDescription* raw = description;
    d.OnLoadDictionary([raw](const VYNLQBrowserDictionnary_var& loading) {
      VYNUnicodeString internalName;
      loading->getInternalName(internalName);
      if (internalName != "drawing") return;
      const VYNILQBrowserDescription_var self(static_cast<VYNBaseUnknown*>(raw));
      VYNLQBrowserDictionnary_var::Adopt(
          VYNLQBrowserTypeFactory::getFactory()->getVYNLQBrowserDictionnary(self, "DefaultPackage", "defaultpkg"));
    });
  }

  /// A dialog made and built as the toolbar does it, with `parent` as its parent command, on
  /// the test description unless another is given.
  VYNLQBrowserDlg* Open(int prefixAttributesWithDot = 1, const VYNILQBrowserDescription_var& other = {}) {
    dialog = Make(prefixAttributesWithDot, other);
    dialog->Build();
    return dialog;
  }
  VYNLQBrowserDlg* Make(int prefixAttributesWithDot = 1, const VYNILQBrowserDescription_var& other = {}) {
    auto* made = new VYNLQBrowserDlg(VYNApplicationFrame::GetFrame()->GetMainWindow(), !other ? Description() : other,
                                     prefixAttributesWithDot);
    made->SetFather(parent);
    parent->Listen(made);
    return made;
  }

  EditorWindow MakeEditor(const char* name = "formula") {
    EditorWindow made;
    made.window = new VYNDlgDialog(VYNApplicationFrame::GetFrame()->GetMainWindow(), name, 0);
    made.editor = new VYNLQEditorDlg(made.window, "editor", 0);
    return made;
  }

  // --- Reading and driving the controls -------------------------------------------------

  template <class Control = VYNDialog>
  Control* Find(const char* name, VYNLQBrowserDlg* in = nullptr) const {
    VYNLQBrowserDlg* owner = in != nullptr ? in : dialog;
    return static_cast<Control*>(owner->FindChild(name));
  }
  VYNDlgSelectorList* List(const char* name, VYNLQBrowserDlg* in = nullptr) const {
    return Find<VYNDlgSelectorList>(name, in);
  }
  VYNDlgPushButton* Button(const char* name, VYNLQBrowserDlg* in = nullptr) const {
    return Find<VYNDlgPushButton>(name, in);
  }

  static Strings Lines(const VYNDlgSelectorList* list) { return vyntest::Lines(list); }
  Strings Lines(const char* name, VYNLQBrowserDlg* in = nullptr) const { return Lines(List(name, in)); }

  /// The selected line, "" when none.
  std::string Selected(const char* name, VYNLQBrowserDlg* in = nullptr) const { return SelectedLine(List(name, in)); }
  /// What the three lists select, "dictionary|section|sub-section".
  std::string Shown(VYNLQBrowserDlg* in = nullptr) const {
    return Selected("dicoList", in) + "|" + Selected("sectionList", in) + "|" + Selected("subSectionList", in);
  }
  static Strings History(const VYNLQBrowserDlg* of) {
    Strings entries;
    for (int position = 1; position <= of->GetHistorySize(); ++position) {
      VYNUnicodeString d, s, ss;
      of->GetHistoryEntry(position, d, s, ss);
      entries.push_back(d.ConvertToChar() + "|" + s.ConvertToChar() + "|" + ss.ConvertToChar());
    }
    return entries;
  }
  Strings History() const { return History(dialog); }
  std::string Comment(VYNLQBrowserDlg* in = nullptr) const {
    return Find("commentName1", in)->GetTitle().ConvertToChar();
  }
  bool Sensitive(const char* name, VYNLQBrowserDlg* in = nullptr) const {
    return Find(name, in)->GetSensitivity() == VYNDlgEnable;
  }
  /// The sensitivity of the history and browse buttons, as "back forward type super" with
  /// 1 for sensitive.
  std::string Buttons(VYNLQBrowserDlg* in = nullptr) const {
    std::string marks;
    for (const char* name : {"back", "forward", "browseType", "browseSuperType"}) {
      if (!marks.empty()) marks += ' ';
      marks += Sensitive(name, in) ? '1' : '0';
    }
    return marks;
  }
  std::string Help() const { return help->record.id.ConvertToChar(); }

  bool Pick(const char* list, const char* text) { return VYNUser::PickText(List(list), text); }
  /// Picks a section, then a sub-section of it when one is given.
  bool Show(const char* dictionary, const char* section, const char* subSection = nullptr) {
    if (std::string(dictionary) != Selected("dicoList") && !Pick("dicoList", dictionary)) return false;
    if (!Pick("sectionList", section)) return false;
    return subSection == nullptr || Pick("subSectionList", subSection);
  }
  bool Press(const char* name, VYNLQBrowserDlg* in = nullptr) { return VYNUser::Press(Button(name, in)); }

  VYNLQTestDescription_var description;
  HelpCommand* help = nullptr;
  ParentCommand* parent = nullptr;
  VYNLQBrowserDlg* dialog = nullptr;

 private:
  TempDir _catalogs;
};

inline const Strings kCircleAttributes = {"Anchor", "Centre", "Ghost", "Grow()", "Name",   "Origin",
                                   "Radius", "Shade",  "ShapeKind", "Tools", "Visible"};
inline const Strings kCircleOwnAttributes = {"Anchor", "Centre", "Ghost", "Grow()", "Origin", "Radius", "Shade"};

}  // namespace vyntest

#endif
