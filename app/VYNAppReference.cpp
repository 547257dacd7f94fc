#include "VYNAppReference.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "VYNAppLanguage.h"
#include "VYNAppWindow.h"
#include "VYNFormulaDialog.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQReferenceLanguage.h"
#include "VYNLQReferenceWidgets.h"
#include "VYNLQToolbarDlg.h"
#include "VYNQtToolkit.h"

namespace {

std::mutex hookLock;
std::function<void(std::uint64_t)>& buildHook() {
  static std::function<void(std::uint64_t)> hook;
  return hook;
}

std::function<void(std::uint64_t)> currentBuildHook() {
  std::lock_guard<std::mutex> lock(hookLock);
  return buildHook();
}

// The reference's part of one main window; a child of the window, gone with it.
//
// The index of each opened knowledge base is built by a worker thread from the snapshot that
// the session took when it opened the knowledge base: the window goes on answering meanwhile,
// the status bar shows that the index is being built, and Find, completion and "Used by" say
// so until it is there. Each opened knowledge base has a generation number; an index built
// for an earlier one is dropped when it arrives.
class VYNAppReference : public QObject {
 public:
  explicit VYNAppReference(VYNAppWindow& window) : QObject(&window), _window(window) {
    setObjectName("reference");
    _progress = new QProgressBar(&_window);
    _progress->setObjectName("indexProgress");
    _progress->setRange(0, 0);
    _progress->setMaximumWidth(120);
    _progress->setToolTip(QString::fromUtf8(kVYNLQIndexBeingBuilt));
    _progress->hide();
    _progressLabel = new QLabel(tr("Indexing\u2026"), &_window);
    _progressLabel->setObjectName("indexStatus");
    _progressLabel->hide();
    _window.statusBar()->addPermanentWidget(_progressLabel);
    _window.statusBar()->addPermanentWidget(_progress);
    QAction* find = _window.Menu("Tools")->addAction(tr("&Find in the language..."));
    find->setObjectName("find");
    find->setShortcut(QKeySequence("Ctrl+Shift+F"));
    connect(find, &QAction::triggered, this, [this] { openFind(); });
    _dock = new QDockWidget(tr("Used by"), &_window);
    _dock->setObjectName("usedByDock");
    _window.AddDock(_dock, Qt::RightDockWidgetArea);
    // The window refreshes after every user action and every change of knowledge base: the
    // browser's selection and the editor's widget are looked at then, and when the dock is
    // shown again.
    _window.OnRefresh([guard = QPointer<VYNAppReference>(this)] {
      if (guard != nullptr) guard->follow();
    });
    connect(_dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
      if (visible) follow();
    });
    _find = std::make_unique<VYNLQFindWindow>([this](const VYNLQReferenceItem& item) { show(item); }, &_window);
    // The window of its own answers the main window's commands too.
    for (const char* name : {"browser", "wizard", "chooseType", "undo", "redo"})
      if (QAction* action = _window.Action(name)) _find->addAction(action);
    _popup = std::make_unique<VYNLQCompletionPopup>(&_window);
    _popup->SetAccepted([this] { _window.Refresh(); });
    _popup->installEventFilter(this);
    _usedBy = new VYNLQUsedByView([this](const VYNLQReferenceItem& item) { show(item); }, _dock);
    _dock->setWidget(_usedBy);
    // The table of word ends is made here, once, on the window's thread,
    // before the workers make languages.
    VYNLQLanguagePrepare();
    _languageFeatures = new VYNAppLanguage(
        _window, [this]() -> const VYNLQLanguage* { return _language.get(); },
        [this](const VYNLQReferenceItem& item) { show(item); },
        [this] { return _popup != nullptr && _popup->isVisible(); });
    follow();
  }

  // An index still being built is waited for: its thread uses nothing of the window.
  // The filters go first: the popup hides as it goes, and its events must not reach a
  // reference that is half gone.
  ~VYNAppReference() override {
    for (Worker& worker : _workers) worker.thread.join();
    if (_editorWidget != nullptr) _editorWidget->removeEventFilter(this);
    if (_popup != nullptr) _popup->removeEventFilter(this);
    _popup.reset();
    delete _languageFeatures;
    _languageFeatures = nullptr;
  }

