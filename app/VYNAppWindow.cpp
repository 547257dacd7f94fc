#include "VYNAppWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <mutex>
#include <thread>

#include "VYNAppProblems.h"
#include "VYNCallbackManager.h"
#include "VYNCommandSelector.h"
#include "VYNDialog.h"
#include "VYNFormulaDialog.h"
#include "VYNKnowledgeBase.h"
#include "VYNKnowledgeCheck.h"
#include "VYNKnowledgePlace.h"
#include "VYNLQBrowserTypeCmd.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQToolbarDlg.h"
#include "VYNMsgCatalog.h"
#include "VYNQtToolkit.h"
#include "VYNStateCommand.h"
#include "VYNLQBrowserNames.h"
#include "VYNVersion.h"

namespace {

constexpr int recentCount = 6;
const char* const recentKey = "knowledgeBases/recent";
const char* const formulaKey = "session/formula";
const char* const problemsGroup = "knowledgeBase";

std::vector<VYNAppWindow::Extension>& extensions() {
  static std::vector<VYNAppWindow::Extension> registered;
  return registered;
}

QString fromUnicode(const VYNUnicodeString& text) { return QString::fromStdU32String(text.Characters()); }

// Why a folder cannot be a knowledge base at all, or "" when it may be one.
QString notAKnowledgeBase(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.exists()) return QObject::tr("The folder %1 does not exist.").arg(folder);
  if (!info.isDir()) return QObject::tr("%1 is not a folder.").arg(folder);
  if (!info.isReadable() || !info.isExecutable()) return QObject::tr("The folder %1 cannot be read.").arg(folder);
  if (!QFileInfo(QDir(folder).filePath("knowledge.json")).isFile())
    return QObject::tr("%1 is not a knowledge base: it holds no knowledge.json.").arg(folder);
  return {};
}

std::mutex openHookLock;
std::function<void(VYNAppWindow::OpenStep)>& openHook() {
  static std::function<void(VYNAppWindow::OpenStep)> hook;
  return hook;
}

void runOpenHook(VYNAppWindow::OpenStep step) {
  std::function<void(VYNAppWindow::OpenStep)> hook;
  {
    std::lock_guard<std::mutex> lock(openHookLock);
    hook = openHook();
  }
  if (hook) hook(step);
}

// The lines of the Problems dock for what the loader or the checker said of `folder`, with
// their places in its files. Reads files only: the worker of an open makes them.
// Each file is read and walked once for all its places; given up as soon as `stop` is set.
std::vector<VYNAppProblem> problemsOf(const QString& folder, const std::vector<std::string>& lines,
                                      const std::atomic<bool>* stop = nullptr) {
  std::vector<VYNAppProblem> problems;
  vynkb::ProblemLocator locator(folder.toStdString());
  for (const std::string& line : lines) {
    if (stop != nullptr && stop->load()) return {};
    const vynkb::ProblemPlace place = locator.Locate(line);
    VYNAppProblem problem;
    problem.severity = place.warning ? VYNAppProblem::Severity::Warning : VYNAppProblem::Severity::Error;
    if (place.file.empty()) {
      problem.text = QString::fromStdString(place.what);
    } else {
      problem.text = place.place == "(root)" ? QString::fromStdString(place.what)
                                             : QString::fromStdString(place.place + ": " + place.what);
      problem.file = place.file == "." ? folder : QDir(folder).filePath(QString::fromStdString(place.file));
      problem.line = place.line;
      problem.column = place.column;
    }
    problems.push_back(std::move(problem));
  }
  return problems;
}

}  // namespace

void VYNAppWindow::RegisterExtension(Extension extension) { extensions().push_back(std::move(extension)); }

void VYNAppWindow::SetOpenHook(std::function<void(OpenStep)> hook) {
  std::lock_guard<std::mutex> lock(openHookLock);
  openHook() = std::move(hook);
}

// One open on its way. The worker fills what it finds; the window's thread reads it once it
// has joined the worker, which is the hand-over of everything the worker made.
struct VYNAppWindow::OpenJob {
  QString folder;
  QString name;
  bool quiet = false;
  bool hadSession = false;
  // A later open replaces this one as soon as its check is done.
  bool replaced = false;
  // The window goes: the worker skips the steps still to come.
  std::atomic<bool> abandoned{false};
  std::thread thread;
  // What the worker is at, and whether it is done, told under the lock; the window's thread
  // looks at it from a timer of its own.
  std::mutex lock;
  OpenStep step = OpenStep::Check;
  bool finished = false;
  void Start(OpenStep next) {
    {
      std::lock_guard<std::mutex> hold(lock);
      step = next;
    }
    runOpenHook(next);
  }
  void Finish() {
    std::lock_guard<std::mutex> hold(lock);
    finished = true;
  }
  std::unique_ptr<VYNCheckedKnowledgeBase> checked;
  std::vector<std::string> errors;
  bool opened = false;
  std::vector<std::string> lines;
  std::vector<VYNAppProblem> problems;
};

