// vynlq-app: the desktop application. Writes knowledge-language formulas with the dictionary
// browser, the type wizard and the type chooser on real windows.
//
//   vynlq-app [KB_DIR]                     the application on a knowledge base
//   vynlq-app --replay SCRIPT [KB_DIR]     a vynlq-drive script through the windows
//   vynlq-app --screenshot DIR [KB_DIR]    one PNG of each window in DIR, offscreen
//   --no-reference                         without Find, the "Used by" view and completion
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "VYNAppReplay.h"
#include "VYNAppScreenshots.h"
#include "VYNAppReference.h"
#include "VYNAppWindow.h"
#include "VYNQtStyle.h"
#include "VYNToolSupport.h"
#include "VYNKnowledgeBase.h"

#ifndef VYN_BUNDLED_KB
#define VYN_BUNDLED_KB "kb"
#endif

namespace {

// The sample knowledge base: beside an installed program (BIN/../share/VYNLQBrowser/kb), or
// else the source tree's, for a program run from its build folder.
std::string bundledKnowledgeBase() {
  const QString installed = QCoreApplication::applicationDirPath() + "/../share/VYNLQBrowser/kb";
  if (QFileInfo(installed + "/knowledge.json").isFile()) return QDir::cleanPath(installed).toStdString();
  return VYN_BUNDLED_KB;
}

bool hasDisplay() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool asked(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], option) == 0 || std::strncmp(argv[i], option, std::strlen(option)) == 0) return true;
  return false;
}

// Replays and screenshots print only what they are for: Qt's notes about the platform go.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) std::cerr << message.toStdString() << '\n';
}

int run(int argc, char** argv) {
  // Screenshots are made offscreen; so is everything on a machine without a display.
  if (asked(argc, argv, "--replay") || asked(argc, argv, "--screenshot") || asked(argc, argv, "--help") ||
      asked(argc, argv, "-h"))
    qInstallMessageHandler(quietMessages);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (asked(argc, argv, "--screenshot") || !hasDisplay()))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setOrganizationName("VYNLQBrowser");
  QApplication::setApplicationName("vynlq-app");

  CLI::App app{"The desktop application: formulas with the dictionary browser, the type wizard and the type chooser."};
  std::string folder = bundledKnowledgeBase();
  std::string script;
  std::string screenshots;
  app.name("vynlq-app");
  app.add_option("KB_DIR", folder, "the knowledge-base folder (the bundled sample when absent)");
  app.add_option("--replay", script, "runs a vynlq-drive script through the windows and prints what it prints")
      ->type_name("SCRIPT");
  app.add_option("--screenshot", screenshots, "writes one PNG of each window into DIR and exits")->type_name("DIR");
  bool checkFit = false;
  app.add_flag("--check-fit", checkFit, "with --screenshot: says what does not fit in a window, and fails then");
  bool dark = false;
  app.add_flag("--dark", dark, "dark colours, whatever the desktop's colour scheme");
  bool withoutReference = false;
  app.add_flag("--no-reference", withoutReference,
               "starts without the reference features (Find, the \"Used by\" view, completion)");
  std::vector<std::string> arguments;
  for (const QString& argument : QApplication::arguments().mid(1)) arguments.push_back(argument.toStdString());
  std::reverse(arguments.begin(), arguments.end());
  try {
    app.parse(arguments);
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  }
  if (!script.empty() && !screenshots.empty()) {
    std::cerr << "error: --replay and --screenshot cannot be given together\n";
    return 1;
  }

  // Replays and screenshots keep nothing between runs: their settings are thrown away.
  QTemporaryDir scratch;
  std::unique_ptr<QSettings> scratchSettings;
  if (!script.empty() || !screenshots.empty())
    scratchSettings = std::make_unique<QSettings>(scratch.filePath("settings.ini"), QSettings::IniFormat);

  if (!withoutReference) VYNRegisterReferenceExtension();
  // The desktop's light or dark colours, unless dark ones are asked for.
  VYNQtStyle::Apply(application, dark ? VYNQtStyle::Scheme::Dark : VYNQtStyle::Scheme::Desktop);
  VYNAppWindow window(scratchSettings.get());
  window.show();
  const QString knowledgeBase = QString::fromStdString(folder);
  if (!script.empty()) {
    std::vector<std::string> errors;
    if (!VYNKnowledgeBase::Open(folder, errors)) {
      for (const std::string& line : errors) std::cerr << line << '\n';
      return 1;
    }
    const int failed = VYNReplayScript(window, QString::fromStdString(script), std::cout, std::cerr);
    if (failed < 0) {
      std::cerr << "error: cannot read the script " << script << '\n';
      return 1;
    }
    return failed == 0 ? 0 : 1;
  }
  if (!window.OpenKnowledgeBase(knowledgeBase, !screenshots.empty())) {
    for (const QString& line : window.LastErrors()) std::cerr << line.toStdString() << '\n';
    if (!screenshots.empty()) return 1;
  }
  if (!screenshots.empty()) {
    QString error;
    QStringList fit;
    const QStringList written =
        VYNTakeScreenshots(window, QString::fromStdString(screenshots), error, checkFit ? &fit : nullptr);
    for (const QString& path : written) std::cout << path.toStdString() << '\n';
    for (const QString& problem : fit) std::cerr << "does not fit: " << problem.toStdString() << '\n';
    if (!fit.isEmpty() && error.isEmpty()) return 1;
    if (!error.isEmpty()) {
      std::cerr << "error: " << error.toStdString() << '\n';
      return 1;
    }
    return 0;
  }
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) { return VYNToolMain(argc, argv, run); }
