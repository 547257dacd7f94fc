// vynlq-app: the desktop application. Writes knowledge-language formulas with the dictionary
// browser, the type wizard and the type chooser on real windows.
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <iostream>

#include "VYNAppWindow.h"

#ifndef VYN_BUNDLED_KB
#define VYN_BUNDLED_KB ""
#endif

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName("VYNLQBrowser");
  QApplication::setApplicationName("vynlq-app");
  const QStringList arguments = QApplication::arguments().mid(1);
  const QString folder = arguments.isEmpty() ? QString(VYN_BUNDLED_KB) : arguments.first();
  try {
    VYNAppWindow window;
    window.show();
    window.OpenKnowledgeBase(folder);
    return QApplication::exec();
  } catch (const std::exception& error) {
    std::cerr << "internal error: " << error.what() << '\n';
    return 2;
  }
}
