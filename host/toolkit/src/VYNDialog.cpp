/*
 * Keeps the controls as a tree: a constructor links a control to its parent, and the destructor
 * takes down the subtree and unlinks the control. Setters store a value before they report it
 * through Changed, so observers read the new one. A list holds one selected row and an editor one
 * selection range, and both are adjusted when lines or text change under them. From code, only
 * check buttons and lists send a notification, and only for `notify` 1.
 */
#include "VYNDialog.h"

#include <algorithm>

#include "VYNApplicationFrame.h"
#include "VYNMsgCatalog.h"

// OwnNotification finds a control's notification by comparing class names, so no two kinds may
// share a name.
VYN_IMPLEMENT_CLASS_IN(VYNPushBActivateNotification, VYNNotification, "VYNNotification", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNChkBModifyNotification, VYNNotification, "VYNNotification", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNListSelectNotification, VYNNotification, "VYNNotification", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNListActivateNotification, VYNNotification, "VYNNotification", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNEditModifyNotification, VYNNotification, "VYNNotification", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNEditSelectionChangeNotification, VYNNotification, "VYNNotification", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNWindCloseNotification, VYNNotification, "VYNNotification", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDiaOKNotification, VYNNotification, "VYNNotification", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDiaCANCELNotification, VYNNotification, "VYNNotification", "Host")

VYN_IMPLEMENT_CLASS_IN(VYNDialog, VYNCommand, "VYNCommand", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDlgFrame, VYNDialog, "VYNDialog", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDlgLabel, VYNDialog, "VYNDialog", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDlgPushButton, VYNDialog, "VYNDialog", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDlgCheckButton, VYNDialog, "VYNDialog", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDlgSelectorList, VYNDialog, "VYNDialog", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDlgEditor, VYNDialog, "VYNDialog", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDlgWindow, VYNDialog, "VYNDialog", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDlgMainWindow, VYNDlgWindow, "VYNDlgWindow", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNDlgDialog, VYNDlgWindow, "VYNDlgWindow", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNFrmDialog, VYNDlgDialog, "VYNDlgDialog", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNLqeRememberSizePositionDlg, VYNDlgDialog, "VYNDlgDialog", "Host")

namespace {
// Bounds the resource levels a control may name, so an override that never answers ""
// cannot loop.
constexpr int maxResourceLevels = 64;
}  // namespace

// ---------------------------------------------------------------------------------------
// VYNDialog

VYNDialog::VYNDialog(VYNDialog* parent, const VYNString& name, unsigned long long style)
    : VYNCommand(parent, name), _parent(parent), _style(style) {
  // Appending keeps creation order, on which FindChild and the last-made-first deletion rely. It
  // comes before the report, so observers find the control already among its parent's children.
  if (_parent != nullptr) _parent->_children.push_back(this);
  VYNDialogToolkit::ReportCreated(this);
}

VYNDialog::~VYNDialog() {
  // A control deleted directly may still have a delayed destruction pending, which must not reach
  // the object once it is gone.
  CancelDelayedDestruction();
  while (!_children.empty()) delete _children.back();
  // This erase is what moves the parent's own deletion loop on: without it, `_children.back()`
  // would be the same deleted child again. Children A, B, C go in the order C, B, A.
  if (_parent != nullptr) std::erase(_parent->_children, this);
  _parent = nullptr;
  VYNDialogToolkit::ReportDestroyed(this);
  // The notification classes have protected destructors, so the control lets go of them with
  // Release instead of delete.
  for (VYNNotification* notification : _notifications) notification->Release();
  _notifications.clear();
}

// Searches below this control only; its own name is not tested. A child's whole subtree comes
// before the next sibling: with children A and X, where A also holds an X, the X inside A is
// found.
VYNDialog* VYNDialog::FindChild(const char* name) const {
  if (name == nullptr) return nullptr;
  for (VYNDialog* child : _children) {
    if (child->GetName() == name) return child;
    if (VYNDialog* found = child->FindChild(name)) return found;
  }
  return nullptr;
}

// Stores the values unchecked and reports a layout change even when nothing differs, unlike the
// setters that compare first.
void VYNDialog::SetGridConstraints(int row, int column, int columnSpan, int rowSpan, int justification) {
  _gridRow = row;
  _gridColumn = column;
  _gridColumnSpan = columnSpan;
  _gridRowSpan = rowSpan;
  _gridJustification = justification;
  Changed(VYNDialogChange::Layout);
}

