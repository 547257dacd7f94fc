#include "VYNAppReference.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "VYNAppWindow.h"
#include "VYNFormulaDialog.h"
#include "VYNKnowledgeBase.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQReferenceWidgets.h"
#include "VYNLQToolbarDlg.h"
#include "VYNQtToolkit.h"

namespace {

// The reference's part of one main window; a child of the window, gone with it.
class VYNAppReference : public QObject {
 public:
  explicit VYNAppReference(VYNAppWindow& window) : QObject(&window), _window(window) {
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
    follow();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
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

  // The index of the open knowledge base, made again (with the widgets over it) when another
  // one was opened since.
  const VYNLQReferenceIndex* index() {
    if (!VYNKnowledgeBase::IsOpen()) return nullptr;
    const void* data = VYNKnowledgeBase::Data();
    if (_index != nullptr && data == _indexedData && _window.KnowledgeBaseFolder() == _indexedFolder) return _index.get();
    _find.reset();
    _popup.reset();
    _usedBy = nullptr;
    _dock->setWidget(nullptr);
    _index = VYNLQReferenceIndex::Build();
    _indexedData = data;
    _indexedFolder = _window.KnowledgeBaseFolder();
    _find = std::make_unique<VYNLQFindWindow>(*_index, [this](const VYNLQReferenceItem& item) { show(item); }, &_window);
    // The window of its own answers the main window's commands too.
    for (const char* name : {"browser", "wizard", "chooseType", "undo", "redo"})
      if (QAction* action = _window.Action(name)) _find->addAction(action);
    _popup = std::make_unique<VYNLQCompletionPopup>(*_index, &_window);
    _popup->SetAccepted([this] { _window.Refresh(); });
    _popup->installEventFilter(this);
    _usedBy = new VYNLQUsedByView(*_index, [this](const VYNLQReferenceItem& item) { show(item); }, _dock);
    _dock->setWidget(_usedBy);
    _shownSection.clear();
    return _index.get();
  }

  void openFind() {
    if (index() != nullptr) _find->Open();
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
    if (editor == nullptr || index() == nullptr || !_popup->Open(editor)) return;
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
    if (!_dock->isVisible() || browser() == nullptr || index() == nullptr) return;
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
  std::unique_ptr<VYNLQReferenceIndex> _index;
  const void* _indexedData = nullptr;
  QString _indexedFolder;
  std::unique_ptr<VYNLQFindWindow> _find;
  std::unique_ptr<VYNLQCompletionPopup> _popup;
  VYNLQUsedByView* _usedBy = nullptr;
  std::string _shownSection;
};

}  // namespace

void VYNRegisterReferenceExtension() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  VYNAppWindow::RegisterExtension([](VYNAppWindow& window) { new VYNAppReference(window); });
}