// The places in the files of what the check of an opened knowledge base said, looked for by a
// worker after the knowledge base is shown: the Problems dock lists the lines at once and
// their places when they are found.
struct VYNAppWindow::PlacesJob {
  QString folder;
  std::vector<std::string> lines;
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  std::thread thread;
  std::vector<VYNAppProblem> problems;
};

VYNAppWindow::VYNAppWindow(QSettings* settings) : _settings(settings) {
  setObjectName("VYNAppWindow");
  setWindowTitle(tr("VYNLQ formula editor"));
  _toolkit = std::make_unique<VYNQtToolkit>(_settings);
  _toolkit->SetMainWidget(this);
  _toolkit->SetActionListener([this] { Refresh(); });
  _toolkit->SetMessageListener([this](const QString& message) { statusBar()->showMessage(message, 8000); });
  _toolkit->SetBusyHooks(
      [this](const VYNDialog* control, const QString& line) {
        // The first pick of a dictionary builds every type it reaches; the browser opens on
        // one, and following a type may load another.
        QString loading;
        const std::string& name = control->GetName().Str();
        if (name == VYNLQBrowserNames::kDictionaryList && !line.isEmpty()) loading = tr("Loading the dictionary \u201c%1\u201d\u2026").arg(line);
        if (name == VYNLQBrowserNames::kBrowserButton) loading = tr("Opening the dictionary browser\u2026");
        if (name == "browseType" || name == "browseSuperType") loading = tr("Loading the type\u2026");
        if (loading.isEmpty()) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        statusBar()->showMessage(loading);
        statusBar()->repaint();
        _busy = true;
      },
      [this] {
        if (!_busy) return;
        _busy = false;
        statusBar()->clearMessage();
        QApplication::restoreOverrideCursor();
      });

  _formulaHolder = new QWidget(this);
  _formulaHolder->setObjectName("formulaHolder");
  auto* holderLayout = new QVBoxLayout(_formulaHolder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(_formulaHolder);

  // Both show texts of the knowledge base and of the file system: plain text, never rich.
  _helpLabel = new QLabel(this);
  _helpLabel->setObjectName("helpId");
  _helpLabel->setTextFormat(Qt::PlainText);
  _folderLabel = new QLabel(this);
  _folderLabel->setObjectName("knowledgeBase");
  _folderLabel->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(_helpLabel, 1);
  // What an open is doing, while one runs.
  _openLabel = new QLabel(this);
  _openLabel->setObjectName("openStatus");
  _openLabel->setTextFormat(Qt::PlainText);
  _openLabel->hide();
  _openProgress = new QProgressBar(this);
  _openProgress->setObjectName("openProgress");
  _openProgress->setRange(0, 0);
  _openProgress->setMaximumWidth(120);
  _openProgress->hide();
  statusBar()->addPermanentWidget(_openLabel);
  _openPoll = new QTimer(this);
  _openPoll->setInterval(10);
  connect(_openPoll, &QTimer::timeout, this, [this] { pollJob(); });
  statusBar()->addPermanentWidget(_openProgress);
  statusBar()->addPermanentWidget(_folderLabel);

  buildMenus();
  _problems = new VYNAppProblems(this);
  _problems->OnActivated([this](const QString& said) { statusBar()->showMessage(said, 5000); });
  AddDock(_problems, Qt::BottomDockWidgetArea);
  const QByteArray geometry = this->settings().value("mainWindow/geometry").toByteArray();
  _geometryRestored = !geometry.isEmpty() && restoreGeometry(geometry);
  for (const Extension& extension : extensions()) extension(*this);
}

VYNAppWindow::~VYNAppWindow() {
  // An open on its way ends with the step it is at; what it opened is closed below.
  if (_job != nullptr) {
    _job->abandoned = true;
    if (_job->thread.joinable()) _job->thread.join();
    _job.reset();
  }
  _hostLent = false;
  dropPlaces();
  for (const std::unique_ptr<PlacesJob>& dropped : _droppedPlaces) dropped->thread.join();
  _droppedPlaces.clear();
  endSession();
  _toolkit.reset();
  _knowledge.Close();
}

QSettings& VYNAppWindow::settings() {
  if (_settings != nullptr) return *_settings;
  if (_ownSettings == nullptr) _ownSettings = std::make_unique<QSettings>();
  return *_ownSettings;
}

// ---------------------------------------------------------------------------------------
// Menus

void VYNAppWindow::buildMenus() {
  auto add = [this](QMenu* menu, const QString& name, const QString& text, QList<QKeySequence> keys,
                    std::function<void()> run) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    // A key listed twice (a platform's standard keys and ours) would make the shortcut
    // ambiguous, and it would do nothing.
    QList<QKeySequence> unique;
    for (const QKeySequence& key : keys)
      if (!key.isEmpty() && !unique.contains(key)) unique << key;
    action->setShortcuts(unique);
    connect(action, &QAction::triggered, this, [run] { run(); });
    _actions[name] = action;
    return action;
  };
  QMenu* file = menuBar()->addMenu(tr("&File"));
  add(file, "open", tr("&Open knowledge base..."), {QKeySequence::Open}, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Open knowledge base"),
                                                             _lastTried.isEmpty() ? _folder : _lastTried);
    if (!folder.isEmpty()) BeginOpen(folder);
  });
  _recentMenu = file->addMenu(tr("Open &recent"));
  add(file, "reload", tr("Re&load"), {QKeySequence::Refresh, QKeySequence("Ctrl+R")}, [this] { BeginReload(); });
  file->addSeparator();
  // Quit closes every window (Find, the dialogs) and ends the application.
  add(file, "quit", tr("&Quit"), {QKeySequence::Quit, QKeySequence("Ctrl+Q")}, [this] {
    if (close()) QCoreApplication::quit();
  });

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  add(edit, "undo", tr("&Undo"), {QKeySequence::Undo}, [this] {
    if (_formula == nullptr) return;
    _toolkit->RunUserAction([this] {
      VYNCallbackScope scope;
      _formula->Editor()->Undo();
    });
  });
  add(edit, "redo", tr("&Redo"), {QKeySequence::Redo, QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}, [this] {
    if (_formula == nullptr) return;
    _toolkit->RunUserAction([this] {
      VYNCallbackScope scope;
      _formula->Editor()->Redo();
    });
  });
  // The editor takes the keys of undo and redo itself: its own log decides what they do,
  // as the embedding dialog's undo does, while the menu shows whether there is a step.
  auto formulaLog = [this](bool redo) {
    return [this, redo](VYNDlgEditor* editor) {
      if (_formula == nullptr || editor != _formula->Editor()) return;
      VYNCallbackScope scope;
      if (redo)
        _formula->Editor()->Redo();
      else
        _formula->Editor()->Undo();
    };
  };
  _toolkit->AddEditorKeys(_actions["undo"]->shortcuts(), formulaLog(false));
  _toolkit->AddEditorKeys(_actions["redo"]->shortcuts(), formulaLog(true));
  edit->addSeparator();
  auto editAction = [this](VYNQtToolkit::Edit what) {
    return [this, what] {
      QWidget* target = QApplication::focusWidget();
      if (VYNQtToolkit::EditAction(target, what) || _formula == nullptr) return;
      VYNQtToolkit::EditAction(_toolkit->WidgetOf(_formula->Editor()), what);
    };
  };
  add(edit, "cut", tr("Cu&t"), {QKeySequence::Cut}, editAction(VYNQtToolkit::Edit::Cut));
  add(edit, "copy", tr("&Copy"), {QKeySequence::Copy}, editAction(VYNQtToolkit::Edit::Copy));
  add(edit, "paste", tr("&Paste"), {QKeySequence::Paste}, editAction(VYNQtToolkit::Edit::Paste));
  add(edit, "selectAll", tr("Select &all"), {QKeySequence::SelectAll}, editAction(VYNQtToolkit::Edit::SelectAll));
  // The editor takes these keys itself while it has the focus; the menu entries serve
  // the mouse and the other windows.
  for (const char* name : {"cut", "copy", "paste", "selectAll"}) _actions[name]->setShortcutContext(Qt::WidgetShortcut);

  QMenu* tools = menuBar()->addMenu(tr("&Tools"));
  add(tools, "browser", tr("&Dictionary browser"), {QKeySequence("Ctrl+B")}, [this] { pressToolbarButton(VYNLQBrowserNames::kBrowserButton); });
  add(tools, "wizard", tr("Type &wizard"), {QKeySequence("Ctrl+T")}, [this] { pressToolbarButton(VYNLQBrowserNames::kWizardButton); });
  add(tools, "chooseType", tr("&Choose type..."), {QKeySequence("Ctrl+Shift+T")}, [this] { ChooseType(); });

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  add(help, "help", tr("&Contextual help"), {QKeySequence::HelpContents, QKeySequence(Qt::Key_F1)},
      [this] { showHelp(); });
  add(help, "about", tr("&About"), {}, [this] { showAbout(); });
  _actions["help"]->setShortcutContext(Qt::ApplicationShortcut);
  _menus = {{"File", file}, {"Edit", edit}, {"Tools", tools}, {"Help", help}};
  fillRecentMenu();
}

