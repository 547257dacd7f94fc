/*
 * Drives the linked dictionary, section and subsection lists of a browser, its four browse buttons
 * and its back/forward history. A dictionary fills the section list, and a section that is a
 * feature type refills the attribute table from which BrowseType later takes its target. Browsing
 * and history both work by replaying selections on these lists, so they switch recordHistory off
 * while intermediate selections happen. Rules flags and optional hooks let the owner vary single
 * steps without changing that flow.
 */
#include "VYNLQBrowserNavigator.h"

#include "VYNDialog.h"
#include "VYNFatalError.h"
#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserFeatureTypeReference.h"
#include "VYNLQBrowserHistory.h"
#include "VYNLQBrowserSelectorLines.h"
#include "VYNLQBrowserTypeFactory.h"

namespace {

// Null answers false, so a true answer also allows the entry to be used as a feature type without
// another null check.
bool isFeatureType(const VYNLQBrowserCompositeType_var& iType) {
  return !!iType && iType->IsAKindOf(VYNLQBrowserFeatureType::ClassName()) != 0;
}

// Hooks are optional, and calling an empty std::function would throw std::bad_function_call.
void run(const std::function<void()>& iHook) {
  if (iHook) iHook();
}

}  // namespace

VYNLQBrowserNavigator::VYNLQBrowserNavigator(const Rules& iRules, const State& iState, Hooks iHooks)
    : _rules(iRules), _state(iState), _hooks(std::move(iHooks)) {}

// Answers the control it was given, so that creating and placing can be one expression, as in
// MakeButtonRow.
VYNDialog* VYNLQBrowserNavigator::Place(VYNDialog* iControl, int iRow, int iColumn, int iColumns, int iRows,
                                        int iJustification) {
  iControl->SetGridConstraints(iRow, iColumn, iColumns, iRows, iJustification);
  return iControl;
}

// Assigns only the four buttons in the answer; the lists are for the caller to fill in. The frame
// that holds the buttons goes out through oFrame.
VYNLQBrowserNavigator::Controls VYNLQBrowserNavigator::MakeButtonRow(VYNDialog* iParent, VYNDialog*& oFrame) {
  auto* frame040 = new VYNDlgFrame(iParent, "Frame040", 0x80001);
  oFrame = Place(frame040, 0, 0, 3, 1, 30);
  auto button = [frame040](const char* iName, int iColumn) {
    return static_cast<VYNDlgPushButton*>(
        Place(new VYNDlgPushButton(frame040, iName, 0), 0, iColumn, 1, 1, 0));
  };
  Controls made;
  made.back = button("back", 0);
  made.forward = button("forward", 1);
  made.browseType = button("browseType", 2);
  made.browseSuperType = button("browseSuperType", 3);
  return made;
}

// A null button is passed over, here and in enable, so the handlers need not check which buttons
// exist.
void VYNLQBrowserNavigator::disable(VYNDlgPushButton* iButton) {
  if (iButton != nullptr) iButton->SetSensitivity(VYNDlgDisable);
}

void VYNLQBrowserNavigator::enable(VYNDlgPushButton* iButton) {
  if (iButton != nullptr) iButton->SetSensitivity(VYNDlgEnable);
}

// --- Lists ------------------------------------------------------------------------------------

void VYNLQBrowserNavigator::InsertLine(const VYNUnicodeString& iLine, VYNDlgSelectorList* iList) const {
  // The source name and line reported come from the rules, so the message carries the position the
  // owner supplied.
  if (iList == nullptr) VYNFatalError("AssertionFailed:iSelector", _rules.fatal.source, _rules.fatal.selectorLine);
  VYNLQBrowserSelectorLines::InsertSorted(*iList, iLine);
  run(_hooks.lineInserted);
}

// Adds to whatever the list already holds, as nothing is cleared here. Without a factory the list
// stays as it is, while SelectedDictionary treats the same case as fatal.
void VYNLQBrowserNavigator::FillDictionaryList() const {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) return;
  for (const VYNUnicodeString& name : VYNLQBrowserSelectorLines::DictionaryNames(*factory))
    InsertLine(name, _controls.dicoList);
}

