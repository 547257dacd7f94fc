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

#include "VYNAppLanguage.h"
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
    _languageFeatures = new VYNAppLanguage(
        _window,
        [this](bool build) -> const VYNLQLanguage* {
          if (!build) return indexIsCurrent() ? _language.get() : nullptr;
          return index() == nullptr ? nullptr : _language.get();
        },
        [this](const VYNLQReferenceItem& item) { show(item); },
        [this] { return _popup != nullptr && _popup->isVisible(); });
    follow();
  }
  ~VYNAppReference() override { delete _languageFeatures; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The warning on the word being completed shows again once the list has closed.
    if (_popup != nullptr && watched == _popup.get() && event->type() == QEvent::Hide) _languageFeatures->Schedule();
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
  // the token; the list keeps the keys that choose in it.
  bool typeThroughPopup(const QKeyEvent& key) {
    switch (key.key()) {
      case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab: case Qt::Key_Escape: case Qt::Key_Up:
      case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        return false;
      default:
        break;
    }
    const bool erase = key.key() == Qt::Key_Backspace;
    if (_editorWidget == nullptr || (!erase && (key.text().isEmpty() || !key.text().at(0).isPrint()))) return false;
    QKeyEvent forwarded(QEvent::KeyPress, key.key(), key.modifiers(), key.text());
    QApplication::sendEvent(_editorWidget, &forwarded);
    complete();
    return true;
  }

  VYNLQFindWindow* Find() const { return _find.get(); }
  VYNLQCompletionPopup* Popup() const { return _popup.get(); }

 private:
  VYNLQEditorDlg* editorDlg() const { return _window.Formula() == nullptr ? nullptr : _window.Formula()->Editor(); }
  VYNLQBrowserDlg* browser() const {
    return _window.Formula() == nullptr ? nullptr : _window.Formula()->Toolbar()->GetBrowser();
  }

  bool indexIsCurrent() const {
    return _index != nullptr && VYNKnowledgeBase::IsOpen() && VYNKnowledgeBase::Data() == _indexedData &&
           _window.KnowledgeBaseFolder() == _indexedFolder;
  }

  // The index of the open knowledge base, made again (with the widgets over it) when another
  // one was opened since.
  const VYNLQReferenceIndex* index() {
    if (!VYNKnowledgeBase::IsOpen()) return nullptr;
    const void* data = VYNKnowledgeBase::Data();
    if (indexIsCurrent()) return _index.get();
    _find.reset();
    _popup.reset();
    _usedBy = nullptr;
    _dock->setWidget(nullptr);
    _language.reset();
    _index = VYNLQReferenceIndex::Build();
    _language = std::make_unique<VYNLQLanguage>(*_index, VYNLQReferenceHelpIds(*_index));
    _indexedData = data;
    _indexedFolder = _window.KnowledgeBaseFolder();
    _find = std::make_unique<VYNLQFindWindow>(*_index, [this](const VYNLQReferenceItem& item) { show(item); }, &_window);
    _popup = std::make_unique<VYNLQCompletionPopup>(*_language, &_window);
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
    _languageFeatures->Follow(qobject_cast<QPlainTextEdit*>(widget));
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
  std::unique_ptr<VYNLQLanguage> _language;  // over _index
  VYNAppLanguage* _languageFeatures = nullptr;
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
