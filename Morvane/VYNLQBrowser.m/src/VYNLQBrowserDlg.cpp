/*
 * Shows dictionaries, their entries and the entries' attributes in three lists, and pastes the
 * chosen name into a linked editor. The handlers pass browsing and history to the navigator, which
 * calls back through hooks for help, attribute lines and the description label. Both sides work on
 * the same history, position and flags, so a handler may change a field and then let the navigator
 * act on it. Build must give the navigator its controls before anything is listed. The help id,
 * the factory use and the editor link taken during the dialog's life are given back in the
 * destructor.
 */
#include "VYNLQBrowserDlg.h"

#include <string>
#include <utility>
#include <vector>

#include "VYNCommandSelector.h"
#include "VYNFatalError.h"
#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserDlgClosedNotification.h"
#include "VYNLQBrowserFactoryUsers.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserFeatureTypeReference.h"
#include "VYNLQBrowserHistory.h"
#include "VYNLQBrowserNavigator.h"
#include "VYNLQBrowserSelectorLines.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNLQBrowserState.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQEditorDlg.h"
#include "VYNMsgCatalog.h"
#include "VYNLQBrowserNames.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserDlg, VYNLqeRememberSizePositionDlg, "VYNNull")

namespace {

constexpr const char* kSource = "Morvane/VYNLQBrowser.m/src/VYNLQBrowserDlg";

// Applied to catalog names and resource keys before they are looked up: "A B" becomes "A_B".
VYNUnicodeString spacesToUnderscores(VYNUnicodeString text) {
  std::u32string characters = text.Characters();
  for (char32_t& c : characters)
    if (c == U' ') c = U'_';
  return VYNUnicodeString(std::move(characters));
}

VYNUnicodeString catalogMessage(const VYNMsgCatalog& catalog, const char* key) {
  return catalog.GetCatalogMsg(key).BuildMessage();
}

// Position 0 is the only accepted answer, so a keyword found further inside the text is no match.
bool beginsWith(const VYNUnicodeString& text, const VYNUnicodeString& keyword) {
  return text.SearchSubString(keyword, 0, 1) == 0;
}

// The dialog's fatal-error reports name its own source; the dialog empties its attribute
// table, lists inherited attributes on demand, helps after every line, and browses only in
// loaded dictionaries: to a type only to a feature type outside "Functions".
const VYNLQBrowserNavigator::Rules kRules = {
    .fatal = {kSource, __LINE__, __LINE__, __LINE__, __LINE__},
    .deleteAttributeTable = false,
    .inheritedAttributes = true,
    .browseVisitsUnloaded = false,
    .browseNeedsInternalName = false,
    .browseTypeNeedsAttributeTable = true,
    .browseTypeToFeatureTypeOutsideFunctions = true,
    .browseToReferences = true,
};

}  // namespace

VYNLQBrowserDlg::VYNLQBrowserDlg(VYNDlgWindow* iParent, VYNILQBrowserDescription_var iDescription,
                                 int iPrefixAttributesWithDot)
    : VYNLqeRememberSizePositionDlg(iParent, "VYNLQBrowserDlg", 0x1004001, 0),
      _prefixAttributesWithDot((iPrefixAttributesWithDot & 1) != 0),
      _description(iDescription.Get()) {
  // The hooks capture this, which is sound because the dialog owns the navigator through
  // _navigator. They are the navigator's way back to work that stays in the dialog.
  VYNLQBrowserNavigator::Hooks hooks;
  hooks.lineInserted = [this] { UpdateHelp(); };
  hooks.dictionaryHandler = [this] { onDictionnaryNotification(nullptr, nullptr, nullptr); };
  hooks.subSections = [this](const VYNUnicodeString& iSelect) { UpdateSubSectionList(iSelect); };
  hooks.describe = [this](const VYNLQBrowserCompositeType_var& iEntry) { updateDescription(iEntry); };
  _navigator = std::make_unique<VYNLQBrowserNavigator>(
      kRules,
      VYNLQBrowserNavigator::State{_history, _historyPosition, _recordHistory, _attributes, _showInheritedAttributes,
                                   _description},
      std::move(hooks));
  // Paired with Leave in the destructor, whose answer decides whether the factory is deleted. It
  // comes before LoadDictionaries, so the dialog is already counted when the dictionaries are
  // made.
  VYNLQBrowserFactoryUsers::Enter();
  if (_description != nullptr) {
    // The field is a plain pointer, so the dialog takes its own reference here; the destructor
    // releases it.
    _description->AddRef();
    _description->LoadDictionaries();
  }
  // The help id is saved before Build, since inserting lines there already runs UpdateHelp, which
  // overwrites it.
  StoreHelp();
}

