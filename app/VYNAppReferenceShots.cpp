// vynlq-reference-shots KB_DIR OUT_DIR: pictures of vynlq-app's Find window and of completion
// in its formula editor, and of a member warning, on a knowledge base: find.png, completion.png
// and member-warning.png.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <iostream>

#include "VYNAppProblems.h"
#include "VYNAppReference.h"
#include "VYNAppWindow.h"
#include "VYNFormulaDialog.h"
#include "VYNLQEditorDlg.h"
#include "VYNQtToolkit.h"

namespace {

// The window with the popup that stands over it, as the screen shows them.
QPixmap withPopup(QWidget* window, QWidget* popup) {
  QPixmap picture = window->grab();
  if (popup != nullptr && popup->isVisible()) {
    QPainter painter(&picture);
    painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::cerr << "usage: vynlq-reference-shots KB_DIR OUT_DIR\n";
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[2]);
  QTemporaryDir scratch;
  QSettings settings(scratch.filePath("settings.ini"), QSettings::IniFormat);
  VYNRegisterReferenceExtension();
  VYNAppWindow window(&settings);
  window.resize(900, 420);
  window.show();
  if (!window.OpenKnowledgeBase(QString::fromLocal8Bit(argv[1]), true)) {
    for (const QString& line : window.LastErrors()) std::cerr << line.toStdString() << '\n';
    return 1;
  }
  QTest::qWait(300);
  // The pictures show answers: the index, built by a worker, is waited for.
  for (int tries = 0; tries < 6000; ++tries) {
    const VYNReferenceState state = VYNReferenceStateOf(window);
    if (state.generation != 0 && state.readyGeneration == state.generation) break;
    QTest::qWait(10);
  }

  window.findChild<QAction*>("find")->trigger();
  auto* query = window.findChild<QLineEdit*>("query");
  QTest::keyClicks(query, "constr");
  QWidget* find = query->window();
  find->resize(640, 300);
  QTest::qWait(100);
  if (!find->grab().save(out + "/find.png")) {
    std::cerr << "cannot write " << (out + "/find.png").toStdString() << '\n';
    return 1;
  }
  // The browser shows the type that the formula uses, and the dock what uses it.
  query->clear();
  QTest::keyClicks(query, "Hole");
  QTest::keyClick(query, Qt::Key_Return);
  find->hide();
  QTest::qWait(400);

  auto* editor = qobject_cast<QPlainTextEdit*>(window.Toolkit().WidgetOf(window.Formula()->Editor()));
  editor->setFocus();
  QTest::keyClicks(editor, "Result = Hole.D");
  QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
  QTest::qWait(100);
  if (!withPopup(&window, window.findChild<QListWidget*>("completion")).save(out + "/completion.png")) {
    std::cerr << "cannot write " << (out + "/completion.png").toStdString() << '\n';
    return 1;
  }
  // A member that names nothing on its type: underlined, listed in the Problems dock, with the
  // hover text of the warning.
  QTest::keyClick(window.findChild<QListWidget*>("completion"), Qt::Key_Escape);
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, "Result = Hole.Diamter * 2");
  if (auto* popup = window.findChild<QListWidget*>("completion"); popup != nullptr && popup->isVisible())
    QTest::keyClick(popup, Qt::Key_Escape);
  window.Problems()->show();
  window.Problems()->raise();
  QTest::qWait(300);
  // The formula's warning in view, below the knowledge base's own.
  QTreeWidget* problems = window.Problems()->List();
  for (int line = 0; line < problems->topLevelItemCount(); ++line) {
    QTreeWidgetItem* item = problems->topLevelItem(line);
    if (!item->text(0).contains("Diamter")) continue;
    problems->setCurrentItem(item);
    problems->scrollToItem(item, QAbstractItemView::PositionAtTop);
  }
  QTest::qWait(50);
  if (!window.grab().save(out + "/member-warning.png")) {
    std::cerr << "cannot write " << (out + "/member-warning.png").toStdString() << '\n';
    return 1;
  }
  return 0;
}