QMenu* VYNAppWindow::Menu(const QString& name) const {
  auto found = _menus.find(name);
  return found == _menus.end() ? nullptr : found->second;
}

QAction* VYNAppWindow::Action(const QString& name) const {
  auto found = _actions.find(name);
  return found == _actions.end() ? nullptr : found->second;
}

void VYNAppWindow::AddDock(QDockWidget* dock, Qt::DockWidgetArea area) {
  addDockWidget(area, dock);
  // Never narrower than its title and its buttons.
  const QFontMetrics metrics(dock->font());
  dock->setMinimumWidth(metrics.horizontalAdvance(dock->windowTitle()) + 2 * (metrics.height() + 8) + 24);
  Menu("Tools")->addSeparator();
  Menu("Tools")->addAction(dock->toggleViewAction());
}

void VYNAppWindow::fillRecentMenu() {
  _recentMenu->clear();
  const QStringList recent = settings().value(recentKey).toStringList();
  for (int i = 0; i < recent.size(); ++i) {
    const QString folder = recent[i];
    QAction* action = _recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(folder));
    connect(action, &QAction::triggered, this, [this, folder] { BeginOpen(folder); });
  }
  _recentMenu->setEnabled(!recent.isEmpty());
}

void VYNAppWindow::rememberRecent(const QString& folder) {
  QStringList recent = settings().value(recentKey).toStringList();
  recent.removeAll(folder);
  recent.prepend(folder);
  while (recent.size() > recentCount) recent.removeLast();
  settings().setValue(recentKey, recent);
  fillRecentMenu();
}