VYNLQBrowserDlg::~VYNLQBrowserDlg() {
  RestoreHelp();
  // Done while the dialog is still whole: the editor is told to forget its browser and no callback
  // stays registered on it.
  detachEditor();
  if (VYNLQBrowserFactoryUsers::Leave()) VYNLQBrowserTypeFactory::deleteFactory();
  VYNLQBrowserHistory::ReleaseAll(_history);
  _historyPosition = 0;
  _navigator->ReleaseAttributes();
  if (_description != nullptr) _description->Release();
  _description = nullptr;
  // The controls are only forgotten here, not deleted.
  for (VYNDialog*& control : _controls) control = nullptr;
}

// Level 0 or below names this class's own resource; a higher level is passed to the base class
// less one, so 2 here asks the base for its level 1.
const char* VYNLQBrowserDlg::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "VYNLQBrowserDlg";
  return VYNLqeRememberSizePositionDlg::GetResourceFilename(iLevel - 1);
}

// The cast is unchecked: iControl must name a slot that Build fills with a selector list. Callers
// that can run before Build test the result for null.
VYNDlgSelectorList* VYNLQBrowserDlg::list(Control iControl) const {
  return static_cast<VYNDlgSelectorList*>(_controls[iControl]);
}

VYNDlgPushButton* VYNLQBrowserDlg::button(Control iControl) const {
  return static_cast<VYNDlgPushButton*>(_controls[iControl]);
}

// --- Building --------------------------------------------------------------------------------