void VYNDialog::SetGridRowResizable(int row, int resizable) {
  _resizableRows[row] = resizable;
  Changed(VYNDialogChange::Layout);
}

void VYNDialog::SetGridColumnResizable(int column, int resizable) {
  _resizableColumns[column] = resizable;
  Changed(VYNDialogChange::Layout);
}

// Uses find rather than `[]`, so that asking about a row adds no entry. The answer is the stored
// value itself, which need not be 1.
int VYNDialog::IsGridRowResizable(int row) const {
  auto found = _resizableRows.find(row);
  return found == _resizableRows.end() ? 0 : found->second;
}

int VYNDialog::IsGridColumnResizable(int column) const {
  auto found = _resizableColumns.find(column);
  return found == _resizableColumns.end() ? 0 : found->second;
}

void VYNDialog::SetSensitivity(int sensitivity) {
  if (_sensitivity == sensitivity) return;
  _sensitivity = sensitivity;
  Changed(VYNDialogChange::Sensitivity);
}

void VYNDialog::SetVisibility(int visibility) {
  if (_visibility == visibility) return;
  _visibility = visibility;
  Changed(VYNDialogChange::Visibility);
}

// Only the exact values VYNDlgDisable and VYNDlgHide block a control; any other setting counts as
// usable. An enabled, shown button in a hidden frame is not usable, though its own settings stay
// as they are.
bool VYNDialog::IsUsable() const {
  for (const VYNDialog* control = this; control != nullptr; control = control->_parent) {
    if (control->_sensitivity == VYNDlgDisable || control->_visibility == VYNDlgHide) return false;
  }
  return true;
}

void VYNDialog::SetTitle(const VYNUnicodeString& title) {
  // `_hasTitle` is part of the test because an empty title equals the initial `_title`: without
  // it, setting "" the first time would be dropped and GetTitle would go on to the catalogs.
  if (_hasTitle && _title == title) return;
  _hasTitle = true;
  _title = title;
  Changed(VYNDialogChange::Title);
}

VYNUnicodeString VYNDialog::GetTitle() const {
  if (_hasTitle) return _title;
  // The key keeps this control's name all the way up. For a control "Sorted" in a dialog
  // "Browser", the dialog's catalogs are searched for "Sorted.Title", not "Browser.Title".
  const VYNString key = GetName() + ".Title";
  for (const VYNDialog* ancestor = this; ancestor != nullptr; ancestor = ancestor->_parent) {
    for (int level = 0; level < maxResourceLevels; ++level) {
      const char* catalog = ancestor->GetResourceFilename(level);
      // Ends the levels of this ancestor only; the search goes on with its parent. A control that
      // keeps the default GetResourceFilename stops here at level 0.
      if (catalog == nullptr || *catalog == '\0') break;
      VYNUnicodeString title;
      if (VYNRscCatalog::BuildResource(catalog, key, title) != 0) return title;
    }
  }
  return {};
}

const char* VYNDialog::GetResourceFilename(int) const { return ""; }

// Starts at the control itself, so a window answers itself. The cast goes by the run-time type:
// while the VYNDialog constructor runs, a window is not yet recognised as one.
VYNDlgWindow* VYNDialog::GetFatherWindow() const {
  for (const VYNDialog* control = this; control != nullptr; control = control->_parent) {
    if (auto* window = dynamic_cast<const VYNDlgWindow*>(control)) return const_cast<VYNDlgWindow*>(window);
  }
  return nullptr;
}

void VYNDialog::Build() {}

// ---------------------------------------------------------------------------------------
// Simple controls

VYNDlgFrame::VYNDlgFrame(VYNDialog* parent, const VYNString& name, unsigned long long style)
    : VYNDialog(parent, name, style) {}

VYNDlgLabel::VYNDlgLabel(VYNDialog* parent, const VYNString& name, unsigned long long style)
    : VYNDialog(parent, name, style) {}

VYNDlgPushButton::VYNDlgPushButton(VYNDialog* parent, const VYNString& name, unsigned long long style)
    : VYNDialog(parent, name, style) {}

VYNDlgCheckButton::VYNDlgCheckButton(VYNDialog* parent, const VYNString& name, unsigned long long style)
    : VYNDialog(parent, name, style) {}

