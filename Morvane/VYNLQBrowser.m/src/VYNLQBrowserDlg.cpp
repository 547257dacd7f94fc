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
#include "VYNLQBrowserSelectorLines.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNLQBrowserState.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQEditorDlg.h"
#include "VYNMsgCatalog.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserDlg, VYNLqeRememberSizePositionDlg, "VYNNull")

namespace {

constexpr const char* kSource = "Morvane/VYNLQBrowser.m/src/VYNLQBrowserDlg";

VYNUnicodeString spacesToUnderscores(VYNUnicodeString text) {
  std::u32string characters = text.Characters();
  for (char32_t& c : characters)
    if (c == U' ') c = U'_';
  return VYNUnicodeString(std::move(characters));
}

VYNUnicodeString catalogMessage(const VYNMsgCatalog& catalog, const char* key) {
  return catalog.GetCatalogMsg(key).BuildMessage();
}

bool beginsWith(const VYNUnicodeString& text, const VYNUnicodeString& keyword) {
  return text.SearchSubString(keyword, 0, 1) == 0;
}

}  // namespace

VYNLQBrowserDlg::VYNLQBrowserDlg(VYNDlgWindow* iParent, VYNILQBrowserDescription_var iDescription,
                                 int iPrefixAttributesWithDot)
    : VYNLqeRememberSizePositionDlg(iParent, "VYNLQBrowserDlg", 0x1004001, 0),
      _prefixAttributesWithDot((iPrefixAttributesWithDot & 1) != 0),
      _description(iDescription.Get()) {
  VYNLQBrowserFactoryUsers::Enter();
  if (_description != nullptr) {
    _description->AddRef();
    _description->LoadDictionaries();
  }
  StoreHelp();
}

VYNLQBrowserDlg::~VYNLQBrowserDlg() {
  RestoreHelp();
  detachEditor();
  if (VYNLQBrowserFactoryUsers::Leave()) VYNLQBrowserTypeFactory::deleteFactory();
  VYNLQBrowserHistory::ReleaseAll(_history);
  _historyPosition = 0;
  clearAttributes();
  delete _attributes;
  _attributes = nullptr;
  if (_description != nullptr) _description->Release();
  _description = nullptr;
  for (VYNDialog*& control : _controls) control = nullptr;
}