void VYNLQBrowserDlg::Build() {
  SetGridRowResizable(0);
  SetGridColumnResizable(0);

  auto* frame037 = new VYNDlgFrame(this, "Frame037", 0x80001);
  _controls[Frame037] = frame037;
  frame037->SetGridConstraints(0, 0, 1, 1, 30);
  // Row 2 holds the three lists, so they take the extra height, while columns 0 to 2 share the
  // extra width.
  frame037->SetGridRowResizable(2);
  frame037->SetGridColumnResizable(0);
  frame037->SetGridColumnResizable(1);
  frame037->SetGridColumnResizable(2);

  const auto place = &VYNLQBrowserNavigator::Place;
  _controls[Dictionnary] = place(new VYNDlgLabel(frame037, "dictionnary", 0), 1, 0, 1, 1, 30);
  _controls[SectionTitle] = place(new VYNDlgLabel(frame037, "sectionTitle", 0), 1, 1, 1, 1, 30);
  _controls[SubSectionTitle] = place(new VYNDlgLabel(frame037, "subSectionTitle", 0), 1, 2, 1, 1, 30);
  _controls[SectionList] = place(new VYNDlgSelectorList(frame037, VYNLQBrowserNames::kSectionList, 0), 2, 1, 1, 1, 30);
  _controls[SubSectionList] = place(new VYNDlgSelectorList(frame037, VYNLQBrowserNames::kSubSectionList, 0), 2, 2, 1, 1, 30);
  _controls[DicoList] = place(new VYNDlgSelectorList(frame037, VYNLQBrowserNames::kDictionaryList, 0), 2, 0, 1, 1, 30);
  // This call also fills _controls[Frame040], so it has to precede the insert button and the check
  // button, which take that frame as their parent and sit in its columns 4 and 5.
  VYNLQBrowserNavigator::Controls navigation = VYNLQBrowserNavigator::MakeButtonRow(frame037, _controls[Frame040]);
  _controls[Back] = navigation.back;
  _controls[Forward] = navigation.forward;
  _controls[BrowseType] = navigation.browseType;
  _controls[BrowseSuperType] = navigation.browseSuperType;
  VYNDialog* frame040 = _controls[Frame040];
  _controls[InsertDefinition] = place(new VYNDlgPushButton(frame040, "insertDefinition", 0), 0, 4, 1, 1, 0);
  _controls[InheritedAttrs] = place(new VYNDlgCheckButton(frame040, "inheritedAttrs", 0), 0, 5, 1, 1, 28);
  auto* infos = new VYNDlgFrame(frame037, "infos", 1);
  _controls[Infos] = place(infos, 3, 0, 3, 1, 30);
  infos->SetGridColumnResizable(0);
  auto* bidon = new VYNDlgEditor(infos, "bidon", 0x4000000);
  _controls[Bidon] = bidon;
  bidon->SetVisibleTextWidth(40);
  bidon->SetMaxWidth(50);
  bidon->SetGridConstraints(1, 0, 1, 1, 30);
  bidon->SetVisibility(VYNDlgHide);
  _controls[CommentName1] = place(new VYNDlgLabel(infos, "commentName1", 0), 0, 0, 3, 1, 10);
  _controls[Close] = place(new VYNDlgPushButton(this, "close", 0), 1, 0, 1, 1, 124);
  navigation.dicoList = list(DicoList);
  navigation.sectionList = list(SectionList);
  navigation.subSectionList = list(SubSectionList);
  // The navigator needs these controls before UpdateDataRepresention and ShowFirstDictionary
  // below, which work on the lists through it.
  _navigator->SetControls(navigation);

  VYNDlgSelectorList* dicoList = list(DicoList);
  VYNDlgSelectorList* sectionList = list(SectionList);
  VYNDlgSelectorList* subSectionList = list(SubSectionList);
  auto* inheritedAttrs = static_cast<VYNDlgCheckButton*>(_controls[InheritedAttrs]);
  // Registers one handler on a push button's activation. The button must already be in _controls,
  // since its notification is fetched from it.
  auto onPress = [this](Control iButton, void (VYNLQBrowserDlg::*iHandler)(VYNCommand*, VYNNotification*, void*)) {
    AddAnalyseNotificationCB(button(iButton), button(iButton)->GetPushBActivateNotification(), iHandler, nullptr);
  };
  onPress(BrowseSuperType, &VYNLQBrowserDlg::onBrowseSuperTypeNotification);
  AddAnalyseNotificationCB(subSectionList, subSectionList->GetListSelectNotification(),
                           &VYNLQBrowserDlg::onSubSectionListNotification, nullptr);
  // Activating a line, here or in the section list, runs the same handler as the insert button.
  // That handler reads the current selections and ignores its arguments, so it need not know which
  // control called it.
  AddAnalyseNotificationCB(subSectionList, subSectionList->GetListActivateNotification(),
                           &VYNLQBrowserDlg::onInsertDefinitionNotification, nullptr);
  AddAnalyseNotificationCB(sectionList, sectionList->GetListSelectNotification(),
                           &VYNLQBrowserDlg::onSectionListNotification, nullptr);
  AddAnalyseNotificationCB(sectionList, sectionList->GetListActivateNotification(),
                           &VYNLQBrowserDlg::onInsertDefinitionNotification, nullptr);
  onPress(Forward, &VYNLQBrowserDlg::onForwardNotification);
  onPress(Back, &VYNLQBrowserDlg::onBackNotification);
  onPress(BrowseType, &VYNLQBrowserDlg::onBrowseTypeNotification);
  onPress(InsertDefinition, &VYNLQBrowserDlg::onInsertDefinitionNotification);
  AddAnalyseNotificationCB(dicoList, dicoList->GetListSelectNotification(), &VYNLQBrowserDlg::onDictionnaryNotification,
                           nullptr);
  onPress(Close, &VYNLQBrowserDlg::onCloseNotification);
  // Must be registered before the SetState call further down, whose notification is what switches
  // inherited attributes on at the start.
  AddAnalyseNotificationCB(inheritedAttrs, inheritedAttrs->GetChkBModifyNotification(),
                           &VYNLQBrowserDlg::onInheritedAttrsNotification, nullptr);
  AddAnalyseNotificationCB(this, GetWindCloseNotification(), &VYNLQBrowserDlg::onCloseNotification, nullptr);

  // The dictionary list has to be filled before its first line can be shown.
  UpdateDataRepresention();
  _navigator->ShowFirstDictionary();
  // An editor may have been linked before Build, when SetInsertionEditor found no button to
  // enable, so the button takes its state from the link here.
  button(InsertDefinition)->SetSensitivity(_insertionEditor != nullptr ? VYNDlgEnable : VYNDlgDisable);
  // Ticking with notification runs the check button's handler, which switches inherited
  // attributes on and shows the first section again: the dialog starts with them shown.
  inheritedAttrs->SetState(VYNDlgCheck, 1);
  VYNLqeRememberSizePositionDlg::Build();
}

