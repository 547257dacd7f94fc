/*
 * Mirrors the headless toolkit's controls in Qt widgets and turns clicks on them back into toolkit
 * actions. Observer calls feed it: OnCreated only queues a control, Flush later makes the queued
 * widgets, parents first, and OnChanged has apply copy the changed part of the state to a widget
 * that exists. In the other direction a widget's signal goes through RunUserAction, which runs the
 * action, flushes new controls and tells the listener. The map of mirrors ties both directions
 * together: a control must be entered there before it can be placed or updated, and leaves it
 * before its widget is deleted.
 */
#include "VYNQtToolkit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <sstream>

#include "VYNDialog.h"
#include "VYNMsgCatalog.h"
#include "VYNQtWidgets.h"

using vynqt::ToQString;

namespace {

// Bounds the resource levels a control may name, as the toolkit does for titles.
constexpr int maxResourceLevels = 64;

// A resource of a control or of the windows above it, looked up like its title.
QString resourceOf(const VYNDialog* control, const VYNString& key) {
  // The control's own catalogs are searched first, then those of each ancestor, so the nearest
  // definition wins. A null or empty catalog name ends the levels of one ancestor, not the whole
  // search. An empty string means that nothing was found.
  for (const VYNDialog* ancestor = control; ancestor != nullptr; ancestor = ancestor->GetParent()) {
    for (int level = 0; level < maxResourceLevels; ++level) {
      const char* catalog = ancestor->GetResourceFilename(level);
      if (catalog == nullptr || *catalog == '\0') break;
      VYNUnicodeString text;
      if (VYNRscCatalog::BuildResource(catalog, key, text) != 0) return ToQString(text);
    }
  }
  return {};
}

// Button texts show '&' as itself, not as a mnemonic mark.
QString buttonText(const VYNUnicodeString& title) { return ToQString(title).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// Where a control sits in its window's grids, outermost first: tab order follows it.
std::vector<int> layoutKey(const VYNDialog* control) {
  // Row and column of each container on the way are put in front of those found so far: a control
  // at row 2, column 0 of a frame at row 1, column 0 gets {1, 0, 2, 0}. The window itself adds
  // nothing, as its children are the outermost cells.
  std::vector<int> key;
  for (const VYNDialog* at = control; at != nullptr && dynamic_cast<const VYNDlgWindow*>(at) == nullptr;
       at = at->GetParent()) {
    key.insert(key.begin(), {at->GetGridRow(), at->GetGridColumn()});
  }
  return key;
}

bool isWindow(const VYNDialog* control) { return dynamic_cast<const VYNDlgWindow*>(control) != nullptr; }

// Shows `text` in the editor by replacing only what differs from what it shows, so that a
// keystroke in a long formula lays out one change, not the whole text again.
void showText(QPlainTextEdit* shown, const QString& text) {
  // Works out the common start and the common end and replaces the middle. From "sum(a)" to
  // "sum(ab)" the start is 5 long and the end 1, so the cursor selects nothing at position 5 and
  // inserts "b". When the texts are equal the document and its cursor stay untouched.
  const QString old = shown->toPlainText();
  if (old == text) return;
  const qsizetype shortest = std::min(old.size(), text.size());
  qsizetype prefix = 0;
  while (prefix < shortest && old[prefix] == text[prefix]) ++prefix;
  // The end may use only what the start has left over, or the two would overlap: from "aa" to
  // "aaa" the start takes 2, the end gets 0, and one "a" is inserted.
  qsizetype suffix = 0;
  while (suffix < shortest - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) ++suffix;
  // Never between the two halves of a character beyond the first plane.
  if (prefix > 0 && old[prefix - 1].isHighSurrogate()) --prefix;
  // The same care at the other edge: if the common end begins with the second half of a pair, that
  // half goes back into the replaced middle.
  if (suffix > 0 && old[old.size() - suffix].isLowSurrogate()) --suffix;
  QTextCursor cursor(shown->document());
  cursor.setPosition(static_cast<int>(prefix));
  cursor.setPosition(static_cast<int>(old.size() - suffix), QTextCursor::KeepAnchor);
  cursor.insertText(text.mid(prefix, text.size() - suffix - prefix));
}

}  // namespace

// What is kept for one control. The widget pointers turn null by themselves when Qt deletes a
// widget along with its parent, so they are tested before use; the grid is a plain pointer that
// belongs to the content widget. The session's main window has a mirror with no widget and no
// grid.
struct VYNQtToolkit::Mirror {
  QPointer<QWidget> widget;   // what shows the control
  QPointer<QWidget> content;  // where its children go, for windows and frames
  QGridLayout* grid = nullptr;
  bool remember = false;      // keeps its geometry in the settings
  bool embedded = false;
  bool multiLine = false;
};

VYNQtToolkit::VYNQtToolkit(QSettings* settings) : _settings(settings), _alive(std::make_shared<bool>(true)) {
  // Registered before the open windows are walked; a control met twice, as a window of its own and
  // as a child of another, is queued once, because OnCreated ignores what is already pending.
  VYNDialogToolkit::AddObserver(this);
  // Windows made before the back-end started are shown too.
  std::function<void(VYNDialog*)> adopt = [&](VYNDialog* control) {
    OnCreated(control);
    for (VYNDialog* child : control->GetChildren()) adopt(child);
  };
  // In creation order, so a parent comes before its children; each is taken once.
  for (VYNDlgWindow* window : VYNDialogToolkit::OpenWindows()) adopt(window);
}

VYNQtToolkit::~VYNQtToolkit() {
  // No reports may arrive while the mirrors are taken down. Geometry is saved in a pass of its
  // own, before the first widget is deleted, because deleting one window can take others with it.
  VYNDialogToolkit::RemoveObserver(this);
  for (auto& [control, mirror] : _mirrors) {
    if (mirror->remember) saveGeometry(control);
  }
  // Top-level windows first: they take their children with them.
  for (auto& [control, mirror] : _mirrors) {
    // Null for a widget that went with a window deleted earlier in this loop, and for the main
    // window, which never had one.
    if (mirror->widget == nullptr) continue;
    if (auto* bound = dynamic_cast<vynqt::Bound*>(mirror->widget.data())) bound->Detach();
    if (mirror->widget->isWindow() || mirror->embedded) delete mirror->widget.data();
  }
  _mirrors.clear();
}

QSettings& VYNQtToolkit::settings() {
  if (_settings != nullptr) return *_settings;
  if (_ownSettings == nullptr) _ownSettings = std::make_unique<QSettings>();
  return *_ownSettings;
}

QString VYNQtToolkit::GeometryKey(const QString& dialogName) { return QStringLiteral("dialogs/%1/geometry").arg(dialogName); }

QString VYNQtToolkit::HelpText(const VYNDialog* control) {
  if (control == nullptr) return {};
  return resourceOf(control, control->GetName() + ".Help");
}

void VYNQtToolkit::Embed(VYNDlgWindow* window, QWidget* container) {
  if (window == nullptr || container == nullptr) return;
  // Remembered even when the window has no widget yet: make looks here to choose between a
  // container and a top-level window.
  _embedding[window] = container;
  auto found = _mirrors.find(window);
  if (found == _mirrors.end() || found->second->widget == nullptr) return;
  // Already shown on its own: made again inside the container.
  QWidget* old = found->second->widget;
  _mirrors.erase(found);
  old->hide();
  old->deleteLater();
  // make skips a control that has a mirror, so the whole subtree loses its mirrors before it is
  // queued again. Each control is pushed ahead of its children, the order in which make needs
  // them.
  std::function<void(VYNDialog*)> again = [&](VYNDialog* control) {
    _mirrors.erase(control);
    if (_pendingSet.insert(control).second) _pending.push_back(control);
    for (VYNDialog* child : control->GetChildren()) again(child);
  };
  again(window);
  Flush();
}

QWidget* VYNQtToolkit::WidgetOf(const VYNDialog* control) {
  auto found = _mirrors.find(control);
  return found == _mirrors.end() ? nullptr : found->second->widget.data();
}

VYNDialog* VYNQtToolkit::ControlOf(const QWidget* widget) const {
  // Looks at the widget itself and then at its direct parent, no further. The second step serves
  // inner parts of a compound widget, such as the viewport of a list, which have no mirror of
  // their own.
  for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
    if (const auto* bound = dynamic_cast<const vynqt::Bound*>(at)) return bound->Control();
    for (const auto& [control, mirror] : _mirrors)
      if (mirror->widget == at) return const_cast<VYNDialog*>(control);
    if (at == widget) continue;
    return nullptr;
  }
  return nullptr;
}

