/*
 * Drives the application's own windows by scripted user actions, grabs each as a PNG, and measures
 * whether the widgets' texts and places fit. VYNTakeScreenshots needs an open formula and a folder
 * it can open; after that it shows the formula window, the browser, the wizard and the chooser in
 * turn. Each dialog is found by name among the toolkit's open windows, filled by picks, saved and
 * dismissed before the next one opens. A dialog that does not open sets the error text and the run
 * goes on, so a list of written files can come back together with an error, which names the latest
 * failure.
 */
#include "VYNAppScreenshots.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDockWidget>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include "VYNAppWindow.h"
#include "VYNCallbackManager.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNFileBeneath.h"
#include "VYNFormulaDialog.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQToolbarDlg.h"
#include "VYNQtToolkit.h"
#include "VYNLQBrowserNames.h"

namespace {

constexpr const char* sampleFormula = "Result = Hole.Diameter * 2 + ";

VYNDlgWindow* openWindow(const char* dialogName) {
  for (VYNDlgWindow* window : VYNDialogToolkit::OpenWindows())
    if (window->GetName() == dialogName) return window;
  return nullptr;
}

// Null when the parent is null, when no child has the name, or when the child is of another class;
// the callers pass the result straight on to VYNUser.
template <class Control>
Control* child(VYNDialog* parent, const char* name) {
  return parent == nullptr ? nullptr : dynamic_cast<Control*>(parent->FindChild(name));
}

// Several rounds, because handling one event can post others: a resize asks for a layout, which
// asks for a repaint.
void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

QStringList VYNFitProblems(QWidget* window) {
  QStringList problems;
  if (window == nullptr) return problems;
  const QRect inside = window->rect();
  auto name = [](const QWidget* widget) {
    const QString object = widget->objectName();
    return QStringLiteral("%1 \u201c%2\u201d").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                    object.isEmpty() ? QStringLiteral("(unnamed)") : object);
  };
  // The walk starts at the parent, so a list or an editor is itself still checked while its
  // viewport and contents are skipped. It stops before the window, which does not count as a
  // scroll area here.
  auto scrolled = [window](const QWidget* widget) {
    // What a scroll area holds may lie beyond its view.
    for (const QWidget* at = widget->parentWidget(); at != nullptr && at != window; at = at->parentWidget())
      if (qobject_cast<const QAbstractScrollArea*>(at) != nullptr) return true;
    return false;
  };
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // Visibility is taken relative to the window, so a hidden page or label is left out. Child
    // windows have a frame of their own and are not placed inside this one.
    if (!widget->isVisibleTo(window) || widget->isWindow() || scrolled(widget)) continue;
    // Mapped to the window's coordinates, since a nested widget's own position is relative to its
    // parent. In a window 100 wide, a widget at x 90 with width 20 is reported.
    const QRect placed(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (!inside.contains(placed))
      problems << QStringLiteral("%1 lies outside the window (%2,%3 %4\u00d7%5 in %6\u00d7%7)")
                      .arg(name(widget))
                      .arg(placed.x())
                      .arg(placed.y())
                      .arg(placed.width())
                      .arg(placed.height())
                      .arg(inside.width())
                      .arg(inside.height());
    const QFontMetrics metrics(widget->font());
    // An exact fit passes: 120 needed of 120 is fine, 121 is reported. The figures are widths,
    // except for wrapped labels, where they are heights.
    auto cut = [&](const QString& text, int needed, int given) {
      if (needed > given)
        problems << QStringLiteral("%1: \u201c%2\u201d needs %3 pixels, has %4").arg(name(widget), text).arg(needed).arg(given);
    };
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      // Rich text would be measured with its tags counted as letters.
      if (label->text().isEmpty() || label->textFormat() == Qt::RichText) continue;
      // An unset indent is -1; unclamped it would add room. With contents 100 wide, margin 2 and
      // indent -1 the text has 96 pixels, not 98.
      const int width = label->contentsRect().width() - 2 * label->margin() - 2 * std::max(0, label->indent());
      if (label->wordWrap())
        cut(label->text(), label->heightForWidth(label->width()), label->height());
      else
        cut(label->text(), metrics.horizontalAdvance(label->text()), width);
    } else if (auto* push = qobject_cast<QPushButton*>(widget)) {
      // Drops the mnemonic marks, which take no room: "&Open" becomes "Open", and in "A && B" only
      // the second mark goes, leaving the one that is drawn.
      const QString text = QString(push->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
      QStyleOptionButton option;
      option.initFrom(push);
      option.text = push->text();
      // The style tells how much of the button is left inside its frame and padding; the button's
      // full width would let a cut text pass.
      cut(text, metrics.horizontalAdvance(text), push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width());
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      const QString text = QString(box->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
      const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                            box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
      // The box and its gap share the width with the text: a text of 80 with an indicator of 16
      // and a spacing of 6 needs 102.
      cut(text, metrics.horizontalAdvance(text) + indicator, box->width());
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
      // Item text is inset on both sides by the focus margin plus one pixel: a margin of 2 makes 6
      // in all.
      const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
      for (int row = 0; row < list->count(); ++row)
        cut(list->item(row)->text(), metrics.horizontalAdvance(list->item(row)->text()) + margins, list->viewport()->width());
      // An empty list has no row to measure, so the font's height stands in. With lines of 16 the
      // view must be 192 tall; at 180 it is reported as showing 11.
      const int line = list->count() > 0 ? list->sizeHintForRow(0) : metrics.height();
      if (list->viewport()->height() < 12 * line)
        problems << QStringLiteral("%1 shows %2 lines, not 12").arg(name(widget)).arg(list->viewport()->height() / std::max(1, line));
    } else if (auto* dock = qobject_cast<QDockWidget*>(widget)) {
      // Two text heights are kept beside the title for the dock's buttons. The minimum width that
      // VYNAppWindow::AddDock sets leaves more than that.
      cut(dock->windowTitle(), metrics.horizontalAdvance(dock->windowTitle()) + 2 * metrics.height(), dock->width());
    } else if (auto* editor = qobject_cast<QPlainTextEdit*>(widget); editor != nullptr && editor->objectName() == "editor") {
      // Whole columns only: with characters 8 wide, 480 pixels make 60 columns and 479 make 59.
      // Other plain text editors are not held to this width.
      const int columns = editor->viewport()->width() / std::max(1, metrics.averageCharWidth());
      if (columns < 60) problems << QStringLiteral("%1 is %2 columns wide, not 60").arg(name(widget)).arg(columns);
    }
  }
  return problems;
}

QStringList VYNTakeScreenshots(VYNAppWindow& window, const QString& folder, QString& error, QStringList* fit) {
  QStringList written;
  if (!QDir().mkpath(folder)) {
    error = QObject::tr("cannot make the folder %1").arg(folder);
    return written;
  }
  // Each picture is written below the folder's descriptor, through a temporary file renamed
  // into place: a link found under a picture's name is replaced, never followed.
  VYNBeneathProblem problem = VYNBeneathProblem::None;
  const std::optional<VYNFolderBeneath> target = VYNFolderBeneath::Open(folder.toStdString(), problem);
  if (!target) {
    error = QObject::tr("cannot open the folder %1").arg(folder);
    return written;
  }
  VYNQtToolkit& toolkit = window.Toolkit();
  VYNFormulaDialog* formula = window.Formula();
  if (formula == nullptr) {
    error = QObject::tr("no knowledge base is open");
    return written;
  }
  // Settles first, so that the grab shows the finished layout. A picture is listed, and its widget
  // checked for fit, only once its file is written.
  auto save = [&](QWidget* widget, const char* file) {
    if (widget == nullptr) {
      error = QObject::tr("nothing to show for %1").arg(file);
      return;
    }
    settle();
    const QString path = QDir(folder).absoluteFilePath(file);
    // Encoded in memory first, so a picture that cannot be encoded never reaches the folder.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Holds the encoding failure until WriteFile's answer replaces it; an empty text means
    // success.
    std::string failure = "cannot encode the picture";
    if (widget->grab().save(&buffer, "PNG")) failure = target->WriteFile(file, std::string_view(png.constData(), png.size()));
    if (!failure.empty()) {
      error = QObject::tr("cannot write %1: %2").arg(path, QString::fromStdString(failure));
      return;
    }
    written << path;
    if (fit == nullptr) return;
    for (const QString& misfit : VYNFitProblems(widget)) *fit << QStringLiteral("%1: %2").arg(QString::fromLatin1(file), misfit);
  };
  auto act = [&](auto action) { toolkit.RunUserAction(action); };

  act([formula] {
    VYNCallbackScope scope;
    formula->Editor()->SetText(sampleFormula, 0);
    formula->Editor()->SetInternalText(sampleFormula, 1, 0, 1);
    formula->Editor()->SetCurseur(-1);
  });
  save(&window, "formula.png");

  act([formula] {
    // "Result = " is 9 characters and "Hole" 4 more, so 13 puts the caret between "Hole" and
    // ".Diameter".
    VYNUser::MoveCaret(formula->Editor(), 13);
    VYNUser::Press(child<VYNDlgPushButton>(formula->Toolbar(), VYNLQBrowserNames::kBrowserButton));
  });
  if (VYNDlgWindow* browser = openWindow("VYNLQBrowserDlg")) {
    act([browser] {
      VYNUser::PickText(child<VYNDlgSelectorList>(browser, VYNLQBrowserNames::kDictionaryList), "Part Design");
      VYNUser::PickText(child<VYNDlgSelectorList>(browser, VYNLQBrowserNames::kSectionList), "Hole");
      VYNUser::PickText(child<VYNDlgSelectorList>(browser, VYNLQBrowserNames::kSubSectionList), "Diameter");
    });
    QWidget* shown = toolkit.WindowWidgetOf(browser);
    save(shown, "browser.png");
    act([browser] { VYNUser::Close(browser); });
  } else {
    error = QObject::tr("the dictionary browser did not open");
  }

  act([formula] { VYNUser::Press(child<VYNDlgPushButton>(formula->Toolbar(), VYNLQBrowserNames::kWizardButton)); });
  if (VYNDlgWindow* wizard = openWindow("VYNLqeTypeWizard")) {
    act([wizard] {
      VYNUser::PickText(child<VYNDlgSelectorList>(wizard, "typeList"), "Hole");
      VYNUser::PickText(child<VYNDlgSelectorList>(wizard, "attributeList"), "Diameter");
    });
    QWidget* shown = toolkit.WindowWidgetOf(wizard);
    save(shown, "wizard.png");
    act([wizard] { VYNUser::Close(wizard); });
  } else {
    error = QObject::tr("the type wizard did not open");
  }

  // Not wrapped in act: ChooseType runs its command's start as a user action itself.
  window.ChooseType();
  if (VYNDlgWindow* chooser = openWindow("VYNLQBrowserTypeDlg")) {
    act([chooser] {
      VYNUser::PickText(child<VYNDlgSelectorList>(chooser, VYNLQBrowserNames::kDictionaryList), "Part Design");
      VYNUser::PickText(child<VYNDlgSelectorList>(chooser, VYNLQBrowserNames::kSectionList), "Hole");
    });
    QWidget* shown = toolkit.WindowWidgetOf(chooser);
    save(shown, "type-chooser.png");
    // Cancelled rather than closed, because a command stands behind this dialog: ChooseType
    // refuses to start another until onTypeCommandEnded has cleared the current one.
    act([chooser] { VYNUser::PressCancel(dynamic_cast<VYNFrmDialog*>(chooser)); });
  } else {
    error = QObject::tr("the type chooser did not open");
  }
  settle();
  return written;
}