void VYNLQBrowserDlg::BuildDataModel() {
  if (_description != nullptr) _description->LoadDictionaries();
}

void VYNLQBrowserDlg::UpdateDataRepresention() { _navigator->FillDictionaryList(); }

void VYNLQBrowserDlg::setSortedLineForSelector(const VYNUnicodeString& iLine, VYNDlgSelectorList* iSelector) {
  _navigator->InsertLine(iLine, iSelector);
}

VYNLQBrowserDictionnary* VYNLQBrowserDlg::getSelectedDictionnary() const { return _navigator->SelectedDictionary(); }

// --- Selection handlers ------------------------------------------------------------------------

void VYNLQBrowserDlg::onDictionnaryNotification(VYNCommand*, VYNNotification*, void*) {
  _navigator->ShowSelectedDictionary();
}

void VYNLQBrowserDlg::onSectionListNotification(VYNCommand*, VYNNotification*, void*) {
  // When the navigator reports that no section was shown, neither the help nor the history is
  // touched.
  if (!_navigator->ShowSelectedSection()) return;
  UpdateHelp();
  _navigator->RecordShown();
}

// Lists the keys of _attributes and, on reaching iSelect, selects that line. Without an attribute
// table the list stays as it is; a name that matches no key still gets all lines listed, with none
// selected here.
void VYNLQBrowserDlg::UpdateSubSectionList(const VYNUnicodeString& iSelect) {
  if (_attributes == nullptr) return;
  if (list(SubSectionList) == nullptr) VYNFatalError("AssertionFailed:iSelector", kSource, __LINE__);
  for (auto& [key, entry] : VYNLQBrowserSelectorLines::Entries(_attributes)) {
    // Each line goes through the navigator, whose lineInserted hook runs UpdateHelp, so the help
    // is worked out while the list is still partly filled.
    setSortedLineForSelector(key, list(SubSectionList));
    if (key != iSelect) continue;
    VYNUnicodeString line = key;
    list(SubSectionList)->SetSelect(&line, 1, 0);
    VYNLQBrowserCompositeType_var attribute = _attributes->Locate(key);
    // The line is chosen by code here, so what goes with a choice, the browse button and the
    // description label, is brought up to date directly.
    _navigator->AllowBrowseTo(attribute);
    updateDescription(attribute);
  }
}

void VYNLQBrowserDlg::onSubSectionListNotification(VYNCommand*, VYNNotification*, void*) {
  if (!_navigator->ShowSelectedSubSection()) return;
  UpdateHelp();
  _navigator->RecordShown();
}

// --- History -----------------------------------------------------------------------------------

void VYNLQBrowserDlg::AppendState() { _navigator->AppendState(); }

void VYNLQBrowserDlg::AppendStateWithContext(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                                             const VYNUnicodeString& iSubSection) {
  _navigator->AppendStateWithContext(iDictionary, iSection, iSubSection);
}

void VYNLQBrowserDlg::GetHistoryEntry(int iPosition, VYNUnicodeString& oDictionary, VYNUnicodeString& oSection,
                                      VYNUnicodeString& oSubSection) const {
  VYNLQBrowserHistory::Entry(_history, iPosition, oDictionary, oSection, oSubSection);
}