QWidget* VYNQtToolkit::WindowWidgetOf(const VYNDlgWindow* window) {
  QWidget* widget = WidgetOf(window);
  return widget == nullptr ? nullptr : widget->window();
}

bool VYNQtToolkit::EditAction(QWidget* editorWidget, Edit what) {
  auto* editor = dynamic_cast<vynqt::Editor*>(editorWidget);
  // True tells the caller that the widget is an editor with a control, not that text was changed:
  // a cut without a selection returns true as well.
  if (editor == nullptr || editor->Control() == nullptr) return false;
  switch (what) {
    case Edit::Cut:
      editor->CutSelection();
      break;
    case Edit::Copy:
      editor->CopySelection();
      break;
    case Edit::Paste:
      editor->PasteClipboard();
      break;
    case Edit::SelectAll:
      editor->SelectAllText();
      break;
  }
  return true;
}

void VYNQtToolkit::AddEditorKeys(const QList<QKeySequence>& keys, EditorCommand run) {
  for (const QKeySequence& key : keys)
    if (!key.isEmpty()) _editorKeys.emplace_back(key, run);
}

const VYNQtToolkit::EditorCommand* VYNQtToolkit::EditorCommandFor(const QKeyEvent& key) const {
  // The first registered match wins when two commands share a key. The pointer returned leads into
  // the vector of keys, so it must not be kept across a later AddEditorKeys, which may move the
  // entries.
  const QKeySequence pressed(key.keyCombination());
  for (const auto& [keys, command] : _editorKeys)
    if (pressed.matches(keys) == QKeySequence::ExactMatch) return &command;
  return nullptr;
}

