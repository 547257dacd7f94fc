/*
 * Presents the reference index in three widgets: a search window, a tree of uses and a completion
 * popup. Each can exist before the index does and shows a notice instead of answers until SetIndex
 * supplies one; the index is borrowed and must outlive its use here. Rows hold no item pointers: a
 * row or leaf number leads back into a vector kept beside the list, so both must be refilled
 * together. Completion runs from Open, which asks the language and fills the rows, to Accept,
 * which passes the chosen candidate on to edit the text.
 */
#include "VYNLQReferenceWidgets.h"

#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include "VYNLQEditorDlg.h"
#include "VYNLQLanguageWidgets.h"

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// "dictionary › entry › member"
// The knowledge base's texts as tool tips that show them as written: Qt takes a tool tip that
// looks like rich text for rich text, and would load the images it names.
QString plainToolTip(const QString& text) {
  // Qt shows no tool tip for an empty string; wrapped in markup it would no longer be empty.
  if (text.isEmpty()) return text;
  return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString placeOf(const VYNLQReferenceItem& item) {
  QString place = qt(item.dictionary) + QStringLiteral(" › ") + qt(item.entry);
  if (!item.attribute.empty()) place += QStringLiteral(" › ") + qt(item.attribute);
  return place;
}

// A signature, or an attribute's type with its comment, or the description.
QString descriptionOf(const VYNLQReferenceItem& item) {
  if (!item.signature.empty()) return qt(item.signature);
  if (item.kind != VYNLQReferenceKind::Attribute) return qt(item.description);
  // Only an attribute that refers to a feature type shows its description after the type; any
  // other attribute shows the type name alone.
  if (!item.featureTypeReference || item.description.empty()) return qt(item.typeName);
  return qt(item.typeName) + QStringLiteral(" — ") + qt(item.description);
}

// The search runs again at each change of the query, so this also bounds the rows rebuilt per
// keystroke.
constexpr std::size_t kShownHits = 200;

// A line of a list that is no answer: it says why there is none.
void addNotice(QListWidget* list, const QString& notice = QString::fromUtf8(kVYNLQIndexBeingBuilt)) {
  auto* row = new QListWidgetItem(notice, list);
  // Without flags the row can be neither selected nor activated, so a notice is not taken for an
  // answer.
  row->setFlags(Qt::NoItemFlags);
}

}  // namespace

const char* const kVYNLQIndexBeingBuilt = "The index of the knowledge base is being built\u2026";

VYNLQFindWindow::VYNLQFindWindow(const VYNLQReferenceIndex& index, Activated activated, QWidget* parent)
    : VYNLQFindWindow(std::move(activated), parent) {
  SetIndex(&index);
}