void VYNLQBrowserDlg::onBackNotification(VYNCommand*, VYNNotification*, void*) { _navigator->Back(); }

void VYNLQBrowserDlg::onForwardNotification(VYNCommand*, VYNNotification*, void*) { _navigator->Forward(); }

void VYNLQBrowserDlg::ShowState(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                                const VYNUnicodeString& iSubSection) {
  _navigator->ShowState(iDictionary, iSection, iSubSection);
}

// --- Description and help ------------------------------------------------------------------------

void VYNLQBrowserDlg::updateDescription(const VYNLQBrowserCompositeType_var& iEntry) {
  VYNMsgCatalog catalog;
  catalog.LoadMsgCatalog("VYNLQBrowserDlg");
  VYNUnicodeString caption;
  VYNUnicodeString description;
  if (VYNLQBrowserCompositeType* entry = iEntry) {
    entry->getDescription(description);
    VYNLQBrowserSimpleType::VYNValueType valueType = VYNLQBrowserSimpleType::Boolean;
    // The order of the tests matters: the kind check guards the static_cast, and the value type is
    // compared only after getValueType has succeeded.
    const bool signature = entry->IsAKindOf(VYNLQBrowserSimpleType::ClassName()) &&
                           SUCCEEDED(static_cast<VYNLQBrowserSimpleType*>(entry)->getValueType(valueType)) &&
                           valueType == VYNLQBrowserSimpleType::Described;
    // The kind of the entry decides the caption, whatever the catalog's texts.
    if (signature) {
      caption = catalogMessage(catalog, "commentName1.labelSignature");
    } else if (entry->IsAKindOf(VYNLQBrowserType::ClassName())) {
      caption = catalogMessage(catalog, "commentName1.Type");
      VYNUnicodeString name;
      entry->GetTypeName(name);
      description = description.IsEmpty() ? name : name + " (" + description + ")";
    }
  }
  const VYNUnicodeString title =
      description.IsEmpty() ? catalogMessage(catalog, "commentName1.NoDesc") : caption + " " + description;
  if (VYNDialog* label = _controls[CommentName1]) label->SetTitle(title);
}