void VYNQtToolkit::Tell(const QString& message) const {
  if (_messages) {
    _messages(message);
    return;
  }
  qWarning("%s", qUtf8Printable(message));
}

void VYNQtToolkit::RunUserAction(const std::function<void()>& action, const VYNDialog* control,
                                 const QString& line) {
  // Only the outermost action with a control shows as busy, and the begin hook gets that control
  // before the action runs, since the action may delete it. The end hook takes no control for the
  // same reason.
  const bool busy = control != nullptr && _actionDepth == 0 && _busyBegin;
  if (busy) _busyBegin(control, line);
  ++_actionDepth;
  action();
  --_actionDepth;
  if (busy && _busyEnd) _busyEnd();
  // An action started inside another leaves the depth above 0 and stops here, so widgets are made
  // and the listener is called once, by the outermost call. With one nested action the depth goes
  // 1, 2, 1, 0.
  if (_actionDepth > 0) return;
  Flush();
  if (_listener) _listener();
}

// ---------------------------------------------------------------------------------------
// The observer

void VYNQtToolkit::OnCreated(VYNDialog* control) {
  // The control is only noted here, as its constructor is still running and its final class cannot
  // be asked yet. The set keeps duplicates out, the vector keeps the order of creation.
  if (!_pendingSet.insert(control).second) return;
  _pending.push_back(control);
  // One posted flush serves every control made before it runs, and during a user action none is
  // needed because RunUserAction flushes at its end.
  if (_flushPosted || _actionDepth > 0) return;
  _flushPosted = true;
  // Controls made by the application outside a user action are shown once it returns to
  // the event loop.
  std::weak_ptr<bool> alive = _alive;
  // The timer is not tied to this object and may fire after its destruction. The weak pointer
  // expires together with the object, so it is tested before any member is touched.
  QTimer::singleShot(0, [this, alive] {
    if (alive.expired()) return;
    _flushPosted = false;
    Flush();
  });
}

void VYNQtToolkit::OnDestroyed(VYNDialog* control) {
  // A control destroyed before it was ever shown must leave the queue, or the next flush would use
  // a dangling pointer.
  if (_pendingSet.erase(control) != 0) std::erase(_pending, control);
  _embedding.erase(control);
  _tabsToOrder.erase(control);
  auto found = _mirrors.find(control);
  if (found == _mirrors.end()) return;
  // Taken out of the map first, so that from here on no lookup by this control finds the widget
  // that is about to go.
  std::unique_ptr<Mirror> mirror = std::move(found->second);
  _mirrors.erase(found);
  if (mirror->remember) {
    // Written here and not through saveGeometry, which looks the window up in the map and would no
    // longer find it.
    if (mirror->widget != nullptr) settings().setValue(GeometryKey(control->GetName().CastToCharPtr()), mirror->widget->saveGeometry());
  }
  if (mirror->widget == nullptr) return;
  if (auto* bound = dynamic_cast<vynqt::Bound*>(mirror->widget.data())) bound->Detach();
  // The toolkit may delete a window from inside one of its widgets' event handlers: the
  // widget goes once that event has been delivered.
  mirror->widget->hide();
  mirror->widget->deleteLater();
}

void VYNQtToolkit::OnChanged(VYNDialog* control, VYNDialogChange what) {
  // A change to a control that is still waiting needs no record: make reads the whole state when
  // its turn comes.
  if (_mirrors.count(control) == 0) return;
  apply(control, what);
}

// ---------------------------------------------------------------------------------------
// Making widgets

void VYNQtToolkit::Flush() {
  // Made in creation order: a parent before its children.
  while (!_pending.empty()) {
    std::vector<VYNDialog*> pending;
    // The queue is swapped out before it is walked, so a control reported while widgets are being
    // made joins a further round and does not disturb the loop.
    pending.swap(_pending);
    _pendingSet.clear();
    for (VYNDialog* control : pending) make(control);
  }
  std::set<VYNDialog*> windows;
  // Tab order waits until all rounds are done, when every widget it links exists. A window that
  // was noted many times is ordered once.
  windows.swap(_tabsToOrder);
  for (VYNDialog* window : windows)
    if (auto* shown = dynamic_cast<VYNDlgWindow*>(window)) orderTabs(shown);
  // Windows grow with their lines until the user sizes them.
  for (auto& [control, mirror] : _mirrors)
    if (auto* window = dynamic_cast<vynqt::Window*>(mirror->widget.data()); window != nullptr && window->isVisible())
      window->FitContent();
}

