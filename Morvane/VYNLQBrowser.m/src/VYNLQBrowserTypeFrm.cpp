/*
 * Shows the type browser panel: a list of dictionaries, the sections of the chosen one, an editor
 * that names the selected entry, and buttons for history and browsing. The frame owns the controls
 * and receives their notifications, then passes most of the work to its navigator, which fills the
 * lists, records the history and moves between types. The navigator calls back through hooks when
 * the title, the editor or the browse target must follow. The constructor prepares the navigator,
 * and Build must then create the controls before the lists can be used.
 */
#include "VYNLQBrowserTypeFrm.h"

#include "VYNFatalError.h"
#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFactoryUsers.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserHistory.h"
#include "VYNLQBrowserNavigator.h"
#include "VYNLQBrowserSelectorLines.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNMsgCatalog.h"
#include "VYNLQBrowserNames.h"

namespace {

// The source position that the fatal-error reports of this frame name. The frame deletes its
// attribute table, lists own attributes only, and browses in every dictionary, loading those
// never opened, to whatever entry bears the name in a dictionary whose internal name reads.
const VYNLQBrowserNavigator::Rules kRules = {
    .fatal = {"Morvane/VYNLQBrowser.m/src/VYNLQBrowserTypeFrm", 891, 844, 782, 289},
    .deleteAttributeTable = true,
    .inheritedAttributes = false,
    .browseVisitsUnloaded = true,
    .browseNeedsInternalName = true,
    .browseTypeNeedsAttributeTable = false,
    .browseTypeToFeatureTypeOutsideFunctions = false,
    .browseToReferences = false,
};

}  // namespace

VYNLQBrowserTypeFrm::VYNLQBrowserTypeFrm(VYNDialog* iParent, const VYNString& iName,
                                         VYNILQBrowserDescription_var iDescription)
    : VYNDlgFrame(iParent, iName, 1), _description(iDescription.Get()) {
  // The section title follows the chosen dictionary; after back and forward the editor and
  // the title follow the restored entry, so that the editor names what GetTypeSelected answers.
  auto showSectionTitle = [this] {
    // The current title is passed in because the call leaves it alone when no dictionary is
    // selected; the label then gets back the text it had.
    VYNUnicodeString sectionTitle = _controls[SectionTitle]->GetTitle();
    VYNUnicodeString subSectionTitle;
    getSectionAndSubSectionNLSNames(sectionTitle, subSectionTitle);
    _controls[SectionTitle]->SetTitle(sectionTitle);
  };
  VYNLQBrowserNavigator::Hooks hooks;
  // The handler ignores its three arguments, so a change of dictionary made by the navigator can
  // take the same path as a click in the list.
  hooks.dictionaryHandler = [this] { onDictionnaryNotification(nullptr, nullptr, nullptr); };
  // Titled also when the dictionary has no entry at all: its empty list must not keep the
  // title of the dictionary shown before.
  hooks.sectionsFilled = showSectionTitle;
  hooks.subSections = [this](const VYNUnicodeString& iSubSection) { UpdateSubSectionList(iSubSection); };
  hooks.restored = [this, showSectionTitle] {
    static_cast<VYNDlgEditor*>(_controls[TypeSelected])
        ->SetText(VYNLQBrowserSelectorLines::SelectedText(list(SectionList)), 0);
    showSectionTitle();
  };
  // The hooks capture this frame by pointer, which holds because the frame owns the navigator and
  // so outlives it.
  _navigator = std::make_unique<VYNLQBrowserNavigator>(
      kRules,
      VYNLQBrowserNavigator::State{_history, _historyPosition, _recordHistory, _attributes, kRules.inheritedAttributes,
                                   _description},
      std::move(hooks));
  // Entered before the early return below, so that the Leave in the destructor has its counterpart
  // even for a frame without a description.
  VYNLQBrowserFactoryUsers::Enter();
  if (_description == nullptr) return;
  // The member is a plain pointer, so the reference is counted by hand; the destructor releases
  // it.
  _description->AddRef();
  _description->LoadDictionaries();
}

VYNLQBrowserTypeFrm::~VYNLQBrowserTypeFrm() {
  if (_typeSelectedNotification != nullptr) _typeSelectedNotification->Release();
  _typeSelectedNotification = nullptr;
  // The pointers are cleared without deleting anything: the controls are children of this frame,
  // and the toolkit deletes children with their parent.
  for (VYNDialog*& control : _controls) control = nullptr;
  _historyPosition = 0;
  _recordHistory = true;
  // The types are shared by all users of the factory, so it is dropped only when Leave answers
  // true.
  if (VYNLQBrowserFactoryUsers::Leave()) VYNLQBrowserTypeFactory::deleteFactory();
  VYNLQBrowserHistory::ReleaseAll(_history);
  // The navigator is still usable at this point, since members are destroyed after this body has
  // run.
  _navigator->ReleaseAttributes();
  if (_description != nullptr) _description->Release();
  _description = nullptr;
}

const char* VYNLQBrowserTypeFrm::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "VYNLQBrowserTypeFrm";
  return VYNDlgFrame::GetResourceFilename(iLevel - 1);
}

