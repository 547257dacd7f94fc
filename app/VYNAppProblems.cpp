/*
 * Keeps problems in named groups and shows them as one list in a dock, with a line of counts above
 * it. SetProblems replaces a whole group and rebuilds the list from AllProblems, so a row number
 * is also an index into that sequence. Groups stand in the order in which they arrived, and a
 * group's problems by severity. Activating a row runs the problem's own action or, without one,
 * opens the folder of its file or copies its place to the clipboard. Listeners are called at the
 * end of each rebuild.
 */
#include "VYNAppProblems.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "VYNQtToolkit.h"

namespace {

// The item data role holding a line's index in AllProblems().
constexpr int problemRole = Qt::UserRole + 1;

// Lines wrap at the width of the list: a line's height is measured at that width.
class WrappingDelegate : public QStyledItemDelegate {
 public:
  // The view is also the parent, and Qt deletes the delegate along with it, so the stored pointer
  // does not outlive the view.
  explicit WrappingDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), _view(view) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem wrapped(option);
    initStyleOption(&wrapped, index);
    wrapped.features |= QStyleOptionViewItem::WrapText;
    // The style wraps the text at the width of this rectangle and works out the height from it.
    // The lower bound of 1 keeps the width positive while the viewport has none.
    wrapped.rect = QRect(0, 0, std::max(1, _view->viewport()->width()), 1);
    const QStyle* style = _view->style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &wrapped, QSize(), _view);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem wrapped(option);
    // Wrapping has to be on here as in sizeHint, or the text drawn would not match the height
    // measured for it.
    wrapped.features |= QStyleOptionViewItem::WrapText;
    wrapped.textElideMode = Qt::ElideNone;
    QStyledItemDelegate::paint(painter, wrapped, index);
  }

 private:
  QAbstractItemView* _view;
};

class ProblemList : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  // Heights follow the width.
  void resizeEvent(QResizeEvent* event) override {
    QTreeWidget::resizeEvent(event);
    // Row heights computed for the old width would otherwise stay. The delayed layout lets several
    // resizes in a row share one pass.
    scheduleDelayedItemsLayout();
  }
};

}  // namespace

VYNAppProblems::VYNAppProblems(QWidget* parent) : QDockWidget(tr("Problems"), parent) {
  setObjectName("problemsDock");
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(4, 4, 4, 4);
  _summary = new QLabel(body);
  _summary->setTextFormat(Qt::PlainText);
  _summary->setObjectName("problemsSummary");
  _summary->setWordWrap(true);
  layout->addWidget(_summary);
  auto* list = new ProblemList(body);
  list->setObjectName("problems");
  list->setColumnCount(1);
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setWordWrap(true);
  list->setUniformRowHeights(false);
  list->setTextElideMode(Qt::ElideNone);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->header()->setStretchLastSection(true);
  list->header()->setSectionResizeMode(QHeaderView::Stretch);
  list->setItemDelegate(new WrappingDelegate(list));
  // Enter, or a double click (a single one where the style says so), activates a line.
  connect(list, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item, int) { Activate(_list->indexOfTopLevelItem(item)); });
  _list = list;
  layout->addWidget(_list, 1);
  setWidget(body);
  // Tells whether the folder could be opened; on false, activate falls back to the clipboard.
  _openFolder = [](const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
  // Comes last because it fills the list and the summary label made above.
  rebuild();
}

// Group map and order list change together, since AllProblems looks up each ordered name with
// at(), which throws for a missing one. An empty vector removes the group, and if it returns later
// it goes to the end of the order.
void VYNAppProblems::SetProblems(const QString& group, std::vector<VYNAppProblem> problems) {
  if (problems.empty()) {
    _groups.erase(group);
    std::erase(_order, group);
  } else {
    if (!_groups.contains(group)) _order.push_back(group);
    // Lower severity values come first. The stable sort leaves problems of equal severity in the
    // order the caller gave.
    std::stable_sort(problems.begin(), problems.end(), [](const VYNAppProblem& a, const VYNAppProblem& b) {
      return static_cast<int>(a.severity) < static_cast<int>(b.severity);
    });
    _groups[group] = std::move(problems);
  }
  rebuild();
}

// An unknown group yields a shared empty vector, so the reference is valid in either case. One to
// a real group holds until SetProblems changes that group.
const std::vector<VYNAppProblem>& VYNAppProblems::Problems(const QString& group) const {
  static const std::vector<VYNAppProblem> none;
  auto found = _groups.find(group);
  return found == _groups.end() ? none : found->second;
}