void VYNQtToolkit::FitToScreens(QWidget* window) {
  if (window == nullptr) return;
  const QRect frame = window->frameGeometry();
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) {
    // The nearest screen: the one whose area is closest to the window's centre.
    int best = std::numeric_limits<int>::max();
    for (QScreen* candidate : QGuiApplication::screens()) {
      const QRect area = candidate->availableGeometry();
      // The centre is clamped into each screen's area, and the distance to that point is compared.
      // With a centre at x = 2500 and a screen ending at x = 1919, at a height within the screen,
      // the distance is 581.
      const QPoint inside(std::clamp(frame.center().x(), area.left(), area.right()),
                          std::clamp(frame.center().y(), area.top(), area.bottom()));
      const int distance = (inside - frame.center()).manhattanLength();
      if (distance < best) {
        best = distance;
        screen = candidate;
      }
    }
  }
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  // What the window manager's frame adds around the window; resize works without it, while the fit
  // to the screen has to count it.
  const QSize margins = frame.size() - window->size();
  // The minimum size is applied last, so it wins over the screen: a window that cannot shrink
  // enough keeps its minimum and sticks out at the right or bottom.
  const QSize fitted = window->size().boundedTo(area.size() - margins).expandedTo(window->minimumSize());
  if (fitted != window->size()) window->resize(fitted);
  const QSize outer = fitted + margins;
  // On an area from 0 to 1919 a window 800 wide may start at 1120 at most, so a left edge at 1500
  // moves to 1120. One 2000 wide would give -80; the inner max raises that to 0, which keeps the
  // clamp's bounds in order and the title bar's start on the screen.
  const QPoint at(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
                  std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
  if (at != frame.topLeft()) window->move(at);
}

