/*
 * Builds a three-column picker and keeps its lists, buttons and backing vectors in step. Build
 * makes the controls, connects their notifications and has listTypes read the dictionary once into
 * _types and _methods. Each change of type goes through showSelectedType, which refills the two
 * member lists from the type's super type chain, and ends in updateButtons. The selection itself
 * is stored nowhere else: the getters ask the list for its row and use it as an index, so a list
 * line and its vector entry must be added and removed together. The choice handlers only notify
 * the father, which then reads the choice through the getters.
 */
#include "VYNLqeTypeWizard.h"

#include <algorithm>
#include <set>
#include <utility>

#include "VYNITypeDictionary.h"
#include "VYNListTypes.h"

VYN_IMPLEMENT_CLASS_IN(VYNLqeTypeChosenNotification, VYNNotification, "VYNNotification", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNLqeAttributeChosenNotification, VYNNotification, "VYNNotification", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNLqeMethodChosenNotification, VYNNotification, "VYNNotification", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNLqeTypeWizard, VYNDlgDialog, "VYNDlgDialog", "Host")

VYNLqeTypeChosenNotification::VYNLqeTypeChosenNotification() = default;
VYNLqeTypeChosenNotification::~VYNLqeTypeChosenNotification() = default;
VYNLqeAttributeChosenNotification::VYNLqeAttributeChosenNotification() = default;
VYNLqeAttributeChosenNotification::~VYNLqeAttributeChosenNotification() = default;
VYNLqeMethodChosenNotification::VYNLqeMethodChosenNotification() = default;
VYNLqeMethodChosenNotification::~VYNLqeMethodChosenNotification() = default;

namespace {

// A null type gives an empty name.
VYNUnicodeString nameOf(const VYNIType_var& type) {
  VYNUnicodeString name;
  if (!!type) type->GetName(name);
  return name;
}

// Types are compared by the object behind the handle, not by the handle or the name. Two null
// types compare equal, so a caller for which that matters tests for null first.
const VYNBaseUnknown* identity(const VYNIType_var& type) { return !type ? nullptr : type.Get()->GetImpl(0); }

/// `type` and its super types, nearest first, each once (a chain may loop back).
std::vector<VYNIType_var> superTypeChain(const VYNIType_var& type) {
  std::vector<VYNIType_var> chain;
  std::set<const VYNBaseUnknown*> seen;
  // The insertion fails for a type already seen, which ends the walk: A with super type B, whose
  // super type is A again, gives A, B. A null type gives an empty chain.
  for (VYNIType_var current = type; !!current && seen.insert(identity(current)).second;) {
    chain.push_back(current);
    current = VYNIType_var::Adopt(current->GetSuperType());
  }
  return chain;
}

// The null test comes first because the other tests use the signature. At least one argument is
// required since the first one is the object that objectTypeOf reads.
bool isListedMethod(const VYNIPymSignature_var& signature) {
  return !!signature && signature->Kind() == VYNPymSignatureKind::Method &&
         (signature->Flags() & VYNPymSignatureListedFlags) != 0 &&
         signature->Availability() != 0 && !signature->Name().IsEmpty() && signature->ArgumentCount() >= 1;
}

// Null when the arguments cannot be read or the first has no type; listTypes then leaves the
// method out.
VYNIType_var objectTypeOf(const VYNIPymSignature_var& signature) {
  VYNListValVYNBaseUnknown_var arguments;
  if (FAILED(signature->Arguments(arguments)) || arguments.Size() < 1) return {};
  // This list counts from 1, so index 1 is the first argument; the size test above guards it.
  VYNIPymArg_var first = arguments[1].Get();
  if (!first) return {};
  return first->Type();
}

// Gives -1 for a list not yet made as well as for one without a selection, so the getters can be
// called before Build.
int selectedRow(const VYNDlgSelectorList* list) {
  int row = -1;
  if (list == nullptr || list->GetSelect(&row, 1) == 0) return -1;
  return row;
}

void setSelected(VYNDlgSelectorList* list, int row) {
  if (row < 0) {
    list->ClearSelect();
    return;
  }
  list->SetSelect(&row, 1, 0);
}

}  // namespace

