#include "VYNLQBrowserTypeFrm.h"

#include "VYNFatalError.h"
#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFactoryUsers.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserHistory.h"
#include "VYNLQBrowserSelectorLines.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNMsgCatalog.h"

namespace {

// The source position that the fatal-error reports of this frame name.
constexpr const char* kSource = "Morvane/VYNLQBrowser.m/src/VYNLQBrowserTypeFrm";
constexpr int kSelectorLine = 891;
constexpr int kSelectedDictionaryLine = 844;
constexpr int kBrowseSuperTypeLine = 782;
constexpr int kBrowseTypeLine = 289;

}  // namespace

VYNLQBrowserTypeFrm::VYNLQBrowserTypeFrm(VYNDialog* iParent, const VYNString& iName,
                                         VYNILQBrowserDescription_var iDescription)
    : VYNDlgFrame(iParent, iName, 1), _description(iDescription.Get()) {
  VYNLQBrowserFactoryUsers::Enter();
  if (_description == nullptr) return;
  _description->AddRef();
  _description->LoadDictionaries();
}

VYNLQBrowserTypeFrm::~VYNLQBrowserTypeFrm() {
  if (_typeSelectedNotification != nullptr) _typeSelectedNotification->Release();
  _typeSelectedNotification = nullptr;
  for (VYNDialog*& control : _controls) control = nullptr;
  _historyPosition = 0;
  _recordHistory = true;
  if (VYNLQBrowserFactoryUsers::Leave()) VYNLQBrowserTypeFactory::deleteFactory();
  VYNLQBrowserHistory::ReleaseAll(_history);
  clearAttributes();
  if (_description != nullptr) _description->Release();
  _description = nullptr;
}

const char* VYNLQBrowserTypeFrm::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "VYNLQBrowserTypeFrm";
  return VYNDlgFrame::GetResourceFilename(iLevel - 1);
}

VYNDlgSelectorList* VYNLQBrowserTypeFrm::list(Control iControl) const {
  return static_cast<VYNDlgSelectorList*>(_controls[iControl]);
}

VYNDlgPushButton* VYNLQBrowserTypeFrm::button(Control iControl) const {
  return static_cast<VYNDlgPushButton*>(_controls[iControl]);
}

// --- Building --------------------------------------------------------------------------------

void VYNLQBrowserTypeFrm::Build() {
  SetGridRowResizable(2);
  SetGridColumnResizable(0);
  SetGridColumnResizable(1);
  SetGridColumnResizable(2);

  auto place = [](VYNDialog* control, int row, int column, int columns, int rows, int justification) {
    control->SetGridConstraints(row, column, columns, rows, justification);
    return control;
  };
  _controls[Dictionnary] = place(new VYNDlgLabel(this, "dictionnary", 0), 1, 0, 1, 1, 30);
  _controls[SectionTitle] = place(new VYNDlgLabel(this, "sectionTitle", 0), 1, 1, 1, 1, 30);
  _controls[SectionList] = place(new VYNDlgSelectorList(this, "sectionList", 0), 2, 1, 1, 1, 30);
  _controls[TypeSelected] = place(new VYNDlgEditor(this, "typeSelected", 0), 3, 1, 1, 1, 30);
  _controls[TypeSelected]->SetSensitivity(VYNDlgDisable);
  _controls[DicoList] = place(new VYNDlgSelectorList(this, "dicoList", 0), 2, 0, 1, 1, 30);
  auto* frame040 = new VYNDlgFrame(this, "Frame040", 0x80001);
  _controls[Frame040] = place(frame040, 0, 0, 3, 1, 30);
  _controls[Back] = place(new VYNDlgPushButton(frame040, "back", 0), 0, 0, 1, 1, 0);
  _controls[Forward] = place(new VYNDlgPushButton(frame040, "forward", 0), 0, 1, 1, 1, 0);
  _controls[BrowseType] = place(new VYNDlgPushButton(frame040, "browseType", 0), 0, 2, 1, 1, 0);
  _controls[BrowseSuperType] = place(new VYNDlgPushButton(frame040, "browseSuperType", 0), 0, 3, 1, 1, 0);

  VYNDlgSelectorList* dicoList = list(DicoList);
  VYNDlgSelectorList* sectionList = list(SectionList);
  AddAnalyseNotificationCB(button(BrowseSuperType), button(BrowseSuperType)->GetPushBActivateNotification(),
                           &VYNLQBrowserTypeFrm::onBrowseSuperTypeNotification, nullptr);
  AddAnalyseNotificationCB(button(Forward), button(Forward)->GetPushBActivateNotification(),
                           &VYNLQBrowserTypeFrm::onForwardNotification, nullptr);
  AddAnalyseNotificationCB(button(Back), button(Back)->GetPushBActivateNotification(),
                           &VYNLQBrowserTypeFrm::onBackNotification, nullptr);
  AddAnalyseNotificationCB(button(BrowseType), button(BrowseType)->GetPushBActivateNotification(),
                           &VYNLQBrowserTypeFrm::onBrowseTypeNotification, nullptr);
  AddAnalyseNotificationCB(dicoList, dicoList->GetListSelectNotification(),
                           &VYNLQBrowserTypeFrm::onDictionnaryNotification, nullptr);
  AddAnalyseNotificationCB(sectionList, sectionList->GetListSelectNotification(),
                           &VYNLQBrowserTypeFrm::onSectionListNotification, nullptr);

  UpdateDataRepresention();
  int first = 0;
  dicoList->SetSelect(&first, 1, 1);
  button(BrowseType)->SetSensitivity(VYNDlgDisable);
  button(BrowseSuperType)->SetSensitivity(VYNDlgDisable);
  button(Back)->SetSensitivity(VYNDlgDisable);
  button(Forward)->SetSensitivity(VYNDlgDisable);
  // Made last, so the first choice above reaches nobody.
  _typeSelectedNotification = new TypeSelectedNotification;
}