// Builds the widget for one control, enters its mirror in the map and then copies the state over.
// place and apply find the widget through the map, so the entry must come before them. Calling it
// again for a control that has a mirror does nothing.
void VYNQtToolkit::make(VYNDialog* control) {
  if (_mirrors.count(control) != 0) return;
  auto mirror = std::make_unique<Mirror>();
  Mirror* made = mirror.get();
  VYNDialog* parent = control->GetParent();
  Mirror* parentMirror = nullptr;
  if (parent != nullptr) {
    auto found = _mirrors.find(parent);
    if (found != _mirrors.end()) parentMirror = found->second.get();
  }

  if (dynamic_cast<VYNDlgMainWindow*>(control) != nullptr) {
    // The session's main window is the application's own window: nothing to show.
    _mirrors.emplace(control, std::move(mirror));
    return;
  }
  if (auto* window = dynamic_cast<VYNDlgWindow*>(control)) {
    auto embedding = _embedding.find(control);
    QWidget* widget = nullptr;
    QWidget* content = nullptr;
    // A container that has been deleted since Embed leaves a null pointer here, and the window
    // then becomes a top-level one.
    if (embedding != _embedding.end() && embedding->second != nullptr) {
      widget = new QWidget(embedding->second);
      widget->setObjectName(control->GetName().CastToCharPtr());
      auto* holder = embedding->second->layout();
      if (holder == nullptr) holder = new QVBoxLayout(embedding->second);
      holder->addWidget(widget);
      content = widget;
      made->embedded = true;
    } else {
      // The owner is the top-level window around the parent's widget, so a dialog opened from an
      // embedded window belongs to the window that holds the container.
      QWidget* owner = parentMirror != nullptr && parentMirror->widget != nullptr ? parentMirror->widget->window()
                                                                                  : _mainWidget.data();
      auto* dialog = new vynqt::Window(this, window, owner);
      dialog->setObjectName(control->GetName().CastToCharPtr());
      widget = dialog;
      content = dialog;
      // Here the children's grid sits in an inner widget that takes the spare height, with the OK
      // and Cancel row below it. Button texts come from the dialog's resources, and Qt's own stay
      // where none is found.
      if (auto* framed = dynamic_cast<VYNFrmDialog*>(window)) {
        auto* column = new QVBoxLayout(dialog);
        content = new QWidget(dialog);
        column->addWidget(content, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
        const QString ok = resourceOf(window, "OK.Title");
        const QString cancel = resourceOf(window, "Cancel.Title");
        if (!ok.isEmpty()) buttons->button(QDialogButtonBox::Ok)->setText(ok);
        if (!cancel.isEmpty()) buttons->button(QDialogButtonBox::Cancel)->setText(cancel);
        buttons->button(QDialogButtonBox::Ok)->setObjectName("OK");
        buttons->button(QDialogButtonBox::Cancel)->setObjectName("Cancel");
        column->addWidget(buttons);
        // The buttons do not close the dialog themselves: the press goes to the toolkit, and its
        // answer comes back through the observer. With the dialog as context, the connection ends
        // when the dialog is deleted.
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog,
                         [this, framed] { RunUserAction([framed] { VYNUser::PressOK(framed); }); });
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog,
                         [this, framed] { RunUserAction([framed] { VYNUser::PressCancel(framed); }); });
      }
      if (dynamic_cast<VYNLqeRememberSizePositionDlg*>(window) != nullptr) {
        made->remember = true;
        const QByteArray geometry = settings().value(GeometryKey(control->GetName().CastToCharPtr())).toByteArray();
        // Marked only when a geometry was actually restored, so that a remembered size is treated
        // like one the user chose; a first opening still sizes itself to its content.
        if (!geometry.isEmpty() && dialog->restoreGeometry(geometry)) dialog->SetSizedByUser();
      }
    }
    made->widget = widget;
    made->content = content;
    made->grid = new QGridLayout(content);
    _mirrors.emplace(control, std::move(mirror));
    applyAll(control);
    _tabsToOrder.insert(window);
    return;
  }

  // A control shows only inside a container that shows.
  if (parentMirror == nullptr || parentMirror->grid == nullptr) return;
  QWidget* widget = nullptr;
  if (auto* button = dynamic_cast<VYNDlgPushButton*>(control)) {
    auto* push = new QPushButton(parentMirror->content);
    // In a dialog, Qt makes push buttons react to Enter by default; this one is pressed only when
    // it is meant.
    push->setAutoDefault(false);
    QObject::connect(push, &QPushButton::clicked, push, [this, button] {
      // The widget outlives its control until the deferred deletion runs, so a click can still
      // arrive for a control that is gone. The check needs only the pointer's value and must come
      // before any use of it.
      if (!VYNCommand::IsAlive(button)) return;
      RunUserAction([button] { VYNUser::Press(button); }, button);
    });
    widget = push;
  } else if (auto* check = dynamic_cast<VYNDlgCheckButton*>(control)) {
    auto* box = new QCheckBox(parentMirror->content);
    QObject::connect(box, &QCheckBox::clicked, box, [this, check, box] {
      if (!VYNCommand::IsAlive(check)) return;
      // Qt has ticked or unticked the box already: the toolkit decides what it shows.
      {
        QSignalBlocker blocker(box);
        // Put back to the toolkit's state first, under a blocker, so that the box changes only if
        // Toggle reports a new state.
        box->setChecked(check->GetState() == VYNDlgCheck);
      }
      RunUserAction([check] { VYNUser::Toggle(check); });
    });
    widget = box;
  } else if (auto* list = dynamic_cast<VYNDlgSelectorList*>(control)) {
    widget = new vynqt::List(this, list);
    widget->setParent(parentMirror->content);
  } else if (auto* editor = dynamic_cast<VYNDlgEditor*>(control)) {
    auto* shown = new vynqt::Editor(this, editor);
    shown->setParent(parentMirror->content);
    VYNDialog* container = control->GetParent();
    // A resizable row is what makes an editor multi-line. The others get the height of one line
    // and no scroll bars.
    made->multiLine = container->IsGridRowResizable(control->GetGridRow()) != 0;
    if (!made->multiLine) {
      shown->setLineWrapMode(QPlainTextEdit::NoWrap);
      shown->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      shown->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      const int margins = static_cast<int>(shown->document()->documentMargin() * 2) + shown->frameWidth() * 2;
      // Line spacing plus the document's margin and the frame on both sides: with a spacing of 17,
      // a margin of 4 and a frame of 1, the height is 17 + 8 + 2 = 27.
      shown->setFixedHeight(shown->fontMetrics().lineSpacing() + margins);
    }
    widget = shown;
  } else if (dynamic_cast<VYNDlgLabel*>(control) != nullptr) {
    auto* label = new QLabel(parentMirror->content);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    widget = label;
  } else {
    // A frame, or a control class of another library: a box with a grid of its own.
    auto* box = new QGroupBox(parentMirror->content);
    made->content = box;
    // The grid is what allows children inside: a control whose parent has none gets no widget, so
    // a class unknown here still shows what it contains.
    made->grid = new QGridLayout(box);
    widget = box;
  }
  widget->setObjectName(control->GetName().CastToCharPtr());
  made->widget = widget;
  _mirrors.emplace(control, std::move(mirror));
  place(control);
  applyAll(control);
  if (VYNDlgWindow* window = control->GetFatherWindow()) _tabsToOrder.insert(window);
}