// The answer may be null and otherwise carries a reference that the caller has to take over; both
// callers do so with Adopt.
VYNLQBrowserDictionnary* VYNLQBrowserNavigator::SelectedDictionary() const {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr)
    VYNFatalError("AssertionFailed:factory", _rules.fatal.source, _rules.fatal.selectedDictionaryLine);
  return VYNLQBrowserSelectorLines::LineDictionary(*_controls.dicoList, _state.description, *factory);
}

// True means only that a dictionary was found. The result of getTypeForKey is not passed on, so
// oEntry can still be null and callers have to test it.
bool VYNLQBrowserNavigator::SelectedEntry(VYNLQBrowserCompositeType_var& oEntry) const {
  const VYNUnicodeString section = VYNLQBrowserSelectorLines::SelectedText(_controls.sectionList);
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(SelectedDictionary());
  VYNLQBrowserDictionnary* selected = dictionary;
  if (selected == nullptr) return false;
  selected->getTypeForKey(oEntry, section);
  return true;
}

// The buttons are disabled after the selection, so all four start out off even if a handler run by
// the selection enabled one.
void VYNLQBrowserNavigator::ShowFirstDictionary() const {
  int first = 0;
  _controls.dicoList->SetSelect(&first, 1, 1);
  for (VYNDlgPushButton* button : {_controls.browseType, _controls.browseSuperType, _controls.back, _controls.forward})
    disable(button);
}

// The subsection list may be absent, but the section list is required.
void VYNLQBrowserNavigator::ClearEntryLists() const {
  _controls.sectionList->ClearLine();
  if (_controls.subSectionList != nullptr) _controls.subSectionList->ClearLine();
}

// --- Selection handlers -------------------------------------------------------------------------

void VYNLQBrowserNavigator::ShowSelectedDictionary() const {
  // Clearing comes before the lookup, so a line without a dictionary shows empty lists instead of
  // the previous dictionary's entries.
  ClearEntryLists();
  auto dictionary = VYNLQBrowserDictionnary_var::Adopt(SelectedDictionary());
  VYNLQBrowserDictionnary* selected = dictionary;
  if (selected == nullptr) return;
  for (const VYNUnicodeString& key : VYNLQBrowserSelectorLines::ShownKeys(*selected))
    InsertLine(key, _controls.sectionList);
  // Runs once, when all keys are in and before the first is selected; lineInserted has by then run
  // for each line.
  run(_hooks.sectionsFilled);
  int first = 0;
  _controls.sectionList->SetSelect(&first, 1, 1);
}

// Shared by section selection and history. They differ when the entry is null: ShowState passes
// true, so describe is still called with the null entry, while ShowSelectedSection passes false
// and the description is left alone.
void VYNLQBrowserNavigator::showEntry(const VYNLQBrowserCompositeType_var& iEntry,
                                      const VYNUnicodeString& iSubSection, bool iDescribeMissing) {
  if (_controls.subSectionList != nullptr) _controls.subSectionList->ClearLine();
  // No subsection is chosen yet for the new entry, so there is no attribute type to browse to.
  disable(_controls.browseType);
  if ((!!iEntry || iDescribeMissing) && _hooks.describe) _hooks.describe(iEntry);
  if (!isFeatureType(iEntry)) return;
  // The table is refilled before the subSections hook runs, so the hook finds the new entry's
  // attributes in it.
  refillAttributes(*VYNLQBrowserFeatureType_var(iEntry));
  if (_hooks.subSections) _hooks.subSections(iSubSection);
}

bool VYNLQBrowserNavigator::ShowSelectedSection() {
  VYNLQBrowserCompositeType_var entry;
  if (!SelectedEntry(entry)) return false;
  showEntry(entry, "", false);
  return true;
}