// Derives a help id from the selected dictionary, section and attribute and gives it to the active
// command. It also runs from the line hook while lists are being filled, so missing lists or no
// selected dictionary simply end it.
void VYNLQBrowserDlg::UpdateHelp() {
  VYNDlgSelectorList* dicoList = list(DicoList);
  VYNDlgSelectorList* sectionList = list(SectionList);
  VYNDlgSelectorList* subSectionList = list(SubSectionList);
  if (dicoList == nullptr || sectionList == nullptr || subSectionList == nullptr) return;
  // Starting at -1 lets the test below recognise that GetSelect wrote no index.
  int index = -1;
  dicoList->GetSelect(&index, 1);
  if (index < 0) return;
  VYNUnicodeString dictionaryText, sectionText, subSectionText;
  dicoList->GetLine(dictionaryText, index);
  // No chosen section: the help is the one for no entry, not for the line at another index.
  if (sectionList->GetSelect(&index, 1) > 0) sectionList->GetLine(sectionText, index);
  // With no attribute selected, subIndex keeps 0 and GetLine reads the first line; the subCount
  // test further down keeps that text from being used.
  int subIndex = 0;
  const int subCount = subSectionList->GetSelect(&subIndex, 1);
  subSectionList->GetLine(subSectionText, subIndex);

  VYNUnicodeString packageRefName, attributeRefName;
  if (VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory()) {
    // Adopt takes over the reference that the factory call returns, so the handle releases it at
    // the end of the block.
    auto dictionary = VYNLQBrowserDictionnary_var::Adopt(
        factory->getVYNLQBrowserDictionnary(VYNILQBrowserDescription_var(_description), dictionaryText, ""));
    if (VYNLQBrowserDictionnary* selected = dictionary) {
      VYNLQBrowserCompositeType_var entry;
      selected->getTypeForKey(entry, sectionText);
      if (!!entry) {
        entry->GetRefName(packageRefName);
        if (subCount != 0 && entry->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) {
          VYNLQBrowserCompositeType_var attribute;
          VYNLQBrowserFeatureType_var(entry)->getAttributeTypeForKey(attribute, subSectionText);
          if (!!attribute) attribute->GetRefName(attributeRefName);
        }
      }
    }
  }

  // The catalog is named after the chosen entry's reference name: "My Part" becomes
  // "VYNPackageMy_Part", while a name that already contains "VYNPackage" gets no second prefix.
  VYNUnicodeString catalogName = spacesToUnderscores(packageRefName);
  if (catalogName.SearchSubString("VYNPackage", 0, 1) < 0) catalogName.Insert(0, "VYNPackage");
  VYNUnicodeString helpId;
  VYNRscCatalog catalog;
  if (catalog.LoadRscCatalog(catalogName.ConvertToChar())) {
    // Keys are tried from the most specific to the most general, and the first one the catalog can
    // build wins. For section "Hole" and attribute "Depth" they are
    // "VYNKnowledge.Hole.Depth.LongHelpId", "VYNKnowledge.Depth.LongHelpId" and
    // "VYNKnowledge.Hole.LongHelpId"; without an attribute only the last is tried.
    std::vector<VYNUnicodeString> keys;
    if (!attributeRefName.IsEmpty()) {
      keys.push_back("VYNKnowledge." + sectionText + "." + attributeRefName + ".LongHelpId");
      keys.push_back("VYNKnowledge." + attributeRefName + ".LongHelpId");
    }
    keys.push_back("VYNKnowledge." + sectionText + ".LongHelpId");
    for (const VYNUnicodeString& key : keys) {
      VYNUnicodeString text;
      if (catalog.BuildResource(spacesToUnderscores(key).ConvertToChar(), text)) {
        helpId = text;
        break;
      }
    }
  }
  // Reached with no catalog or no matching key. Setting "nodoc" replaces the help of the previous
  // selection, which would otherwise stay in place.
  if (helpId.IsEmpty()) helpId = "nodoc";

  if (VYNICCHelp_var help = VYNActiveCommandHelp(); !!help) help->SetHelpId(helpId);
}

void VYNLQBrowserDlg::StoreHelp() {
  // Cleared first, so that without an active command the saved id is empty.
  _savedHelp = "";
  if (VYNICCHelp_var help = VYNActiveCommandHelp(); !!help) _savedHelp = help->GetHelpId();
}

void VYNLQBrowserDlg::RestoreHelp() {
  if (VYNICCHelp_var help = VYNActiveCommandHelp(); !!help) help->SetHelpId(_savedHelp);
}

// --- Actions -------------------------------------------------------------------------------------