VYNLqeTypeWizard::VYNLqeTypeWizard(VYNDlgWindow* parent) : VYNDlgDialog(parent, "VYNLqeTypeWizard", 0) {}

VYNLqeTypeWizard::~VYNLqeTypeWizard() {
  // Nothing is deleted here: the controls were created as children of the wizard, and the vectors
  // release their own handles.
  _typeList = _attributeList = _methodList = nullptr;
  _chooseType = _chooseAttribute = _chooseMethod = nullptr;
}

const char* VYNLqeTypeWizard::GetResourceFilename(int level) const {
  if (level <= 0) return "VYNLqeTypeWizard";
  // The wizard takes level 0 for itself, so the base class is asked one level lower: level 1 here
  // is level 0 of the dialog.
  return VYNDlgDialog::GetResourceFilename(level - 1);
}

void VYNLqeTypeWizard::Build() {
  // A non-null _typeList marks the wizard as built. Without this test a second call would add
  // another set of controls and append every type and method again.
  if (_typeList != nullptr) return;
  // Row 1 holds the lists and is the row made resizable; titles are in row 0, choice buttons in
  // row 2 and the close button in row 3.
  SetGridRowResizable(1);
  for (int column = 0; column < 3; ++column) SetGridColumnResizable(column);

  const char* const titles[] = {"typeTitle", "attributeTitle", "methodTitle"};
  for (int column = 0; column < 3; ++column)
    (new VYNDlgLabel(this, titles[column], 0))->SetGridConstraints(0, column, 1, 1, 30);

  _typeList = new VYNDlgSelectorList(this, "typeList", 0);
  _attributeList = new VYNDlgSelectorList(this, "attributeList", 0);
  _methodList = new VYNDlgSelectorList(this, "methodList", 0);
  _chooseType = new VYNDlgPushButton(this, "chooseType", 0);
  _chooseAttribute = new VYNDlgPushButton(this, "chooseAttribute", 0);
  _chooseMethod = new VYNDlgPushButton(this, "chooseMethod", 0);
  auto* close = new VYNDlgPushButton(this, "close", 0);
  // Pairs each list with its button; the index is also the grid column, so the order must match
  // that of the titles.
  VYNDialog* const columns[][2] = {
      {_typeList, _chooseType}, {_attributeList, _chooseAttribute}, {_methodList, _chooseMethod}};
  for (int column = 0; column < 3; ++column) {
    columns[column][0]->SetGridConstraints(1, column, 1, 1, 30);
    columns[column][1]->SetGridConstraints(2, column, 1, 1, 0);
  }
  close->SetGridConstraints(3, 2, 1, 1, 4);

  AddAnalyseNotificationCB(_typeList, _typeList->GetListSelectNotification(), &VYNLqeTypeWizard::onTypeSelect,
                           nullptr);
  // A list's activation shares the handler of the button below it, so both ways of choosing behave
  // alike.
  AddAnalyseNotificationCB(_typeList, _typeList->GetListActivateNotification(), &VYNLqeTypeWizard::onChooseType,
                           nullptr);
  // Attributes and methods share one selection handler, because selecting a member changes nothing
  // but which buttons are enabled.
  AddAnalyseNotificationCB(_attributeList, _attributeList->GetListSelectNotification(),
                           &VYNLqeTypeWizard::onMemberSelect, nullptr);
  AddAnalyseNotificationCB(_attributeList, _attributeList->GetListActivateNotification(),
                           &VYNLqeTypeWizard::onChooseAttribute, nullptr);
  AddAnalyseNotificationCB(_methodList, _methodList->GetListSelectNotification(), &VYNLqeTypeWizard::onMemberSelect,
                           nullptr);
  AddAnalyseNotificationCB(_methodList, _methodList->GetListActivateNotification(),
                           &VYNLqeTypeWizard::onChooseMethod, nullptr);
  AddAnalyseNotificationCB(_chooseType, _chooseType->GetPushBActivateNotification(), &VYNLqeTypeWizard::onChooseType,
                           nullptr);
  AddAnalyseNotificationCB(_chooseAttribute, _chooseAttribute->GetPushBActivateNotification(),
                           &VYNLqeTypeWizard::onChooseAttribute, nullptr);
  AddAnalyseNotificationCB(_chooseMethod, _chooseMethod->GetPushBActivateNotification(),
                           &VYNLqeTypeWizard::onChooseMethod, nullptr);
  AddAnalyseNotificationCB(close, close->GetPushBActivateNotification(), &VYNLqeTypeWizard::onClose, nullptr);

  // The lists must exist before they are filled, and the buttons take their first state from the
  // resulting selection.
  listTypes();
  updateButtons();
}

