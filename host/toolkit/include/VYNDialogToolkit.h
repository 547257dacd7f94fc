#ifndef VYNDialogToolkit_H
#define VYNDialogToolkit_H

#include <string>
#include <vector>

#include "VYNUnicodeString.h"

class VYNDialog;
class VYNDlgWindow;
class VYNDlgPushButton;
class VYNDlgCheckButton;
class VYNDlgSelectorList;
class VYNDlgEditor;
class VYNFrmDialog;

/// What changed on a control.
enum class VYNDialogChange { Title, Sensitivity, Visibility, Lines, Selection, Text, State, Layout };

/// Watches every control of the process: creation, destruction and each change, reported
/// after it happened.
///
/// `OnCreated` is reported from the VYNDialog constructor and `OnDestroyed` from the VYNDialog
/// destructor: at those moments the object is a VYNDialog only (its name, parent and
/// children are there; its class kind and derived state are not), so observers that need
/// more read it later.
class VYNDialogObserver {
 public:
  virtual ~VYNDialogObserver();
  virtual void OnCreated(VYNDialog*) {}
  virtual void OnDestroyed(VYNDialog*) {}
  virtual void OnChanged(VYNDialog*, VYNDialogChange) {}
};

/// The headless toolkit: observers, snapshots of control trees and the open windows.
///
/// Delayed destruction and callback scopes belong to the command framework
/// (VYNCommand::RequestDelayedDestruction, VYNCallbackScope).
class VYNDialogToolkit {
 public:
  /// Observers are not owned; one added twice is reported to once. Removing one while it
  /// is being reported to is allowed.
  static void AddObserver(VYNDialogObserver* observer);
  static void RemoveObserver(VYNDialogObserver* observer);

  /// A plain-text tree, one control a line, children indented two blanks per level:
  ///
  ///   VYNDlgDialog Browser "Dictionary browser"
  ///     VYNDlgSelectorList Types "" lines: "Length" ["Mass"] "Real"
  ///     VYNDlgEditor Formula "" insensitive text: "x = 1" selection: 2..5
  ///     VYNDlgCheckButton Sorted "Sorted" hidden on
  ///
  /// Each line: class kind, name, title in quotes (as GetTitle answers it), the marks
  /// "insensitive" and "hidden" of the control's own settings, then for a list its lines
  /// (selected one in brackets; `(empty)` for none), for an editor its text and selection
  /// (start..end), for a check button on or off. Quoted texts escape `\`, `"` and line
  /// breaks (`\n`). A null root answers "".
  static std::string Snapshot(const VYNDialog* root);

  /// The windows alive except main windows, in creation order.
  static std::vector<VYNDlgWindow*> OpenWindows();

  /// Reporting to the observers. The toolkit's controls report their own changes; a control
  /// class of another library reports the changes of its own state with `ReportChanged`.
  static void ReportCreated(VYNDialog* control);
  static void ReportDestroyed(VYNDialog* control);
  static void ReportChanged(VYNDialog* control, VYNDialogChange what);

 private:
  friend class VYNDlgWindow;
  static void WindowCreated(VYNDlgWindow* window);
  static void WindowDestroyed(VYNDlgWindow* window);
};

/// What a user does to the controls, one action at a time. Each action is one callback
/// scope (objects whose delayed destruction was requested are deleted when it ends). An
/// action answers false and does nothing where a user could not do it: the control is null,
/// insensitive or hidden (itself or any ancestor), or the row, text or position does not exist.
namespace VYNUser {

/// Sends the activate notification.
bool Press(VYNDlgPushButton* button);
/// Flips ticked and unticked, then sends the modify notification.
bool Toggle(VYNDlgCheckButton* button);
/// Selects the line and sends the select notification.
bool Pick(VYNDlgSelectorList* list, int row);
/// Pick of the first line that holds `text`.
bool PickText(VYNDlgSelectorList* list, const VYNUnicodeString& text);
/// Selects the line and sends the select notification, then the activate notification.
bool DoubleClick(VYNDlgSelectorList* list, int row);
bool DoubleClickText(VYNDlgSelectorList* list, const VYNUnicodeString& text);
/// Puts the caret at `position` (0 to the text length) and sends the selection-change notification.
bool MoveCaret(VYNDlgEditor* editor, int position);
/// Selects from `start` to `end` (either order, both within the text) and sends the
/// selection-change notification.
bool Select(VYNDlgEditor* editor, int start, int end);
/// Types `text` one character (keystroke) at a time. Each keystroke proposes the text with
/// the selection replaced by the character and sets the selection to the caret after the
/// character; then the verify callback, if any, is asked with the proposed text: the editor
/// still holds the old text while it runs, and the new selection. A refusal (0) restores
/// the selection and drops the keystroke; typing goes on with the next character. An
/// accepted keystroke sets the text, then sends the modify notification and then the
/// selection-change notification. Answers true when every keystroke was accepted; typing
/// stops when the editor is destroyed or becomes unusable.
bool Type(VYNDlgEditor* editor, const VYNUnicodeString& text);
/// Pastes `text`: one edit that replaces the selection with the whole text, with the rules of
/// one keystroke of `Type` (one call of the verify callback with the proposed text, the
/// caret after the text, then the modify and the selection-change notifications). Answers
/// false on refusal, or when the editor is unusable; an empty text pastes nothing (false).
bool Paste(VYNDlgEditor* editor, const VYNUnicodeString& text);
/// The longest text, in characters, that the front-ends let a paste make: one that would
/// make a longer text is refused before the editor sees it.
constexpr int kMaxPastedText = 1 << 20;
/// Backspace: deletes the selection, or the character before the caret, with the rules of
/// one keystroke of `Type`. Answers false with the caret at 0 and nothing selected, or on refusal.
bool Erase(VYNDlgEditor* editor);
/// Sends the window-close notification. The window stays: its owner destroys it.
bool Close(VYNDlgWindow* window);
bool PressOK(VYNFrmDialog* dialog);
bool PressCancel(VYNFrmDialog* dialog);

}  // namespace VYNUser

#endif