std::vector<VYNAppProblem> VYNAppProblems::AllProblems() const {
  std::vector<VYNAppProblem> all;
  for (const QString& group : _order) {
    const std::vector<VYNAppProblem>& problems = _groups.at(group);
    all.insert(all.end(), problems.begin(), problems.end());
  }
  return all;
}

int VYNAppProblems::Count(VYNAppProblem::Severity severity) const {
  int count = 0;
  for (const auto& [group, problems] : _groups)
    for (const VYNAppProblem& problem : problems) count += problem.severity == severity ? 1 : 0;
  return count;
}

QString VYNAppProblems::Place(const VYNAppProblem& problem) {
  if (problem.file.isEmpty()) return {};
  QString place = problem.file;
  if (problem.line > 0) place += QStringLiteral(":%1").arg(problem.line);
  if (problem.line > 0 && problem.column > 0) place += QStringLiteral(":%1").arg(problem.column);
  return place;
}

QString VYNAppProblems::LineText(const VYNAppProblem& problem) {
  const QString place = Place(problem);
  // Cuts the full path off the place and puts the bare file name before the rest: "/x/a.txt:12:3"
  // becomes "a.txt:12:3". The tooltip still shows the whole path.
  const QString file = problem.file.isEmpty() ? QString() : QFileInfo(problem.file).fileName() + place.mid(problem.file.size());
  return file.isEmpty() ? problem.text : file + QStringLiteral(": ") + problem.text;
}

// Severities with no problems are left out: two errors and one note read "2 errors, 1 note".
QString VYNAppProblems::Summary() const {
  const int errors = Count(VYNAppProblem::Severity::Error);
  const int warnings = Count(VYNAppProblem::Severity::Warning);
  const int notes = Count(VYNAppProblem::Severity::Note);
  if (errors + warnings + notes == 0) return tr("No problems");
  QStringList parts;
  if (errors > 0) parts << (errors == 1 ? tr("1 error") : tr("%1 errors").arg(errors));
  if (warnings > 0) parts << (warnings == 1 ? tr("1 warning") : tr("%1 warnings").arg(warnings));
  if (notes > 0) parts << (notes == 1 ? tr("1 note") : tr("%1 notes").arg(notes));
  return parts.join(QStringLiteral(", "));
}

void VYNAppProblems::rebuild() {
  _list->clear();
  const std::vector<VYNAppProblem> all = AllProblems();
  for (size_t i = 0; i < all.size(); ++i) {
    const VYNAppProblem& problem = all[i];
    auto* item = new QTreeWidgetItem(_list);
    item->setText(0, LineText(problem));
    item->setData(0, problemRole, static_cast<int>(i));
    const QStyle::StandardPixmap icon = problem.severity == VYNAppProblem::Severity::Error     ? QStyle::SP_MessageBoxCritical
                                        : problem.severity == VYNAppProblem::Severity::Warning ? QStyle::SP_MessageBoxWarning
                                                                                               : QStyle::SP_MessageBoxInformation;
    item->setIcon(0, style()->standardIcon(icon));
    const QString place = Place(problem);
    item->setToolTip(0, VYNQtToolkit::PlainToolTip(place.isEmpty() ? problem.text : place + QStringLiteral("\n") + problem.text));
  }
  // Clearing the list also removed its current line, so the first one is made current.
  if (_list->topLevelItemCount() > 0 && _list->currentItem() == nullptr) _list->setCurrentItem(_list->topLevelItem(0));
  _summary->setText(Summary());
  // Called last, so that listeners find the list and the summary already up to date.
  for (const std::function<void()>& listener : _changed) listener();
}

bool VYNAppProblems::Activate(int row) {
  // This copy keeps the chosen problem alive while its action runs, even if the action leads to
  // SetProblems and the stored groups are replaced. A row of -1, for an item not found, is refused
  // below.
  const std::vector<VYNAppProblem> all = AllProblems();
  if (row < 0 || row >= static_cast<int>(all.size())) return false;
  activate(all[static_cast<size_t>(row)]);
  return true;
}

// A problem with neither an action nor a file does nothing.
void VYNAppProblems::activate(const VYNAppProblem& problem) {
  if (problem.action) {
    problem.action();
    return;
  }
  const QString place = Place(problem);
  if (place.isEmpty()) return;
  const QString folder = QFileInfo(problem.file).absolutePath();
  QString said;
  // The clipboard takes over if the folder does not exist, no opener is set or the opener reports
  // failure.
  if (QFileInfo(folder).isDir() && _openFolder && _openFolder(folder)) {
    said = tr("Opened the folder %1").arg(folder);
  } else {
    QApplication::clipboard()->setText(place);
    said = tr("Copied %1").arg(place);
  }
  if (_said) _said(said);
}
