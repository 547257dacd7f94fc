#ifndef VYNQtToolkit_H
#define VYNQtToolkit_H

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VYNDialogToolkit.h"

class QKeyEvent;
class QWidget;
class QGridLayout;
class QSettings;

/// The Qt Widgets back-end of the headless dialog toolkit.
///
/// While it lives it watches every control of the process and keeps one widget per control:
/// windows become top-level dialogs (or sit in a container given with `Embed`), frames group
/// boxes with a grid layout, labels, push buttons, check buttons, lists and editors their Qt
/// counterparts. Every change the toolkit reports is shown at once; the widgets of controls
/// made since the last user action are made by `Flush` (their class is complete only after
/// their constructor, so they cannot be made when the toolkit reports their creation).
///
/// The widgets hold no dialog state: what a user does on them becomes the toolkit's user
/// action (`VYNUser::...`) and the toolkit's answer is shown back, under a signal blocker
/// so that nothing echoes. A window that the toolkit deletes while one of its callbacks runs
/// loses its widgets after the event that led there has been delivered.
///
///   VYNQtToolkit renderer;                          // before the dialogs are made
///   auto* formula = new VYNFormulaDialog(main);
///   renderer.Embed(formula, centralWidget);
///   renderer.Flush();
class VYNQtToolkit : public VYNDialogObserver {
 public:
  /// `settings` keeps the size and position of remember-size-and-position dialogs (the
  /// application's default QSettings when null; not owned).
  explicit VYNQtToolkit(QSettings* settings = nullptr);
  ~VYNQtToolkit() override;
  VYNQtToolkit(const VYNQtToolkit&) = delete;
  VYNQtToolkit& operator=(const VYNQtToolkit&) = delete;

  /// Shows `window` inside `container` (which gets a layout holding it) instead of in a
  /// top-level window of its own.
  void Embed(VYNDlgWindow* window, QWidget* container);
  /// Makes the widgets of the controls made since the last call, and shows new windows.
  void Flush();

  /// The widget of a control, null when it has none (yet).
  QWidget* WidgetOf(const VYNDialog* control);
  /// The control of a widget made here, null otherwise or once the control is gone.
  VYNDialog* ControlOf(const QWidget* widget) const;
  /// The top-level Qt window that shows `window` (the embedding container's window for an
  /// embedded one).
  QWidget* WindowWidgetOf(const VYNDlgWindow* window);

  /// The Qt parent of windows whose toolkit parent shows no widget (the session's main
  /// window): they stay above it.
  void SetMainWidget(QWidget* widget) { _mainWidget = widget; }

  /// The clipboard and selection actions of an editor widget made here; false for another widget.
  enum class Edit { Cut, Copy, Paste, SelectAll };
  static bool EditAction(QWidget* editorWidget, Edit what);

  /// Keys that an editor widget with the focus takes itself and hands to `run` with its
  /// control, before the window's shortcuts and whether or not those are enabled (the
  /// formula's undo and redo: the editor's own log decides what they do).
  using EditorCommand = std::function<void(VYNDlgEditor* editor)>;
  void AddEditorKeys(const QList<QKeySequence>& keys, EditorCommand run);
  /// The command of a key pressed in an editor; null when none takes it.
  const EditorCommand* EditorCommandFor(const QKeyEvent& key) const;

  /// Where the widgets say why they refused what the user did (a paste too long): the
  /// application shows it. Without a listener the text goes to Qt's warning output.
  void SetMessageListener(std::function<void(const QString&)> listener) { _messages = std::move(listener); }
  void Tell(const QString& message) const;

  /// Called after each user action made on the widgets (a click, a keystroke), once the
  /// widgets show its outcome.
  void SetActionListener(std::function<void()> listener) { _listener = std::move(listener); }

  /// Called around a user action that may take long (a press of a push button; a pick of a
  /// list line, with the text of the line): the application shows that it is busy.
  using BusyBegin = std::function<void(const VYNDialog* control, const QString& line)>;
  void SetBusyHooks(BusyBegin begin, std::function<void()> end) {
    _busyBegin = std::move(begin);
    _busyEnd = std::move(end);
  }

  /// What the widgets of `root` and of the controls under it show, read from the widgets, in
  /// the format of VYNDialogToolkit::Snapshot: the two are equal when the widgets mirror the
  /// toolkit. A control without a widget shows as "(no widget)"; the class kind and the
  /// titles that no widget shows (lists, editors, an embedded window) come from the toolkit.
  std::string WidgetSnapshot(const VYNDialog* root);

  /// The tooltip text of a control: its resource `<name>.Help`, looked up like its title.
  static QString HelpText(const VYNDialog* control);
  /// `text` made into a tool tip that shows it as written: Qt takes a tool tip that looks like
  /// rich text for rich text (and would load the images it names), so it is escaped.
  static QString PlainToolTip(const QString& text);

  /// Moves and if need be shrinks a top-level window so that its frame lies inside the
  /// available area of the screen nearest to it (a remembered place may be on a screen that is
  /// gone, or larger than the screens now).
  static void FitToScreens(QWidget* window);

  /// The settings key under which a dialog of that name keeps its geometry.
  static QString GeometryKey(const QString& dialogName);

  // VYNDialogObserver
  void OnCreated(VYNDialog* control) override;
  void OnDestroyed(VYNDialog* control) override;
  void OnChanged(VYNDialog* control, VYNDialogChange what) override;

  /// Runs a user action from a widget: the action, then the making of new widgets, then the
  /// listener. Used by the widgets; nested calls run the action only.
  void RunUserAction(const std::function<void()>& action, const VYNDialog* control = nullptr,
                     const QString& line = QString());

 private:
  struct Mirror;

  void make(VYNDialog* control);
  void place(VYNDialog* control);
  void applyAll(VYNDialog* control);
  void apply(VYNDialog* control, VYNDialogChange what);
  void applyGridStretch(VYNDialog* container);
  void orderTabs(VYNDlgWindow* window);
  void saveGeometry(const VYNDialog* window);
  QSettings& settings();

  QSettings* _settings;
  std::unique_ptr<QSettings> _ownSettings;
  std::map<const VYNDialog*, std::unique_ptr<Mirror>> _mirrors;
  std::vector<VYNDialog*> _pending;
  std::set<const VYNDialog*> _pendingSet;
  std::map<const VYNDialog*, QPointer<QWidget>> _embedding;
  std::set<VYNDialog*> _tabsToOrder;  // windows
  std::function<void()> _listener;
  std::vector<std::pair<QKeySequence, EditorCommand>> _editorKeys;
  std::function<void(const QString&)> _messages;
  BusyBegin _busyBegin;
  std::function<void()> _busyEnd;
  QPointer<QWidget> _mainWidget;
  int _actionDepth = 0;
  bool _flushPosted = false;
  std::shared_ptr<bool> _alive;
};

#endif