void VYNLqeTypeWizard::listTypes() {
  VYNITypeDictionary_var dictionary = VYNGlobalFunctions::GetTypeDictionary();
  if (!dictionary) return;
  VYNListValVYNUnicodeString packages;
  dictionary->ListPackages(packages);
  // Types of all packages are collected before any line is added, because the list is sorted
  // across packages. Methods go straight into _methods and keep package order.
  std::vector<std::pair<VYNUnicodeString, VYNIType_var>> types;
  for (const VYNUnicodeString& package : packages) {
    VYNListValVYNIType_var declared;
    dictionary->ListTypes(package, declared, VYNPymListFlagsNone);
    for (const VYNIType_var& type : declared) {
      if (!!type) types.emplace_back(nameOf(type), type);
    }
    VYNListValVYNBaseUnknown_var signatures;
    dictionary->ListMethods(package, signatures);
    for (const VYNBaseUnknown_var& object : signatures) {
      VYNIPymSignature_var signature = object.Get();
      if (!isListedMethod(signature)) continue;
      VYNIType_var objectType = objectTypeOf(signature);
      if (!!objectType) _methods.push_back({signature, objectType});
    }
  }
  // The sort is stable, so types of the same name stay in package order: if two packages both
  // declare "Part", both lines appear, the earlier package's first.
  std::stable_sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [name, type] : types) {
    // The line and the _types entry are added in the same step, so that row n of the list stays
    // _types[n].
    _typeList->SetLine(name, -1, VYNDlgListInsert);
    _types.push_back(std::move(type));
  }
}

VYNIType_var VYNLqeTypeWizard::GetSelectedType() const {
  const int row = selectedRow(_typeList);
  if (row < 0 || row >= static_cast<int>(_types.size())) return {};
  return _types[static_cast<std::size_t>(row)];
}

const VYNAttributeInfos* VYNLqeTypeWizard::GetSelectedAttribute() const {
  const int row = selectedRow(_attributeList);
  if (row < 0 || row >= static_cast<int>(_attributes.size())) return nullptr;
  // Points into _attributes, which showSelectedType clears and refills; a caller that needs the
  // attribute longer must copy it.
  return &_attributes[static_cast<std::size_t>(row)];
}

VYNIPymSignature_var VYNLqeTypeWizard::GetSelectedMethod() const {
  const int row = selectedRow(_methodList);
  if (row < 0 || row >= static_cast<int>(_shownMethods.size())) return {};
  // The row counts within the shown methods, not within _methods, which holds those of all types.
  return _shownMethods[static_cast<std::size_t>(row)];
}

void VYNLqeTypeWizard::OnStringSelection(const VYNUnicodeString& token) {
  if (_typeList == nullptr || token.IsEmpty()) return;
  const int row = _typeList->FindLine(token);
  if (row < 0 || row == selectedRow(_typeList)) return;
  selectType(row);
}

// Looks the type up by identity rather than by name, so that types of the same name from different
// packages are not confused.
void VYNLqeTypeWizard::OnObjectSelection(const VYNBaseUnknown_var& object) {
  VYNIType_var type = object.Get();
  if (!type || _typeList == nullptr) return;
  const VYNBaseUnknown* wanted = identity(type);
  for (std::size_t row = 0; row < _types.size(); ++row) {
    if (identity(_types[row]) != wanted) continue;
    if (static_cast<int>(row) != selectedRow(_typeList)) selectType(static_cast<int>(row));
    return;
  }
}

