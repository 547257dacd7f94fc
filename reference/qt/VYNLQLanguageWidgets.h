#ifndef VYNLQLanguageWidgets_H
#define VYNLQLanguageWidgets_H

// What the language shows in a formula editor's widget: kind icons of completion candidates,
// parameter hints above the caret, member warnings as a view decoration, plain-text tooltips.
// The widgets only show: the text and the caret are the headless editor's, and every change of
// the text goes through the editor's own editing path.

#include <QIcon>
#include <QLabel>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "VYNLQReferenceLanguage.h"

class QPlainTextEdit;

/// A small icon for a kind of candidate: its initial on a colour of its own.
QIcon VYNLQKindIcon(VYNLQCandidateKind kind);

/// The position in a QString (UTF-16 code units) of a character of the formula, and back.
int VYNLQQtPosition(const QString& text, int character);
int VYNLQCharacterPosition(const QString& text, int qtPosition);

/// A tooltip's rich text that shows `plain` as it is (escaped, line breaks kept).
QString VYNLQPlainTooltip(const std::string& plain);

/// The signature of the call that holds the caret, shown above the caret with the current
/// argument in bold, until the caret leaves the parentheses.
class VYNLQParameterHint : public QLabel {
 public:
  explicit VYNLQParameterHint(QWidget* parent = nullptr);
  /// Shows `help` with its bottom-left corner at `anchor` (global coordinates); hides when none.
  void ShowHelp(const std::optional<VYNLQSignatureHelp>& help, QPoint anchor);
  /// The signature shown, the active parameter between "[" and "]" ("f(a, [b])"); "" when hidden.
  QString PlainText() const { return isVisible() ? _plain : QString(); }

 private:
  QString _plain;
};

/// Underlines each warned name of `editor` with a wavy line and the warning as its tooltip
/// text; the text itself is not changed (its undo history neither).
void VYNLQDecorateWarnings(QPlainTextEdit* editor, const std::vector<VYNLQMemberWarning>& warnings);

#endif