bool VYNLQBrowserNavigator::ShowSelectedSubSection() const {
  VYNLQBrowserCompositeType_var entry;
  if (!SelectedEntry(entry)) return false;
  // Described first, so that the entry's own description stands when no attribute matches the
  // selected line.
  if (_hooks.describe) _hooks.describe(entry);
  if (!isFeatureType(entry)) return true;
  VYNLQBrowserCompositeType_var attribute;
  VYNLQBrowserFeatureType_var(entry)->getAttributeTypeForKey(
      attribute, VYNLQBrowserSelectorLines::SelectedText(_controls.subSectionList));
  if (!attribute) return true;
  // A feature type always qualifies; a reference to one does so only under browseToReferences.
  const bool browsable =
      isFeatureType(attribute) ||
      (_rules.browseToReferences && attribute->IsAKindOf(VYNLQBrowserFeatureTypeReference::ClassName()) != 0);
  // The attribute's description replaces the entry's before the button follows it.
  if (_hooks.describe) _hooks.describe(attribute);
  if (browsable) {
    enable(_controls.browseType);
  } else {
    disable(_controls.browseType);
  }
  return true;
}

// The selection handlers above do not record anything themselves. This does nothing while
// recordHistory is off, as during Back, Forward and the dictionary switch in showEntryOf.
void VYNLQBrowserNavigator::RecordShown() {
  if (_state.recordHistory) AppendState();
}

// Considers feature types only; browseToReferences plays no part here, unlike in
// ShowSelectedSubSection.
void VYNLQBrowserNavigator::AllowBrowseTo(const VYNLQBrowserCompositeType_var& iAttribute) const {
  if (isFeatureType(iAttribute)) {
    enable(_controls.browseType);
  } else {
    disable(_controls.browseType);
  }
}

// getAttributes took a reference on each value it stored, so the values are released before the
// table goes. The null pointer makes a second call harmless and lets getAttributes allocate a new
// table.
void VYNLQBrowserNavigator::ReleaseAttributes() {
  if (_state.attributes == nullptr) return;
  VYNLQBrowserSelectorLines::ReleaseValues(*_state.attributes);
  delete _state.attributes;
  _state.attributes = nullptr;
}

// With deleteAttributeTable a new table is made for each feature type; otherwise an existing table
// object is kept and reused, so pointers to it stay valid.
void VYNLQBrowserNavigator::refillAttributes(VYNLQBrowserFeatureType& ioFeatureType) {
  if (_rules.deleteAttributeTable) {
    ReleaseAttributes();
  } else if (_state.attributes != nullptr) {
    VYNLQBrowserSelectorLines::ReleaseValues(*_state.attributes);
  }
  // Inherited attributes need both the rule and the current setting. If the type has A and its
  // base has A and B, the result is the type's A plus the base's B; without inheritance it is A
  // alone.
  ioFeatureType.getAttributes(_state.attributes, _rules.inheritedAttributes && _state.showInherited ? 1 : 0);
  VYNLQBrowserFeatureType_var base;
  ioFeatureType.getBaseType(base);
  if (!base) {
    disable(_controls.browseSuperType);
  } else {
    enable(_controls.browseSuperType);
  }
}

// --- History ------------------------------------------------------------------------------------

void VYNLQBrowserNavigator::AppendState() {
  // The state is recorded as texts, not row numbers, so a dictionary line inserted later at its
  // sorted place does not shift older history entries.
  int row = 0;
  _controls.dicoList->GetSelect(&row, 1);
  VYNUnicodeString dictionary;
  _controls.dicoList->GetLine(dictionary, row);
  AppendStateWithContext(dictionary, VYNLQBrowserSelectorLines::SelectedText(_controls.sectionList),
                         VYNLQBrowserSelectorLines::SelectedText(_controls.subSectionList));
}

void VYNLQBrowserNavigator::AppendStateWithContext(const VYNUnicodeString& iDictionary,
                                                   const VYNUnicodeString& iSection,
                                                   const VYNUnicodeString& iSubSection) {
  VYNLQBrowserHistory::Append(_state.history, _state.historyPosition, iDictionary, iSection, iSubSection);
  // The last entry is now the shown one, so nothing lies ahead. Back needs an earlier entry and is
  // therefore enabled only from position 2 on.
  disable(_controls.forward);
  if (_state.historyPosition > 1) enable(_controls.back);
}

