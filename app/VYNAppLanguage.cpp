/*
 * Runs the language services on the formula being edited. Follow picks the widget to watch; its
 * text and caret changes start a timer, and Analyse then refreshes underlines, problem list and
 * parameter hint. Text and caret are read from the editor dialog, while screen places and mouse
 * points come from the widget, so mouse positions are converted before the language sees them.
 * Warnings are worked out again only when the text, the language or the completing state differs
 * from the last run. QuickFix does its own lint and edits through the dialog.
 */
#include "VYNAppLanguage.h"

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolTip>

#include "VYNAppProblems.h"
#include "VYNAppWindow.h"
#include "VYNDialogToolkit.h"
#include "VYNFormulaDialog.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQLanguageWidgets.h"
#include "VYNQtToolkit.h"

namespace {

const QString kProblemsGroup = QStringLiteral("formula");

// The end of the selection counts as the caret: with characters 3 to 8 selected the answer is 8.
int caretOf(VYNLQEditorDlg* editor) {
  int start = 0;
  int end = 0;
  editor->GetSelection(start, end);
  return end;
}

}  // namespace

VYNAppLanguage::VYNAppLanguage(VYNAppWindow& window, Language language, Show show, std::function<bool()> completing)
    : QObject(&window),
      _window(window),
      _language(std::move(language)),
      _show(std::move(show)),
      _completing(std::move(completing)) {
  _hint = new VYNLQParameterHint(&_window);
  _later.setSingleShot(true);
  // An interval of 0 fires once the waiting events are handled. Starting a running single-shot
  // timer again leaves one timeout, so ten quick changes cost one Analyse.
  _later.setInterval(0);
  connect(&_later, &QTimer::timeout, this, [this] { Analyse(); });

  QAction* definition = _window.Menu("Tools")->addAction(tr("&Go to definition"));
  definition->setObjectName("definition");
  definition->setShortcut(QKeySequence(Qt::Key_F12));
  connect(definition, &QAction::triggered, this, [this] { GoToDefinition(); });
  QAction* fix = _window.Menu("Tools")->addAction(tr("&Quick fix"));
  fix->setObjectName("quickFix");
  fix->setShortcut(QKeySequence(QStringLiteral("Ctrl+.")));
  connect(fix, &QAction::triggered, this, [this] { QuickFix(); });
}

VYNLQEditorDlg* VYNAppLanguage::editor() const {
  return _window.Formula() == nullptr ? nullptr : _window.Formula()->Editor();
}

void VYNAppLanguage::Follow(QPlainTextEdit* widget) {
  // Wiring is done only when the widget changes: connecting the same one at each call would
  // schedule the work several times for one change. A null widget just detaches the old one.
  if (widget != _widget) {
    if (_widget != nullptr) {
      _widget->viewport()->removeEventFilter(this);
      disconnect(_widget, nullptr, this, nullptr);
    }
    _widget = widget;
    if (widget != nullptr) {
      // Mouse and tooltip events of a text widget go to its viewport, so the filter sits there and
      // not on the widget.
      widget->viewport()->installEventFilter(this);
      widget->viewport()->setMouseTracking(true);
      connect(widget, &QPlainTextEdit::textChanged, this, [this] { Schedule(); });
      connect(widget, &QPlainTextEdit::cursorPositionChanged, this, [this] { Schedule(); });
    }
  }
  Schedule();
}

void VYNAppLanguage::Analyse() {
  const VYNLQLanguage* language = _language();
  VYNLQEditorDlg* dlg = editor();
  // With no language, editor or widget, the old hint, warnings and problem group are taken away
  // instead of being left on show.
  if (language == nullptr || dlg == nullptr || _widget == nullptr) {
    _hint->ShowHelp(std::nullopt, {});
    _warnings.clear();
    _window.Problems()->SetProblems(kProblemsGroup, {});
    if (_widget != nullptr) VYNLQDecorateWarnings(_widget, {});
    return;
  }
  const VYNUnicodeString text = dlg->GetText();
  const std::string utf8 = text.ConvertToChar();
  // A widget that shows another text than the editor holds is between two steps: its answer
  // would be stale, and the next change asks again.
  if (_widget->toPlainText().toStdString() != utf8) return;
  const int caret = caretOf(dlg);
  const bool completing = _completing && _completing();
  // A mere caret move skips the lint and goes on to the hint, which depends on the caret.
  if (utf8 != _analysedText || language != _analysedWith || completing != _analysedCompleting) {
    _analysedText = utf8;
    _analysedWith = language;
    _analysedCompleting = completing;
    _warnings = language->Lint(text);
    // While a word is being completed, a warning on characters 4 to 9 is left out if the caret
    // stands at 9.
    if (completing) std::erase_if(_warnings, [caret](const VYNLQMemberWarning& warning) { return warning.end == caret; });
    VYNLQDecorateWarnings(_widget, _warnings);
    std::vector<VYNAppProblem> problems;
    for (const VYNLQMemberWarning& warning : _warnings) {
      VYNAppProblem problem;
      problem.severity = VYNAppProblem::Severity::Warning;
      problem.text = QString::fromStdString(warning.message);
      problem.line = warning.line;
      problem.column = warning.column;
      // The position is copied into the action, because the problem list keeps the action after
      // this loop's warning has been replaced.
      const int start = warning.start;
      problem.action = [this, start] { goTo(start); };
      problems.push_back(std::move(problem));
    }
    _window.Problems()->SetProblems(kProblemsGroup, std::move(problems));
  }
  const QRect caretRect = _widget->cursorRect();
  // A widget that is neither focused nor visible gets no hint. The place is the top left of the
  // caret in screen coordinates.
  _hint->ShowHelp(_widget->hasFocus() || _widget->isVisible() ? language->SignatureHelp(text, caret) : std::nullopt,
                  _widget->viewport()->mapToGlobal(caretRect.topLeft()));
}