void VYNLQBrowserTypeFrm::BuildDataModel() {
  if (_description != nullptr) _description->LoadDictionaries();
}

void VYNLQBrowserTypeFrm::UpdateDataRepresention() {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) return;
  const std::vector<VYNUnicodeString> names = VYNLQBrowserSelectorLines::DictionaryNames(*factory);
  if (names.empty()) return;
  if (list(DicoList) == nullptr) VYNFatalError("AssertionFailed:iSelector", kSource, kSelectorLine);
  for (const VYNUnicodeString& name : names) setSortedLineForSelector(name, list(DicoList));
}

void VYNLQBrowserTypeFrm::setSortedLineForSelector(const VYNUnicodeString& iLine, VYNDlgSelectorList* iSelector) {
  if (iSelector == nullptr) VYNFatalError("AssertionFailed:iSelector", kSource, kSelectorLine);
  VYNLQBrowserSelectorLines::InsertSorted(*iSelector, iLine);
}

VYNLQBrowserDictionnary* VYNLQBrowserTypeFrm::getSelectedDictionnary() const {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) VYNFatalError("AssertionFailed:factory", kSource, kSelectedDictionaryLine);
  return VYNLQBrowserSelectorLines::LineDictionary(*list(DicoList), _description, *factory);
}

void VYNLQBrowserTypeFrm::getSectionAndSubSectionNLSNames(VYNUnicodeString& oSectionTitle,
                                                          VYNUnicodeString& oSubSectionTitle) const {
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(getSelectedDictionnary());
  VYNLQBrowserDictionnary* selected = dictionary;
  if (selected == nullptr) return;
  VYNUnicodeString internalName;
  selected->getInternalName(internalName);
  dictionary = nullptr;
  if (internalName.IsEmpty()) {
    oSectionTitle = VYNLQBrowserSelectorLines::SelectedText(list(DicoList));
    oSubSectionTitle = "";
    return;
  }
  VYNMsgCatalog catalog;
  catalog.LoadMsgCatalog("VYNLQELQBrowserDescription");
  const std::string name = internalName.ConvertToChar();
  oSectionTitle = catalog.GetCatalogMsg(name + ".SectionTitle").BuildMessage();
  oSubSectionTitle = catalog.GetCatalogMsg(name + ".SubSectionTitle").BuildMessage();
}

VYNNotification* VYNLQBrowserTypeFrm::GetTypeSelectedNotification() const { return _typeSelectedNotification; }