void VYNDlgCheckButton::SetState(int state, int notify) {
  // Only the ticked bit counts: 0 gives VYNDlgUncheck, and both bits together (0xC0000) give
  // VYNDlgCheck.
  const int fresh = (state & VYNDlgCheck) != 0 ? VYNDlgCheck : VYNDlgUncheck;
  if (fresh != _state) {
    _state = fresh;
    Changed(VYNDialogChange::State);
  }
  // Sent even when the state was already the requested one, and last, so that handlers read the
  // stored state.
  if (notify == 1) SendNotification(this, GetChkBModifyNotification());
}

// ---------------------------------------------------------------------------------------
// VYNDlgSelectorList

VYNDlgSelectorList::VYNDlgSelectorList(VYNDialog* parent, const VYNString& name, unsigned long long style)
    : VYNDialog(parent, name, style) {}

void VYNDlgSelectorList::SetLine(const VYNUnicodeString& text, int row, int mode) {
  // Settled before the mode is looked at, so both modes append here, and the code below can index
  // with a row from 0 to the line count less 1.
  const bool append = row < 0 || row >= GetLineCount();
  if (append) {
    _lines.push_back(text);
    Changed(VYNDialogChange::Lines);
    return;
  }
  if ((mode & VYNDlgListInsert) != 0) {
    _lines.insert(_lines.begin() + row, text);
    // Keeps the same line selected. With row 1 selected, an insert at 1 moves the selection to 2,
    // while an insert at 2 leaves it at 1. An empty selection (-1) stays below every valid row and
    // is not touched.
    if (_selected >= row) ++_selected;
    Changed(VYNDialogChange::Lines);
    return;
  }
  _lines[row] = text;
  Changed(VYNDialogChange::Lines);
  // The selection belongs to the old line, so it goes even when the new text is equal to the old.
  if (_selected == row) {
    _selected = -1;
    Changed(VYNDialogChange::Selection);
  }
}

int VYNDlgSelectorList::GetLine(VYNUnicodeString& text, int row) const {
  if (row < 0 || row >= GetLineCount()) {
    text = VYNUnicodeString();
    return 0;
  }
  text = _lines[row];
  return 1;
}

void VYNDlgSelectorList::ClearLine() {
  // Both flags are taken before the clearing, which wipes out what they test. Lines and selection
  // are then cleared together before either report, so no observer sees a selected row in an empty
  // list.
  const bool hadSelection = _selected >= 0;
  const bool hadLines = !_lines.empty();
  _lines.clear();
  _selected = -1;
  if (hadLines) Changed(VYNDialogChange::Lines);
  if (hadSelection) Changed(VYNDialogChange::Selection);
}

int VYNDlgSelectorList::GetSelect(int* rows, int size) const {
  if (_selected < 0) return 0;
  // With null `rows` or a size of 0 nothing is written, but the answer is still 1, so a caller can
  // ask just for the count.
  if (rows != nullptr && size > 0) rows[0] = _selected;
  return 1;
}

int VYNDlgSelectorList::GetSelect(VYNUnicodeString* texts, int size) const {
  if (_selected < 0) return 0;
  // Needs no range check as long as `_selected` is -1 or an existing row, which every method that
  // changes the lines or the selection must keep true.
  if (texts != nullptr && size > 0) texts[0] = _lines[_selected];
  return 1;
}

// Expects -1 or an existing row; the SetSelect overloads check this before they call. The
// notification does not depend on a change: selecting the same row again with `notify` 1 sends it
// once more.
void VYNDlgSelectorList::Select(int row, int notify) {
  if (row != _selected) {
    _selected = row;
    Changed(VYNDialogChange::Selection);
  }
  if (notify == 1) SendNotification(this, GetListSelectNotification());
}

void VYNDlgSelectorList::SetSelect(int* rows, int size, int notify) {
  int row = -1;
  // The loop stops at the first valid row. In a list of three lines, rows {7, 2, 0} skip 7 and
  // select 2.
  for (int i = 0; rows != nullptr && i < size && row < 0; ++i) {
    if (rows[i] >= 0 && rows[i] < GetLineCount()) row = rows[i];
  }
  Select(row, notify);
}

void VYNDlgSelectorList::SetSelect(VYNUnicodeString* texts, int size, int notify) {
  int row = -1;
  // The order of the texts outweighs the order of the lines: for lines A, B, C the texts {C, A}
  // select row 2.
  for (int i = 0; texts != nullptr && i < size && row < 0; ++i) row = FindLine(texts[i]);
  Select(row, notify);
}