const char* VYNLQBrowserDlg::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "VYNLQBrowserDlg";
  return VYNLqeRememberSizePositionDlg::GetResourceFilename(iLevel - 1);
}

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
  frame037->SetGridRowResizable(2);
  frame037->SetGridColumnResizable(0);
  frame037->SetGridColumnResizable(1);
  frame037->SetGridColumnResizable(2);

  auto place = [](VYNDialog* control, int row, int column, int columns, int rows, int justification) {
    control->SetGridConstraints(row, column, columns, rows, justification);
    return control;
  };
  _controls[Dictionnary] = place(new VYNDlgLabel(frame037, "dictionnary", 0), 1, 0, 1, 1, 30);
  _controls[SectionTitle] = place(new VYNDlgLabel(frame037, "sectionTitle", 0), 1, 1, 1, 1, 30);
  _controls[SubSectionTitle] = place(new VYNDlgLabel(frame037, "subSectionTitle", 0), 1, 2, 1, 1, 30);
  _controls[SectionList] = place(new VYNDlgSelectorList(frame037, "sectionList", 0), 2, 1, 1, 1, 30);
  _controls[SubSectionList] = place(new VYNDlgSelectorList(frame037, "subSectionList", 0), 2, 2, 1, 1, 30);
  _controls[DicoList] = place(new VYNDlgSelectorList(frame037, "dicoList", 0), 2, 0, 1, 1, 30);
  auto* frame040 = new VYNDlgFrame(frame037, "Frame040", 0x80001);
  _controls[Frame040] = place(frame040, 0, 0, 3, 1, 30);
  _controls[Back] = place(new VYNDlgPushButton(frame040, "back", 0), 0, 0, 1, 1, 0);
  _controls[Forward] = place(new VYNDlgPushButton(frame040, "forward", 0), 0, 1, 1, 1, 0);
  _controls[BrowseType] = place(new VYNDlgPushButton(frame040, "browseType", 0), 0, 2, 1, 1, 0);
  _controls[BrowseSuperType] = place(new VYNDlgPushButton(frame040, "browseSuperType", 0), 0, 3, 1, 1, 0);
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
  bidon->SetVisibility(4);
  _controls[CommentName1] = place(new VYNDlgLabel(infos, "commentName1", 0), 0, 0, 3, 1, 10);
  _controls[Close] = place(new VYNDlgPushButton(this, "close", 0), 1, 0, 1, 1, 124);

  VYNDlgSelectorList* dicoList = list(DicoList);
  VYNDlgSelectorList* sectionList = list(SectionList);
  VYNDlgSelectorList* subSectionList = list(SubSectionList);
  auto* inheritedAttrs = static_cast<VYNDlgCheckButton*>(_controls[InheritedAttrs]);
  AddAnalyseNotificationCB(button(BrowseSuperType), button(BrowseSuperType)->GetPushBActivateNotification(),
                           &VYNLQBrowserDlg::onBrowseSuperTypeNotification, nullptr);
  AddAnalyseNotificationCB(subSectionList, subSectionList->GetListSelectNotification(),
                           &VYNLQBrowserDlg::onSubSectionListNotification, nullptr);
  AddAnalyseNotificationCB(subSectionList, subSectionList->GetListActivateNotification(),
                           &VYNLQBrowserDlg::onInsertDefinitionNotification, nullptr);
  AddAnalyseNotificationCB(sectionList, sectionList->GetListSelectNotification(),
                           &VYNLQBrowserDlg::onSectionListNotification, nullptr);
  AddAnalyseNotificationCB(sectionList, sectionList->GetListActivateNotification(),
                           &VYNLQBrowserDlg::onInsertDefinitionNotification, nullptr);
  AddAnalyseNotificationCB(button(Forward), button(Forward)->GetPushBActivateNotification(),
                           &VYNLQBrowserDlg::onForwardNotification, nullptr);
  AddAnalyseNotificationCB(button(Back), button(Back)->GetPushBActivateNotification(),
                           &VYNLQBrowserDlg::onBackNotification, nullptr);
  AddAnalyseNotificationCB(button(BrowseType), button(BrowseType)->GetPushBActivateNotification(),
                           &VYNLQBrowserDlg::onBrowseTypeNotification, nullptr);
  AddAnalyseNotificationCB(button(InsertDefinition), button(InsertDefinition)->GetPushBActivateNotification(),
                           &VYNLQBrowserDlg::onInsertDefinitionNotification, nullptr);
  AddAnalyseNotificationCB(dicoList, dicoList->GetListSelectNotification(), &VYNLQBrowserDlg::onDictionnaryNotification,
                           nullptr);
  AddAnalyseNotificationCB(button(Close), button(Close)->GetPushBActivateNotification(),
                           &VYNLQBrowserDlg::onCloseNotification, nullptr);
  AddAnalyseNotificationCB(inheritedAttrs, inheritedAttrs->GetChkBModifyNotification(),
                           &VYNLQBrowserDlg::onInheritedAttrsNotification, nullptr);
  AddAnalyseNotificationCB(this, GetWindCloseNotification(), &VYNLQBrowserDlg::onCloseNotification, nullptr);

  UpdateDataRepresention();
  int first = 0;
  dicoList->SetSelect(&first, 1, 1);
  button(BrowseType)->SetSensitivity(VYNDlgDisable);
  button(BrowseSuperType)->SetSensitivity(VYNDlgDisable);
  button(Back)->SetSensitivity(VYNDlgDisable);
  button(Forward)->SetSensitivity(VYNDlgDisable);
  button(InsertDefinition)->SetSensitivity(_insertionEditor != nullptr ? VYNDlgEnable : VYNDlgDisable);
  // Ticking with notification runs the check button's handler, which switches inherited
  // attributes on and shows the first section again: the dialog starts with them shown.
  inheritedAttrs->SetState(0x40000, 1);
  VYNLqeRememberSizePositionDlg::Build();
}

void VYNLQBrowserDlg::BuildDataModel() {
  if (_description != nullptr) _description->LoadDictionaries();
}

void VYNLQBrowserDlg::UpdateDataRepresention() {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) return;
  for (const VYNUnicodeString& name : VYNLQBrowserSelectorLines::DictionaryNames(*factory))
    setSortedLineForSelector(name, list(DicoList));
}