void VYNLQBrowserNavigator::step(int iBy) {
  _state.historyPosition += iBy;
  // Recording must be off before ShowState changes the selections: an append at this point would
  // cut off the entries ahead. It stays off on return, and Back and Forward turn it on again as
  // their last step.
  _state.recordHistory = false;
  VYNUnicodeString dictionary, section, subSection;
  VYNLQBrowserHistory::Entry(_state.history, _state.historyPosition, dictionary, section, subSection);
  ShowState(dictionary, section, subSection);
  run(_hooks.restored);
}

void VYNLQBrowserNavigator::Back() {
  // Disabled up front because refillAttributes, which sets this button, is reached only if the
  // restored entry is a feature type.
  disable(_controls.browseSuperType);
  step(-1);
  if (_state.historyPosition <= 1) disable(_controls.back);
  // From position 2 of 3, Back reaches 1: back goes off, and forward comes on since 1 is less than
  // 3.
  if (_state.historyPosition < _state.history.Size()) enable(_controls.forward);
  _state.recordHistory = true;
}

void VYNLQBrowserNavigator::Forward() {
  disable(_controls.browseSuperType);
  step(+1);
  // From position 2 of 3, Forward reaches 3, the last entry: forward goes off and back comes on.
  if (_state.historyPosition >= _state.history.Size()) disable(_controls.forward);
  if (_state.historyPosition > 1) enable(_controls.back);
  _state.recordHistory = true;
}

void VYNLQBrowserNavigator::selectDictionaryLine(const VYNUnicodeString& iDisplayName) const {
  VYNDlgSelectorList* dicoList = _controls.dicoList;
  // A dictionary registered after the list was filled (made on demand while loading another)
  // gets its line first, at its sorted place.
  if (!VYNLQBrowserSelectorLines::Holds(*dicoList, iDisplayName)) InsertLine(iDisplayName, dicoList);
  VYNUnicodeString line = iDisplayName;
  dicoList->SetSelect(&line, 1, 0);
}

void VYNLQBrowserNavigator::ShowState(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                                      const VYNUnicodeString& iSubSection) {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  const VYNILQBrowserDescription_var description(_state.description);
  // Looks the dictionary up anew for each use and adopts the result, so the reference is given
  // back when the using scope ends.
  auto recorded = [&] {
    return VYNLQBrowserDictionnary_var::Adopt(
        factory != nullptr ? factory->getVYNLQBrowserDictionnary(description, iDictionary, "") : nullptr);
  };
  if (!iDictionary.IsEmpty()) {
    selectDictionaryLine(iDictionary);
    ClearEntryLists();
    if (VYNLQBrowserDictionnary_var shown = recorded(); !!shown) {
      for (const VYNUnicodeString& key : VYNLQBrowserSelectorLines::ShownKeys(*shown))
        InsertLine(key, _controls.sectionList);
      int first = 0;
      _controls.sectionList->SetSelect(&first, 1, 0);
    }
  }
  // A state without a section ends here, with the first section line selected if its dictionary
  // was found.
  if (iSection.IsEmpty()) return;
  VYNUnicodeString section = iSection;
  _controls.sectionList->SetSelect(&section, 1, 0);
  VYNLQBrowserCompositeType_var entry;
  {
    // The inner scope gives up the dictionary before showEntry runs the hooks; only the entry is
    // still held.
    VYNLQBrowserDictionnary_var shown = recorded();
    if (!shown) return;
    shown->getTypeForKey(entry, iSection);
  }
  showEntry(entry, iSubSection, true);
}

// --- Browsing -----------------------------------------------------------------------------------

void VYNLQBrowserNavigator::VisitDictionaries(bool iLoadedOnly,
                                              const std::function<bool(VYNLQBrowserDictionnary&)>& iVisit) {
  VYNLQBrowserTypeFactory* factory = VYNLQBrowserTypeFactory::getFactory();
  if (factory == nullptr) return;
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  factory->getDictionnaries(dictionaries);
  for (auto& [key, object] : VYNLQBrowserSelectorLines::Entries(dictionaries)) {
    VYNLQBrowserDictionnary* dictionary = VYNLQBrowserDictionnary_var(object.Get());
    if (dictionary == nullptr || (iLoadedOnly && dictionary->isLoaded() == 0)) continue;
    // True from the visitor ends the walk, so browseTo acts on the first dictionary that qualifies
    // and passes over later ones holding the same name.
    if (iVisit(*dictionary)) return;
  }
}