bool VYNAppLanguage::goTo(int character) {
  VYNLQEditorDlg* dlg = editor();
  if (dlg == nullptr || !VYNUser::MoveCaret(dlg, character)) return false;
  _window.Toolkit().Flush();
  if (_widget != nullptr) _widget->setFocus();
  _window.Refresh();
  return true;
}

bool VYNAppLanguage::GoToDefinition() {
  const VYNLQLanguage* language = _language();
  VYNLQEditorDlg* dlg = editor();
  if (language == nullptr || dlg == nullptr) return false;
  const std::optional<VYNLQDefinition> definition = language->Definition(dlg->GetText(), caretOf(dlg));
  if (!definition) {
    _window.statusBar()->showMessage(tr("No definition of the name under the caret"), 4000);
    return false;
  }
  _show(*definition->item);
  return true;
}

// Lints the text as it is now instead of using the stored warnings, which may belong to an earlier
// text or lack the word being completed. The positions replaced below thus fit the text just read.
bool VYNAppLanguage::QuickFix() {
  const VYNLQLanguage* language = _language();
  VYNLQEditorDlg* dlg = editor();
  if (language == nullptr || dlg == nullptr) return false;
  const VYNUnicodeString text = dlg->GetText();
  const int caret = caretOf(dlg);
  const std::vector<VYNLQMemberWarning> warnings = language->Lint(text);
  const VYNLQMemberWarning* chosen = nullptr;
  int caretLine = 1;
  for (int at = 0; at < caret && at < text.GetLengthInChar(); ++at)
    if (text.Characters()[static_cast<std::size_t>(at)] == U'\n') ++caretLine;
  for (const VYNLQMemberWarning& warning : warnings) {
    if (warning.suggestion.empty()) continue;
    // A warning that touches the caret, both ends included, wins and ends the search. Until one is
    // found, the first on the caret's line is kept as a fallback.
    if (warning.start <= caret && caret <= warning.end) {
      chosen = &warning;
      break;
    }
    if (chosen == nullptr && warning.line == caretLine) chosen = &warning;
  }
  if (chosen == nullptr) {
    _window.statusBar()->showMessage(tr("No quick fix at the caret"), 4000);
    return false;
  }
  // A warned range that begins with a backquote covers the quotes as well, so the replacement has
  // to bring them back.
  const bool quoted = text.Characters()[static_cast<std::size_t>(chosen->start)] == U'`';
  const std::string replacement = quoted ? "`" + chosen->suggestion + "`" : chosen->suggestion;
  // The editor's own insertion: one undo step takes the fix back.
  if (!VYNUser::Select(dlg, chosen->start, chosen->end)) return false;
  dlg->AddText(VYNUnicodeString(replacement));
  _window.Toolkit().Flush();
  _window.Refresh();
  Analyse();
  return true;
}

// Qt counts UTF-16 units, where a character beyond the basic plane takes two. The position is
// converted so that such characters do not shift it.
int VYNAppLanguage::characterAt(QPoint viewportPoint) const {
  const int qtPosition = _widget->cursorForPosition(viewportPoint).position();
  return VYNLQCharacterPosition(_widget->toPlainText(), qtPosition);
}

// Returning true ends the handling of the event here; false passes it on to the widget, as for a
// Ctrl+click on something without a definition.
bool VYNAppLanguage::eventFilter(QObject* watched, QEvent* event) {
  // Only a tooltip and a Ctrl+click are looked at: other events come also while the editor's
  // widget is being destroyed, when it may not be looked at any more.
  const bool click = event->type() == QEvent::MouseButtonRelease &&
                     static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                     (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier);
  if (event->type() != QEvent::ToolTip && !click) return false;
  if (_widget == nullptr || watched != _widget->viewport()) return false;
  const VYNLQLanguage* language = _language();
  VYNLQEditorDlg* dlg = editor();
  if (language == nullptr || dlg == nullptr) return false;
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const int at = characterAt(help->pos());
    const VYNUnicodeString text = dlg->GetText();
    std::optional<VYNLQHover> hover = language->Hover(text, at);
    // A warned name shows its warning.
    for (const VYNLQMemberWarning& warning : _warnings)
      if (warning.start <= at && at < warning.end) {
        QToolTip::showText(help->globalPos(), VYNLQPlainTooltip(warning.message), _widget);
        return true;
      }
    // The end counts as inside for a hover but not for a warning: at position 9, a hover over 4 to
    // 9 still shows, while a warning on 4 to 9 does not.
    if (hover && hover->start <= at && at <= hover->end) {
      QToolTip::showText(help->globalPos(), VYNLQPlainTooltip(hover->text), _widget);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const std::optional<VYNLQDefinition> definition = language->Definition(dlg->GetText(), characterAt(mouse->position().toPoint()));
    if (!definition) return false;
    _show(*definition->item);
    return true;
  }
}