VYNLQFindWindow::VYNLQFindWindow(Activated activated, QWidget* parent)
    : QWidget(parent, Qt::Window),
      _index(nullptr),
      _activated(std::move(activated)),
      _notice(QString::fromUtf8(kVYNLQIndexBeingBuilt)) {
  setWindowTitle(QStringLiteral("Find in the knowledge language"));
  setObjectName(QStringLiteral("find"));
  _query = new QLineEdit(this);
  _query->setObjectName(QStringLiteral("query"));
  _query->setPlaceholderText(QStringLiteral("Name, signature or description"));
  _query->setClearButtonEnabled(true);
  _results = new QListWidget(this);
  _results->setObjectName(QStringLiteral("results"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(_query);
  layout->addWidget(_results);
  resize(560, 380);
  // Esc closes the window, as it does every other window that does not block the others.
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // The focus is normally in the query or the results, so the shortcut has to work for child
  // widgets as well.
  close->setContext(Qt::WidgetWithChildrenShortcut);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  connect(_query, &QLineEdit::textChanged, this, [this] { refresh(); });
  // With no current row, Return takes the first one; activate() ignores it when there are no hits.
  connect(_query, &QLineEdit::returnPressed, this, [this] { activate(std::max(0, _results->currentRow())); });
  connect(_results, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { activate(_results->row(item)); });
  refresh();
}

// Null brings the notice back. The refresh is needed at once because the old hits point into the
// previous index; the current query is then asked of the new one.
void VYNLQFindWindow::SetIndex(const VYNLQReferenceIndex* index) {
  _index = index;
  refresh();
}

void VYNLQFindWindow::Open() {
  show();
  raise();
  activateWindow();
  _query->setFocus();
  _query->selectAll();
}

// Rebuilds hits and rows in step: row i shows _hits[i], which activate() relies on. Without an
// index _hits stays empty, so the notice row leads nowhere.
void VYNLQFindWindow::refresh() {
  _hits.clear();
  _results->clear();
  if (_index == nullptr) {
    addNotice(_results, _notice);
    return;
  }
  _hits = _index->Search(_query->text().toStdString(), kShownHits);
  for (const VYNLQReferenceHit& hit : _hits) {
    const VYNLQReferenceItem& item = *hit.item;
    auto* row = new QListWidgetItem(qt(item.name) + QStringLiteral("    ") + QString::fromLatin1(VYNLQReferenceKindName(item.kind)) +
                                        QStringLiteral(" · ") + placeOf(item) + QStringLiteral(" · ") +
                                        QString::fromLatin1(VYNLQReferenceMatchWords(hit.match)),
                                    _results);
    row->setToolTip(plainToolTip(descriptionOf(item)));
  }
  // A current first row lets Return in the query open the first hit straight away.
  if (!_hits.empty()) _results->setCurrentRow(0);
}

void VYNLQFindWindow::SetNotice(const QString& notice) {
  _notice = notice;
  // With an index the notice is not on show, and refreshing would only run the search again and
  // reset the selected row.
  if (_index == nullptr) refresh();
}

void VYNLQFindWindow::activate(int row) {
  if (row < 0 || row >= static_cast<int>(_hits.size()) || !_activated) return;
  _activated(*_hits[static_cast<std::size_t>(row)].item);
}

VYNLQUsedByView::VYNLQUsedByView(const VYNLQReferenceIndex& index, VYNLQFindWindow::Activated activated, QWidget* parent)
    : VYNLQUsedByView(std::move(activated), parent) {
  SetIndex(&index);
}

// Empties the tree and the leaf vector together, since leaf numbers in the rows refer to that
// vector. With an index the tree then stays empty until ShowType() is called.
void VYNLQUsedByView::SetIndex(const VYNLQReferenceIndex* index) {
  _index = index;
  clear();
  _leaves.clear();
  if (_index == nullptr) new QTreeWidgetItem(this, {_notice});
}

void VYNLQUsedByView::SetNotice(const QString& notice) {
  _notice = notice;
  if (_index == nullptr) SetIndex(nullptr);
}

VYNLQUsedByView::VYNLQUsedByView(VYNLQFindWindow::Activated activated, QWidget* parent)
    : QTreeWidget(parent),
      _index(nullptr),
      _activated(std::move(activated)),
      _notice(QString::fromUtf8(kVYNLQIndexBeingBuilt)) {
  setObjectName(QStringLiteral("usedBy"));
  setColumnCount(2);
  setHeaderLabels({QStringLiteral("Used by"), QStringLiteral("Where")});
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) {
    // Leaves are numbered from 1 because a row without data reads as 0: branches and the notice
    // are ignored that way. The third leaf holds 3 and leads to _leaves[2].
    const int leaf = item->data(0, Qt::UserRole).toInt();
    if (leaf > 0 && _activated) _activated(*_leaves[static_cast<std::size_t>(leaf - 1)]);
  });
  SetIndex(nullptr);
}

