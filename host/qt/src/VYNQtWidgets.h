#ifndef VYNQtWidgets_H
#define VYNQtWidgets_H

// The widget classes of the Qt back-end: each forwards what the user does to the toolkit
// through its VYNQtToolkit and never changes what it shows on its own.

#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QString>

#include "VYNUnicodeString.h"

class VYNDialog;
class VYNDlgWindow;
class VYNDlgSelectorList;
class VYNDlgEditor;
class VYNQtToolkit;

namespace vynqt {

QString ToQString(const VYNUnicodeString& text);
VYNUnicodeString FromQString(const QString& text);
/// Character (code point) positions of the toolkit to UTF-16 positions of Qt, and back.
int ToQtPosition(const QString& text, int characters);
int ToCharacterPosition(const QString& text, int utf16);

/// The control a widget shows; null once the control is gone.
class Bound {
 public:
  Bound(VYNQtToolkit* toolkit, VYNDialog* control) : _toolkit(toolkit), _control(control) {}
  virtual ~Bound() = default;
  VYNDialog* Control() const { return _control; }
  void Detach() { _control = nullptr; }

 protected:
  VYNQtToolkit* _toolkit;
  VYNDialog* _control;
};

/// A toolkit window shown on its own: closing it, or Esc, sends its close notification
/// (Cancel for a dialog with OK and Cancel); the toolkit's owner of the window deletes it.
class Window : public QDialog, public Bound {
 public:
  Window(VYNQtToolkit* toolkit, VYNDlgWindow* control, QWidget* parent);

  /// Whether the user (or a remembered geometry) gave the window its size: it then keeps it;
  /// otherwise it grows with its content.
  bool SizedByUser() const { return _sizedByUser; }
  void SetSizedByUser() { _sizedByUser = true; }
  /// Grows to what its content asks for, within the screen's available area.
  void FitContent();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void accept() override;

 private:
  bool _sizedByUser = false;
  bool _shownOnce = false;
};

class List : public QListWidget, public Bound {
 public:
  List(VYNQtToolkit* toolkit, VYNDlgSelectorList* control);

  /// At least twelve lines tall and as wide as the longest line, up to a bound.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  VYNDlgSelectorList* list() const;
  void pick(int row, bool activate);
  bool typeAhead(const QKeyEvent& event);

  // What was typed within the last second: the list picks the first line it begins.
  QString _typed;
  QElapsedTimer _typedAt;
};

class Editor : public QPlainTextEdit, public Bound {
 public:
  Editor(VYNQtToolkit* toolkit, VYNDlgEditor* control);

  /// The user's clipboard actions, also offered to the application's Edit menu.
  void CopySelection();
  void CutSelection();
  void PasteClipboard();
  void SelectAllText();
  /// Puts `text` in place of the selection as one edit (a paste); a text that would make the
  /// editor's text longer than VYNUser::kMaxPastedText is refused with a message and changes
  /// nothing. Answers whether the editor took it.
  bool PasteText(const QString& text);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  VYNDlgEditor* editor() const;
  void typeText(const QString& text);
  void erase(bool forward);
  void moveTo(int position, bool extend);
  void takeMouseSelection();
  // A drag with the mouse is shown as it goes, from its anchor; the toolkit gets the whole
  // selection once, when the button is released.
  void showDrag(int position);
  int positionAt(const QMouseEvent* event) const;
  // positionAt, unless the mouse stands where it stood: then the position it named there.
  int dragPositionAt(const QMouseEvent* event);

  bool _dragging = false;
  int _dragAnchor = 0;
  // Where the mouse last stood in the viewport and the position it named then: showing the
  // drag can scroll the text under a mouse that has not moved, which still means that position.
  QPoint _dragPoint;
  int _dragPosition = 0;
};

}  // namespace vynqt

#endif