void VYNLQBrowserDlg::setSortedLineForSelector(const VYNUnicodeString& iLine, VYNDlgSelectorList* iSelector) {
  if (iSelector == nullptr) VYNFatalError("AssertionFailed:iSelector", kSource, __LINE__);
  VYNLQBrowserSelectorLines::InsertSorted(*iSelector, iLine);
  UpdateHelp();
}

VYNLQBrowserDictionnary* VYNLQBrowserDlg::getSelectedDictionnary() const {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) VYNFatalError("AssertionFailed:factory", kSource, __LINE__);
  return VYNLQBrowserSelectorLines::LineDictionary(*list(DicoList), _description, *factory);
}

// --- Selection handlers ------------------------------------------------------------------------

void VYNLQBrowserDlg::fillSectionList(VYNLQBrowserDictionnary* iDictionary) {
  for (const VYNUnicodeString& key : VYNLQBrowserSelectorLines::ShownKeys(*iDictionary))
    setSortedLineForSelector(key, list(SectionList));
}

void VYNLQBrowserDlg::onDictionnaryNotification(VYNCommand*, VYNNotification*, void*) {
  list(SectionList)->ClearLine();
  list(SubSectionList)->ClearLine();
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(getSelectedDictionnary());
  VYNLQBrowserDictionnary* selected = dictionary;
  if (selected == nullptr) return;
  fillSectionList(selected);
  int first = 0;
  list(SectionList)->SetSelect(&first, 1, 1);
}

void VYNLQBrowserDlg::clearAttributes() {
  if (_attributes != nullptr) VYNLQBrowserSelectorLines::ReleaseValues(*_attributes);
}

void VYNLQBrowserDlg::refillAttributes(VYNLQBrowserFeatureType* iFeatureType) {
  clearAttributes();
  iFeatureType->getAttributes(_attributes, _showInheritedAttributes ? 1 : 0);
  VYNLQBrowserFeatureType_var base;
  iFeatureType->getBaseType(base);
  button(BrowseSuperType)->SetSensitivity(!base ? VYNDlgDisable : VYNDlgEnable);
}

void VYNLQBrowserDlg::onSectionListNotification(VYNCommand*, VYNNotification*, void*) {
  const VYNUnicodeString section = VYNLQBrowserSelectorLines::SelectedText(list(SectionList));
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(getSelectedDictionnary());
  VYNLQBrowserDictionnary* selected = dictionary;
  if (selected == nullptr) return;
  VYNLQBrowserCompositeType_var type;
  selected->getTypeForKey(type, section);
  dictionary = nullptr;

  list(SubSectionList)->ClearLine();
  button(BrowseType)->SetSensitivity(VYNDlgDisable);
  if (!!type) {
    updateDescription(type);
    if (VYNLQBrowserFeatureType* featureType =
            type->IsAKindOf("VYNLQBrowserFeatureType") ? VYNLQBrowserFeatureType_var(type) : nullptr) {
      refillAttributes(featureType);
      UpdateSubSectionList("");
    }
  }
  UpdateHelp();
  if (_recordHistory) AppendState();
}

void VYNLQBrowserDlg::UpdateSubSectionList(const VYNUnicodeString& iSelect) {
  if (_attributes == nullptr) return;
  if (list(SubSectionList) == nullptr) VYNFatalError("AssertionFailed:iSelector", kSource, __LINE__);
  for (auto& [key, entry] : VYNLQBrowserSelectorLines::Entries(_attributes)) {
    setSortedLineForSelector(key, list(SubSectionList));
    if (key != iSelect) continue;
    VYNUnicodeString line = key;
    list(SubSectionList)->SetSelect(&line, 1, 0);
    VYNLQBrowserCompositeType_var attribute = _attributes->Locate(key);
    const bool featureType = !!attribute && attribute->IsAKindOf("VYNLQBrowserFeatureType");
    button(BrowseType)->SetSensitivity(featureType ? VYNDlgEnable : VYNDlgDisable);
    updateDescription(attribute);
  }
}

