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
class QPlainTextEdit;
class QProgressBar;
class QTimer;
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

  /// Starts opening the knowledge base of `folder` and returns at once: a worker thread reads
  /// and checks the folder, then opens it and reads the model, while the window goes on
  /// answering and the status bar says which of these runs. One that does not check, or a
  /// folder that is not a knowledge base, is refused with a message (a dialog unless
  /// `quiet`); the open one stays.
  ///
  /// While the worker opens the knowledge base it holds the host: the window's thread uses
  /// none of the host's or the module's objects until the open is over (IsHostLent). The
  /// formula being written stays in an editor of the window's own meanwhile and goes to the
  /// new session's editor.
  ///
  /// An open asked for while one runs replaces it while it is still checking (the one being
  /// checked is dropped); once the knowledge base is being opened, the new one waits for it
  /// and opens after it.
  void BeginOpen(const QString& folder, bool quiet = false);
  /// BeginOpen, then waits for it (WaitForOpen): for scripted use.
  bool OpenKnowledgeBase(const QString& folder, bool quiet = false);
  /// Opens again the folder the user last tried to open (the open knowledge base's, unless
  /// a later open was refused), as BeginOpen does; false when there is none.
  bool BeginReload();
  /// BeginReload, then WaitForOpen.
  bool Reload();
  /// Runs the event loop until no open runs or waits, and the Problems dock shows the places
  /// of the last one's problems; answers whether the last one opened.
  bool WaitForOpen();
  /// An open is running or waiting.
  bool IsOpening() const { return _job != nullptr || !_waitingOpen.isEmpty(); }
  /// The worker holds the host: the window's thread touches no host or module object.
  bool IsHostLent() const { return _job != nullptr && _hostLent; }
  /// What the status bar says of the open that runs ("" when none runs).
  QString OpeningStatus() const;
  /// The editor that holds the formula while no session is there during an open (null
  /// otherwise).
  QPlainTextEdit* WaitingFormula() const { return _waitingFormula; }
  /// Called after every open that ran to its end, opened or refused (one dropped for a
  /// later one is not), once the window shows its outcome.
  void OnOpened(std::function<void(bool opened)> listener) { _openedListeners.push_back(std::move(listener)); }
  /// The steps of an open, as the worker starts them.
  enum class OpenStep { Check, Open, Model, Warnings };
  /// Runs on the worker thread before each step (null: nothing): a test holds opens back
  /// with it.
  static void SetOpenHook(std::function<void(OpenStep)> hook);
  const QString& KnowledgeBaseFolder() const { return _folder; }
  /// The folder of the last open asked for, opened or refused: where Reload and the Open
  /// dialog start.
  const QString& LastTriedFolder() const { return _lastTried; }
  /// The knowledge base that the window's dialogs run on, with its frames and snapshots; not
  /// to be used while the host is lent (IsHostLent).
  VYNKnowledgeSession& Knowledge() { return _knowledge; }
  /// The number of the knowledge base that the window shows (the session's generation), new
  /// at every open, reloads included, and 0 while the worker opens one: what was made from
  /// the open one is stale once this has changed.
  std::uint64_t KnowledgeBaseGeneration() const { return _shownGeneration; }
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
  struct OpenJob;
  struct PlacesJob;
  void locateProblems(const QString& folder, std::vector<std::string> lines);
  void dropPlaces();
  void startJob(const QString& folder, bool quiet);
  void pollJob();
  void checked();
  void opened();
  void endJob(bool opened);
  void startWaiting();
  void setOpenStatus(const QString& status);
  void holdFormula(const QString& text);
  QString heldFormula() const;
  void showKnowledgeBaseProblems(const QString& folder, const std::vector<std::string>& lines);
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
  std::unique_ptr<OpenJob> _job;
  std::unique_ptr<PlacesJob> _places;
  std::vector<std::unique_ptr<PlacesJob>> _droppedPlaces;
  bool _hostLent = false;
  QString _waitingOpen;
  bool _waitingQuiet = false;
  bool _lastOpened = false;
  std::uint64_t _shownGeneration = 0;
  QPlainTextEdit* _waitingFormula = nullptr;
  QProgressBar* _openProgress = nullptr;
  QTimer* _openPoll = nullptr;
  QString _openStatus;  // the step the open is at, as the status bar says it
  QLabel* _openLabel = nullptr;
  std::vector<std::function<void(bool)>> _openedListeners;
  std::vector<std::function<void()>> _refreshListeners;
};

#endif