void VYNQtToolkit::place(VYNDialog* control) {
  VYNDialog* parent = control->GetParent();
  auto self = _mirrors.find(control);
  auto container = parent == nullptr ? _mirrors.end() : _mirrors.find(parent);
  // Windows have no cell in their parent's grid, so a layout change of a window ends here.
  if (self == _mirrors.end() || container == _mirrors.end() || isWindow(control)) return;
  QWidget* widget = self->second->widget;
  QGridLayout* grid = container->second->grid;
  if (widget == nullptr || grid == nullptr) return;
  // Taken out of its old cell first, so that a later change of row, column or span moves the
  // widget and does not list it twice.
  grid->removeWidget(widget);
  // A push button attached to the right side of its cell keeps its own width there (a
  // dialog's Close button); every other control fills its cell.
  constexpr int attachedRight = 4;
  const int justification = control->GetGridJustification();
  // The flag is tested as a bit: a justification of 5 contains 4 and counts as attached to the
  // right, while 3 does not.
  const bool right = qobject_cast<QPushButton*>(widget) != nullptr && (justification & attachedRight) != 0;
  grid->addWidget(widget, control->GetGridRow(), control->GetGridColumn(), std::max(1, control->GetGridRowSpan()),
                  std::max(1, control->GetGridColumnSpan()), right ? Qt::AlignRight : Qt::Alignment());
  applyGridStretch(parent);
  if (VYNDlgWindow* window = control->GetFatherWindow()) _tabsToOrder.insert(window);
}

void VYNQtToolkit::applyGridStretch(VYNDialog* container) {
  auto found = _mirrors.find(container);
  if (found == _mirrors.end() || found->second->grid == nullptr) return;
  QGridLayout* grid = found->second->grid;
  int rows = 0;
  int columns = 0;
  for (const VYNDialog* child : container->GetChildren()) {
    // A span below 1 counts as 1, as in place. A child at row 2 with a span of 0 therefore makes
    // three rows, 0 to 2.
    rows = std::max(rows, child->GetGridRow() + std::max(1, child->GetGridRowSpan()));
    columns = std::max(columns, child->GetGridColumn() + std::max(1, child->GetGridColumnSpan()));
  }
  // Without a resizable row (column) the grid keeps to the top (left) of its box at its own
  // size, instead of spreading its controls out.
  bool anyRow = false;
  bool anyColumn = false;
  for (int row = 0; row < rows; ++row) {
    const bool grows = container->IsGridRowResizable(row) != 0;
    anyRow = anyRow || grows;
    grid->setRowStretch(row, grows ? 1 : 0);
  }
  for (int column = 0; column < columns; ++column) {
    const bool grows = container->IsGridColumnResizable(column) != 0;
    anyColumn = anyColumn || grows;
    // Growing columns share the width in proportion to what their controls ask for: at the
    // window's default size each gets its own (a list of long lines more than its neighbour).
    int asked = 0;
    if (grows) {
      for (const VYNDialog* child : container->GetChildren()) {
        // A control that spans several columns says nothing about the width of a single one, so
        // only those that sit in this column alone are asked.
        if (child->GetGridColumn() != column || std::max(1, child->GetGridColumnSpan()) != 1) continue;
        if (QWidget* shown = WidgetOf(child)) asked = std::max(asked, shown->sizeHint().width());
      }
    }
    // Hints of 400 and 160 give stretches of 50 and 20, so the columns share extra width 5 to 2.
    // At least 1 keeps a growing column growing when it has no widget yet or only a narrow one; 0
    // leaves the others at their own size.
    grid->setColumnStretch(column, grows ? std::max(1, asked / 8) : 0);
  }
  Qt::Alignment alignment;
  if (!anyRow) alignment |= Qt::AlignTop;
  if (!anyColumn) alignment |= Qt::AlignLeft;
  grid->setAlignment(alignment);
}

void VYNQtToolkit::orderTabs(VYNDlgWindow* window) {
  std::vector<std::pair<std::vector<int>, QWidget*>> focusable;
  std::function<void(VYNDialog*)> collect = [&](VYNDialog* control) {
    for (VYNDialog* child : control->GetChildren()) {
      // A child window has its own widgets and its own tab order, so its subtree is left out.
      if (isWindow(child)) continue;
      QWidget* widget = WidgetOf(child);
      if (widget != nullptr && widget->focusPolicy() != Qt::NoFocus) focusable.emplace_back(layoutKey(child), widget);
      collect(child);
    }
  };
  collect(window);
  // The keys compare number by number: {0, 1} comes before {1, 0, 0, 0}, so a frame's content
  // follows everything in the rows above the frame. Controls with equal keys keep the order in
  // which they were collected.
  std::stable_sort(focusable.begin(), focusable.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < focusable.size(); ++i) QWidget::setTabOrder(focusable[i - 1].second, focusable[i].second);
}

// ---------------------------------------------------------------------------------------
// Showing the toolkit's state