// Refreshes the member lists directly instead of relying on a select notification. Should one
// arrive as well, showSelectedType finds the type already shown and leaves the lists alone.
void VYNLqeTypeWizard::selectType(int row) {
  setSelected(_typeList, row);
  showSelectedType();
}

void VYNLqeTypeWizard::showSelectedType() {
  // Without a selection this is null and the early return is not taken: the chain is then empty,
  // and both member lists end up cleared.
  VYNIType_var type = GetSelectedType();
  // A select notification for the line already shown keeps the member selections.
  if (!!type && identity(type) == identity(_shownType)) {
    updateButtons();
    return;
  }
  _shownType = type;
  // Lists and vectors are emptied together; a leftover in either would shift the rows against the
  // entries.
  _attributeList->ClearLine();
  _methodList->ClearLine();
  _attributes.clear();
  _shownMethods.clear();

  const std::vector<VYNIType_var> chain = superTypeChain(type);
  std::set<VYNUnicodeString> names;
  for (const VYNIType_var& member : chain) {
    VYNIAttributesDescription_var description = member.Get();
    // A type that does not offer attribute descriptions is skipped, but the types after it in the
    // chain still contribute.
    if (!description) continue;
    VYNListValVYNAttributeInfos own;
    description->ListAttributes(own, VYNPymListFlagsNone);
    for (const VYNAttributeInfos& attribute : own) {
      // The nearest type wins: if the type declares Length and its super type declares Length and
      // Mass, the list shows the first Length, then Mass.
      if (!names.insert(attribute.Name()).second) continue;
      _attributeList->SetLine(attribute.Name(), -1, VYNDlgListInsert);
      _attributes.push_back(attribute);
    }
  }
  // The chain is the outer loop, which puts the nearest type's methods first. Unlike attributes,
  // methods are not reduced by name, so one that a super type also declares appears twice.
  for (const VYNIType_var& member : chain) {
    for (const Method& method : _methods) {
      if (identity(method.object) != identity(member)) continue;
      VYNUnicodeString line = method.signature->Text();
      // The name can stand in for a missing text because isListedMethod has rejected signatures
      // without a name.
      if (line.IsEmpty()) line = method.signature->Name();
      _methodList->SetLine(line, -1, VYNDlgListInsert);
      _shownMethods.push_back(method.signature);
    }
  }
  updateButtons();
}

// Uses the same getters as the choice handlers, so a button is enabled exactly when its handler
// would send something. Must run after each change of a list or its selection.
void VYNLqeTypeWizard::updateButtons() {
  if (_chooseType == nullptr) return;
  _chooseType->SetSensitivity(!GetSelectedType() ? VYNDlgDisable : VYNDlgEnable);
  _chooseAttribute->SetSensitivity(GetSelectedAttribute() == nullptr ? VYNDlgDisable : VYNDlgEnable);
  _chooseMethod->SetSensitivity(!GetSelectedMethod() ? VYNDlgDisable : VYNDlgEnable);
}

void VYNLqeTypeWizard::onTypeSelect(VYNCommand*, VYNNotification*, void*) { showSelectedType(); }

void VYNLqeTypeWizard::onMemberSelect(VYNCommand*, VYNNotification*, void*) { updateButtons(); }

void VYNLqeTypeWizard::onChooseType(VYNCommand*, VYNNotification*, void*) {
  // The test is repeated here because activating a list line does not pass through the button and
  // its sensitivity.
  if (!GetSelectedType()) return;
  SendNotification(GetFather(), GetTypeChosenNotification());
}

void VYNLqeTypeWizard::onChooseAttribute(VYNCommand*, VYNNotification*, void*) {
  if (GetSelectedAttribute() == nullptr) return;
  SendNotification(GetFather(), GetAttributeChosenNotification());
}

void VYNLqeTypeWizard::onChooseMethod(VYNCommand*, VYNNotification*, void*) {
  if (!GetSelectedMethod()) return;
  SendNotification(GetFather(), GetMethodChosenNotification());
}

void VYNLqeTypeWizard::onClose(VYNCommand*, VYNNotification*, void*) {
  SendNotification(this, GetWindCloseNotification());
}
