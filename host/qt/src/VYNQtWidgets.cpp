/*
 * Puts a dialog window, a selection list and a text editor of the toolkit on screen as Qt widgets.
 * User input is not applied to the Qt widget as the final state: handlers turn it into VYNUser
 * calls on the bound control, run through the toolkit's RunUserAction. The control is found by
 * casting _control, and the handlers that need it do nothing when the cast gives null. Editor
 * positions cross the border between Qt's UTF-16 offsets and the toolkit's whole characters, so
 * they are converted on the way. A mouse drag in the editor lives in the widget's own cursor until
 * the button is released, and is then handed over as one selection.
 */
#include "VYNQtWidgets.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>

#include "VYNDialog.h"
#include "VYNQtToolkit.h"

namespace vynqt {

QString ToQString(const VYNUnicodeString& text) { return QString::fromStdU32String(text.Characters()); }

VYNUnicodeString FromQString(const QString& text) { return VYNUnicodeString(text.toStdU32String()); }

// Steps over whole characters, counting a surrogate pair as two units. In a text of "a", one
// character beyond the first plane and "b", character position 2 becomes offset 3. A count past
// the end gives the text's size, and a negative one gives 0.
int ToQtPosition(const QString& text, int characters) {
  int utf16 = 0;
  for (int seen = 0; seen < characters && utf16 < text.size(); ++seen)
    utf16 += text.at(utf16).isHighSurrogate() && utf16 + 1 < text.size() ? 2 : 1;
  return utf16;
}

// The inverse of ToQtPosition. An offset that falls inside a surrogate pair counts the whole pair:
// with "a" followed by a pair, offset 2 gives 2 characters, the same as offset 3.
int ToCharacterPosition(const QString& text, int utf16) {
  int characters = 0;
  for (int at = 0; at < utf16 && at < text.size(); ++characters)
    at += text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
  return characters;
}

// ---------------------------------------------------------------------------------------
// Window

Window::Window(VYNQtToolkit* toolkit, VYNDlgWindow* control, QWidget* parent)
    : QDialog(parent), Bound(toolkit, control) {
  setModal(false);
  setSizeGripEnabled(true);
}

void Window::resizeEvent(QResizeEvent* event) {
  // A size the window system reports on its own is one the user chose.
  if (event->spontaneous() && isVisible()) _sizedByUser = true;
  QDialog::resizeEvent(event);
}

void Window::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event again after each hide, so the flag keeps a window that the user has
  // since moved from being placed anew.
  if (_shownOnce) return;
  _shownOnce = true;
  // Its frame is known once it shows: a remembered place is brought inside the screens then.
  VYNQtToolkit::FitToScreens(this);
}

// Grows the window to hold its content and never shrinks it. Once the user has chosen a size, that
// size stays, even if the content no longer fits.
void Window::FitContent() {
  if (_sizedByUser) return;
  // The nested grids learn their controls' new sizes when their layout requests are handled.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // Width and height are compared separately: a window of 400 by 300 with a hint of 350 by 360
  // becomes 400 by 360.
  const QSize wanted = size().expandedTo(sizeHint());
  if (wanted != size()) resize(wanted);
  VYNQtToolkit::FitToScreens(this);
}

void Window::closeEvent(QCloseEvent* event) {
  // The window goes when the toolkit deletes its control, not when Qt is asked to close it.
  event->ignore();
  auto* window = dynamic_cast<VYNDlgWindow*>(_control);
  if (window == nullptr) return;
  _toolkit->RunUserAction([window] { VYNUser::Close(window); });
}

// QDialog calls this for Esc. The base method is not called because it would hide the window while
// its control still exists. A framed dialog gets its Cancel pressed, and another window is closed
// as by its close button.
void Window::reject() {
  auto* window = dynamic_cast<VYNDlgWindow*>(_control);
  if (window == nullptr) return;
  if (auto* framed = dynamic_cast<VYNFrmDialog*>(window)) {
    _toolkit->RunUserAction([framed] { VYNUser::PressCancel(framed); });
    return;
  }
  _toolkit->RunUserAction([window] { VYNUser::Close(window); });
}

// Left empty so that QDialog's default does not hide the window behind the toolkit's back.
void Window::accept() {}

// ---------------------------------------------------------------------------------------
// List

