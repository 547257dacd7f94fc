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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "VYNAppReplay.h"
#include "VYNAppScreenshots.h"
#include "VYNAppSettings.h"
#include "VYNAppReference.h"
#include "VYNAppWindow.h"
#include "VYNDriveScript.h"
#include "VYNQtStyle.h"
#include "VYNTextEscape.h"
#include "VYNToolSupport.h"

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
  // Until the command line is read, and for replays and screenshots throughout, only what the
  // program is for is printed: Qt's notes about the platform go.
  qInstallMessageHandler(quietMessages);
  // Screenshots are made offscreen; so is everything on a machine without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (asked(argc, argv, "--screenshot") || !hasDisplay()))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setOrganizationName("VYNLQBrowser");
  QApplication::setApplicationName("vynlq-app");

  CLI::App app{"The desktop application: formulas with the dictionary browser, the type wizard and the type chooser.",
               "vynlq-app"};
  std::string folder = bundledKnowledgeBase();
  std::string script;
  std::string screenshots;
  VYNToolAddVersion(app);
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
  app.footer("Exit status: 0 success; 1 a knowledge base did not open, a replayed line failed or a picture was not\n"
             "written; 2 wrong usage (unknown option, bad option value, unreadable script) or internal error.\n");
  std::vector<std::string> arguments;
  for (const QString& argument : QApplication::arguments().mid(1)) arguments.push_back(argument.toStdString());
  if (const auto status = VYNToolParse(app, arguments, std::cout, std::cerr)) return *status;
  if (!script.empty() && !screenshots.empty()) {
    std::cerr << "vynlq-app: --replay and --screenshot cannot be given together\n";
    return VYNToolUsageError;
  }
  std::ifstream scriptFile;
  if (!script.empty() && !VYNOpenScript(script, scriptFile, std::cerr)) return VYNToolUsageError;
  if (script.empty() && screenshots.empty()) qInstallMessageHandler(nullptr);

  // Replays and screenshots keep nothing between runs: their settings are thrown away. A
  // settings file that cannot serve is said once, and the defaults are used.
  const std::unique_ptr<VYNAppSettings> settings =
      !script.empty() || !screenshots.empty() ? VYNAppSettings::Scratch() : std::make_unique<VYNAppSettings>();
  if (!settings->Warning().isEmpty()) std::cerr << "warning: " << VYNEscapeText(settings->Warning().toStdString()) << '\n';

  if (!withoutReference) VYNRegisterReferenceExtension();
  // The desktop's light or dark colours, unless dark ones are asked for.
  VYNQtStyle::Apply(application, dark ? VYNQtStyle::Scheme::Dark : VYNQtStyle::Scheme::Desktop);
  VYNAppWindow window(&settings->Settings());
  window.show();
  const QString knowledgeBase = QString::fromStdString(folder);
  if (!script.empty()) {
    // The replayed session makes its own formula window: the knowledge base is opened
    // without the window's.
    std::vector<std::string> errors;
    if (!window.Knowledge().Open(folder, errors, {0})) {
      for (const std::string& line : errors) std::cerr << line << '\n';
      return VYNToolFailed;
    }
    const int failed = VYNReplayScript(window, scriptFile, std::cout, std::cerr);
    return failed == 0 ? VYNToolSucceeded : VYNToolFailed;
  }
  if (screenshots.empty()) {
    // The window answers while the knowledge base opens; what refused it is said on the
    // terminal too, once.
    bool told = false;
    window.OnOpened([&window, &told](bool opened) {
      if (std::exchange(told, true) || opened) return;
      for (const QString& line : window.LastErrors()) std::cerr << line.toStdString() << '\n';
    });
    window.BeginOpen(knowledgeBase);
    return QApplication::exec();
  }
  // The pictures are of the opened knowledge base: made once the open is over.
  if (!window.OpenKnowledgeBase(knowledgeBase, true)) {
    for (const QString& line : window.LastErrors()) std::cerr << line.toStdString() << '\n';
    return VYNToolFailed;
  }
  {
    QString error;
    QStringList fit;
    const QStringList written =
        VYNTakeScreenshots(window, QString::fromStdString(screenshots), error, checkFit ? &fit : nullptr);
    for (const QString& path : written) std::cout << VYNEscapeText(path.toStdString()) << '\n';
    for (const QString& problem : fit) std::cerr << "does not fit: " << VYNEscapeText(problem.toStdString()) << '\n';
    if (!fit.isEmpty() && error.isEmpty()) return VYNToolFailed;
    if (!error.isEmpty()) {
      std::cerr << "error: " << VYNEscapeText(error.toStdString()) << '\n';
      return VYNToolFailed;
    }
    return VYNToolSucceeded;
  }
}

}  // namespace

int main(int argc, char** argv) { return VYNToolMain(argc, argv, run); }