// ---------------------------------------------------------------------------------------
// The session

void VYNAppWindow::makeSession() {
  _formula = new VYNFormulaDialog(_knowledge.MainWindow());
  _toolkit->Embed(_formula, _formulaHolder);
  _toolkit->Flush();
  if (QWidget* editor = _toolkit->WidgetOf(_formula->Editor())) {
    // A formula stays readable whatever the docks beside it take: 60 columns at least.
    auto* text = qobject_cast<QPlainTextEdit*>(editor);
    const int margins = text == nullptr ? 0
                                        : static_cast<int>(text->document()->documentMargin() * 2) + text->frameWidth() * 2 +
                                              text->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, text);
    editor->setMinimumWidth(60 * editor->fontMetrics().averageCharWidth() + margins);
    editor->setFocus();
  }
}

void VYNAppWindow::putFormula(const VYNUnicodeString& text) {
  VYNCallbackScope scope;
  _formula->Editor()->SetText(text, 0);
  _formula->Editor()->SetInternalText(text, 1, 0, 1);
  _formula->Editor()->SetCurseur(-1);
}

void VYNAppWindow::keepFormula() {
  if (_formula == nullptr) {
    if (_waitingFormula == nullptr || _waitingFormula->toPlainText() == _keptFormula) return;
    _keptFormula = _waitingFormula->toPlainText();
    settings().setValue(formulaKey, _keptFormula);
    return;
  }
  const QString text = fromUnicode(_formula->Editor()->GetText());
  if (text == _keptFormula) return;
  // A change of text that the editor did not type comes from an insertion (the browser, the
  // wizard, completion): the user goes on writing in the editor.
  if (!_keptFormula.isNull()) returnFocusAfterInsertion();
  _keptFormula = text;
  settings().setValue(formulaKey, text);
}

void VYNAppWindow::returnFocusAfterInsertion() {
  QWidget* editor = _toolkit->WidgetOf(_formula->Editor());
  QWidget* focused = QApplication::focusWidget();
  if (editor == nullptr || focused == nullptr || focused == editor) return;
  activateWindow();
  editor->setFocus(Qt::OtherFocusReason);
}

void VYNAppWindow::endSession() {
  if (_typeCommand != nullptr) {
    delete _typeCommand;
    _typeCommand = nullptr;
  }
  // Everything the session opened hangs under the main window.
  _knowledge.EndFrames();
  _formula = nullptr;
}

void VYNAppWindow::AttachFormula(VYNFormulaDialog* formula) {
  _formula = formula;
  _toolkit->Embed(_formula, _formulaHolder);
  _toolkit->Flush();
  Refresh();
}

void VYNAppWindow::DetachFormula() {
  _formula = nullptr;
  Refresh();
}

QString VYNAppWindow::HelpTopic(const QString& helpId) {
  // "nodoc" is the help of what the knowledge base does not document: no topic.
  if (helpId == QLatin1String("nodoc")) return {};
  const QString text = HelpText(helpId).trimmed();
  // The topic is the text's first phrase: "The formula editor: type a formula; ..."
  const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[:;.]( |$)")));
  return end < 0 ? text : text.left(end);
}

void VYNAppWindow::BeginOpen(const QString& folder, bool quiet) {
  const QString absolute = QFileInfo(folder).absoluteFilePath();
  // A refused folder stays at hand: in Open recent, for Reload and for the Open dialog, so
  // that the user can mend it and try again.
  _lastTried = absolute;
  rememberRecent(absolute);
  if (_job != nullptr) {
    // The later open wins: one still being checked is dropped when its check is done, one
    // being opened is let finish first.
    _waitingOpen = absolute;
    _waitingQuiet = quiet;
    if (!_hostLent) _job->replaced = true;
    setOpenStatus(_openStatus);
    Refresh();
    return;
  }
  startJob(absolute, quiet);
}

