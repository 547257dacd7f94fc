/*
 * Plays a user's actions on dialog controls, passes control events on to registered observers, and
 * prints a control tree as text. An action refuses a null or unusable control, opens a
 * VYNCallbackScope, then changes the control or sends its notification; its answer tells whether
 * the action went through. Notifications and verify callbacks run other code that may destroy the
 * control, so liveness is asked again before a control is used after them in the selector and
 * typing paths. Observers and windows sit in one process-wide state that keeps plain pointers in
 * order of registration.
 */
#include "VYNDialogToolkit.h"

#include <algorithm>
#include <sstream>

#include "VYNDialog.h"

namespace {

// Neither list owns what it points to: entries are added and erased here, never deleted.
struct ToolkitState {
  std::vector<VYNDialogObserver*> observers;
  std::vector<VYNDlgWindow*> windows;
};

ToolkitState& state() {
  // Allocated once and never deleted, so controls destroyed during program exit can still reach
  // the lists.
  static auto* instance = new ToolkitState;
  return *instance;
}

template <class Report>
void reportToObservers(Report report) {
  // Copy: an observer may remove itself (or another) while it is told.
  const std::vector<VYNDialogObserver*> observers = state().observers;
  for (VYNDialogObserver* observer : observers) {
    const auto& current = state().observers;
    // The live list is read again on each turn. If A and B are registered and A removes B while
    // being told, B is skipped, even if it has already been deleted. An observer added during the
    // report waits for the next one.
    if (std::find(current.begin(), current.end(), observer) == current.end()) continue;
    report(observer);
  }
}

std::string quoted(const VYNUnicodeString& text) {
  std::string out = "\"";
  for (char c : text.ConvertToChar()) {
    // Escaping the backslash too keeps a real line end, printed as \n, distinct from a backslash
    // followed by the letter n, printed as \\n.
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
      continue;
    }
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\r') {
      out += "\\r";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// Writes one line for the control, then recurses into its children two spaces deeper, so a
// grandchild of the root is indented by four.
void snapshotLine(std::ostringstream& out, const VYNDialog* control, int depth) {
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << control->IsA() << ' '
      << control->GetName().CastToCharPtr() << ' ' << quoted(control->GetTitle());
  if (control->GetSensitivity() == VYNDlgDisable) out << " insensitive";
  if (control->GetVisibility() == VYNDlgHide) out << " hidden";
  if (const auto* list = dynamic_cast<const VYNDlgSelectorList*>(control)) {
    // No row has index -1, so no line is bracketed unless GetSelect fills in a row.
    int selected = -1;
    list->GetSelect(&selected, 1);
    out << " lines:";
    if (list->GetLineCount() == 0) out << " (empty)";
    for (int row = 0; row < list->GetLineCount(); ++row) {
      VYNUnicodeString line;
      list->GetLine(line, row);
      if (row == selected) {
        out << " [" << quoted(line) << ']';
        continue;
      }
      out << ' ' << quoted(line);
    }
  }
  if (const auto* editor = dynamic_cast<const VYNDlgEditor*>(control)) {
    int start = 0;
    int end = 0;
    editor->GetSelection(start, end);
    out << " text: " << quoted(editor->GetText()) << " selection: " << start << ".." << end;
  }
  if (const auto* check = dynamic_cast<const VYNDlgCheckButton*>(control)) {
    out << (check->GetState() == VYNDlgCheck ? " on" : " off");
  }
  out << '\n';
  for (const VYNDialog* child : control->GetChildren()) snapshotLine(out, child, depth + 1);
}

}  // namespace

VYNDialogObserver::~VYNDialogObserver() = default;

void VYNDialogToolkit::AddObserver(VYNDialogObserver* observer) {
  auto& observers = state().observers;
  // Refusing duplicates means an observer hears each event once.
  if (observer == nullptr || std::find(observers.begin(), observers.end(), observer) != observers.end()) return;
  observers.push_back(observer);
}

void VYNDialogToolkit::RemoveObserver(VYNDialogObserver* observer) { std::erase(state().observers, observer); }

void VYNDialogToolkit::ReportCreated(VYNDialog* control) {
  reportToObservers([control](VYNDialogObserver* observer) { observer->OnCreated(control); });
}

void VYNDialogToolkit::ReportDestroyed(VYNDialog* control) {
  reportToObservers([control](VYNDialogObserver* observer) { observer->OnDestroyed(control); });
}

void VYNDialogToolkit::ReportChanged(VYNDialog* control, VYNDialogChange what) {
  reportToObservers([control, what](VYNDialogObserver* observer) { observer->OnChanged(control, what); });
}

std::string VYNDialogToolkit::Snapshot(const VYNDialog* root) {
  if (root == nullptr) return {};
  std::ostringstream out;
  snapshotLine(out, root, 0);
  return out.str();
}

std::vector<VYNDlgWindow*> VYNDialogToolkit::OpenWindows() {
  std::vector<VYNDlgWindow*> open;
  // Filtered here, not at registration: a window registers from its base constructor,
  // before it is known to be a main window.
  for (VYNDlgWindow* window : state().windows) {
    if (dynamic_cast<VYNDlgMainWindow*>(window) == nullptr) open.push_back(window);
  }
  return open;
}

void VYNDialogToolkit::WindowCreated(VYNDlgWindow* window) { state().windows.push_back(window); }

void VYNDialogToolkit::WindowDestroyed(VYNDlgWindow* window) { std::erase(state().windows, window); }

// ---------------------------------------------------------------------------------------
// The user's actions

struct VYNEditorAccess {
  // One keystroke: the edit that replaces [start, end) with `replacement`, leaving the
  // caret at `caret`.
  static bool Keystroke(VYNDlgEditor* editor, int start, int end, const VYNUnicodeString& replacement, int caret) {
    // The edit is made on a copy, so a refused keystroke leaves the editor's text as it was.
    VYNUnicodeString proposed = editor->_text;
    proposed.ReplaceSubString(start, end - start, replacement);
    const int oldStart = editor->_selectionStart;
    const int oldEnd = editor->_selectionEnd;
    // The verify callback reads the selection the edit would leave.
    editor->_selectionStart = caret;
    editor->_selectionEnd = caret;
    // Without a verify callback every edit is accepted; an answer of 0 refuses it.
    if (editor->_verify != nullptr && editor->_verify(proposed, editor->_verifyData) == 0) {
      // The callback may have destroyed the editor, and restoring the selection would then write
      // to freed memory.
      if (!VYNCommand::IsAlive(editor)) return false;
      editor->_selectionStart = oldStart;
      editor->_selectionEnd = oldEnd;
      return false;
    }
    if (!VYNCommand::IsAlive(editor)) return false;
    editor->_text = proposed;
    editor->Changed(VYNDialogChange::Text);
    // Both old ends are compared: erasing a selection 2..5 puts the caret at 2, equal to the old
    // start but not to the old end, so the change is reported.
    if (caret != oldStart || caret != oldEnd) editor->Changed(VYNDialogChange::Selection);
    editor->SendNotification(editor, editor->GetEditModifyNotification());
    // The text has already changed, so the answer is true even when the modify notification
    // destroyed the editor.
    if (!VYNCommand::IsAlive(editor)) return true;
    editor->SendNotification(editor, editor->GetEditSelectionChangeNotification());
    return true;
  }
};

namespace {

bool usable(const VYNDialog* control) { return control != nullptr && control->IsUsable(); }

// Rows count from 0, and one outside the list is refused before anything changes.
bool pickRow(VYNDlgSelectorList* list, int row, bool activate) {
  if (!usable(list) || row < 0 || row >= list->GetLineCount()) return false;
  VYNCallbackScope scope;
  list->SetSelect(&row, 1, 1);
  // Selecting may lead to the list's destruction, so the activation is sent only if it is still
  // alive. The pick counts as done either way.
  if (activate && VYNCommand::IsAlive(list))
    list->SendNotification(list, list->GetListActivateNotification());
  return true;
}

bool moveSelection(VYNDlgEditor* editor, int start, int end) {
  // The length stays 0 for an unusable editor, so a null pointer is never dereferenced. In a text
  // of 5 characters the positions 0 to 5 are valid, 5 being after the last one.
  const int length = usable(editor) ? editor->GetText().GetLengthInChar() : 0;
  if (!usable(editor) || start < 0 || end < 0 || start > length || end > length) return false;
  VYNCallbackScope scope;
  editor->SetSelection(start, end);
  editor->SendNotification(editor, editor->GetEditSelectionChangeNotification());
  return true;
}

// The getter is called only after the usable check, so it never receives a null window.
bool sendFromWindow(VYNDlgWindow* window, VYNNotification* (*notification)(VYNDlgWindow*)) {
  if (!usable(window)) return false;
  VYNCallbackScope scope;
  window->SendNotification(window, notification(window));
  return true;
}

}  // namespace

namespace VYNUser {

bool Press(VYNDlgPushButton* button) {
  if (!usable(button)) return false;
  VYNCallbackScope scope;
  button->SendNotification(button, button->GetPushBActivateNotification());
  return true;
}

bool Toggle(VYNDlgCheckButton* button) {
  if (!usable(button)) return false;
  VYNCallbackScope scope;
  // Any state other than VYNDlgCheck becomes VYNDlgCheck.
  button->SetState(button->GetState() == VYNDlgCheck ? VYNDlgUncheck : VYNDlgCheck, 1);
  return true;
}

bool Pick(VYNDlgSelectorList* list, int row) { return pickRow(list, row, false); }

bool PickText(VYNDlgSelectorList* list, const VYNUnicodeString& text) {
  // The row that FindLine answers still passes pickRow's range check, so an index outside the list
  // picks nothing.
  return list != nullptr && pickRow(list, list->FindLine(text), false);
}

bool DoubleClick(VYNDlgSelectorList* list, int row) { return pickRow(list, row, true); }

bool DoubleClickText(VYNDlgSelectorList* list, const VYNUnicodeString& text) {
  return list != nullptr && pickRow(list, list->FindLine(text), true);
}

bool MoveCaret(VYNDlgEditor* editor, int position) { return moveSelection(editor, position, position); }

bool Select(VYNDlgEditor* editor, int start, int end) { return moveSelection(editor, start, end); }

// Each character is a keystroke of its own, verified separately, and a refused one does not stop
// the rest: typing "a1b" where digits are refused leaves "ab" and answers false.
bool Type(VYNDlgEditor* editor, const VYNUnicodeString& text) {
  if (!usable(editor)) return false;
  VYNCallbackScope scope;
  bool allAccepted = true;
  for (char32_t character : text.Characters()) {
    // An earlier keystroke's callbacks may have destroyed or disabled the editor; what was typed
    // before then stays.
    if (!VYNCommand::IsAlive(editor) || !editor->IsUsable()) return false;
    int start = 0;
    int end = 0;
    // Read anew for each character, since the previous keystroke moved the caret and its callbacks
    // may have moved it again. With 2..4 selected, the first character replaces both and leaves
    // the caret at 3.
    editor->GetSelection(start, end);
    const VYNUnicodeString typed(std::u32string(1, character));
    if (!VYNEditorAccess::Keystroke(editor, start, end, typed, start + 1)) allAccepted = false;
  }
  return allAccepted;
}

bool Paste(VYNDlgEditor* editor, const VYNUnicodeString& text) {
  // Empty text is refused, so pasting nothing does not delete the selection.
  if (!usable(editor) || text.IsEmpty()) return false;
  int start = 0;
  int end = 0;
  editor->GetSelection(start, end);
  VYNCallbackScope scope;
  // The whole text is one edit, verified once: 3 characters pasted over 2..4 leave the caret at 5.
  return VYNEditorAccess::Keystroke(editor, start, end, text, start + text.GetLengthInChar());
}

bool Erase(VYNDlgEditor* editor) {
  if (!usable(editor)) return false;
  int start = 0;
  int end = 0;
  editor->GetSelection(start, end);
  if (start == end && start == 0) return false;
  // With no selection, the character before the caret goes: a caret at 3 erases 2..3. At 0 there
  // is none, hence the refusal above.
  if (start == end) --start;
  VYNCallbackScope scope;
  return VYNEditorAccess::Keystroke(editor, start, end, VYNUnicodeString(), start);
}

// Sends the close notification and nothing more; hiding or destroying the window is left to
// whoever handles it.
bool Close(VYNDlgWindow* window) {
  return sendFromWindow(window, [](VYNDlgWindow* w) { return w->GetWindCloseNotification(); });
}

bool PressOK(VYNFrmDialog* dialog) {
  // The cast holds because sendFromWindow hands back the same pointer it was given, which is a
  // VYNFrmDialog here.
  return sendFromWindow(dialog, [](VYNDlgWindow* w) { return static_cast<VYNFrmDialog*>(w)->GetDiaOKNotification(); });
}

bool PressCancel(VYNFrmDialog* dialog) {
  return sendFromWindow(dialog,
                        [](VYNDlgWindow* w) { return static_cast<VYNFrmDialog*>(w)->GetDiaCANCELNotification(); });
}

}  // namespace VYNUser