void VYNLQUsedByView::ShowType(const std::string& typeName) {
  // The notice stays and the type is not remembered, so the caller has to ask again once an index
  // is set.
  if (_index == nullptr) return;
  clear();
  _leaves.clear();
  const VYNLQReferenceUses uses = _index->UsedBy(typeName);
  // The table points at the vectors inside `uses`, which therefore has to stay a named local until
  // the loop ends.
  const std::pair<const char*, const std::vector<const VYNLQReferenceItem*>*> branches[] = {
      {"Direct subtypes", &uses.directSubtypes}, {"All subtypes", &uses.allSubtypes},
      {"Attributes of this type", &uses.attributes}, {"Methods", &uses.methods},
      {"Signatures naming it", &uses.signatures}};
  for (const auto& [title, items] : branches) {
    if (items->empty()) continue;
    auto* branch = new QTreeWidgetItem(this, {QString::fromLatin1(title) + QStringLiteral(" (%1)").arg(items->size())});
    for (const VYNLQReferenceItem* item : *items) {
      _leaves.push_back(item);
      auto* leaf = new QTreeWidgetItem(branch, {qt(item->attribute.empty() ? item->entry : item->attribute), placeOf(*item)});
      // Taken after the push_back, so the size is this leaf's number counted from 1, as the
      // activation handler expects.
      leaf->setData(0, Qt::UserRole, static_cast<int>(_leaves.size()));
      leaf->setToolTip(0, plainToolTip(descriptionOf(*item)));
    }
    // The branch is recognised by its vector's address: the list of all subtypes starts collapsed,
    // the others open.
    branch->setExpanded(items != &uses.allSubtypes);
  }
}

VYNLQCompletionPopup::VYNLQCompletionPopup(const VYNLQReferenceIndex& index, QWidget* parent)
    : VYNLQCompletionPopup(parent) {
  SetIndex(&index);
}

void VYNLQCompletionPopup::SetIndex(const VYNLQReferenceIndex* index) {
  // The new language is made first, then the popup is pointed at it, and only the last assignment
  // destroys the old one; _language never points at a destroyed object in between.
  std::unique_ptr<VYNLQLanguage> own = index == nullptr ? nullptr : std::make_unique<VYNLQLanguage>(*index);
  setLanguage(own.get());
  _ownLanguage = std::move(own);
}

// The caller keeps ownership, so the language must live until another is set or the popup is gone.
// The popup's own language is released only after _language has left it.
void VYNLQCompletionPopup::SetLanguage(const VYNLQLanguage* language) {
  setLanguage(language);
  _ownLanguage.reset();
}

// Drops everything that came from the previous language and closes the popup. It leaves
// _ownLanguage alone, because both callers release or replace it afterwards.
void VYNLQCompletionPopup::setLanguage(const VYNLQLanguage* language) {
  _language = language;
  _completion = {};
  _list = {};
  clear();
  hide();
}

VYNLQCompletionPopup::VYNLQCompletionPopup(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("completion"));
  setWindowFlags(Qt::Popup);
  setMinimumWidth(640);
  setMinimumHeight(220);
  // The pane sits in a margin of the list's own, so that the popup stays one list widget.
  _pane = new QLabel(this);
  _pane->setObjectName(QStringLiteral("completionPane"));
  _pane->setWordWrap(true);
  _pane->setTextFormat(Qt::PlainText);
  _pane->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  _pane->setMargin(6);
  _pane->setAutoFillBackground(true);
  _pane->setBackgroundRole(QPalette::AlternateBase);
  // Keeps 240 pixels free on the right for the pane; resizeEvent() uses the same width, so the two
  // must change together.
  setViewportMargins(0, 0, 240, 0);
  connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { Accept(row(item)); });
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) { describe(row); });
}

VYNLQCompletionPopup::~VYNLQCompletionPopup() {
  // The rows go before the language they came from.
  clear();
}

void VYNLQCompletionPopup::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  const QRect inside = contentsRect();
  // QRect::right() is the last pixel inside, hence 239: for contents from 0 to 639 the pane covers
  // 400 to 639.
  _pane->setGeometry(inside.right() - 239, inside.top(), 240, inside.height());
}