void VYNLQBrowserDlg::jumpToKeyword(const VYNUnicodeString& iKeyword) {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) VYNFatalError("AssertionFailed:factory", kSource, __LINE__);
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  factory->getDictionnaries(dictionaries);
  if (dictionaries == nullptr) VYNFatalError("AssertionFailed:dictionnaries", kSource, __LINE__);

  std::vector<VYNLQBrowserState_var> matches;
  auto collect = [&](const VYNUnicodeString& dictionary, const VYNUnicodeString& section,
                     const VYNUnicodeString& subSection) {
    auto* state = new VYNLQBrowserState(dictionary, section, subSection);
    matches.push_back(VYNLQBrowserState_var::Adopt(state));
  };
  // Only dictionaries loaded already are searched: a jump never loads anything.
  VYNLQBrowserNavigator::VisitDictionaries(true, [&](VYNLQBrowserDictionnary& dictionary) {
    VYNUnicodeString displayName;
    dictionary.GetTypeName(displayName);
    const VYNHashDicVYNLQBrowserCompositeType* types = nullptr;
    dictionary.getTypes(types);
    for (auto& [key, listed] : VYNLQBrowserSelectorLines::Entries(types)) {
      VYNLQBrowserCompositeType_var entry;
      dictionary.getTypeForKey(entry, key);
      VYNUnicodeString pastable;
      if (!!entry) entry->getPastableText(pastable);
      // An entry without pastable text (a type, a function) is found by its key.
      const VYNUnicodeString& matched = pastable.IsEmpty() ? key : pastable;
      // The state stores the key even when the pastable text matched, because the section lines
      // are keys: UpdateHelp looks entries up by the line's text.
      if (beginsWith(matched, iKeyword)) collect(displayName, key, "");
      if (!entry || !entry->IsAKindOf(VYNLQBrowserFeatureType::ClassName())) continue;
      VYNLQBrowserFeatureType* featureType = VYNLQBrowserFeatureType_var(entry);
      // Tested before getAttributes, so the attributes of a feature type that is not loaded are
      // left out of the search.
      if (featureType->isLoaded() == 0) continue;
      VYNHashDicVYNLQBrowserCompositeType* attributes = nullptr;
      featureType->getAttributes(attributes, 0);
      for (auto& [attributeKey, attribute] : VYNLQBrowserSelectorLines::Entries(attributes))
        if (beginsWith(attributeKey, iKeyword)) collect(displayName, key, attributeKey);
      // The attribute table belongs to the caller: the values' references are released first, then
      // the table itself is deleted. The null test is needed because ReleaseValues takes a
      // reference.
      if (attributes != nullptr) VYNLQBrowserSelectorLines::ReleaseValues(*attributes);
      delete attributes;
    }
    return false;
  });
  if (matches.empty()) return;
  VYNUnicodeString dictionary, section, subSection;
  matches.front()->getState(dictionary, section, subSection);
  // The match is appended as a new state, the position is moved back by one, and Forward steps
  // onto it, so the jump is displayed by the same path as the Forward button. If appending leaves
  // the position at 4, it goes to 3 and Forward returns it to 4.
  AppendStateWithContext(dictionary, section, subSection);
  _historyPosition -= 1;
  onForwardNotification(nullptr, nullptr, nullptr);
}

void VYNLQBrowserDlg::onBrowseTypeNotification(VYNCommand*, VYNNotification*, void*) { _navigator->BrowseType(); }

void VYNLQBrowserDlg::onBrowseSuperTypeNotification(VYNCommand*, VYNNotification*, void*) {
  _navigator->BrowseSuperType();
}

void VYNLQBrowserDlg::onInheritedAttrsNotification(VYNCommand*, VYNNotification*, void*) {
  // The flag is flipped, not read from the button, so button and flag agree only if each change of
  // the button notifies once.
  _showInheritedAttributes = !_showInheritedAttributes;
  // Showing the same section again is not a navigation step, so recording is off during the call;
  // otherwise the handler's RecordShown could add the section a second time.
  _recordHistory = false;
  onSectionListNotification(nullptr, nullptr, nullptr);
  _recordHistory = true;
}

// Chooses the text to insert from the most specific selection: an attribute if one is selected,
// else the entry's pastable text, else the section line itself. The text then goes to the linked
// editor.
void VYNLQBrowserDlg::onInsertDefinitionNotification(VYNCommand*, VYNNotification*, void*) {
  const VYNUnicodeString subSection = VYNLQBrowserSelectorLines::SelectedText(list(SubSectionList));
  const VYNUnicodeString section = VYNLQBrowserSelectorLines::SelectedText(list(SectionList));
  VYNLQBrowserCompositeType_var entry;
  _navigator->SelectedEntry(entry);
  VYNUnicodeString text;
  if (subSection.IsEmpty()) {
    if (!!entry) entry->getPastableText(text);
    if (text.IsEmpty()) text = section;
  } else {
    // The attribute's name is the fallback: it is inserted unchanged when the attribute is not
    // found or is not a simple type.
    text = subSection;
    VYNLQBrowserCompositeType_var attribute;
    if (!!entry && entry->IsAKindOf(VYNLQBrowserFeatureType::ClassName()))
      VYNLQBrowserFeatureType_var(entry)->getAttributeTypeForKey(attribute, subSection);
    if (!!attribute && attribute->IsAKindOf(VYNLQBrowserSimpleType::ClassName())) {
      auto* simpleType = static_cast<VYNLQBrowserSimpleType*>(attribute.Get());
      VYNLQBrowserSimpleType::VYNValueType valueType = VYNLQBrowserSimpleType::Boolean;
      simpleType->getValueType(valueType);
      switch (valueType) {
        case VYNLQBrowserSimpleType::Described: {
          VYNUnicodeString pastable;
          // A described entry is replaced by its pastable text, without the dot; if that text
          // fails or is empty, the name stays.
          if (SUCCEEDED(simpleType->getPastableText(pastable)) && !pastable.IsEmpty()) text = pastable;
          break;
        }
        case VYNLQBrowserSimpleType::Unit:
          // The "." is for attribute names; a unit is written as it is.
          break;
        case VYNLQBrowserSimpleType::Boolean:
        case VYNLQBrowserSimpleType::Integer:
        case VYNLQBrowserSimpleType::Double:
        case VYNLQBrowserSimpleType::String:
        case VYNLQBrowserSimpleType::Enum:
        case VYNLQBrowserSimpleType::List:
          // With the prefix option on, "Depth" is inserted as ".Depth".
          if (_prefixAttributesWithDot) text.Insert(0, ".");
          break;
        default:
          // A kind added to VYNValueType needs its own case above, or inserting such an attribute
          // ends in this fatal error.
          VYNFatalError("AssertionFailed:0", kSource, __LINE__);
      }
    }
  }

  VYNLQEditorDlg* editor = _insertionEditor;
  // Nothing is inserted without a linked editor or while that editor is not enabled.
  if (editor == nullptr || editor->GetSensitivity() != VYNDlgEnable) return;
  editor->AddText(text);
}

