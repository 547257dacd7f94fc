/*
 * Plays a script against the real main window by sending mouse and key events to its Qt widgets,
 * and reports back what those widgets show. VYNReplayScript hands a VYNAppReplayUser to a drive
 * session, which acts and reads through it. Actions on a control look up its widget with usable(),
 * while questions use widget() and fall back on VYNDriveUser when the control has no widget of the
 * expected kind. Text positions are counted in code points outside and in UTF-16 units inside Qt,
 * so they are converted on the way. An event may destroy the control it is sent to, hence the
 * IsAlive checks between events.
 */
#include "VYNAppReplay.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <fstream>

#include "VYNAppWindow.h"
#include "VYNDialog.h"
#include "VYNDriveSession.h"
#include "VYNFormulaDialog.h"
#include "VYNLQEditorDlg.h"
#include "VYNQtToolkit.h"

namespace {

VYNUnicodeString fromQString(const QString& text) { return VYNUnicodeString(text.toStdU32String()); }

// Counts the code points before a UTF-16 offset. With one emoji between "a" and "b", offset 3
// (after the emoji, which takes two units) gives 2.
int characterPosition(const QString& text, int utf16) { return static_cast<int>(text.left(utf16).toStdU32String().size()); }

// The inverse of characterPosition: with the same text, 2 characters give offset 3. A count past
// the end gives the length of the text, since substr stops there.
int utf16Position(const QString& text, int characters) {
  return static_cast<int>(QString::fromStdU32String(text.toStdU32String().substr(0, static_cast<std::size_t>(characters))).size());
}

// Where a person clicks to put the caret at `position` of an editor: on the caret's line, at the pixel
// nearest the caret that the editor itself maps back to that position (a narrow glyph, such as a space,
// leaves only a pixel or two on each side of its boundary).
QPoint caretPoint(QPlainTextEdit* editor, int position) {
  QTextCursor cursor(editor->document());
  const int wanted = utf16Position(editor->toPlainText(), position);
  cursor.setPosition(wanted);
  const QRect rect = editor->cursorRect(cursor);
  const QPoint centre = rect.center();
  const int reach = editor->fontMetrics().averageCharWidth() + rect.width();
  // Searches outward from the caret's centre, left before right, up to one average character plus
  // the caret's width. Each candidate is checked with the editor's own hit test, the same mapping
  // that a click goes through.
  for (int offset = 0; offset <= reach; ++offset) {
    for (const int x : {centre.x() - offset, centre.x() + offset}) {
      const QPoint at(x, centre.y());
      if (editor->cursorForPosition(at).position() == wanted) return at;
    }
  }
  // No pixel maps to the position. The click then lands near it, and arrowTo covers the remaining
  // distance.
  return centre;
}

// processEvents alone does not carry out deleteLater, so deferred deletions are sent explicitly.
// The second pass handles what those deletions posted.
void pumpEvents() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

}  // namespace

void VYNAppReplayUser::Attach(VYNFormulaDialog* formula) { _window.AttachFormula(formula); }

// Pending events go first, then the toolkit's own pending work, so that the window refreshes from
// the settled state.
void VYNAppReplayUser::Settle() {
  pumpEvents();
  _window.Toolkit().Flush();
  _window.Refresh();
}

// A control without a widget gets a second lookup after a Flush. The result can still be null, and
// callers must check it.
QWidget* VYNAppReplayUser::widget(const VYNDialog* control) {
  QWidget* shown = _window.Toolkit().WidgetOf(control);
  if (shown != nullptr) return shown;
  _window.Toolkit().Flush();
  return _window.Toolkit().WidgetOf(control);
}

// Null unless a person could act on the control now: its widget must exist, be enabled and be
// visible, parents included.
QWidget* VYNAppReplayUser::usable(const VYNDialog* control) {
  QWidget* shown = widget(control);
  return shown != nullptr && shown->isEnabled() && shown->isVisible() ? shown : nullptr;
}

// --- What the user does ---

bool VYNAppReplayUser::Press(VYNDlgPushButton* button) {
  // True means that the click was sent, not that it had an effect.
  QWidget* shown = usable(button);
  if (shown == nullptr) return false;
  QTest::mouseClick(shown, Qt::LeftButton);
  return true;
}

bool VYNAppReplayUser::Toggle(VYNDlgCheckButton* button) {
  auto* box = qobject_cast<QCheckBox*>(usable(button));
  if (box == nullptr) return false;
  // On the box itself, not on the blank beside its text.
  const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
  // The x is counted from the left edge: an indicator 13 pixels wide is clicked at x = 7.
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(indicator / 2 + 1, box->height() / 2));
  return true;
}