void VYNDlgSelectorList::ClearSelect() { Select(-1, 0); }

int VYNDlgSelectorList::FindLine(const VYNUnicodeString& text) const {
  auto found = std::find(_lines.begin(), _lines.end(), text);
  return found == _lines.end() ? -1 : static_cast<int>(found - _lines.begin());
}

// ---------------------------------------------------------------------------------------
// VYNDlgEditor

VYNDlgEditor::VYNDlgEditor(VYNDialog* parent, const VYNString& name, unsigned long long style)
    : VYNDialog(parent, name, style) {}

void VYNDlgEditor::SetText(const VYNUnicodeString& text, int) {
  if (text == _text) return;
  _text = text;
  Changed(VYNDialogChange::Text);
  const int length = _text.GetLengthInChar();
  // Testing the end is enough, since the start is never greater. When a selection 2..5 meets a
  // text of 3 characters it becomes 2..3; with 1 character it becomes a caret at 1.
  if (_selectionEnd <= length) return;
  _selectionStart = std::min(_selectionStart, length);
  _selectionEnd = length;
  Changed(VYNDialogChange::Selection);
}

void VYNDlgEditor::SetSelection(int start, int end, int) {
  const int length = _text.GetLengthInChar();
  // Clamping both ends and then swapping keeps 0 <= start <= end <= length. In a text of 5
  // characters, (9, -1) becomes (5, 0) and then 0..5.
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  if (start > end) std::swap(start, end);
  if (start == _selectionStart && end == _selectionEnd) return;
  _selectionStart = start;
  _selectionEnd = end;
  Changed(VYNDialogChange::Selection);
}

void VYNDlgEditor::SetFirstLine(int line) {
  line = std::max(line, 0);
  if (line == _firstLine) return;
  _firstLine = line;
  Changed(VYNDialogChange::Layout);
}

void VYNDlgEditor::SetVisibleTextWidth(int width) {
  if (width == _visibleTextWidth) return;
  _visibleTextWidth = width;
  Changed(VYNDialogChange::Layout);
}

void VYNDlgEditor::SetMaxWidth(int width) {
  if (width == _maxWidth) return;
  _maxWidth = width;
  Changed(VYNDialogChange::Layout);
}

// A null callback switches the asking off. `clientData` is held as a bare pointer, so what it
// points to must outlive its use by the callback. Observers are not told.
void VYNDlgEditor::SetVerifyCallback(VYNVerifyCallback callback, void* clientData) {
  _verify = callback;
  _verifyData = clientData;
}

// ---------------------------------------------------------------------------------------
// Windows

VYNDlgWindow::VYNDlgWindow(VYNDialog* parent, const VYNString& name, unsigned long long style)
    : VYNDialog(parent, name, style) {
  // Runs after the VYNDialog constructor, so observers hear of the control before the toolkit
  // registers it as a window.
  VYNDialogToolkit::WindowCreated(this);
}

// Runs before the VYNDialog destructor, so the toolkit is told while the window's children still
// exist.
VYNDlgWindow::~VYNDlgWindow() { VYNDialogToolkit::WindowDestroyed(this); }

VYNDlgMainWindow::VYNDlgMainWindow(const VYNString& name) : VYNDlgWindow(nullptr, name) {}

// The frame compares the pointer, so deleting a main window that it did not make leaves its own in
// place.
VYNDlgMainWindow::~VYNDlgMainWindow() { VYNApplicationFrame::MainWindowDestroyed(this); }

VYNDlgDialog::VYNDlgDialog(VYNDlgWindow* parent, const VYNString& name, unsigned long long style)
    : VYNDlgWindow(parent, name, style) {}

VYNFrmDialog::VYNFrmDialog(VYNDlgWindow* parent, const VYNString& name, unsigned long long style)
    : VYNDlgDialog(parent, name, style) {}

VYNLqeRememberSizePositionDlg::VYNLqeRememberSizePositionDlg(VYNDlgWindow* parent, const VYNString& name,
                                                             unsigned long long style, int)
    : VYNDlgDialog(parent, name, style) {}

// Only records the call; no size or position is read or applied.
void VYNLqeRememberSizePositionDlg::Build() { _restored = true; }
