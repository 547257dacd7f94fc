// vynlq-reference-shots KB_DIR OUT_DIR: pictures of the Find window and of the editor's
// completion on a knowledge base, as PNG files (find.png, completion.png).
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "VYNApplicationFrame.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNKnowledgeBase.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQReferenceWidgets.h"

// Returns 2 for a wrong number of arguments and 1, after printing the loader's lines, when the
// knowledge base does not open.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::cerr << "usage: vynlq-reference-shots KB_DIR OUT_DIR\n";
    return 2;
  }
  std::vector<std::string> errors;
  if (!VYNKnowledgeBase::Open(argv[1], errors)) {
    for (const std::string& line : errors) std::cerr << line << '\n';
    return 1;
  }
  const std::filesystem::path out = argv[2];
  std::filesystem::create_directories(out);
  // Declared before the windows so that it is destroyed after them: they only point to it.
  const std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::Build();
  VYNLQBrowserTypeFactory::deleteFactory();

  // Without a callback, activating a hit does nothing.
  VYNLQFindWindow find(*index, nullptr);
  find.Open();
  find.Query()->setText(QStringLiteral("constr"));
  find.resize(640, 300);
  // Lets Qt handle the pending show, resize and layout events, so that the grab sees the finished
  // window.
  application.processEvents();
  find.grab().save(QString::fromStdString((out / "find.png").string()));

  // The headless editor holds the formula; the picture shows its text above the popup.
  auto* dialog = new VYNDlgDialog(VYNApplicationFrame::GetFrame()->GetMainWindow(), "formula", 0);
  auto* editor = new VYNLQEditorDlg(dialog, "editor", 0);
  VYNUser::Type(editor, VYNUnicodeString("Result = Hole.D"));
  QWidget frame;
  frame.setWindowTitle(QStringLiteral("Completion"));
  auto* layout = new QVBoxLayout(&frame);
  auto* text = new QPlainTextEdit(QString::fromStdString(editor->GetText().ConvertToChar()), &frame);
  text->setMaximumHeight(60);
  layout->addWidget(text);
  auto* popup = new VYNLQCompletionPopup(*index, &frame);
  // The popup's constructor makes it a separate popup window. As a plain child it takes its place
  // in the layout and appears in the grab of `frame`. Changing the flags hides a widget, but
  // Open() shows it again.
  popup->setWindowFlags(Qt::Widget);
  layout->addWidget(popup);
  popup->Open(editor);
  layout->addWidget(new QLabel(QStringLiteral("Enter replaces \"D\"; one Undo takes it back."), &frame));
  frame.resize(640, 260);
  frame.show();
  application.processEvents();
  frame.grab().save(QString::fromStdString((out / "completion.png").string()));

  VYNApplicationFrame::DestroyFrame();
  VYNKnowledgeBase::Close();
  return 0;
}
