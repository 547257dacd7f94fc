/*
 * Gives the widget tests one QApplication per process and a new main window per test. SetUp
 * creates the application before any widget, then the settings, the window and the open knowledge
 * base. The reference index becomes ready on its own time, so a test that reads it calls
 * WaitForIndex first. The lookup helpers go through the window's formula dialog and follow its
 * pointers unchecked, so they need that dialog to exist.
 */
#ifndef VYNAppWindowFixture_H
#define VYNAppWindowFixture_H

// The application of the reference's widget tests (offscreen) and a fixture with vynlq-app's
// main window on the bundled sample knowledge base, its settings thrown away after.

#include <QApplication>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VYNAppReference.h"
#include "VYNAppWindow.h"
#include "VYNDialog.h"
#include "VYNFormulaDialog.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQToolbarDlg.h"
#include "VYNQtToolkit.h"
#include "VYNTestSupport.h"

namespace vyntest {

inline QApplication& ReferenceTestApplication() {
  // QApplication keeps references to argc and argv for its whole life, hence the statics.
  static int argc = 1;
  static char name[] = "VYNReferenceTests";
  static char* argv[] = {name, nullptr};
  // Qt reads the platform in the constructor, so this comes first; a value set by the caller wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* application = QApplication::instance() != nullptr
                                         ? static_cast<QApplication*>(QApplication::instance())
                                         : new QApplication(argc, argv);
  return *application;
}

class AppWindowTest : public LiveObjectTest {
 protected:
  void SetUp() override {
    ReferenceTestApplication();
    LiveObjectTest::SetUp();
    VYNRegisterReferenceExtension();
    _settings = std::make_unique<QSettings>(_scratch.filePath("settings.ini"), QSettings::IniFormat);
    window = std::make_unique<VYNAppWindow>(_settings.get());
    window->show();
    ASSERT_TRUE(window->OpenKnowledgeBase(QString::fromStdString((SourceDir() / "kb").string()), true));
  }
  void TearDown() override {
    // The window holds a raw pointer to the settings and is declared before them, so it would
    // outlive them if left to the destructor.
    window.reset();
    // A hook may capture a local of the finished test, so it must not stay for the next one.
    VYNSetReferenceBuildHook(nullptr);
    LiveObjectTest::TearDown();
  }
  // Lets the window's events run until the index of the knowledge base opened last answers.
  bool WaitForIndex() const {
    const auto ready = [this] {
      const VYNReferenceState state = VYNReferenceStateOf(*window);
      return state.generation != 0 && state.readyGeneration == state.generation;
    };
    // Gives up after 2000 waits of 5 ms, about ten seconds.
    for (int tries = 0; tries < 2000 && !ready(); ++tries) QTest::qWait(5);
    return ready();
  }
  QPlainTextEdit* EditorWidget() const {
    return qobject_cast<QPlainTextEdit*>(window->Toolkit().WidgetOf(window->Formula()->Editor()));
  }
  VYNLQBrowserDlg* Browser() const { return window->Formula()->Toolbar()->GetBrowser(); }
  std::string Selected(const char* list) const {
    return SelectedLine(dynamic_cast<VYNDlgSelectorList*>(Browser()->FindChild(list)));
  }

  std::unique_ptr<VYNAppWindow> window;

 private:
  // Declared before the settings so that the folder still exists when QSettings writes its file on
  // destruction.
  QTemporaryDir _scratch;
  std::unique_ptr<QSettings> _settings;
};

}  // namespace vyntest

#endif