List::List(VYNQtToolkit* toolkit, VYNDlgSelectorList* control) : QListWidget(nullptr), Bound(toolkit, control) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(false);
  setFocusPolicy(Qt::StrongFocus);
  // Lets Qt measure one row and use its height for the rest, which keeps long lists quick to lay
  // out.
  setUniformItemSizes(true);
}

VYNDlgSelectorList* List::list() const { return dynamic_cast<VYNDlgSelectorList*>(_control); }

namespace {

constexpr int shownLines = 12;
constexpr int widestColumns = 48;  // a longer line is cut at the default size
constexpr int narrowestColumns = 14;
constexpr int measuredLines = 2000;  // lines measured for the width, from the first

}  // namespace

// The width follows the longest measured line, held between the narrowest and widest column
// counts. With an average character width of 7, a line of 500 pixels is cut to 48 * 7 = 336, and
// an empty list still gets 14 * 7 = 98, before margins, scroll bar and frame are added. The height
// does not depend on the number of lines.
QSize List::sizeHint() const {
  const QFontMetrics metrics(font());
  const int character = std::max(1, metrics.averageCharWidth());
  int longest = narrowestColumns * character;
  for (int row = 0; row < std::min(count(), measuredLines); ++row)
    longest = std::max(longest, metrics.horizontalAdvance(item(row)->text()));
  // The text's margins on both sides of a line, as the styles draw it.
  const int textMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int width = std::min(longest, widestColumns * character) + textMargins + scrollBar + 2 * frameWidth() + 8;
  // An empty list has no row to measure, so the font's height stands in for it.
  const int line = std::max(metrics.height() + 2, count() > 0 ? sizeHintForRow(0) : 0);
  return {width, shownLines * line + 2 * frameWidth()};
}

QSize List::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  return {narrowestColumns * std::max(1, metrics.averageCharWidth()), 4 * (metrics.height() + 2) + 2 * frameWidth()};
}

// The common path for mouse, keys and type-ahead. A click below the last line arrives as row -1
// and is dropped here. The line's text is read before the action starts, while the row number
// still refers to the list the user saw.
void List::pick(int row, bool activate) {
  VYNDlgSelectorList* shown = list();
  if (shown == nullptr || row < 0) return;
  VYNUnicodeString line;
  shown->GetLine(line, row);
  _toolkit->RunUserAction(
      [shown, row, activate] {
        if (activate) {
          VYNUser::DoubleClick(shown, row);
          return;
        }
        VYNUser::Pick(shown, row);
      },
      shown, ToQString(line));
}

void List::mousePressEvent(QMouseEvent* event) {
  // Qt's own selection is never set by the user: the click picks the line in the toolkit,
  // and the toolkit's selection is shown back.
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  pick(indexAt(event->position().toPoint()).row(), false);
}

// The move and release handlers are empty so that Qt's own ones cannot change the selection while
// the button is held.
void List::mouseMoveEvent(QMouseEvent*) {}

void List::mouseReleaseEvent(QMouseEvent*) {}

// Qt sends the first press as an ordinary one, so the line has normally been picked already when
// this activates it.
void List::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pick(indexAt(event->position().toPoint()).row(), true);
}

void List::keyPressEvent(QKeyEvent* event) {
  VYNDlgSelectorList* shown = list();
  if (shown == nullptr) return;
  // Stays -1 when no line is selected, and the cases below rely on that value.
  int selected = -1;
  shown->GetSelect(&selected, 1);
  const int count = shown->GetLineCount();
  // The rows that fit in the view: 200 pixels with rows of 18 give 11. The inner maximum guards
  // the division, as an empty list reports a row height of -1.
  const int page = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(0)));
  int row = -1;
  switch (event->key()) {
    case Qt::Key_Up:
      // Without a selection, Up enters the list from the bottom, and Down below enters it from the
      // top.
      row = selected < 0 ? count - 1 : selected - 1;
      break;
    case Qt::Key_Down:
      row = selected < 0 ? 0 : selected + 1;
      break;
    case Qt::Key_Home:
      row = 0;
      break;
    case Qt::Key_End:
      row = count - 1;
      break;
    case Qt::Key_PageUp:
      row = std::max(0, selected - page);
      break;
    case Qt::Key_PageDown:
      // In an empty list this gives -1, which the range check at the end rejects.
      row = std::min(count - 1, selected + page);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (selected >= 0) pick(selected, true);
      return;
    case Qt::Key_Space:
      if (selected < 0 && count > 0) pick(0, false);
      return;
    default:
      if (typeAhead(*event)) return;
      // Esc, Tab and the shortcuts go on to the window.
      event->ignore();
      return;
  }
  // Up on the first line gives -1 and Down on the last gives count. Neither is picked, so the
  // selection stops at the ends and does not wrap.
  if (row >= 0 && row < count) pick(row, false);
}