// The dictionaryHandler hook has to fill the section list for the newly selected line, because the
// entry is then selected there by its text.
void VYNLQBrowserNavigator::showEntryOf(const VYNUnicodeString& iDictionaryName,
                                        const VYNUnicodeString& iEntryName) {
  selectDictionaryLine(iDictionaryName);
  // The switch of dictionary selects its first entry on the way; only the entry browsed to is
  // a history entry.
  const bool recording = _state.recordHistory;
  _state.recordHistory = false;
  run(_hooks.dictionaryHandler);
  // Restored before the final selection, so that this one can be recorded, and to its former
  // value, so that a browse begun with recording off stays unrecorded.
  _state.recordHistory = recording;
  VYNUnicodeString line = iEntryName;
  _controls.sectionList->SetSelect(&line, 1, 1);
}

void VYNLQBrowserNavigator::browseTo(const VYNUnicodeString& iTypeName, Browse iBrowse) {
  // The restriction applies to BrowseType only; BrowseSuperType accepts whatever entry bears the
  // name.
  const bool featureTypesOnly = iBrowse == Browse::Type && _rules.browseTypeToFeatureTypeOutsideFunctions;
  VisitDictionaries(!_rules.browseVisitsUnloaded, [&](VYNLQBrowserDictionnary& dictionary) {
    VYNLQBrowserCompositeType_var found;
    dictionary.getTypeForKey(found, iTypeName);
    if (!found) return false;
    VYNUnicodeString internalName;
    if (FAILED(dictionary.getInternalName(internalName)) && _rules.browseNeedsInternalName) return false;
    // If "Functions" holds the name too, that match is passed over and the walk goes on to a
    // dictionary where the name is a feature type.
    if (featureTypesOnly && (!isFeatureType(found) || internalName == "Functions")) return false;
    VYNUnicodeString displayName;
    dictionary.GetTypeName(displayName);
    // The dictionary list is keyed by display name; the internal name serves only for the tests
    // above.
    showEntryOf(displayName, iTypeName);
    return true;
  });
}

void VYNLQBrowserNavigator::BrowseType() {
  if (_rules.browseTypeNeedsAttributeTable && _state.attributes == nullptr) return;
  VYNUnicodeString typeName;
  if (_state.attributes != nullptr) {
    const VYNUnicodeString subSection = VYNLQBrowserSelectorLines::SelectedText(_controls.subSectionList);
    // The selected line is the attribute's key, while the name to browse to is that of the
    // attribute's type.
    if (VYNLQBrowserCompositeType* attribute = _state.attributes->Locate(subSection)) attribute->GetTypeName(typeName);
  }
  if (VYNLQBrowserTypeFactory::getFactory() == nullptr)
    VYNFatalError("AssertionFailed:factory", _rules.fatal.source, _rules.fatal.browseTypeLine);
  browseTo(typeName, Browse::Type);
}

// Starts from the selected section, not from the attribute table, and moves up one level per call.
// An entry that is no feature type or has no base type leaves the view unchanged.
void VYNLQBrowserNavigator::BrowseSuperType() {
  VYNLQBrowserCompositeType_var entry;
  if (!SelectedEntry(entry)) return;
  if (VYNLQBrowserTypeFactory::getFactory() == nullptr)
    VYNFatalError("AssertionFailed:factory", _rules.fatal.source, _rules.fatal.browseSuperTypeLine);
  if (!isFeatureType(entry)) return;
  VYNLQBrowserFeatureType_var base;
  VYNLQBrowserFeatureType_var(entry)->getBaseType(base);
  VYNLQBrowserFeatureType* baseType = base;
  if (baseType == nullptr) return;
  VYNUnicodeString baseName;
  baseType->GetTypeName(baseName);
  browseTo(baseName, Browse::SuperType);
}