QString VYNQtToolkit::PlainToolTip(const QString& text) {
  if (text.isEmpty()) return text;
  // Paragraph markup makes Qt take the rich text path for certain, and pre-wrap keeps the line
  // breaks and runs of spaces that rich text would fold.
  return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void VYNQtToolkit::applyAll(VYNDialog* control) {
  // The order matters: lines must be there before a line can be selected, and visibility comes
  // last, so that a widget is shown only after its own state is set.
  for (VYNDialogChange what : {VYNDialogChange::Title, VYNDialogChange::Sensitivity, VYNDialogChange::Lines,
                               VYNDialogChange::Selection, VYNDialogChange::Text, VYNDialogChange::State,
                               VYNDialogChange::Layout, VYNDialogChange::Visibility})
    apply(control, what);
  auto found = _mirrors.find(control);
  if (found == _mirrors.end() || found->second->widget == nullptr) return;
  const QString help = HelpText(control);
  if (!help.isEmpty()) found->second->widget->setToolTip(PlainToolTip(help));
}

void VYNQtToolkit::apply(VYNDialog* control, VYNDialogChange what) {
  auto found = _mirrors.find(control);
  if (found == _mirrors.end() || found->second->widget == nullptr) return;
  Mirror& mirror = *found->second;
  QWidget* widget = mirror.widget;
  // Blocks the widget's own signals for the whole update, so that showing the toolkit's state does
  // not come back as a user action.
  QSignalBlocker blocker(widget);
  switch (what) {
    case VYNDialogChange::Title: {
      const VYNUnicodeString title = control->GetTitle();
      // Set for every kind of widget, because a list or an editor shows its title nowhere else in
      // its own widget.
      widget->setAccessibleName(title.IsEmpty() ? QString() : ToQString(title));
      if (isWindow(control)) {
        if (!mirror.embedded) widget->setWindowTitle(ToQString(title));
      } else if (auto* push = qobject_cast<QPushButton*>(widget)) {
        push->setText(buttonText(title));
      } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->setText(buttonText(title));
      } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(ToQString(title));
      } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(buttonText(title));
        group->setFlat(title.IsEmpty());
        // Without a title the box is a plain container and loses its border and spacing. An empty
        // style sheet brings the normal look back when a title arrives later.
        group->setStyleSheet(title.IsEmpty() ? QStringLiteral("QGroupBox { border: 0; margin: 0; padding: 0; }")
                                             : QString());
      }
      return;
    }
    case VYNDialogChange::Sensitivity:
      widget->setEnabled(control->GetSensitivity() != VYNDlgDisable);
      return;
    case VYNDialogChange::Visibility: {
      const bool shown = control->GetVisibility() != VYNDlgHide;
      // Anything inside another widget is just shown or hidden; only a real top-level window is
      // also raised to the front.
      if (!isWindow(control) || mirror.embedded) {
        widget->setVisible(shown);
        return;
      }
      if (!shown) {
        widget->hide();
        return;
      }
      widget->show();
      widget->raise();
      return;
    }
    case VYNDialogChange::Lines:
    case VYNDialogChange::Selection: {
      if (auto* list = dynamic_cast<VYNDlgSelectorList*>(control)) {
        auto* shown = static_cast<QListWidget*>(widget);
        // Refilling the list drops its selection, so a change of lines goes on into the selection
        // part below, while a change of selection leaves the lines alone.
        if (what == VYNDialogChange::Lines) {
          shown->clear();
          for (int row = 0; row < list->GetLineCount(); ++row) {
            VYNUnicodeString line;
            list->GetLine(line, row);
            shown->addItem(ToQString(line));
          }
          // Its width asks for the longest line: the grid shares its width again.
          shown->updateGeometry();
          applyGridStretch(control->GetParent());
        }
        // Starts at -1 so that a list with no picked line, for which no index is filled in, is
        // told apart from row 0.
        int selected = -1;
        list->GetSelect(&selected, 1);
        if (selected < 0) {
          shown->clearSelection();
          shown->setCurrentRow(-1);
          return;
        }
        shown->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
        shown->scrollToItem(shown->item(selected));
        return;
      }
      // An editor's selection is expressed as positions in its text, so both are brought up to
      // date together. Other controls have nothing to show here.
      if (what == VYNDialogChange::Selection) apply(control, VYNDialogChange::Text);
      return;
    }
    case VYNDialogChange::Text: {
      auto* editor = dynamic_cast<VYNDlgEditor*>(control);
      if (editor == nullptr) return;
      auto* shown = static_cast<QPlainTextEdit*>(widget);
      const QString text = ToQString(editor->GetText());
      showText(shown, text);
      int start = 0;
      int end = 0;
      editor->GetSelection(start, end);
      // Qt counts positions in UTF-16 units, where a character beyond the first plane takes two,
      // so the toolkit's positions are converted against the new text.
      const int from = vynqt::ToQtPosition(text, start);
      const int to = vynqt::ToQtPosition(text, end);
      QTextCursor cursor = shown->textCursor();
      // The caret stays at the end it was at when the toolkit's selection is the same.
      const bool caretFirst = cursor.hasSelection() && cursor.position() == cursor.selectionStart() &&
                              cursor.selectionStart() == from && cursor.selectionEnd() == to;
      // The first call sets the anchor and the second the caret. For a selection from 2 to 5 whose
      // caret was at 2, the anchor goes to 5 and the caret back to 2, so extending it backwards
      // with the keyboard goes on from the same end.
      cursor.setPosition(caretFirst ? to : from);
      cursor.setPosition(caretFirst ? from : to, QTextCursor::KeepAnchor);
      shown->setTextCursor(cursor);
      return;
    }
    case VYNDialogChange::State:
      if (auto* check = dynamic_cast<VYNDlgCheckButton*>(control))
        static_cast<QCheckBox*>(widget)->setChecked(check->GetState() == VYNDlgCheck);
      return;
    case VYNDialogChange::Layout:
      // Covers both roles a control can have: its cell in the parent's grid, then the stretch of
      // its own grid. Each call returns at once where the role does not apply.
      place(control);
      applyGridStretch(control);
      return;
  }
}