bool VYNAppReplayUser::Pick(VYNDlgSelectorList* list, int row) {
  auto* shown = qobject_cast<QListWidget*>(usable(list));
  // item() gives null for a row outside the list, so a bad row answers false before anything is
  // clicked.
  if (shown == nullptr || shown->item(row) == nullptr) return false;
  // Scrolling comes first because the item's rectangle is in viewport coordinates and may lie
  // outside the visible part until then.
  shown->scrollToItem(shown->item(row));
  QTest::mouseClick(shown->viewport(), Qt::LeftButton, Qt::NoModifier, shown->visualItemRect(shown->item(row)).center());
  return true;
}

bool VYNAppReplayUser::Activate(VYNDlgSelectorList* list, int row) {
  auto* shown = qobject_cast<QListWidget*>(usable(list));
  if (shown == nullptr || shown->item(row) == nullptr) return false;
  shown->scrollToItem(shown->item(row));
  const QPoint at = shown->visualItemRect(shown->item(row)).center();
  QTest::mouseDClick(shown->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // The double click may have destroyed the list, for example by closing its dialog, so the
  // release is sent only while the control is alive.
  if (shown != nullptr && VYNCommand::IsAlive(list)) QTest::mouseRelease(shown->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  return true;
}

// Some positions no click reaches (inside a run of spaces, the hit test skips one): from where the
// click put the caret, the arrows take it the rest of the way, with Shift to carry a selection from
// `anchor`. Done once the editor shows the wanted caret or selection.
void arrowTo(QPlainTextEdit* editor, VYNDlgEditor* control, int anchor, int position, Qt::KeyboardModifiers modifiers) {
  const QString text = editor->toPlainText();
  const int wanted = utf16Position(text, position);
  const int from = utf16Position(text, std::min(anchor, position));
  const int to = utf16Position(text, std::max(anchor, position));
  // The length of the text bounds the number of key presses, so the loop ends even if the caret
  // never arrives.
  for (int steps = static_cast<int>(text.size()); steps > 0 && VYNCommand::IsAlive(control); --steps) {
    const QTextCursor cursor = editor->textCursor();
    // Compares the ends in order, so a selection made from right to left matches too. For a plain
    // caret, anchor and position are equal and both ends must be there.
    if (cursor.selectionStart() == from && cursor.selectionEnd() == to) return;
    const int now = cursor.position();
    if (now == wanted) return;
    QTest::keyClick(editor, now < wanted ? Qt::Key_Right : Qt::Key_Left, modifiers);
    // The key did not move the caret, so pressing it again would not help.
    if (editor->textCursor().position() == now) return;
  }
}

bool VYNAppReplayUser::MoveCaret(VYNDlgEditor* editor, int position) {
  auto* shown = qobject_cast<QPlainTextEdit*>(usable(editor));
  if (shown == nullptr) return false;
  const QPoint at = caretPoint(shown, position);
  QTest::mouseClick(shown->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // The click can run handlers that destroy the editor or give it another widget, so the arrows
  // are used only if the same widget is still in use.
  if (VYNCommand::IsAlive(editor) && usable(editor) == shown) arrowTo(shown, editor, position, position, Qt::NoModifier);
  return true;
}

bool VYNAppReplayUser::Select(VYNDlgEditor* editor, int start, int end) {
  auto* shown = qobject_cast<QPlainTextEdit*>(usable(editor));
  if (shown == nullptr) return false;
  const QString text = shown->toPlainText();
  const QPoint from = caretPoint(shown, start);
  // A drag fixes its anchor at the press, and Shift with the arrows can move only the other end.
  // The drag is therefore used only when a click hits the start exactly.
  if (shown->cursorForPosition(from).position() == utf16Position(text, start)) {
    // A drag from one end to the other.
    QTest::mousePress(shown->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(shown->viewport(), caretPoint(shown, end));
    QTest::mouseRelease(shown->viewport(), Qt::LeftButton, Qt::NoModifier, caretPoint(shown, end));
  } else {
    // The caret to the start first, then a click with Shift at the other end.
    if (!MoveCaret(editor, start) || !VYNCommand::IsAlive(editor) || usable(editor) != shown) return true;
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, Qt::ShiftModifier, caretPoint(shown, end));
  }
  // Corrects the far end only. Start may be greater than end: 5 to 2 leaves the caret at 2 with 2
  // to 5 selected.
  if (VYNCommand::IsAlive(editor) && usable(editor) == shown) arrowTo(shown, editor, start, end, Qt::ShiftModifier);
  return true;
}

bool VYNAppReplayUser::Type(VYNDlgEditor* editor, const VYNUnicodeString& text) {
  QWidget* shown = usable(editor);
  if (shown == nullptr) return false;
  bool allAccepted = true;
  for (char32_t character : text.Characters()) {
    // The widget is looked up again for each character, since the previous one may have closed or
    // disabled the editor.
    if (!VYNCommand::IsAlive(editor) || (shown = usable(editor)) == nullptr) return false;
    const VYNUnicodeString before = editor->GetText();
    int startBefore = 0;
    int endBefore = 0;
    editor->GetSelection(startBefore, endBefore);
    const QString typed = QString::fromStdU32String(std::u32string(1, character));
    if (character == U'\n') {
      QTest::keyClick(shown, Qt::Key_Return);
    } else if (character < 0x80 && character > 0x20 && character != 0x7f) {
      QTest::keyClick(shown, static_cast<char>(character));
    } else {
      // Space, control characters and everything beyond ASCII go as text without a key code. A
      // code point outside the BMP arrives as one event with both surrogates.
      QTest::sendKeyEvent(QTest::Click, shown, Qt::Key_unknown, typed, Qt::NoModifier);
    }
    if (!VYNCommand::IsAlive(editor)) return false;
    // A refused keystroke leaves the text and the selection as they were.
    int start = 0;
    int end = 0;
    editor->GetSelection(start, end);
    // The selection counts as well as the text: typing "a" over a selected "a" leaves the text
    // equal but collapses the selection, so it was accepted. After a refusal the remaining
    // characters are still typed.
    if (editor->GetText() == before && start == startBefore && end == endBefore) allAccepted = false;
  }
  return allAccepted;
}

bool VYNAppReplayUser::Paste(VYNDlgEditor* editor, const VYNUnicodeString& text) {
  QWidget* shown = usable(editor);
  if (shown == nullptr) return false;
  const VYNUnicodeString before = editor->GetText();
  int startBefore = 0;
  int endBefore = 0;
  editor->GetSelection(startBefore, endBefore);
  // Replaces what the application's clipboard held; it is not put back.
  QApplication::clipboard()->setText(QString::fromStdU32String(text.Characters()));
  shown->setFocus();
  QTest::keySequence(shown, QKeySequence::Paste);
  if (!VYNCommand::IsAlive(editor)) return false;
  int start = 0;
  int end = 0;
  editor->GetSelection(start, end);
  return editor->GetText() != before || start != startBefore || end != endBefore;
}

bool VYNAppReplayUser::Close(VYNDlgWindow* window) {
  QWidget* shown = usable(window);
  if (shown == nullptr) return false;
  // Closes the top-level window that holds the control. The answer of close() is not passed on.
  shown->window()->close();
  return true;
}

// Finds the button by its object name, not its label, so translated captions do not matter.
bool VYNAppReplayUser::pressDialogButton(VYNFrmDialog* dialog, const char* name) {
  QWidget* shown = usable(dialog);
  if (shown == nullptr) return false;
  auto* button = shown->findChild<QAbstractButton*>(name);
  if (button == nullptr || !button->isEnabled()) return false;
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

bool VYNAppReplayUser::PressOK(VYNFrmDialog* dialog) { return pressDialogButton(dialog, "OK"); }
bool VYNAppReplayUser::PressCancel(VYNFrmDialog* dialog) { return pressDialogButton(dialog, "Cancel"); }

void VYNAppReplayUser::undoKey(bool redo) {
  // The keys of the Edit menu, pressed in the formula's editor.
  QWidget* editor = _window.Formula() == nullptr ? nullptr : widget(_window.Formula()->Editor());
  // Without a formula editor the keys go to the main window itself.
  QWidget* target = editor != nullptr ? editor : &_window;
  // A person clicks on the main window first: its shortcuts answer only while it is active.
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
  QApplication::setActiveWindow(&_window);
#else
  _window.activateWindow();
  // Waits at most 200 ms and goes on either way.
  static_cast<void>(QTest::qWaitForWindowActive(&_window, 200));
#endif
  target->setFocus();
  const QKeySequence keys = _window.Action(redo ? "redo" : "undo")->shortcut();
  if (keys.isEmpty()) return;
  // Only the first key combination of the shortcut is pressed.
  QTest::keyClick(target, keys[0].key(), keys[0].keyboardModifiers());
}

void VYNAppReplayUser::Undo(VYNFormulaDialog*) { undoKey(false); }
void VYNAppReplayUser::Redo(VYNFormulaDialog*) { undoKey(true); }

// --- What the widgets show ---

std::vector<VYNUnicodeString> VYNAppReplayUser::Lines(VYNDlgSelectorList* list, int& selected) {
  auto* shown = qobject_cast<QListWidget*>(widget(list));
  if (shown == nullptr) return VYNDriveUser::Lines(list, selected);
  std::vector<VYNUnicodeString> lines;
  // Stays -1 when no row is selected; with several, the last one wins.
  selected = -1;
  for (int row = 0; row < shown->count(); ++row) {
    lines.push_back(fromQString(shown->item(row)->text()));
    if (shown->item(row)->isSelected()) selected = row;
  }
  return lines;
}

VYNUnicodeString VYNAppReplayUser::Title(VYNDialog* control) {
  QWidget* shown = widget(control);
  // Qt writes a literal ampersand as "&&" in captions, so "Save && Close" reads back as "Save &
  // Close".
  auto unmark = [](QString text) { return fromQString(text.replace(QStringLiteral("&&"), QStringLiteral("&"))); };
  if (auto* button = qobject_cast<QAbstractButton*>(shown)) return unmark(button->text());
  if (auto* label = qobject_cast<QLabel*>(shown)) return fromQString(label->text());
  if (auto* group = qobject_cast<QGroupBox*>(shown)) return unmark(group->title());
  if (shown != nullptr && shown->isWindow()) return fromQString(shown->windowTitle());
  // Lists, editors and the embedded formula window show no title of their own.
  return VYNDriveUser::Title(control);
}

VYNUnicodeString VYNAppReplayUser::Text(VYNDlgEditor* editor) {
  auto* shown = qobject_cast<QPlainTextEdit*>(widget(editor));
  return shown == nullptr ? VYNDriveUser::Text(editor) : fromQString(shown->toPlainText());
}

void VYNAppReplayUser::Selection(VYNDlgEditor* editor, int& start, int& end) {
  auto* shown = qobject_cast<QPlainTextEdit*>(widget(editor));
  if (shown == nullptr) return VYNDriveUser::Selection(editor, start, end);
  const QString text = shown->toPlainText();
  const QTextCursor cursor = shown->textCursor();
  start = characterPosition(text, cursor.selectionStart());
  end = characterPosition(text, cursor.selectionEnd());
}

bool VYNAppReplayUser::Sensitive(VYNDialog* control) {
  QWidget* shown = widget(control);
  // WA_ForceDisabled marks a widget disabled by itself. isEnabled() would also be false for a
  // control whose parent is disabled.
  return shown == nullptr ? VYNDriveUser::Sensitive(control) : !shown->testAttribute(Qt::WA_ForceDisabled);
}

bool VYNAppReplayUser::Shown(VYNDialog* control) {
  QWidget* shown = widget(control);
  if (shown == nullptr) return VYNDriveUser::Shown(control);
  // isHidden() looks at the control's own state, so a control inside a window not yet on screen
  // can count as shown.
  return shown->isWindow() ? shown->isVisible() : !shown->isHidden();
}

bool VYNAppReplayUser::Checked(VYNDlgCheckButton* button) {
  auto* box = qobject_cast<QCheckBox*>(widget(button));
  return box == nullptr ? VYNDriveUser::Checked(button) : box->isChecked();
}

bool VYNAppReplayUser::UndoAvailable(VYNFormulaDialog*) { return _window.Action("undo")->isEnabled(); }
bool VYNAppReplayUser::RedoAvailable(VYNFormulaDialog*) { return _window.Action("redo")->isEnabled(); }

VYNUnicodeString VYNAppReplayUser::HelpId() { return fromQString(_window.ShownHelpId()); }

int VYNReplayScript(VYNAppWindow& window, std::istream& script, std::ostream& out, std::ostream& err) {
  VYNAppReplayUser user(window);
  int failed = 0;
  {
    // The session points to the user, which is declared earlier and so outlives it. The block ends
    // the session before the formula is detached.
    VYNDriveSession session(window.Knowledge(), out, err, &user);
    failed = session.Run(script);
  }
  window.DetachFormula();
  // Carries out deletions still pending after the detach, before the caller goes on.
  pumpEvents();
  return failed;
}