void VYNLQBrowserDlg::onSubSectionListNotification(VYNCommand*, VYNNotification*, void*) {
  const VYNUnicodeString section = VYNLQBrowserSelectorLines::SelectedText(list(SectionList));
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(getSelectedDictionnary());
  VYNLQBrowserDictionnary* selected = dictionary;
  if (selected == nullptr) return;
  VYNLQBrowserCompositeType_var type;
  selected->getTypeForKey(type, section);
  dictionary = nullptr;

  updateDescription(type);
  if (!!type && type->IsAKindOf("VYNLQBrowserFeatureType")) {
    const VYNUnicodeString subSection = VYNLQBrowserSelectorLines::SelectedText(list(SubSectionList));
    VYNLQBrowserCompositeType_var attribute;
    VYNLQBrowserFeatureType_var(type)->getAttributeTypeForKey(attribute, subSection);
    if (!!attribute) {
      const bool browsable =
          attribute->IsAKindOf("VYNLQBrowserFeatureType") || attribute->IsAKindOf("VYNLQBrowserFeatureTypeReference");
      updateDescription(attribute);
      button(BrowseType)->SetSensitivity(browsable ? VYNDlgEnable : VYNDlgDisable);
    }
  }
  UpdateHelp();
  if (_recordHistory) AppendState();
}

// --- History -----------------------------------------------------------------------------------

void VYNLQBrowserDlg::AppendState() {
  int row = 0;
  list(DicoList)->GetSelect(&row, 1);
  VYNUnicodeString dictionary;
  list(DicoList)->GetLine(dictionary, row);
  AppendStateWithContext(dictionary, VYNLQBrowserSelectorLines::SelectedText(list(SectionList)),
                         VYNLQBrowserSelectorLines::SelectedText(list(SubSectionList)));
}

void VYNLQBrowserDlg::AppendStateWithContext(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                                             const VYNUnicodeString& iSubSection) {
  VYNLQBrowserHistory::Append(_history, _historyPosition, iDictionary, iSection, iSubSection);
  if (VYNDlgPushButton* forward = button(Forward)) forward->SetSensitivity(VYNDlgDisable);
  if (_historyPosition > 1) {
    if (VYNDlgPushButton* back = button(Back)) back->SetSensitivity(VYNDlgEnable);
  }
}

void VYNLQBrowserDlg::GetHistoryEntry(int iPosition, VYNUnicodeString& oDictionary, VYNUnicodeString& oSection,
                                      VYNUnicodeString& oSubSection) const {
  VYNLQBrowserHistory::Entry(_history, iPosition, oDictionary, oSection, oSubSection);
}

void VYNLQBrowserDlg::onBackNotification(VYNCommand*, VYNNotification*, void*) {
  _historyPosition -= 1;
  _recordHistory = false;
  button(BrowseSuperType)->SetSensitivity(VYNDlgDisable);
  VYNUnicodeString dictionary, section, subSection;
  GetHistoryEntry(_historyPosition, dictionary, section, subSection);
  ShowState(dictionary, section, subSection);
  if (_historyPosition <= 1) button(Back)->SetSensitivity(VYNDlgDisable);
  if (_historyPosition < _history.Size()) button(Forward)->SetSensitivity(VYNDlgEnable);
  _recordHistory = true;
}

void VYNLQBrowserDlg::onForwardNotification(VYNCommand*, VYNNotification*, void*) {
  button(BrowseSuperType)->SetSensitivity(VYNDlgDisable);
  _historyPosition += 1;
  _recordHistory = false;
  VYNUnicodeString dictionary, section, subSection;
  GetHistoryEntry(_historyPosition, dictionary, section, subSection);
  ShowState(dictionary, section, subSection);
  if (_historyPosition >= _history.Size()) button(Forward)->SetSensitivity(VYNDlgDisable);
  if (_historyPosition > 1) button(Back)->SetSensitivity(VYNDlgEnable);
  _recordHistory = true;
}

void VYNLQBrowserDlg::selectDictionaryLine(const VYNUnicodeString& iDisplayName) {
  VYNDlgSelectorList* dicoList = list(DicoList);
  // A dictionary registered after the list was filled (made on demand while loading) gets
  // its line first, at its sorted place.
  if (!VYNLQBrowserSelectorLines::Holds(*dicoList, iDisplayName)) setSortedLineForSelector(iDisplayName, dicoList);
  VYNUnicodeString line = iDisplayName;
  dicoList->SetSelect(&line, 1, 0);
}