bool VYNAppWindow::OpenKnowledgeBase(const QString& folder, bool quiet) {
  BeginOpen(folder, quiet);
  return WaitForOpen();
}

bool VYNAppWindow::BeginReload() {
  const QString folder = _lastTried.isEmpty() ? _folder : _lastTried;
  if (folder.isEmpty()) return false;
  BeginOpen(folder);
  return true;
}

bool VYNAppWindow::Reload() { return BeginReload() && WaitForOpen(); }

bool VYNAppWindow::WaitForOpen() {
  while (IsOpening() || _places != nullptr) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return _lastOpened;
}

QString VYNAppWindow::OpeningStatus() const { return _job == nullptr ? QString() : _openLabel->text(); }

void VYNAppWindow::setOpenStatus(const QString& status) {
  _openStatus = status;
  QString shown = status;
  if (!status.isEmpty() && !_waitingOpen.isEmpty())
    shown = tr("%1 Then %2.").arg(status, QFileInfo(_waitingOpen).fileName());
  _openLabel->setText(shown);
  _openLabel->setToolTip(status.isEmpty() ? QString() : VYNQtToolkit::PlainToolTip(_job->folder));
  _openLabel->setVisible(!status.isEmpty());
  _openProgress->setVisible(!status.isEmpty());
}

void VYNAppWindow::holdFormula(const QString& text) {
  if (_waitingFormula == nullptr) {
    _waitingFormula = new QPlainTextEdit(_formulaHolder);
    _waitingFormula->setObjectName("waitingFormula");
    _waitingFormula->setPlaceholderText(tr("The formula: it is checked once a knowledge base is open."));
    _waitingFormula->setToolTip(tr("The knowledge base is not open yet: what you type here goes to the formula editor "
                                   "once it is."));
    _formulaHolder->layout()->addWidget(_waitingFormula);
  }
  const bool focused = QApplication::focusWidget() == nullptr || isAncestorOf(QApplication::focusWidget());
  _waitingFormula->setPlainText(text);
  _waitingFormula->moveCursor(QTextCursor::End);
  _waitingFormula->show();
  if (focused) _waitingFormula->setFocus();
}

QString VYNAppWindow::heldFormula() const { return _waitingFormula == nullptr ? QString() : _waitingFormula->toPlainText(); }

void VYNAppWindow::startJob(const QString& folder, bool quiet) {
  _lastErrors.clear();
  if (const QString why = notAKnowledgeBase(folder); !why.isEmpty()) {
    _lastErrors << why;
    showKnowledgeBaseProblems(folder, {why.toStdString()});
    if (!quiet) {
      QMessageBox box(QMessageBox::Warning, tr("Open knowledge base"), why, QMessageBox::Ok, this);
      box.setObjectName("openRefused");
      box.setTextFormat(Qt::PlainText);
      box.exec();
    }
    Refresh();
    endJob(false);
    return;
  }
  _job = std::make_unique<OpenJob>();
  _job->folder = folder;
  _job->name = QFileInfo(folder).fileName();
  _job->quiet = quiet;
  // Before the first session, the formula of the last run is written on while the first
  // knowledge base opens.
  if (_formula == nullptr && !_formulaRestored) {
    _formulaRestored = true;
    holdFormula(settings().value(formulaKey).toString());
  }
  setOpenStatus(tr("Checking the knowledge base %1\u2026").arg(_job->name));
  Refresh();
  // Reading and checking the folder touches no host object: the open session goes on
  // meanwhile, and a refused one changes nothing.
  _job->thread = std::thread([job = _job.get()] {
    job->Start(OpenStep::Check);
    job->checked = VYNKnowledgeSession::Check(job->folder.toStdString(), job->errors);
    if (job->checked == nullptr) job->problems = problemsOf(job->folder, job->errors);
    job->Finish();
  });
  _openPoll->start();
}

void VYNAppWindow::locateProblems(const QString& folder, std::vector<std::string> lines) {
  dropPlaces();
  // The lines first, as the check wrote them.
  std::vector<VYNAppProblem> unplaced;
  for (const std::string& line : lines) {
    VYNAppProblem& problem = unplaced.emplace_back();
    problem.severity = line.find(": warning: ") != std::string::npos ? VYNAppProblem::Severity::Warning
                                                                     : VYNAppProblem::Severity::Error;
    problem.text = QString::fromStdString(line);
  }
  _problems->SetProblems(problemsGroup, std::move(unplaced));
  if (lines.empty()) return;
  _places = std::make_unique<PlacesJob>();
  _places->folder = folder;
  _places->lines = std::move(lines);
  _places->thread = std::thread([places = _places.get()] {
    places->problems = problemsOf(places->folder, places->lines, &places->stop);
    places->finished = true;
  });
  _openPoll->start();
}