// --- Editor link and closing ----------------------------------------------------------------------

void VYNLQBrowserDlg::detachEditor() {
  if (_insertionEditor == nullptr) return;
  RemoveCallbacksOn(_insertionEditor, VYNLQEditorDlg::EditorModify());
  RemoveCallbacksOn(_insertionEditor, VYNLQEditorDlg::SelectionChange());
  // The field is cleared before the editor is told, so a call back into this dialog from
  // SetBrowser finds no editor and cannot detach it twice.
  VYNLQEditorDlg* editor = std::exchange(_insertionEditor, nullptr);
  editor->SetBrowser(nullptr, 1);
}

// Links the editor that receives inserted text; null unlinks. A different editor is detached
// first. It may be called before Build, hence the tests on the button.
void VYNLQBrowserDlg::SetInsertionEditor(VYNLQEditorDlg* iEditor) {
  if (_insertionEditor != nullptr && _insertionEditor != iEditor) detachEditor();
  if (iEditor == nullptr) {
    if (VYNDlgPushButton* insert = button(InsertDefinition)) insert->SetSensitivity(VYNDlgDisable);
    _insertionEditor = nullptr;
    return;
  }
  if (VYNDlgPushButton* insert = button(InsertDefinition)) insert->SetSensitivity(VYNDlgEnable);
  // Setting the same editor again must not register the callbacks twice. After a detach the field
  // is null, so a new editor passes this test.
  if (iEditor != _insertionEditor) {
    AddCallback(iEditor, VYNLQEditorDlg::EditorModify(), &VYNLQBrowserDlg::onEditorModifyNotification, nullptr);
    AddCallback(iEditor, VYNLQEditorDlg::SelectionChange(), &VYNLQBrowserDlg::onEditorSelectionChangeNotification,
                nullptr);
  }
  // Linked first: the editor lets another browser go, which must not find it half attached.
  _insertionEditor = iEditor;
  iEditor->SetBrowser(this, 0);
}

void VYNLQBrowserDlg::onEditorModifyNotification(const char*, void*, VYNNotification*, void*, long) {}

void VYNLQBrowserDlg::onEditorSelectionChangeNotification(const char*, void*, VYNNotification*, void*, long) {}

// Serves both the close button and the window's own close. The father is notified while the dialog
// still exists, and the destruction is delayed because this handler is itself running from a
// notification of the dialog.
void VYNLQBrowserDlg::onCloseNotification(VYNCommand*, VYNNotification*, void*) {
  auto* closed = new VYNLQBrowserDlgClosedNotification;
  SendNotification(GetFather(), closed);
  closed->Release();
  RequestDelayedDestruction();
}