void VYNLQCompletionPopup::describe(int row) {
  // Row -1 arrives when the list loses its current row, and a notice row has no candidate behind
  // it; both leave the pane empty.
  if (row < 0 || row >= static_cast<int>(_list.candidates.size())) {
    _pane->clear();
    return;
  }
  const VYNLQCandidate& candidate = _list.candidates[static_cast<std::size_t>(row)];
  QString text = qt(candidate.label) + QStringLiteral("\n") + qt(candidate.detail);
  if (!candidate.inheritedFrom.empty()) text += QStringLiteral("\nfrom ") + qt(candidate.inheritedFrom);
  if (!candidate.description.empty() && candidate.description != candidate.detail)
    text += QStringLiteral("\n\n") + qt(candidate.description);
  text += QStringLiteral("\n\nHelp: ") + (candidate.helpId.empty() ? QStringLiteral("none") : qt(candidate.helpId));
  _pane->setText(text);
}

// Returns true when something is shown, the notice included, and false without an editor or
// candidates. The editor is kept for Accept(), so it must still exist when a row is accepted.
bool VYNLQCompletionPopup::Open(VYNLQEditorDlg* editor) {
  _editor = editor;
  clear();
  _completion = {};
  _list = {};
  if (editor == nullptr) return false;
  if (_language == nullptr) {
    addNotice(this);
    show();
    setFocus();
    return true;
  }
  int start = 0;
  int end = 0;
  editor->GetSelection(start, end);
  const VYNUnicodeString text = editor->GetText();
  // The end of the selection serves as the caret. For "Result = Hole.D" with the caret at 15 the
  // word is [14, 15) and the token "D". The default limit keeps the list to 100 candidates.
  _list = _language->Complete(text, end);
  _completion.start = _list.start;
  _completion.end = _list.end;
  _completion.token = text.SubString(_list.start, _list.end - _list.start).ConvertToChar();
  _completion.member = _list.member;
  for (const VYNLQCandidate& candidate : _list.candidates) {
    // Pushed in the order of the rows, so that one row number fits _list, _completion and the
    // widget. The match is a fixed value, as a language candidate carries none.
    _completion.candidates.push_back({candidate.insertText, candidate.item, VYNLQReferenceMatch::ExactName});
    QString line = qt(candidate.label) + QStringLiteral("    ") + QString::fromLatin1(VYNLQCandidateKindName(candidate.kind)) +
                   QStringLiteral(" · ") + qt(candidate.detail);
    if (!candidate.inheritedFrom.empty()) line += QStringLiteral("  (") + qt(candidate.inheritedFrom) + QStringLiteral(")");
    auto* row = new QListWidgetItem(VYNLQKindIcon(candidate.kind), line, this);
    row->setToolTip(plainToolTip(placeOf(*candidate.item)));
  }
  if (_completion.candidates.empty()) {
    hide();
    return false;
  }
  setCurrentRow(0);
  // Fills the pane even if row 0 was already current, in which case no change signal comes.
  describe(0);
  show();
  setFocus();
  return true;
}

// A negative row means the current one. The popup closes whatever the outcome, while the callback
// runs only after the edit has succeeded.
bool VYNLQCompletionPopup::Accept(int row) {
  if (row < 0) row = currentRow();
  hide();
  if (_editor == nullptr || row < 0 || row >= static_cast<int>(_completion.candidates.size())) return false;
  if (!VYNLQReferenceAccept(_editor, _completion, _completion.candidates[static_cast<std::size_t>(row)])) return false;
  if (_accepted) _accepted();
  return true;
}

// `textBefore` must already contain the typed character: ">" triggers after "Hole->" but not after
// "a >". Control with Space triggers even when other modifiers are held.
bool VYNLQCompletionPopup::Triggers(const QKeyEvent& event, const QString& textBefore) {
  if (event.key() == Qt::Key_Space && (event.modifiers() & Qt::ControlModifier)) return true;
  if (event.text() == QStringLiteral(".")) return true;
  return event.text() == QStringLiteral(">") && textBefore.endsWith(QStringLiteral("->"));
}

void VYNLQCompletionPopup::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
      // Returning here keeps the key from the base class, which could activate the item and so
      // accept it a second time.
      Accept();
      return;
    case Qt::Key_Escape:
      hide();
      return;
    default:
      QListWidget::keyPressEvent(event);
  }
}