// A search no longer wanted stops at its next line; the window's thread does not wait for it.
void VYNAppWindow::dropPlaces() {
  if (_places == nullptr) return;
  _places->stop = true;
  _droppedPlaces.push_back(std::move(_places));
  _openPoll->start();
}

void VYNAppWindow::pollJob() {
  std::erase_if(_droppedPlaces, [](const std::unique_ptr<PlacesJob>& dropped) {
    if (!dropped->finished) return false;
    dropped->thread.join();
    return true;
  });
  if (_places != nullptr && _places->finished) {
    _places->thread.join();
    _problems->SetProblems(problemsGroup, std::move(_places->problems));
    _places.reset();
  }
  const bool searching = _places != nullptr || !_droppedPlaces.empty();
  if (_job == nullptr) {
    if (!searching) _openPoll->stop();
    return;
  }
  OpenStep step = OpenStep::Check;
  bool finished = false;
  {
    std::lock_guard<std::mutex> hold(_job->lock);
    step = _job->step;
    finished = _job->finished;
  }
  if (finished) {
    if (!searching) _openPoll->stop();
    // Joined, the worker has handed over all it made: with the open, the host itself.
    _job->thread.join();
    _job->finished = false;
    if (_hostLent)
      opened();
    else
      checked();
    return;
  }
  if (step == OpenStep::Model) setOpenStatus(tr("Reading the model of %1\u2026").arg(_job->name));
  if (step == OpenStep::Warnings) setOpenStatus(tr("Checking %1 for warnings\u2026").arg(_job->name));
}

void VYNAppWindow::checked() {
  if (_job->replaced) {
    _job.reset();
    startWaiting();
    return;
  }
  if (_job->checked == nullptr) {
    const std::unique_ptr<OpenJob> job = std::move(_job);
    for (const std::string& line : job->errors) _lastErrors << QString::fromStdString(line);
    dropPlaces();
    _problems->SetProblems(problemsGroup, std::move(job->problems));
    setOpenStatus({});
    if (!job->quiet) showBadKnowledgeBase(job->folder, _lastErrors);
    Refresh();
    endJob(false);
    return;
  }
  // The formula being written survives the change of knowledge base: it waits in the
  // window's own editor while the worker holds the host.
  _job->hadSession = _formula != nullptr;
  holdFormula(_job->hadSession ? fromUnicode(_formula->Editor()->GetText()) : heldFormula());
  endSession();
  _hostLent = true;
  _shownGeneration = 0;
  setOpenStatus(tr("Opening the knowledge base %1\u2026").arg(_job->name));
  Refresh();
  _job->thread = std::thread([this, job = _job.get()] {
    job->Start(OpenStep::Open);
    job->opened = _knowledge.Open(std::move(job->checked), job->errors);
    // The reference features read the browser's snapshot, taken before any browser exists.
    if (job->opened && !job->abandoned) {
      job->Start(OpenStep::Model);
      _knowledge.Snapshot(0);
    }
    if (!job->abandoned) {
      job->Start(OpenStep::Warnings);
      job->lines = job->opened ? AllKnowledgeBaseWarnings(job->folder.toStdString()) : job->errors;
    }
    job->Finish();
  });
  _openPoll->start();
}

void VYNAppWindow::opened() {
  _hostLent = false;
  const std::unique_ptr<OpenJob> job = std::move(_job);
  const bool opened = job->opened;
  if (!opened) {
    // Another part of the process holds a knowledge base open.
    for (const std::string& line : job->errors) _lastErrors << QString::fromStdString(line);
    _folder.clear();
  } else {
    _folder = job->folder;
  }
  _shownGeneration = _knowledge.Generation();
  const QString formulaText = heldFormula();
  delete _waitingFormula;
  _waitingFormula = nullptr;
  makeSession();
  setOpenStatus({});
  statusBar()->clearMessage();
  if (!formulaText.isEmpty()) {
    putFormula(VYNUnicodeString(formulaText.toStdU32String()));
    // The editor of the new session starts a new undo log: the user is told so.
    if (job->hadSession)
      statusBar()->showMessage(
          tr("Opened %1; the formula is kept, its undo history starts again").arg(QFileInfo(_folder).fileName()));
  }
  locateProblems(job->folder, std::move(job->lines));
  _folderLabel->setText(tr("Knowledge base: %1").arg(QFileInfo(_folder).fileName()));
  _folderLabel->setToolTip(VYNQtToolkit::PlainToolTip(_folder));
  setWindowTitle(tr("%1 \u2014 VYNLQ formula editor").arg(QFileInfo(_folder).fileName()));
  if (!opened && !job->quiet) showBadKnowledgeBase(job->folder, _lastErrors);
  Refresh();
  endJob(opened);
}