VYNDlgSelectorList* VYNLQBrowserTypeFrm::list(Control iControl) const {
  // The cast is unchecked: pass SectionList or DicoList only. The result is null when the control
  // has not been made.
  return static_cast<VYNDlgSelectorList*>(_controls[iControl]);
}

VYNDlgPushButton* VYNLQBrowserTypeFrm::button(Control iControl) const {
  return static_cast<VYNDlgPushButton*>(_controls[iControl]);
}

// --- Building --------------------------------------------------------------------------------

void VYNLQBrowserTypeFrm::Build() {
  // Row 2 holds both lists, so they take up any extra height, while the labels above and the
  // editor below keep theirs.
  SetGridRowResizable(2);
  SetGridColumnResizable(0);
  SetGridColumnResizable(1);
  SetGridColumnResizable(2);

  const auto place = &VYNLQBrowserNavigator::Place;
  _controls[Dictionnary] = place(new VYNDlgLabel(this, "dictionnary", 0), 1, 0, 1, 1, 30);
  _controls[SectionTitle] = place(new VYNDlgLabel(this, "sectionTitle", 0), 1, 1, 1, 1, 30);
  _controls[SectionList] = place(new VYNDlgSelectorList(this, VYNLQBrowserNames::kSectionList, 0), 2, 1, 1, 1, 30);
  _controls[TypeSelected] = place(new VYNDlgEditor(this, "typeSelected", 0), 3, 1, 1, 1, 30);
  // The editor only displays the selection; the user cannot type a name into it, and
  // GetTypeSelected does not read it.
  _controls[TypeSelected]->SetSensitivity(VYNDlgDisable);
  _controls[DicoList] = place(new VYNDlgSelectorList(this, VYNLQBrowserNames::kDictionaryList, 0), 2, 0, 1, 1, 30);
  VYNLQBrowserNavigator::Controls navigation = VYNLQBrowserNavigator::MakeButtonRow(this, _controls[Frame040]);
  _controls[Back] = navigation.back;
  _controls[Forward] = navigation.forward;
  _controls[BrowseType] = navigation.browseType;
  _controls[BrowseSuperType] = navigation.browseSuperType;
  // The button row brings just the buttons, so the two lists are added here. The navigator needs
  // the whole set before it is asked to fill the dictionary list and show the first dictionary
  // further down.
  navigation.dicoList = list(DicoList);
  navigation.sectionList = list(SectionList);
  _navigator->SetControls(navigation);

  VYNDlgSelectorList* dicoList = list(DicoList);
  VYNDlgSelectorList* sectionList = list(SectionList);
  auto onPress = [this](Control iButton, void (VYNLQBrowserTypeFrm::*iHandler)(VYNCommand*, VYNNotification*, void*)) {
    AddAnalyseNotificationCB(button(iButton), button(iButton)->GetPushBActivateNotification(), iHandler, nullptr);
  };
  onPress(BrowseSuperType, &VYNLQBrowserTypeFrm::onBrowseSuperTypeNotification);
  onPress(Forward, &VYNLQBrowserTypeFrm::onForwardNotification);
  onPress(Back, &VYNLQBrowserTypeFrm::onBackNotification);
  onPress(BrowseType, &VYNLQBrowserTypeFrm::onBrowseTypeNotification);
  AddAnalyseNotificationCB(dicoList, dicoList->GetListSelectNotification(),
                           &VYNLQBrowserTypeFrm::onDictionnaryNotification, nullptr);
  AddAnalyseNotificationCB(sectionList, sectionList->GetListSelectNotification(),
                           &VYNLQBrowserTypeFrm::onSectionListNotification, nullptr);

  // The list must be filled before the first dictionary in it can be shown.
  UpdateDataRepresention();
  _navigator->ShowFirstDictionary();
  // Made last, so the first choice above reaches nobody.
  _typeSelectedNotification = new TypeSelectedNotification;
}

void VYNLQBrowserTypeFrm::BuildDataModel() {
  if (_description != nullptr) _description->LoadDictionaries();
}

void VYNLQBrowserTypeFrm::UpdateDataRepresention() { _navigator->FillDictionaryList(); }

void VYNLQBrowserTypeFrm::setSortedLineForSelector(const VYNUnicodeString& iLine, VYNDlgSelectorList* iSelector) {
  _navigator->InsertLine(iLine, iSelector);
}

VYNLQBrowserDictionnary* VYNLQBrowserTypeFrm::getSelectedDictionnary() const {
  // The caller receives a reference that it must release or adopt, as
  // getSectionAndSubSectionNLSNames does; the answer may be null.
  return _navigator->SelectedDictionary();
}

