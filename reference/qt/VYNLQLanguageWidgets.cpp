/*
 * Draws the language's answers with Qt: an icon for a candidate kind, a signature label, wavy
 * underlines and escaped tooltip text. The language counts positions in characters and Qt in
 * UTF-16 code units, so two functions convert between them, and a warning's range is converted
 * before it is set on the document. Parameter offsets are a third unit, bytes of the label, and
 * are used on the std::string before it becomes a QString.
 */
#include "VYNLQLanguageWidgets.h"

#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextBlock>

QIcon VYNLQKindIcon(VYNLQCandidateKind kind) {
  struct Look {
    const char* letter;
    QColor colour;
  };
  // Every enumerator returns from the switch; a value outside them drops through to the grey
  // question mark.
  const auto look = [kind]() -> Look {
    switch (kind) {
      case VYNLQCandidateKind::Type: return {"T", QColor(0x2f, 0x6f, 0xb5)};
      case VYNLQCandidateKind::Attribute: return {"A", QColor(0x3a, 0x8f, 0x4a)};
      case VYNLQCandidateKind::Method: return {"M", QColor(0x8a, 0x4f, 0xb0)};
      case VYNLQCandidateKind::Function: return {"F", QColor(0xb5, 0x6a, 0x1f)};
      case VYNLQCandidateKind::Unit: return {"U", QColor(0x5f, 0x6b, 0x78)};
      case VYNLQCandidateKind::Constant: return {"C", QColor(0xa8, 0x32, 0x3e)};
    }
    return {"?", Qt::gray};
  }();
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(look.colour);
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(11);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(look.letter));
  // Painting ends before the icon takes the pixmap, so no painter is still active on what the icon
  // shares.
  painter.end();
  return QIcon(pixmap);
}

// Steps over a surrogate pair as one character: in "a", an emoji, "b", character 2 gives position
// 3. A negative character gives 0, one past the end gives the text's size, and a high surrogate
// that ends the text counts as one unit.
int VYNLQQtPosition(const QString& text, int character) {
  int position = 0;
  for (int seen = 0; position < text.size() && seen < character; ++seen)
    position += text.at(position).isHighSurrogate() && position + 1 < text.size() ? 2 : 1;
  return position;
}

// A position inside a surrogate pair counts as after that character: with "a" and an emoji,
// position 2 gives character 2, which converts back to 3.
int VYNLQCharacterPosition(const QString& text, int qtPosition) {
  int character = 0;
  for (int position = 0; position < text.size() && position < qtPosition; ++character)
    position += text.at(position).isHighSurrogate() && position + 1 < text.size() ? 2 : 1;
  return character;
}

QString VYNLQPlainTooltip(const std::string& plain) {
  // Escaping comes before the line breaks are replaced; the other way round the inserted tags
  // would be escaped and shown as text.
  return QStringLiteral("<p style='white-space:pre-wrap'>") +
         QString::fromStdString(plain).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
         QStringLiteral("</p>");
}

// The ToolTip flag makes the label a window of its own even with a parent, which is why it is
// moved in global coordinates.
VYNLQParameterHint::VYNLQParameterHint(QWidget* parent) : QLabel(parent, Qt::ToolTip) {
  setObjectName(QStringLiteral("parameterHint"));
  setTextFormat(Qt::RichText);
  setMargin(4);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setAutoFillBackground(true);
  setPalette(QPalette(QColor(0xff, 0xfb, 0xe6)));
}

void VYNLQParameterHint::ShowHelp(const std::optional<VYNLQSignatureHelp>& help, QPoint anchor) {
  if (!help) {
    _plain.clear();
    hide();
    return;
  }
  const std::string& label = help->label;
  QString rich;
  QString plain;
  std::size_t at = 0;
  // For "f(a, b)" with argument 1 active the offsets are [5, 6), so the label is cut into "f(a, ",
  // "b" and ")". When the caret is past the last parameter, or there are none, nothing is marked
  // and `at` stays 0, so the whole label is shown plain.
  if (help->activeParameter < help->parameterOffsets.size()) {
    const auto [first, second] = help->parameterOffsets[help->activeParameter];
    const QString before = QString::fromStdString(label.substr(0, first));
    const QString active = QString::fromStdString(label.substr(first, second - first));
    rich = before.toHtmlEscaped() + QStringLiteral("<b>") + active.toHtmlEscaped() + QStringLiteral("</b>");
    plain = before + QLatin1Char('[') + active + QLatin1Char(']');
    at = second;
  }
  const QString rest = QString::fromStdString(label.substr(at));
  rich += rest.toHtmlEscaped();
  plain += rest;
  _plain = plain;
  setText(rich);
  // The size must follow the new text before the move, because the anchor is the bottom-left
  // corner and the top is found from height().
  adjustSize();
  move(anchor - QPoint(0, height()));
  show();
}

void VYNLQDecorateWarnings(QPlainTextEdit* editor, const std::vector<VYNLQMemberWarning>& warnings) {
  if (editor == nullptr) return;
  const QString text = editor->toPlainText();
  QList<QTextEdit::ExtraSelection> selections;
  for (const VYNLQMemberWarning& warning : warnings) {
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(editor->document());
    selection.cursor.setPosition(VYNLQQtPosition(text, warning.start));
    selection.cursor.setPosition(VYNLQQtPosition(text, warning.end), QTextCursor::KeepAnchor);
    selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    selection.format.setUnderlineColor(QColor(0xd0, 0x8a, 0x00));
    selection.format.setToolTip(QString::fromStdString(warning.message));
    selections.push_back(selection);
  }
  // This replaces the editor's whole list of extra selections, so an empty `warnings` removes the
  // earlier underlines, and selections set by other code go too.
  editor->setExtraSelections(selections);
}