void VYNLQBrowserTypeFrm::GetTypeSelected(VYNUnicodeString& oTypeSelected) {
  if (VYNDlgSelectorList* sectionList = list(SectionList)) sectionList->GetSelect(&oTypeSelected, 1);
}

// --- Selection handlers ------------------------------------------------------------------------

void VYNLQBrowserTypeFrm::fillSectionList(VYNLQBrowserDictionnary* iDictionary) {
  for (const VYNUnicodeString& key : VYNLQBrowserSelectorLines::ShownKeys(*iDictionary))
    setSortedLineForSelector(key, list(SectionList));
}

void VYNLQBrowserTypeFrm::onDictionnaryNotification(VYNCommand*, VYNNotification*, void*) {
  list(SectionList)->ClearLine();
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(getSelectedDictionnary());
  VYNLQBrowserDictionnary* selected = dictionary;
  if (selected == nullptr) return;
  fillSectionList(selected);
  // Titled also when the dictionary has no entry at all: its empty list must not keep the
  // title of the dictionary shown before.
  VYNUnicodeString sectionTitle = _controls[SectionTitle]->GetTitle();
  VYNUnicodeString subSectionTitle;
  getSectionAndSubSectionNLSNames(sectionTitle, subSectionTitle);
  _controls[SectionTitle]->SetTitle(sectionTitle);
  int first = 0;
  list(SectionList)->SetSelect(&first, 1, 1);
}

void VYNLQBrowserTypeFrm::clearAttributes() {
  if (_attributes == nullptr) return;
  VYNLQBrowserSelectorLines::ReleaseValues(*_attributes);
  delete _attributes;
  _attributes = nullptr;
}

void VYNLQBrowserTypeFrm::refillAttributes(VYNLQBrowserFeatureType* iFeatureType) {
  clearAttributes();
  iFeatureType->getAttributes(_attributes, 0);
  VYNLQBrowserFeatureType_var base;
  iFeatureType->getBaseType(base);
  button(BrowseSuperType)->SetSensitivity(!base ? VYNDlgDisable : VYNDlgEnable);
}

void VYNLQBrowserTypeFrm::onSectionListNotification(VYNCommand*, VYNNotification*, void*) {
  if (_typeSelectedNotification != nullptr) SendNotification(GetFather(), _typeSelectedNotification);
  const VYNUnicodeString section = VYNLQBrowserSelectorLines::SelectedText(list(SectionList));
  static_cast<VYNDlgEditor*>(_controls[TypeSelected])->SetText(section, 0);
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(getSelectedDictionnary());
  VYNLQBrowserDictionnary* selected = dictionary;
  if (selected == nullptr) return;
  VYNLQBrowserCompositeType_var type;
  selected->getTypeForKey(type, section);
  dictionary = nullptr;

  button(BrowseType)->SetSensitivity(VYNDlgDisable);
  if (!!type && type->IsAKindOf("VYNLQBrowserFeatureType")) {
    refillAttributes(VYNLQBrowserFeatureType_var(type));
    UpdateSubSectionList("");
  }
  if (_recordHistory) AppendState();
}

void VYNLQBrowserTypeFrm::UpdateSubSectionList(const VYNUnicodeString& iSubSection) {
  if (_attributes == nullptr) return;
  for (auto& [key, entry] : VYNLQBrowserSelectorLines::Entries(_attributes)) {
    if (key != iSubSection) continue;
    const bool featureType = !!entry && entry->IsAKindOf("VYNLQBrowserFeatureType");
    button(BrowseType)->SetSensitivity(featureType ? VYNDlgEnable : VYNDlgDisable);
  }
}

void VYNLQBrowserTypeFrm::onSubSectionListNotification(VYNCommand*, VYNNotification*, void*) {
  const VYNUnicodeString section = VYNLQBrowserSelectorLines::SelectedText(list(SectionList));
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(getSelectedDictionnary());
  VYNLQBrowserDictionnary* selected = dictionary;
  if (selected == nullptr) return;
  VYNLQBrowserCompositeType_var type;
  selected->getTypeForKey(type, section);
  dictionary = nullptr;
  if (!!type && type->IsAKindOf("VYNLQBrowserFeatureType")) {
    VYNLQBrowserCompositeType_var attribute;
    VYNLQBrowserFeatureType_var(type)->getAttributeTypeForKey(attribute, "");
    if (!!attribute) {
      const bool featureType = attribute->IsAKindOf("VYNLQBrowserFeatureType") != 0;
      button(BrowseType)->SetSensitivity(featureType ? VYNDlgEnable : VYNDlgDisable);
    }
  }
  if (_recordHistory) AppendState();
}

