#ifndef VYNAppWindow_H
#define VYNAppWindow_H

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VYNUnicodeString.h"
#include "VYNKnowledgeSession.h"

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QSettings;
class VYNAppProblems;
class VYNDlgPushButton;
class VYNFormulaDialog;
class VYNLQBrowserTypeCmd;
class VYNQtToolkit;

/// The desktop application's main window: the host's embedding formula window in the
/// middle, the menus, the status bar, and the knowledge base the session runs on.
///
/// Every dialog's state lives in the headless toolkit; the window renders it through a
/// VYNQtToolkit and turns menu commands into the same user actions as the dialogs' buttons.
///
/// Other parts of the application add their windows and commands through an extension,
/// registered before the window is made:
///
///   VYNAppWindow::RegisterExtension([](VYNAppWindow& window) {
///     QAction* find = window.Menu("Tools")->addAction("Find...");
///     find->setShortcut(QKeySequence("Ctrl+Shift+F"));
///   });
class VYNAppWindow : public QMainWindow {
 public:
  using Extension = std::function<void(VYNAppWindow&)>;
  /// Runs for every main window made afterwards, once its menus and session are there.
  static void RegisterExtension(Extension extension);

  /// `settings` keeps the recent knowledge bases and dialog geometries (not owned; the
  /// application's default settings when null).
  explicit VYNAppWindow(QSettings* settings = nullptr);
  ~VYNAppWindow() override;

  /// Opens the knowledge base of `folder`. One that does not check, or a folder that is not a
  /// knowledge base, is refused with a message (a dialog unless `quiet`); the open one stays.
  bool OpenKnowledgeBase(const QString& folder, bool quiet = false);
  /// Opens again the folder the user last tried to open (the open knowledge base's, unless
  /// a later open was refused).
  bool Reload();
  const QString& KnowledgeBaseFolder() const { return _folder; }
  /// The folder of the last open asked for, opened or refused: where Reload and the Open
  /// dialog start.
  const QString& LastTriedFolder() const { return _lastTried; }
  /// The knowledge base that the window's dialogs run on, with its frames and snapshots.
  VYNKnowledgeSession& Knowledge() { return _knowledge; }
  /// The number of the open knowledge base (the session's generation), new at every open,
  /// reloads included: what was made from the open one is stale once this has changed.
  std::uint64_t KnowledgeBaseGeneration() const { return _knowledge.Generation(); }
  /// What the last refused open said, one line per problem.
  const QStringList& LastErrors() const { return _lastErrors; }

  /// The menus by their English names: "File", "Edit", "Tools", "Help".
  QMenu* Menu(const QString& name) const;
  /// Adds a dock window on `area` and an entry for it in the "Window" part of the Tools menu.
  void AddDock(QDockWidget* dock, Qt::DockWidgetArea area);
  /// The actions by name: "open", "reload", "quit", "undo", "redo", "cut", "copy", "paste",
  /// "selectAll", "browser", "wizard", "chooseType", "help", "about".
  QAction* Action(const QString& name) const;

  /// The Problems dock: the knowledge base's errors and warnings under the group
  /// "knowledgeBase"; other parts add groups of their own.
  VYNAppProblems* Problems() const { return _problems; }

  VYNQtToolkit& Toolkit() const { return *_toolkit; }
  VYNFormulaDialog* Formula() const { return _formula; }
  /// The type-selection command while it runs.
  VYNLQBrowserTypeCmd* TypeCommand() const { return _typeCommand; }
  /// What the last type-selection command answered ("" for none chosen).
  const QString& LastChosenType() const { return _chosenType; }

  /// Shows a formula dialog made elsewhere (a scripted session's) in place of the window's
  /// own; the window lets it go with DetachFormula, before its maker deletes it.
  void AttachFormula(VYNFormulaDialog* formula);
  void DetachFormula();
  /// The help identifier of what the status bar shows (the status bar shows the topic in
  /// words, when the help catalog has one).
  QString ShownHelpId() const { return _shownHelpId; }
  /// The topic of a help identifier in words, "" when the help catalog has none for it.
  static QString HelpTopic(const QString& helpId);

  /// Starts the type-selection command; false when one runs already.
  bool ChooseType();
  /// The active command's help identifier.
  QString HelpId() const;
  /// The help text for an identifier in the catalog "VYNHelp" of the resources, or "".
  static QString HelpText(const QString& helpId);

  /// Shows the outcome of a user action: menus' sensitivity, the status bar; then tells the
  /// listeners added with OnRefresh.
  void Refresh();
  /// Called after every Refresh: after each user action on the windows, and after a change
  /// of knowledge base. Extensions follow the dialogs with it.
  void OnRefresh(std::function<void()> listener) { _refreshListeners.push_back(std::move(listener)); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildMenus();
  void makeSession();
  void endSession();
  void pressToolbarButton(const char* name);
  VYNDlgPushButton* toolbarButton(const char* name) const;
  void onTypeCommandEnded();
  void rememberRecent(const QString& folder);
  void fillRecentMenu();
  void showBadKnowledgeBase(const QString& folder, const QStringList& lines);
  void showHelp();
  void showAbout();
  void showKnowledgeBaseProblems(const QString& folder, bool opened);
  void putFormula(const VYNUnicodeString& text);
  void keepFormula();
  void returnFocusAfterInsertion();
  QSettings& settings();

  VYNKnowledgeSession _knowledge;
  QSettings* _settings;
  std::unique_ptr<QSettings> _ownSettings;
  std::unique_ptr<VYNQtToolkit> _toolkit;
  QWidget* _formulaHolder = nullptr;
  VYNFormulaDialog* _formula = nullptr;
  VYNLQBrowserTypeCmd* _typeCommand = nullptr;
  QString _chosenType;
  QString _folder;
  QString _lastTried;
  QString _shownHelpId;
  QString _keptFormula;
  bool _formulaRestored = false;
  bool _geometryRestored = false;
  bool _shownOnce = false;
  QStringList _lastErrors;
  std::map<QString, QMenu*> _menus;
  std::map<QString, QAction*> _actions;
  QMenu* _recentMenu = nullptr;
  QLabel* _helpLabel = nullptr;
  QLabel* _folderLabel = nullptr;
  VYNAppProblems* _problems = nullptr;
  bool _busy = false;
  std::vector<std::function<void()>> _refreshListeners;
};

#endif
