#ifndef VYNAppWindowFixture_H
#define VYNAppWindowFixture_H

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "VYNAppWindow.h"
#include "VYNDialogToolkit.h"
#include "VYNKnowledgeBase.h"
#include "VYNQtToolkit.h"
#include "VYNFormulaDialog.h"
#include "VYNLQEditorDlg.h"
#include "VYNTestSupport.h"

namespace vyntest {

// The main window on the sample knowledge base, with its settings in a scratch file.
class AppWindow : public LiveObjectTest {
 protected:
  void SetUp() override {
    LiveObjectTest::SetUp();
    settings = std::make_unique<QSettings>(QString::fromStdString((scratch.Path() / "settings.ini").string()),
                                           QSettings::IniFormat);
    window = std::make_unique<VYNAppWindow>(settings.get());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(window->OpenKnowledgeBase(kb(), true)) << window->LastErrors().join('\n').toStdString();
  }
  void TearDown() override {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(VYNKnowledgeBase::IsOpen());
    LiveObjectTest::TearDown();
  }
  static QString kb() { return QString::fromStdString((SourceDir() / "kb").string()); }
  QPlainTextEdit* editor() const {
    return qobject_cast<QPlainTextEdit*>(window->Toolkit().WidgetOf(window->Formula()->Editor()));
  }
  /// The toolkit window of that dialog name while it is open.
  static VYNDlgWindow* openWindow(const char* name) {
    for (VYNDlgWindow* open : VYNDialogToolkit::OpenWindows())
      if (open->GetName() == name) return open;
    return nullptr;
  }
  /// Runs `read` on the next modal dialog from inside its own event loop, then closes it with
  /// Esc: a dialog that comes at once, or once an open that runs on a worker ends. Looking
  /// stops when the answer goes.
  [[nodiscard]] static std::unique_ptr<QTimer> whenModal(std::function<void(QWidget*)> read) {
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(5);
    QTimer* timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, [timer, read = std::move(read)] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr) return;
      timer->stop();
      read(dialog);
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll->start();
    return poll;
  }
  void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TempDir scratch;
  std::unique_ptr<QSettings> settings;
  std::unique_ptr<VYNAppWindow> window;
};

}  // namespace vyntest

#endif