  /// The generation of the knowledge base whose index is shown (0: none yet).
  std::uint64_t ReadyGeneration() const { return _index != nullptr ? _indexGeneration : 0; }
  std::uint64_t Generation() const { return _generation; }
  int DroppedIndexes() const { return _dropped; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The warning on the word being completed shows again once the list has closed.
    if (_popup != nullptr && watched == _popup.get() && event->type() == QEvent::Hide && _languageFeatures != nullptr)
      _languageFeatures->Schedule();
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (_popup != nullptr && watched == _popup.get()) return typeThroughPopup(*key);
    if (watched != _editorWidget) return false;
    if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
      complete();
      return true;
    }
    if (key->text() == "." || key->text() == ">") {
      // After the editor has taken the keystroke: the token then follows the "." or "->".
      const int code = key->key();
      const Qt::KeyboardModifiers modifiers = key->modifiers();
      const QString typed = key->text();
      QTimer::singleShot(0, this, [this, code, modifiers, typed] {
        const QKeyEvent copy(QEvent::KeyPress, code, modifiers, typed);
        VYNLQEditorDlg* editor = editorDlg();
        if (editor == nullptr) return;
        int start = 0;
        int end = 0;
        editor->GetSelection(start, end);
        const QString before = QString::fromStdString(editor->GetText().ConvertToChar()).left(end);
        if (VYNLQCompletionPopup::Triggers(copy, before)) complete();
      });
    }
    return false;
  }

  // While the list is open, what the user types still goes to the editor, and the list follows
  // the token; the list keeps the keys that choose in it. Any other key closes the list and
  // goes where it goes with the list closed: the editor's own keys (undo, redo, the clipboard,
  // the arrows) to the editor, a shortcut of the window to its action.
  bool typeThroughPopup(const QKeyEvent& key) {
    switch (key.key()) {
      case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab: case Qt::Key_Escape: case Qt::Key_Up:
      case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        return false;
      default:
        break;
    }
    if (_editorWidget == nullptr) return false;
    QKeyEvent forwarded(QEvent::KeyPress, key.key(), key.modifiers(), key.text());
    const bool typing = key.key() == Qt::Key_Backspace ||
                        ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0 &&
                         !key.text().isEmpty() && key.text().at(0).isPrint());
    if (typing) {
      QApplication::sendEvent(_editorWidget, &forwarded);
      complete();
      return true;
    }
    const bool editorKey = _window.Toolkit().EditorCommandFor(key) != nullptr;
    if (!editorKey) {
      if (QAction* action = shortcutAction(key)) {
        _popup->hide();
        action->trigger();
        return true;
      }
    }
    // Modifier keys alone wait for the key they go with.
    if (key.key() == Qt::Key_Control || key.key() == Qt::Key_Shift || key.key() == Qt::Key_Alt ||
        key.key() == Qt::Key_Meta)
      return true;
    _popup->hide();
    _editorWidget->setFocus();
    QApplication::sendEvent(_editorWidget, &forwarded);
    return true;
  }

  // The enabled action of the main window whose shortcut is `key`, among those that answer
  // anywhere in the window; null when there is none.
  QAction* shortcutAction(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    for (QAction* action : _window.findChildren<QAction*>()) {
      if (!action->isEnabled() || action->shortcutContext() == Qt::WidgetShortcut) continue;
      for (const QKeySequence& shortcut : action->shortcuts())
        if (shortcut.matches(pressed) == QKeySequence::ExactMatch) return action;
    }
    return nullptr;
  }

  VYNLQFindWindow* Find() const { return _find.get(); }
  VYNLQCompletionPopup* Popup() const { return _popup.get(); }

 private:
  VYNLQEditorDlg* editorDlg() const { return _window.Formula() == nullptr ? nullptr : _window.Formula()->Editor(); }
  VYNLQBrowserDlg* browser() const {
    return _window.Formula() == nullptr ? nullptr : _window.Formula()->Toolbar()->GetBrowser();
  }

  // When another knowledge base was opened since the last look, a worker builds the index
  // from the snapshot that the session took as it opened it: a snapshot holds no host object,
  // and the browser's model is never read here.
  void followKnowledgeBase() {
    const std::uint64_t generation = _window.KnowledgeBaseGeneration();
    if (generation == _generation) return;
    _generation = generation;
    setIndex(nullptr, nullptr, 0);
    // None shown: none open, or one being opened, whose session the worker holds still.
    if (generation == 0) return;
    std::shared_ptr<const VYNModelSnapshot> snapshot = _window.Knowledge().Snapshot(0);
    if (snapshot == nullptr) return;
    _progress->show();
    _progressLabel->show();
    reapWorkers();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, snapshot, generation, done] {
      if (const std::function<void(std::uint64_t)> hook = currentBuildHook()) hook(generation);
      std::shared_ptr<VYNLQReferenceIndex> built = VYNLQReferenceIndex::FromSnapshot(*snapshot);
      // The language over it, with the help identifiers that the window's thread reads from
      // the catalogs once the index has arrived.
      auto helpIds = std::make_shared<std::function<std::string(const VYNLQReferenceItem&)>>();
      std::shared_ptr<VYNLQLanguage> language = std::make_shared<VYNLQLanguage>(
          *built, [helpIds](const VYNLQReferenceItem& item) { return *helpIds ? (*helpIds)(item) : std::string(); });
      {
        std::lock_guard<std::mutex> lock(_arrivedLock);
        _arrived.push_back({generation, std::move(built), std::move(language), std::move(helpIds)});
      }
      // The window's thread takes it from there; this object waits for the thread before it
      // goes, so that it outlives the posting (a posted call still pending then goes with it).
      QMetaObject::invokeMethod(this, [this] { arrived(); }, Qt::QueuedConnection);
      done->store(true);
    });
    _workers.push_back({std::move(thread), std::move(done)});
  }

  void arrived() {
    std::vector<Arrival> arrivals;
    {
      std::lock_guard<std::mutex> lock(_arrivedLock);
      arrivals.swap(_arrived);
    }
    for (Arrival& arrival : arrivals) {
      if (arrival.generation != _generation || _generation == 0) {
        ++_dropped;
        continue;
      }
      *arrival.helpIds = VYNLQReferenceHelpIds(*arrival.index);
      setIndex(std::move(arrival.index), std::move(arrival.language), arrival.generation);
    }
  }

  void setIndex(std::shared_ptr<VYNLQReferenceIndex> index, std::shared_ptr<VYNLQLanguage> language,
                std::uint64_t generation) {
    _find->SetIndex(index.get());
    _popup->SetLanguage(language.get());
    _usedBy->SetIndex(index.get());
    // The language answers from the index: it goes first.
    _language = std::move(language);
    _index = std::move(index);
    _indexGeneration = generation;
    _shownSection = "\n";
    _progress->setVisible(_index == nullptr && _generation != 0);
    _progressLabel->setVisible(_progress->isVisible());
    if (_index != nullptr) follow();
    _languageFeatures->Schedule();
  }

  // Joins the workers that have finished; those of earlier generations may still run.
  void reapWorkers() {
    std::vector<Worker> running;
    for (Worker& worker : _workers) {
      if (worker.done->load())
        worker.thread.join();
      else
        running.push_back(std::move(worker));
    }
    _workers = std::move(running);
  }

  void openFind() {
    followKnowledgeBase();
    _find->Open();
  }

  // Brings the browser, opened first when needed, to the item as the user's clicks would.
  void show(const VYNLQReferenceItem& item) {
    if (browser() == nullptr) _window.Action("browser")->trigger();
    VYNLQBrowserDlg* shown = browser();
    if (shown == nullptr) return;
    VYNLQReferenceShowInBrowser(shown, item);
    _window.Toolkit().Flush();
    if (QWidget* widget = _window.Toolkit().WindowWidgetOf(shown)) widget->raise();
    _window.Refresh();
  }

  void complete() {
    VYNLQEditorDlg* editor = editorDlg();
    followKnowledgeBase();
    if (editor == nullptr || !_popup->Open(editor)) return;
    if (_index == nullptr)
      _window.statusBar()->showMessage(QString::fromUtf8(kVYNLQIndexBeingBuilt), 3000);
    auto* text = qobject_cast<QPlainTextEdit*>(_editorWidget.data());
    const QPoint at = text != nullptr ? text->viewport()->mapToGlobal(text->cursorRect().bottomLeft())
                                      : _editorWidget->mapToGlobal(QPoint(0, _editorWidget->height()));
    _popup->move(at);
  }

  void follow() {
    QWidget* widget = editorDlg() == nullptr ? nullptr : _window.Toolkit().WidgetOf(editorDlg());
    if (widget != _editorWidget) {
      if (_editorWidget != nullptr) _editorWidget->removeEventFilter(this);
      _editorWidget = widget;
      if (widget != nullptr) widget->installEventFilter(this);
    }
    if (_languageFeatures != nullptr) _languageFeatures->Follow(qobject_cast<QPlainTextEdit*>(widget));
    followKnowledgeBase();
    // Without an index, the widgets say why: the knowledge base is still opening, or the
    // index is being built.
    const QString notice = _generation == 0 && _window.IsOpening() ? tr("The knowledge base is opening…")
                                                                   : QString::fromUtf8(kVYNLQIndexBeingBuilt);
    if (notice != _notice) {
      _notice = notice;
      _find->SetNotice(notice);
      _usedBy->SetNotice(notice);
    }
    if (!_dock->isVisible() || browser() == nullptr || _index == nullptr) return;
    const VYNLQReferenceItem* section = VYNLQReferenceSelectedSection(*_index, browser());
    const std::string shown = section == nullptr ? "" : section->dictionary + '\n' + section->entry;
    if (shown == _shownSection) return;
    _shownSection = shown;
    if (section != nullptr && section->kind == VYNLQReferenceKind::Type)
      _usedBy->ShowType(section->entry);
    else
      _usedBy->clear();
  }

  VYNAppWindow& _window;
  QDockWidget* _dock = nullptr;
  QPointer<QWidget> _editorWidget;
  QProgressBar* _progress = nullptr;
  QLabel* _progressLabel = nullptr;
  std::shared_ptr<VYNLQReferenceIndex> _index;
  std::shared_ptr<VYNLQLanguage> _language;  // over _index
  VYNAppLanguage* _languageFeatures = nullptr;
  std::uint64_t _generation = 0;
  std::uint64_t _indexGeneration = 0;
  int _dropped = 0;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> _workers;
  // The indexes that workers have built and the window's thread has not taken yet.
  std::mutex _arrivedLock;
  // What the workers built, waiting for the window's thread.
  struct Arrival {
    std::uint64_t generation = 0;
    std::shared_ptr<VYNLQReferenceIndex> index;
    std::shared_ptr<VYNLQLanguage> language;
    std::shared_ptr<std::function<std::string(const VYNLQReferenceItem&)>> helpIds;
  };
  std::vector<Arrival> _arrived;
  std::unique_ptr<VYNLQFindWindow> _find;
  std::unique_ptr<VYNLQCompletionPopup> _popup;
  VYNLQUsedByView* _usedBy = nullptr;
  std::string _shownSection;
  QString _notice = QString::fromUtf8(kVYNLQIndexBeingBuilt);
};

}  // namespace

void VYNSetReferenceBuildHook(std::function<void(std::uint64_t generation)> hook) {
  std::lock_guard<std::mutex> lock(hookLock);
  buildHook() = std::move(hook);
}

namespace {

const VYNAppReference* referenceOf(const VYNAppWindow& window) {
  return dynamic_cast<const VYNAppReference*>(window.findChild<QObject*>("reference", Qt::FindDirectChildrenOnly));
}

}  // namespace

VYNReferenceState VYNReferenceStateOf(const VYNAppWindow& window) {
  const VYNAppReference* reference = referenceOf(window);
  if (reference == nullptr) return {};
  return {reference->Generation(), reference->ReadyGeneration(), reference->DroppedIndexes()};
}

void VYNRegisterReferenceExtension() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  VYNAppWindow::RegisterExtension([](VYNAppWindow& window) { new VYNAppReference(window); });
}