// --- History -----------------------------------------------------------------------------------

void VYNLQBrowserTypeFrm::AppendState() {
  int row = 0;
  list(DicoList)->GetSelect(&row, 1);
  VYNUnicodeString dictionary;
  list(DicoList)->GetLine(dictionary, row);
  AppendStateWithContext(dictionary, VYNLQBrowserSelectorLines::SelectedText(list(SectionList)), "");
}

void VYNLQBrowserTypeFrm::AppendStateWithContext(const VYNUnicodeString& iDictionary,
                                                 const VYNUnicodeString& iSection,
                                                 const VYNUnicodeString& iSubSection) {
  VYNLQBrowserHistory::Append(_history, _historyPosition, iDictionary, iSection, iSubSection);
  if (VYNDlgPushButton* forward = button(Forward)) forward->SetSensitivity(VYNDlgDisable);
  if (_historyPosition <= 1) return;
  if (VYNDlgPushButton* back = button(Back)) back->SetSensitivity(VYNDlgEnable);
}

void VYNLQBrowserTypeFrm::GetHistoryEntry(int iPosition, VYNUnicodeString& oDictionary, VYNUnicodeString& oSection,
                                          VYNUnicodeString& oSubSection) const {
  VYNLQBrowserHistory::Entry(_history, iPosition, oDictionary, oSection, oSubSection);
}

void VYNLQBrowserTypeFrm::showSelectedEntryAndTitle() {
  static_cast<VYNDlgEditor*>(_controls[TypeSelected])
      ->SetText(VYNLQBrowserSelectorLines::SelectedText(list(SectionList)), 0);
  VYNUnicodeString sectionTitle = _controls[SectionTitle]->GetTitle();
  VYNUnicodeString subSectionTitle;
  getSectionAndSubSectionNLSNames(sectionTitle, subSectionTitle);
  _controls[SectionTitle]->SetTitle(sectionTitle);
}

void VYNLQBrowserTypeFrm::onBackNotification(VYNCommand*, VYNNotification*, void*) {
  _historyPosition -= 1;
  _recordHistory = false;
  button(BrowseSuperType)->SetSensitivity(VYNDlgDisable);
  VYNUnicodeString dictionary, section, subSection;
  GetHistoryEntry(_historyPosition, dictionary, section, subSection);
  ShowState(dictionary, section, subSection);
  showSelectedEntryAndTitle();
  if (_historyPosition <= 1) button(Back)->SetSensitivity(VYNDlgDisable);
  if (_historyPosition < _history.Size()) button(Forward)->SetSensitivity(VYNDlgEnable);
  _recordHistory = true;
}

void VYNLQBrowserTypeFrm::onForwardNotification(VYNCommand*, VYNNotification*, void*) {
  button(BrowseSuperType)->SetSensitivity(VYNDlgDisable);
  _historyPosition += 1;
  _recordHistory = false;
  VYNUnicodeString dictionary, section, subSection;
  GetHistoryEntry(_historyPosition, dictionary, section, subSection);
  ShowState(dictionary, section, subSection);
  showSelectedEntryAndTitle();
  if (_historyPosition >= _history.Size()) button(Forward)->SetSensitivity(VYNDlgDisable);
  if (_historyPosition > 1) button(Back)->SetSensitivity(VYNDlgEnable);
  _recordHistory = true;
}

