// vynlq-drive: replays what a user does in the headless host on a knowledge base, and prints
// what the controls show.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "VYNDriveHelp.h"
#include "VYNDriveScript.h"
#include "VYNDriveSession.h"
#include "VYNKnowledgeSession.h"
#include "VYNToolSupport.h"

namespace {
int run(int argc, char** argv) {
  CLI::App app{"Runs a script of user actions and queries on the headless host (standard input without SCRIPT).",
               "vynlq-drive"};
  std::string folder;
  std::string scriptFile;
  app.add_option("KB_DIR", folder, "the knowledge-base folder")->required();
  app.add_option("SCRIPT", scriptFile, "the script; standard input when absent");
  VYNToolAddVersion(app);
  app.footer(VYNDriveScriptHelp());
  if (const auto status = VYNToolParse(app, argc, argv, std::cout, std::cerr)) return *status;

  std::ifstream file;
  // The script is checked before the knowledge base, so a command line with both wrong ends with
  // status 2, not 1.
  if (!scriptFile.empty() && !VYNOpenScript(scriptFile, file, std::cerr)) return VYNToolUsageError;
  if (!VYNToolCheckFolder(folder, std::cerr)) return VYNToolFailed;
  VYNKnowledgeSession knowledge;
  std::vector<std::string> errors;
  if (!knowledge.Open(folder, errors)) {
    for (const std::string& line : errors) std::cerr << line << '\n';
    return VYNToolFailed;
  }
  // Declared after knowledge, and so destroyed before the knowledge session it was given.
  VYNDriveSession session(knowledge, std::cout, std::cerr);
  // Without SCRIPT the lines come from standard input, and only a terminal there gets the "> "
  // prompt; a pipe or a named script passes a null prompt.
  const bool atTerminal = scriptFile.empty() && isatty(STDIN_FILENO) == 1;
  // An ifstream that was not opened is never read: the empty scriptFile that skips VYNOpenScript
  // also selects std::cin here.
  const int failed = session.Run(scriptFile.empty() ? std::cin : file, atTerminal ? "> " : nullptr);
  // A nonzero answer of Run becomes status 1 whatever its value, so it cannot be taken for the
  // status 2 of wrong usage.
  return failed == 0 ? VYNToolSucceeded : VYNToolFailed;
}
}  // namespace

int main(int argc, char** argv) { return VYNToolMain(argc, argv, run); }