void VYNAppWindow::endJob(bool opened) {
  _lastOpened = opened;
  if (_job == nullptr) setOpenStatus({});
  for (const std::function<void(bool)>& listener : _openedListeners) listener(opened);
  startWaiting();
}

void VYNAppWindow::startWaiting() {
  if (_job != nullptr || _waitingOpen.isEmpty()) return;
  const QString folder = std::exchange(_waitingOpen, QString());
  startJob(folder, _waitingQuiet);
}

void VYNAppWindow::showKnowledgeBaseProblems(const QString& folder, const std::vector<std::string>& lines) {
  dropPlaces();
  _problems->SetProblems(problemsGroup, problemsOf(folder, lines));
}

void VYNAppWindow::showBadKnowledgeBase(const QString& folder, const QStringList& lines) {
  QDialog dialog(this);
  dialog.setObjectName("badKnowledgeBase");
  dialog.setWindowTitle(tr("The knowledge base does not check"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* intro = new QLabel(tr("%1 was not opened: %n problem(s). The knowledge base that was open stays open.", "",
                              static_cast<int>(lines.size()))
                               .arg(folder),
                           &dialog);
  intro->setObjectName("intro");
  intro->setTextFormat(Qt::PlainText);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  auto* text = new QPlainTextEdit(lines.join('\n'), &dialog);
  text->setObjectName("problems");
  text->setReadOnly(true);
  // Long lines wrap: the end of a line, where it says what is wrong, stays in view.
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  layout->addWidget(text, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(640, 300);
  dialog.exec();
}

// ---------------------------------------------------------------------------------------
// Commands

VYNDlgPushButton* VYNAppWindow::toolbarButton(const char* name) const {
  if (_formula == nullptr || _formula->Toolbar() == nullptr) return nullptr;
  return dynamic_cast<VYNDlgPushButton*>(_formula->Toolbar()->FindChild(name));
}

void VYNAppWindow::pressToolbarButton(const char* name) {
  VYNDlgPushButton* button = toolbarButton(name);
  if (button == nullptr) return;
  _toolkit->RunUserAction([button] { VYNUser::Press(button); });
}

bool VYNAppWindow::ChooseType() {
  if (_typeCommand != nullptr || _formula == nullptr) return false;
  // A host module starts the command with no description of its own: it makes the default one.
  _typeCommand = new VYNLQBrowserTypeCmd(VYNILQBrowserDescription_var());
  _typeCommand->SetFather(_formula);
  _formula->AddAnalyseNotificationCB(
      _typeCommand, VYNStateCommandEndNotification::ClassName(),
      [this](VYNCommand*, VYNNotification*, void*) { onTypeCommandEnded(); }, nullptr);
  _chosenType.clear();
  statusBar()->showMessage(tr("Choose a type, then OK or Cancel"));
  bool started = false;
  _toolkit->RunUserAction([this, &started] { started = _typeCommand->Start(); });
  return started;
}

void VYNAppWindow::onTypeCommandEnded() {
  if (_typeCommand == nullptr) return;
  _chosenType = fromUnicode(_typeCommand->GetTypeSelected());
  _typeCommand->RequestDelayedDestruction();
  _typeCommand = nullptr;
  statusBar()->showMessage(_chosenType.isEmpty() ? tr("No type was chosen") : tr("Chosen type: %1").arg(_chosenType));
}

QString VYNAppWindow::HelpId() const {
  if (IsHostLent()) return {};
  VYNICCHelp_var help = VYNActiveCommandHelp();
  return !help ? QString() : fromUnicode(help->GetHelpId());
}

QString VYNAppWindow::HelpText(const QString& helpId) {
  if (helpId.isEmpty()) return {};
  VYNUnicodeString text;
  if (VYNRscCatalog::BuildResource("VYNHelp", VYNString(helpId.toStdString()), text) == 0) return {};
  return fromUnicode(text);
}

void VYNAppWindow::showHelp() {
  if (IsHostLent()) {
    statusBar()->showMessage(tr("The knowledge base is opening: help is at hand once it is open."), 5000);
    return;
  }
  const QString id = HelpId();
  const QString text = id == QLatin1String("nodoc") ? QString() : HelpText(id);
  const QString topic = HelpTopic(id);
  QMessageBox box(QMessageBox::Information, tr("Contextual help"),
                  id.isEmpty()      ? tr("No command is active.")
                  : topic.isEmpty() ? tr("The knowledge base documents nothing for this.")
                                    : tr("Help topic: %1").arg(topic),
                  QMessageBox::Close, this);
  box.setObjectName("contextualHelp");
  if (!text.isEmpty()) box.setInformativeText(text);
  // The identifier is for whoever writes the help catalog.
  if (!id.isEmpty()) box.setDetailedText(tr("Help identifier: %1").arg(id));
  // The help text comes from the knowledge base's catalogs: shown as written, never as rich text.
  box.setTextFormat(Qt::PlainText);
  for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  box.exec();
}

void VYNAppWindow::showAbout() {
  // The counts are the host's to give: not while the worker holds it.
  const QString counts = IsHostLent() ? QString() : QString::fromStdString(KnowledgeBaseCounts());
  QString text = tr("<p><b>VYNLQ formula editor</b> %1</p>"
                    "<p>Writes knowledge-language formulas with the dictionary browser, the type wizard and the "
                    "type chooser of the VYNLQBrowser module.</p>")
                     .arg(QStringLiteral(VYN_VERSION_STRING).toHtmlEscaped());
  if (IsHostLent())
    text += tr("<p>Opening the knowledge base %1…</p>").arg(_job->folder.toHtmlEscaped());
  else if (_folder.isEmpty())
    text += tr("<p>No knowledge base is open.</p>");
  else
    text += tr("<p>Knowledge base: %1<br>%2</p><p>%3</p>")
                .arg(QFileInfo(_folder).fileName().toHtmlEscaped(), _folder.toHtmlEscaped(), counts.toHtmlEscaped());
  QMessageBox box(QMessageBox::NoIcon, tr("About"), text, QMessageBox::Close, this);
  box.setObjectName("about");
  box.setTextFormat(Qt::RichText);
  box.exec();
}

void VYNAppWindow::Refresh() {
  if (_formula != nullptr && !VYNCommand::IsAlive(_formula)) _formula = nullptr;
  const bool session = _formula != nullptr;
  _actions["undo"]->setEnabled(session && _formula->UndoAvailable());
  _actions["redo"]->setEnabled(session && _formula->RedoAvailable());
  auto usable = [this](const char* name) {
    VYNDlgPushButton* button = toolbarButton(name);
    return button != nullptr && button->IsUsable();
  };
  _actions["browser"]->setEnabled(usable(VYNLQBrowserNames::kBrowserButton));
  _actions["wizard"]->setEnabled(usable(VYNLQBrowserNames::kWizardButton));
  _actions["chooseType"]->setEnabled(session && _typeCommand == nullptr);
  _actions["reload"]->setEnabled(!_folder.isEmpty() || !_lastTried.isEmpty());
  // The help catalogs are the host's: while the worker holds it, there is no topic to show.
  _shownHelpId = IsHostLent() ? QString() : HelpId();
  const QString topic = HelpTopic(_shownHelpId);
  _helpLabel->setText(topic.isEmpty() ? QString() : tr("Help topic: %1").arg(topic));
  keepFormula();
  for (const std::function<void()>& listener : _refreshListeners) listener();
}

void VYNAppWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (_shownOnce) return;
  _shownOnce = true;
  // The docks start at a size to read them in: side docks some thirty columns wide, bottom
  // ones some six lines tall; the window, unless it remembers its size, is as large as its
  // content asks.
  const QFontMetrics metrics(font());
  QList<QDockWidget*> sides;
  QList<QDockWidget*> bottoms;
  for (QDockWidget* dock : findChildren<QDockWidget*>()) {
    const Qt::DockWidgetArea area = dockWidgetArea(dock);
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) sides << dock;
    if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea) bottoms << dock;
  }
  const int sideWidth = 32 * metrics.averageCharWidth();
  const int bottomHeight = 8 * metrics.lineSpacing();
  if (!_geometryRestored) {
    QSize wanted = sizeHint();
    if (centralWidget() != nullptr) {
      const QSize central = centralWidget()->sizeHint().expandedTo(centralWidget()->minimumSizeHint());
      wanted.setWidth(std::max(wanted.width(), central.width() + (sides.isEmpty() ? 0 : sideWidth + 16)));
      wanted.setHeight(std::max(wanted.height(), central.height() + (bottoms.isEmpty() ? 0 : bottomHeight + 40) +
                                                      menuBar()->sizeHint().height() + statusBar()->sizeHint().height()));
    }
    resize(wanted);
  }
  // Inside the screens there are now, whatever was remembered.
  VYNQtToolkit::FitToScreens(this);
  // Once the window has its size: the docks share what the editor leaves.
  QTimer::singleShot(0, this, [this, sides, sideWidth, bottoms, bottomHeight] {
    if (!sides.isEmpty()) resizeDocks(sides, QList<int>(sides.size(), sideWidth), Qt::Horizontal);
    if (!bottoms.isEmpty()) resizeDocks(bottoms, QList<int>(bottoms.size(), bottomHeight), Qt::Vertical);
  });
}

void VYNAppWindow::closeEvent(QCloseEvent* event) {
  settings().setValue("mainWindow/geometry", saveGeometry());
  keepFormula();
  settings().sync();
  // The application's other windows (Find, the dialogs) go with the main window.
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other != this && other->isVisible()) other->close();
  QMainWindow::closeEvent(event);
}