void VYNLQBrowserTypeFrm::ShowState(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                                    const VYNUnicodeString& iSubSection) {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  const VYNILQBrowserDescription_var description(_description);
  if (!iDictionary.IsEmpty()) {
    VYNUnicodeString line = iDictionary;
    list(DicoList)->SetSelect(&line, 1, 0);
    list(SectionList)->ClearLine();
    auto dictionary = VYNLQBrowserDictionnary_var::Adopt(
        factory != nullptr ? factory->getVYNLQBrowserDictionnary(description, iDictionary, "") : nullptr);
    if (VYNLQBrowserDictionnary* shown = dictionary) {
      fillSectionList(shown);
      int first = 0;
      list(SectionList)->SetSelect(&first, 1, 0);
    }
  }
  if (iSection.IsEmpty()) return;
  VYNUnicodeString section = iSection;
  list(SectionList)->SetSelect(&section, 1, 0);
  if (factory == nullptr) return;
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(factory->getVYNLQBrowserDictionnary(description, iDictionary, ""));
  VYNLQBrowserDictionnary* shown = dictionary;
  if (shown == nullptr) return;
  VYNLQBrowserCompositeType_var type;
  shown->getTypeForKey(type, iSection);
  dictionary = nullptr;
  button(BrowseType)->SetSensitivity(VYNDlgDisable);
  if (!type || !type->IsAKindOf("VYNLQBrowserFeatureType")) return;
  refillAttributes(VYNLQBrowserFeatureType_var(type));
  UpdateSubSectionList(iSubSection);
}

// --- Browsing ------------------------------------------------------------------------------------

void VYNLQBrowserTypeFrm::browseTo(const VYNUnicodeString& iTypeName) {
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  VYNLQBrowserTypeFactory::getFactory()->getDictionnaries(dictionaries);
  if (dictionaries == nullptr) return;
  // A copy: reading a dictionary loads it, which may register further dictionaries.
  for (auto& [key, object] : VYNLQBrowserSelectorLines::Entries(dictionaries)) {
    VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(object.Get());
    if (dictionary == nullptr) continue;
    VYNLQBrowserCompositeType_var found;
    dictionary->getTypeForKey(found, iTypeName);
    VYNUnicodeString internalName;
    if (!found || FAILED(dictionary->getInternalName(internalName))) continue;
    VYNUnicodeString displayName;
    dictionary->GetTypeName(displayName);
    VYNDlgSelectorList* dicoList = list(DicoList);
    // A dictionary registered after the list was filled (made while loading another) gets
    // its line first, at its sorted place.
    if (!VYNLQBrowserSelectorLines::Holds(*dicoList, displayName)) setSortedLineForSelector(displayName, dicoList);
    dicoList->SetSelect(&displayName, 1, 0);
    // Only the entry browsed to is a history entry, not the first entry of the dictionary
    // that the switch selects on the way.
    const bool recording = _recordHistory;
    _recordHistory = false;
    onDictionnaryNotification(nullptr, nullptr, nullptr);
    _recordHistory = recording;
    VYNUnicodeString line = iTypeName;
    list(SectionList)->SetSelect(&line, 1, 1);
    return;
  }
}

void VYNLQBrowserTypeFrm::onBrowseSuperTypeNotification(VYNCommand*, VYNNotification*, void*) {
  const VYNUnicodeString section = VYNLQBrowserSelectorLines::SelectedText(list(SectionList));
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(getSelectedDictionnary());
  VYNLQBrowserDictionnary* selected = dictionary;
  if (selected == nullptr) return;
  if (VYNLQBrowserTypeFactory::getFactory() == nullptr)
    VYNFatalError("AssertionFailed:factory", kSource, kBrowseSuperTypeLine);
  VYNLQBrowserCompositeType_var entry;
  selected->getTypeForKey(entry, section);
  dictionary = nullptr;
  if (!entry || !entry->IsAKindOf("VYNLQBrowserFeatureType")) return;
  VYNLQBrowserFeatureType_var base;
  VYNLQBrowserFeatureType_var(entry)->getBaseType(base);
  VYNLQBrowserFeatureType* baseType = base;
  if (baseType == nullptr) return;
  VYNUnicodeString baseName;
  baseType->GetTypeName(baseName);
  browseTo(baseName);
}

void VYNLQBrowserTypeFrm::onBrowseTypeNotification(VYNCommand*, VYNNotification*, void*) {
  VYNUnicodeString typeName;
  if (_attributes != nullptr) {
    if (VYNLQBrowserCompositeType* attribute = _attributes->Locate("")) attribute->GetTypeName(typeName);
  }
  if (VYNLQBrowserTypeFactory::getFactory() == nullptr)
    VYNFatalError("AssertionFailed:factory", kSource, kBrowseTypeLine);
  browseTo(typeName);
}