void VYNLQBrowserTypeFrm::getSectionAndSubSectionNLSNames(VYNUnicodeString& oSectionTitle,
                                                          VYNUnicodeString& oSubSectionTitle) const {
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(getSelectedDictionnary());
  VYNLQBrowserDictionnary* selected = dictionary;
  // With no dictionary selected both arguments keep what the caller put in them, which is why
  // callers pass a meaningful title.
  if (selected == nullptr) return;
  VYNUnicodeString internalName;
  selected->getInternalName(internalName);
  // Gives the reference back as soon as the name has been read, so `selected` must not be used
  // below this line.
  dictionary = nullptr;
  if (internalName.IsEmpty()) {
    // Without an internal name there is no key to look up in the message catalog, so the
    // dictionary's own line in the list serves as the title.
    oSectionTitle = VYNLQBrowserSelectorLines::SelectedText(list(DicoList));
    oSubSectionTitle = "";
    return;
  }
  VYNMsgCatalog catalog;
  catalog.LoadMsgCatalog("VYNLQELQBrowserDescription");
  const std::string name = internalName.ConvertToChar();
  // The keys are built from the internal name: for a name such as Geometry they are
  // Geometry.SectionTitle and Geometry.SubSectionTitle.
  oSectionTitle = catalog.GetCatalogMsg(name + ".SectionTitle").BuildMessage();
  oSubSectionTitle = catalog.GetCatalogMsg(name + ".SubSectionTitle").BuildMessage();
}

// No reference is added for the caller: the frame keeps its own and releases it in the destructor.
// The notification is created at the end of Build, so it should be asked for after that.
VYNNotification* VYNLQBrowserTypeFrm::GetTypeSelectedNotification() const { return _typeSelectedNotification; }

void VYNLQBrowserTypeFrm::GetTypeSelected(VYNUnicodeString& oTypeSelected) {
  // Reads at most one line, straight from the list at the time of the call. If there is no list,
  // the caller's string is left alone.
  if (VYNDlgSelectorList* sectionList = list(SectionList)) sectionList->GetSelect(&oTypeSelected, 1);
}

// --- Selection handlers ------------------------------------------------------------------------

void VYNLQBrowserTypeFrm::onDictionnaryNotification(VYNCommand*, VYNNotification*, void*) {
  _navigator->ShowSelectedDictionary();
}

void VYNLQBrowserTypeFrm::onSectionListNotification(VYNCommand*, VYNNotification*, void*) {
  // Sent before the editor is updated. A receiver that calls GetTypeSelected still gets the new
  // choice, because that method reads the list and not the editor.
  if (_typeSelectedNotification != nullptr) SendNotification(GetFather(), _typeSelectedNotification);
  static_cast<VYNDlgEditor*>(_controls[TypeSelected])
      ->SetText(VYNLQBrowserSelectorLines::SelectedText(list(SectionList)), 0);
  // A null entry, or one that is no feature type, is still a history entry.
  if (_navigator->ShowSelectedSection()) _navigator->RecordShown();
}

void VYNLQBrowserTypeFrm::UpdateSubSectionList(const VYNUnicodeString& iSubSection) {
  // No attribute table means nothing to browse to, and the navigator's state is left as it is.
  if (_attributes == nullptr) return;
  // Looks the name up by comparing it with each key and offers the matching entry as the browse
  // target; a name that is not in the table changes nothing.
  for (auto& [key, entry] : VYNLQBrowserSelectorLines::Entries(_attributes))
    if (key == iSubSection) _navigator->AllowBrowseTo(VYNLQBrowserCompositeType_var(entry.Get()));
}

void VYNLQBrowserTypeFrm::onSubSectionListNotification(VYNCommand*, VYNNotification*, void*) {
  if (_navigator->ShowSelectedSubSection()) _navigator->RecordShown();
}

// --- History -----------------------------------------------------------------------------------

void VYNLQBrowserTypeFrm::AppendState() { _navigator->AppendState(); }

void VYNLQBrowserTypeFrm::AppendStateWithContext(const VYNUnicodeString& iDictionary,
                                                 const VYNUnicodeString& iSection,
                                                 const VYNUnicodeString& iSubSection) {
  _navigator->AppendStateWithContext(iDictionary, iSection, iSubSection);
}

void VYNLQBrowserTypeFrm::GetHistoryEntry(int iPosition, VYNUnicodeString& oDictionary, VYNUnicodeString& oSection,
                                          VYNUnicodeString& oSubSection) const {
  VYNLQBrowserHistory::Entry(_history, iPosition, oDictionary, oSection, oSubSection);
}

// The editor and the section title are not handled here: the restored hook set in the constructor
// brings them into line, for Back and Forward alike.
void VYNLQBrowserTypeFrm::onBackNotification(VYNCommand*, VYNNotification*, void*) { _navigator->Back(); }

void VYNLQBrowserTypeFrm::onForwardNotification(VYNCommand*, VYNNotification*, void*) { _navigator->Forward(); }

void VYNLQBrowserTypeFrm::ShowState(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                                    const VYNUnicodeString& iSubSection) {
  _navigator->ShowState(iDictionary, iSection, iSubSection);
}

// --- Browsing ------------------------------------------------------------------------------------

void VYNLQBrowserTypeFrm::onBrowseSuperTypeNotification(VYNCommand*, VYNNotification*, void*) {
  _navigator->BrowseSuperType();
}

void VYNLQBrowserTypeFrm::onBrowseTypeNotification(VYNCommand*, VYNNotification*, void*) {
  // The search follows kRules, so a single press may load dictionaries that the user has never
  // opened.
  _navigator->BrowseType();
}