void VYNQtToolkit::saveGeometry(const VYNDialog* window) {
  // Serves the destructor, while the mirror is still in the map; a window whose widget Qt has
  // already deleted keeps the geometry stored earlier.
  auto found = _mirrors.find(window);
  if (found == _mirrors.end() || found->second->widget == nullptr) return;
  settings().setValue(GeometryKey(window->GetName().CastToCharPtr()), found->second->widget->saveGeometry());
}

// ---------------------------------------------------------------------------------------
// What the widgets show

namespace {

// Escapes quotes, backslashes and line ends, so that a text with several lines still takes one
// line of the snapshot and cannot be confused with the marks around it.
std::string quoted(const QString& text) {
  std::string out = "\"";
  for (char c : text.toStdString()) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Undoes the doubling done by buttonText: a button that holds "R&&D" is reported as "R&D", the
// toolkit's title.
QString unmarked(QString text) { return text.replace(QStringLiteral("&&"), QStringLiteral("&")); }

}  // namespace

std::string VYNQtToolkit::WidgetSnapshot(const VYNDialog* root) {
  if (root == nullptr) return {};
  // Controls still waiting would otherwise be reported as having no widget.
  Flush();
  std::ostringstream out;
  std::function<void(const VYNDialog*, int)> line = [&](const VYNDialog* control, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << control->IsA() << ' '
        << control->GetName().CastToCharPtr();
    QWidget* widget = WidgetOf(control);
    const bool mainWindow = dynamic_cast<const VYNDlgMainWindow*>(control) != nullptr;
    // The main window has no widget by design and is printed from the toolkit's state. For any
    // other control without one the line ends here, and its children are not listed.
    if (widget == nullptr && !mainWindow) {
      out << " (no widget)\n";
      return;
    }
    // The toolkit's title is only the starting value; wherever the widget shows a title itself,
    // the widget's text replaces it, so that a difference between the two becomes visible.
    QString title = ToQString(control->GetTitle());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) title = unmarked(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) title = label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) title = unmarked(group->title());
    if (widget != nullptr && widget->isWindow()) title = widget->windowTitle();
    out << ' ' << quoted(title);
    // Tells a widget that was disabled itself from one that is grey only because its container is
    // disabled, so a disabled frame does not mark all its children.
    if (widget != nullptr && widget->testAttribute(Qt::WA_ForceDisabled)) out << " insensitive";
    // isHidden likewise reports a widget hidden by itself, not one inside a container that is not
    // showing. A top-level window is asked whether it is visible.
    if (widget != nullptr && (widget->isWindow() ? !widget->isVisible() : widget->isHidden())) out << " hidden";
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
      out << " lines:";
      if (list->count() == 0) out << " (empty)";
      for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        out << ' ' << (item->isSelected() ? "[" + quoted(item->text()) + "]" : quoted(item->text()));
      }
    }
    if (auto* editor = qobject_cast<QPlainTextEdit*>(widget)) {
      const QString text = editor->toPlainText();
      const QTextCursor cursor = editor->textCursor();
      // Converted back from Qt's units, the reverse of what apply does when it sets the selection.
      out << " text: " << quoted(text) << " selection: " << vynqt::ToCharacterPosition(text, cursor.selectionStart())
          << ".." << vynqt::ToCharacterPosition(text, cursor.selectionEnd());
    }
    if (auto* box = qobject_cast<QCheckBox*>(widget)) out << (box->isChecked() ? " on" : " off");
    out << '\n';
    for (const VYNDialog* child : control->GetChildren()) line(child, depth + 1);
  };
  line(root, 0);
  return out.str();
}