// Returns whether the key was used, not whether a line was found: a printable key that matches
// nothing is still kept from the window. Keys without printable text or with Ctrl, Alt or Meta
// return false.
bool List::typeAhead(const QKeyEvent& event) {
  constexpr qint64 typingPause = 1000;  // milliseconds
  VYNDlgSelectorList* shown = list();
  const QString text = event.text();
  if (shown == nullptr || text.isEmpty() || !text.at(0).isPrint() ||
      (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
    return false;
  // Keys typed within the pause build one prefix: "s" and then "i" look for "si", while an "i"
  // after a longer pause starts over. The search begins at the first line each time, so the
  // topmost match wins.
  if (!_typedAt.isValid() || _typedAt.elapsed() > typingPause) _typed.clear();
  _typed += text;
  _typedAt.restart();
  const int count = shown->GetLineCount();
  for (int row = 0; row < count; ++row) {
    VYNUnicodeString line;
    shown->GetLine(line, row);
    if (!ToQString(line).startsWith(_typed, Qt::CaseInsensitive)) continue;
    // Picked as a click picks it, so that the dialog hears of it.
    pick(row, false);
    return true;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Editor

Editor::Editor(VYNQtToolkit* toolkit, VYNDlgEditor* control) : QPlainTextEdit(nullptr), Bound(toolkit, control) {
  // Qt's own undo would change the widget's text without the control taking part.
  setUndoRedoEnabled(false);
  setAcceptDrops(false);
  setTabChangesFocus(true);
  setContextMenuPolicy(Qt::NoContextMenu);
  setFocusPolicy(Qt::StrongFocus);
}

VYNDlgEditor* Editor::editor() const { return dynamic_cast<VYNDlgEditor*>(_control); }

// The length is taken after conversion to the toolkit's string, not from the UTF-16 text, where a
// single character can occupy two units.
void Editor::typeText(const QString& text) {
  VYNDlgEditor* shown = editor();
  if (shown == nullptr || text.isEmpty()) return;
  const VYNUnicodeString typed = FromQString(text);
  // A text of more than one character at once (an input method's, a paste's) is one edit.
  if (typed.GetLengthInChar() > 1) {
    PasteText(text);
    return;
  }
  _toolkit->RunUserAction([shown, typed] { VYNUser::Type(shown, typed); });
}

// Returns true only if the control took the text. The limit applies to the resulting length, not
// to the pasted part alone: 100 characters with 10 to 30 selected and 50 pasted make 130. A result
// exactly at the limit is let through.
bool Editor::PasteText(const QString& text) {
  VYNDlgEditor* shown = editor();
  if (shown == nullptr || text.isEmpty()) return false;
  const VYNUnicodeString pasted = FromQString(text);
  int start = 0;
  int end = 0;
  shown->GetSelection(start, end);
  const long long length =
      static_cast<long long>(shown->GetText().GetLengthInChar()) - (end - start) + pasted.GetLengthInChar();
  if (length > VYNUser::kMaxPastedText) {
    _toolkit->Tell(QStringLiteral("The paste was refused: the formula would hold %L1 characters, more than %L2.")
                       .arg(length)
                       .arg(VYNUser::kMaxPastedText));
    return false;
  }
  bool taken = false;
  // The lambda holds references to local variables, so this depends on the action being run before
  // RunUserAction returns.
  _toolkit->RunUserAction([shown, &pasted, &taken] { taken = VYNUser::Paste(shown, pasted); });
  return taken;
}

void Editor::erase(bool forward) {
  VYNDlgEditor* shown = editor();
  if (shown == nullptr) return;
  _toolkit->RunUserAction([shown, forward] {
    int start = 0;
    int end = 0;
    shown->GetSelection(start, end);
    // Delete: the character after the caret is selected first, then erased like Backspace.
    if (forward && start == end) {
      // With the caret at the end of the text there is nothing after it to delete.
      if (end >= shown->GetText().GetLengthInChar()) return;
      // Selecting can run code that destroys the control, so it is checked again before it is used
      // for erasing.
      if (!VYNUser::Select(shown, start, end + 1) || !VYNCommand::IsAlive(shown)) return;
    }
    VYNUser::Erase(shown);
  });
}

// Takes a Qt offset into the widget's text. When extending, the anchor comes from the widget's
// current cursor, so callers must not have moved that anchor beforehand.
void Editor::moveTo(int position, bool extend) {
  VYNDlgEditor* shown = editor();
  if (shown == nullptr) return;
  const QString text = toPlainText();
  const int caret = ToCharacterPosition(text, position);
  const int anchor = extend ? ToCharacterPosition(text, textCursor().anchor()) : caret;
  _toolkit->RunUserAction([shown, anchor, caret] {
    // An extended move that returns to its anchor leaves no selection and becomes a plain caret
    // move.
    if (anchor == caret) {
      VYNUser::MoveCaret(shown, caret);
      return;
    }
    VYNUser::Select(shown, anchor, caret);
  });
}

void Editor::takeMouseSelection() {
  const QTextCursor cursor = textCursor();
  moveTo(cursor.position(), cursor.hasSelection());
}

void Editor::CopySelection() {
  // Qt separates lines in selected text with U+2029, which other programs would not read as a line
  // break.
  const QString selected = textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  // Copying without a selection leaves the clipboard as it was.
  if (!selected.isEmpty()) QApplication::clipboard()->setText(selected);
}

void Editor::CutSelection() {
  if (!textCursor().hasSelection()) return;
  // The copy must come first, since erasing removes the selected text.
  CopySelection();
  erase(false);
}

void Editor::PasteClipboard() { PasteText(QApplication::clipboard()->text()); }

void Editor::SelectAllText() {
  VYNDlgEditor* shown = editor();
  if (shown == nullptr) return;
  _toolkit->RunUserAction([shown] { VYNUser::Select(shown, 0, shown->GetText().GetLengthInChar()); });
}

bool Editor::event(QEvent* event) {
  // Qt sends this before it tries the shortcuts. Accepting it makes the key arrive as an ordinary
  // key press, handled in keyPressEvent.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (_toolkit->EditorCommandFor(*key) != nullptr) {
      // Keys that the editor's owner takes (the formula's undo and redo): the editor gets
      // them before the window's shortcuts, whether or not those are enabled.
      event->accept();
      return true;
    }
    const bool own = key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
                     key->matches(QKeySequence::Paste) || key->matches(QKeySequence::SelectAll);
    const bool moves = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Home ||
                       key->key() == Qt::Key_End;
    // The other keys with Ctrl go to the window's shortcuts.
    if ((key->modifiers() & Qt::ControlModifier) != 0 && !own && !moves) {
      event->ignore();
      return false;
    }
  }
  return QPlainTextEdit::event(event);
}

void Editor::keyPressEvent(QKeyEvent* event) {
  VYNDlgEditor* shown = editor();
  if (shown == nullptr) return;
  if (const VYNQtToolkit::EditorCommand* command = _toolkit->EditorCommandFor(*event)) {
    // Copied so that the action does not depend on the toolkit's pointer staying valid while the
    // command runs.
    const VYNQtToolkit::EditorCommand run = *command;
    _toolkit->RunUserAction([run, shown] { run(shown); });
    return;
  }
  if (event->matches(QKeySequence::Copy)) return CopySelection();
  if (event->matches(QKeySequence::Cut)) return CutSelection();
  if (event->matches(QKeySequence::Paste)) return PasteClipboard();
  if (event->matches(QKeySequence::SelectAll)) return SelectAllText();
  const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
  const bool word = (event->modifiers() & Qt::ControlModifier) != 0;
  QTextCursor::MoveOperation move = QTextCursor::NoMove;
  switch (event->key()) {
    case Qt::Key_Backspace:
      return erase(false);
    case Qt::Key_Delete:
      return erase(true);
    case Qt::Key_Left:
      move = word ? QTextCursor::PreviousWord : QTextCursor::Left;
      break;
    case Qt::Key_Right:
      move = word ? QTextCursor::NextWord : QTextCursor::Right;
      break;
    case Qt::Key_Up:
      move = QTextCursor::Up;
      break;
    case Qt::Key_Down:
      move = QTextCursor::Down;
      break;
    case Qt::Key_Home:
      move = word ? QTextCursor::Start : QTextCursor::StartOfLine;
      break;
    case Qt::Key_End:
      move = word ? QTextCursor::End : QTextCursor::EndOfLine;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // An editor with a limited height takes no line breaks: Enter is passed on to the window
      // instead.
      if (maximumHeight() < QWIDGETSIZE_MAX) {
        event->ignore();
        return;
      }
      return typeText(QStringLiteral("\n"));
    // Ignored so that they travel up to the window, where Esc ends in Window::reject.
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      event->ignore();
      return;
    default:
      break;
  }
  if (move != QTextCursor::NoMove) {
    QTextCursor cursor = textCursor();
    // With 3 to 7 selected, Left goes to 3 and Right to 7, wherever the caret stood. Word moves
    // and the other directions start from the caret as usual.
    if (!extend && cursor.hasSelection() && (move == QTextCursor::Left || move == QTextCursor::Right)) {
      // An arrow without Shift ends a selection at its side.
      return moveTo(move == QTextCursor::Left ? cursor.selectionStart() : cursor.selectionEnd(), false);
    }
    // This moves a copy of the cursor. The widget's own cursor keeps its anchor, which moveTo
    // reads when extending.
    cursor.movePosition(move, extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    return moveTo(cursor.position(), extend);
  }
  const QString text = event->text();
  // Judged by whole characters: one beyond the first plane is two UTF-16 units.
  const std::u32string characters = text.toStdU32String();
  // The check for emptiness is needed because all_of is true for an empty range, and keys such as
  // a lone Shift carry no text.
  const bool printable = !characters.empty() && std::all_of(characters.begin(), characters.end(), [](char32_t c) {
    return QChar::isPrint(c) || c == U'\t';
  });
  if (printable && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) == 0) return typeText(text);
  event->ignore();
}

// Only committed text is entered; a composition still in progress is not drawn in the editor. An
// empty commit is dropped by typeText.
void Editor::inputMethodEvent(QInputMethodEvent* event) {
  typeText(event->commitString());
  event->accept();
}

int Editor::positionAt(const QMouseEvent* event) const {
  return cursorForPosition(event->position().toPoint()).position();
}

// Changes only what the widget shows, without telling the control.
void Editor::showDrag(int position) {
  QTextCursor cursor(document());
  // The text may have become shorter since the press, and Qt does not accept a position beyond the
  // end.
  cursor.setPosition(std::clamp(_dragAnchor, 0, static_cast<int>(toPlainText().size())));
  cursor.setPosition(position, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

// The mouse is handled here rather than by Qt's text control: a press inside the selection
// starts a new selection (Qt's would start dragging the selected text away).
void Editor::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton || editor() == nullptr) return;
  const int position = positionAt(event);
  const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
  // With Shift the existing anchor is kept, so the click stretches the current selection.
  // Otherwise both ends start at the pressed position.
  _dragAnchor = extend ? textCursor().anchor() : position;
  _dragging = true;
  _dragPoint = event->position().toPoint();
  _dragPosition = position;
  showDrag(position);
}

void Editor::mouseMoveEvent(QMouseEvent* event) {
  if (_dragging) showDrag(dragPositionAt(event));
}

void Editor::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !_dragging) return;
  _dragging = false;
  showDrag(dragPositionAt(event));
  // The control learns of the selection here, once per drag.
  takeMouseSelection();
}

// Looks the position up again only when the pointer has moved. If the text scrolled under a still
// pointer, a new lookup could give another position and turn a plain click into a selection.
int Editor::dragPositionAt(const QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (point != _dragPoint) {
    _dragPoint = point;
    _dragPosition = positionAt(event);
  }
  return _dragPosition;
}

void Editor::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The release after the second press then returns early and leaves the word selected by Qt's
  // handler in place.
  _dragging = false;
  QPlainTextEdit::mouseDoubleClickEvent(event);
  takeMouseSelection();
}

}  // namespace vynqt