void VYNLQBrowserDlg::ShowState(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                                const VYNUnicodeString& iSubSection) {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  const VYNILQBrowserDescription_var description(_description);
  if (!iDictionary.IsEmpty()) {
    selectDictionaryLine(iDictionary);
    list(SectionList)->ClearLine();
    list(SubSectionList)->ClearLine();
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
  list(SubSectionList)->ClearLine();
  button(BrowseType)->SetSensitivity(VYNDlgDisable);
  updateDescription(type);
  if (!!type && type->IsAKindOf("VYNLQBrowserFeatureType")) {
    refillAttributes(VYNLQBrowserFeatureType_var(type));
    UpdateSubSectionList(iSubSection);
  }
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
    const bool signature = entry->IsAKindOf("VYNLQBrowserSimpleType") &&
                           SUCCEEDED(static_cast<VYNLQBrowserSimpleType*>(entry)->getValueType(valueType)) &&
                           valueType == VYNLQBrowserSimpleType::Described;
    // The kind of the entry decides the caption, whatever the catalog's texts.
    if (signature) {
      caption = catalogMessage(catalog, "commentName1.labelSignature");
    } else if (entry->IsAKindOf("VYNLQBrowserType")) {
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

void VYNLQBrowserDlg::UpdateHelp() {
  VYNDlgSelectorList* dicoList = list(DicoList);
  VYNDlgSelectorList* sectionList = list(SectionList);
  VYNDlgSelectorList* subSectionList = list(SubSectionList);
  if (dicoList == nullptr || sectionList == nullptr || subSectionList == nullptr) return;
  int index = -1;
  dicoList->GetSelect(&index, 1);
  if (index < 0) return;
  VYNUnicodeString dictionaryText, sectionText, subSectionText;
  dicoList->GetLine(dictionaryText, index);
  sectionList->GetSelect(&index, 1);
  sectionList->GetLine(sectionText, index);
  int subIndex = 0;
  const int subCount = subSectionList->GetSelect(&subIndex, 1);
  subSectionList->GetLine(subSectionText, subIndex);

  VYNUnicodeString packageRefName, attributeRefName;
  if (VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory()) {
    auto dictionary = VYNLQBrowserDictionnary_var::Adopt(
        factory->getVYNLQBrowserDictionnary(VYNILQBrowserDescription_var(_description), dictionaryText, ""));
    if (VYNLQBrowserDictionnary* selected = dictionary) {
      VYNLQBrowserCompositeType_var entry;
      selected->getTypeForKey(entry, sectionText);
      if (!!entry) {
        entry->GetRefName(packageRefName);
        if (subCount != 0 && entry->IsAKindOf("VYNLQBrowserFeatureType")) {
          VYNLQBrowserCompositeType_var attribute;
          VYNLQBrowserFeatureType_var(entry)->getAttributeTypeForKey(attribute, subSectionText);
          if (!!attribute) attribute->GetRefName(attributeRefName);
        }
      }
    }
  }

  VYNUnicodeString catalogName = spacesToUnderscores(packageRefName);
  if (catalogName.SearchSubString("VYNPackage", 0, 1) < 0) catalogName.Insert(0, "VYNPackage");
  VYNUnicodeString helpId;
  VYNRscCatalog catalog;
  if (catalog.LoadRscCatalog(catalogName.ConvertToChar())) {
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
  if (helpId.IsEmpty()) helpId = "nodoc";

  VYNCommand* active = VYNCommandSelector::GetDefaultCommandSelectorInstance()->GetActivatedCommand();
  if (active == nullptr) return;
  VYNICCHelp_var help = active;
  if (!!help) help->SetHelpId(helpId);
}

void VYNLQBrowserDlg::StoreHelp() {
  _savedHelp = "";
  VYNCommand* active = VYNCommandSelector::GetDefaultCommandSelectorInstance()->GetActivatedCommand();
  if (active == nullptr) return;
  VYNICCHelp_var help = active;
  if (!!help) _savedHelp = help->GetHelpId();
}

void VYNLQBrowserDlg::RestoreHelp() {
  VYNCommand* active = VYNCommandSelector::GetDefaultCommandSelectorInstance()->GetActivatedCommand();
  if (active == nullptr) return;
  VYNICCHelp_var help = active;
  if (!!help) help->SetHelpId(_savedHelp);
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
  for (auto& [displayKey, object] : VYNLQBrowserSelectorLines::Entries(dictionaries)) {
    VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(object.Get());
    if (dictionary == nullptr || dictionary->isLoaded() == 0) continue;
    VYNUnicodeString displayName;
    dictionary->GetTypeName(displayName);
    const VYNHashDicVYNLQBrowserCompositeType* types = nullptr;
    dictionary->getTypes(types);
    for (auto& [key, listed] : VYNLQBrowserSelectorLines::Entries(types)) {
      VYNLQBrowserCompositeType_var entry;
      dictionary->getTypeForKey(entry, key);
      VYNUnicodeString pastable;
      if (!!entry) entry->getPastableText(pastable);
      // An entry without pastable text (a type, a function) is found by its key.
      const VYNUnicodeString& matched = pastable.IsEmpty() ? key : pastable;
      if (beginsWith(matched, iKeyword)) collect(displayName, key, "");
      if (!entry || !entry->IsAKindOf("VYNLQBrowserFeatureType")) continue;
      VYNLQBrowserFeatureType* featureType = VYNLQBrowserFeatureType_var(entry);
      if (featureType->isLoaded() == 0) continue;
      VYNHashDicVYNLQBrowserCompositeType* attributes = nullptr;
      featureType->getAttributes(attributes, 0);
      for (auto& [attributeKey, attribute] : VYNLQBrowserSelectorLines::Entries(attributes)) {
        if (beginsWith(attributeKey, iKeyword)) collect(displayName, key, attributeKey);
        attribute->Release();
      }
      delete attributes;
    }
  }
  if (matches.empty()) return;
  VYNUnicodeString dictionary, section, subSection;
  matches.front()->getState(dictionary, section, subSection);
  AppendStateWithContext(dictionary, section, subSection);
  _historyPosition -= 1;
  onForwardNotification(nullptr, nullptr, nullptr);
}

void VYNLQBrowserDlg::showEntryOf(const VYNUnicodeString& iDictionaryName, const VYNUnicodeString& iEntryName) {
  selectDictionaryLine(iDictionaryName);
  // The switch of dictionary selects its first section on the way; only the target is a
  // history entry.
  const bool recording = _recordHistory;
  _recordHistory = false;
  onDictionnaryNotification(nullptr, nullptr, nullptr);
  _recordHistory = recording;
  VYNUnicodeString line = iEntryName;
  list(SectionList)->SetSelect(&line, 1, 1);
}

void VYNLQBrowserDlg::onBrowseTypeNotification(VYNCommand*, VYNNotification*, void*) {
  if (_attributes == nullptr) return;
  const VYNUnicodeString subSection = VYNLQBrowserSelectorLines::SelectedText(list(SubSectionList));
  VYNUnicodeString typeName;
  if (VYNLQBrowserCompositeType* attribute = _attributes->Locate(subSection)) attribute->GetTypeName(typeName);
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) VYNFatalError("AssertionFailed:factory", kSource, __LINE__);
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  factory->getDictionnaries(dictionaries);
  if (dictionaries == nullptr) return;
  for (auto& [displayKey, object] : VYNLQBrowserSelectorLines::Entries(dictionaries)) {
    VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(object.Get());
    if (dictionary == nullptr || dictionary->isLoaded() == 0) continue;
    VYNLQBrowserCompositeType_var entry;
    dictionary->getTypeForKey(entry, typeName);
    if (!entry || !entry->IsAKindOf("VYNLQBrowserFeatureType")) continue;
    VYNUnicodeString internalName;
    dictionary->getInternalName(internalName);
    if (internalName == "Functions") continue;
    VYNUnicodeString displayName;
    dictionary->GetTypeName(displayName);
    showEntryOf(displayName, typeName);
    return;
  }
}

void VYNLQBrowserDlg::onBrowseSuperTypeNotification(VYNCommand*, VYNNotification*, void*) {
  const VYNUnicodeString section = VYNLQBrowserSelectorLines::SelectedText(list(SectionList));
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(getSelectedDictionnary());
  VYNLQBrowserDictionnary* selected = dictionary;
  if (selected == nullptr) return;
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) VYNFatalError("AssertionFailed:factory", kSource, __LINE__);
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
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  factory->getDictionnaries(dictionaries);
  if (dictionaries == nullptr) return;
  for (auto& [displayKey, object] : VYNLQBrowserSelectorLines::Entries(dictionaries)) {
    VYNLQBrowserDictionnary* candidate = VYNLQBrowserDictionnary_var(object.Get());
    if (candidate == nullptr || candidate->isLoaded() == 0) continue;
    VYNLQBrowserCompositeType_var found;
    candidate->getTypeForKey(found, baseName);
    if (!found) continue;
    VYNUnicodeString displayName;
    candidate->GetTypeName(displayName);
    showEntryOf(displayName, baseName);
    return;
  }
}

void VYNLQBrowserDlg::onInheritedAttrsNotification(VYNCommand*, VYNNotification*, void*) {
  _showInheritedAttributes = !_showInheritedAttributes;
  _recordHistory = false;
  onSectionListNotification(nullptr, nullptr, nullptr);
  _recordHistory = true;
}

void VYNLQBrowserDlg::onInsertDefinitionNotification(VYNCommand*, VYNNotification*, void*) {
  const VYNUnicodeString subSection = VYNLQBrowserSelectorLines::SelectedText(list(SubSectionList));
  const VYNUnicodeString section = VYNLQBrowserSelectorLines::SelectedText(list(SectionList));
  VYNLQBrowserCompositeType_var entry;
  {
    auto dictionary = VYNLQBrowserDictionnary_var::Adopt(getSelectedDictionnary());
    if (VYNLQBrowserDictionnary* selected = dictionary) selected->getTypeForKey(entry, section);
  }
  VYNUnicodeString text;
  if (subSection.IsEmpty()) {
    if (!!entry) entry->getPastableText(text);
    if (text.IsEmpty()) text = section;
  } else {
    text = subSection;
    VYNLQBrowserCompositeType_var attribute;
    if (!!entry && entry->IsAKindOf("VYNLQBrowserFeatureType"))
      VYNLQBrowserFeatureType_var(entry)->getAttributeTypeForKey(attribute, subSection);
    if (!!attribute && attribute->IsAKindOf("VYNLQBrowserSimpleType")) {
      auto* simpleType = static_cast<VYNLQBrowserSimpleType*>(attribute.Get());
      VYNLQBrowserSimpleType::VYNValueType valueType = VYNLQBrowserSimpleType::Boolean;
      simpleType->getValueType(valueType);
      switch (valueType) {
        case VYNLQBrowserSimpleType::Described: {
          VYNUnicodeString pastable;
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
          if (_prefixAttributesWithDot) text.Insert(0, ".");
          break;
        default:
          VYNFatalError("AssertionFailed:0", kSource, __LINE__);
      }
    }
  }

  VYNLQEditorDlg* editor = _insertionEditor;
  if (editor == nullptr || editor->GetSensitivity() != VYNDlgEnable) return;
  int start = 0, end = 0;
  editor->GetSelection(start, end);
  if (start > end) std::swap(start, end);
  VYNUnicodeString result = editor->GetText();
  const int length = result.GetLengthInChar();
  if (end > 0 && start != end && end <= length) {
    result.ReplaceSubString(start, end - start, text);
  } else {
    start = std::min(start, length);
    result.Insert(start, text);
  }
  editor->ReplaceTextAsEdit(result);
  const int caret = std::min(start + text.GetLengthInChar(), result.GetLengthInChar());
  editor->SetSelection(caret, caret);
}

// --- Editor link and closing ----------------------------------------------------------------------

void VYNLQBrowserDlg::detachEditor() {
  if (_insertionEditor == nullptr) return;
  RemoveCallbacksOn(_insertionEditor, VYNLQEditorDlg::EditorModify());
  RemoveCallbacksOn(_insertionEditor, VYNLQEditorDlg::SelectionChange());
  VYNLQEditorDlg* editor = std::exchange(_insertionEditor, nullptr);
  editor->SetBrowser(nullptr, 1);
}

void VYNLQBrowserDlg::SetInsertionEditor(VYNLQEditorDlg* iEditor) {
  if (_insertionEditor != nullptr && _insertionEditor != iEditor) detachEditor();
  if (iEditor == nullptr) {
    if (VYNDlgPushButton* insert = button(InsertDefinition)) insert->SetSensitivity(VYNDlgDisable);
    _insertionEditor = nullptr;
    return;
  }
  if (VYNDlgPushButton* insert = button(InsertDefinition)) insert->SetSensitivity(VYNDlgEnable);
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

void VYNLQBrowserDlg::onCloseNotification(VYNCommand*, VYNNotification*, void*) {
  auto* closed = new VYNLQBrowserDlgClosedNotification;
  SendNotification(GetFather(), closed);
  closed->Release();
  RequestDelayedDestruction();
}
