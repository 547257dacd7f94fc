// vynlq-kb: checks a knowledge-base folder, or dumps the browser's model of it.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "VYNKnowledgeBase.h"
#include "VYNKnowledgeBaseData.h"
#include "VYNKnowledgeDump.h"
#include "VYNKbReference.h"
#include "VYNKnowledgeGenerator.h"

namespace {

bool open(const std::string& folder) {
  std::vector<std::string> errors;
  if (VYNKnowledgeBase::Open(folder, errors)) return true;
  for (const std::string& line : errors) std::cerr << line << '\n';
  return false;
}

}  // namespace

namespace {
int run(int argc, char** argv) {
  CLI::App app{"Checks a knowledge base, or dumps what the dictionary browser shows of it."};
  app.require_subcommand(1);
  app.fallthrough();  // options of the tool itself, such as --max-file-size, also after the subcommand

  std::string checkFolder;
  CLI::App* check = app.add_subcommand("check", "Check a knowledge-base folder and count what it holds");
  check->add_option("DIR", checkFolder, "the knowledge-base folder")->required();

  std::string dumpFolder;
  int mode = 0;
  CLI::App* dump = app.add_subcommand("dump", "Print the browser's whole model of a knowledge base");
  dump->add_option("DIR", dumpFolder, "the knowledge-base folder")->required();
  dump->add_option("--mode", mode, "0: the dictionary browser's description, 1: the type chooser's")
      ->check(CLI::IsMember({0, 1}));

  int generated = -1;
  AddGenerateCommand(app, generated);
  const VYNKbCommand referenceCommands[] = {AddFindCommand(app), AddUsesCommand(app), AddExportCommand(app)};
  vynkb::Limits limits = vynkb::CurrentLimits();
  app.add_option("--max-file-size", limits.maxFileBytes, "the largest knowledge.json that is read, in bytes")
      ->default_val(limits.maxFileBytes);

  CLI11_PARSE(app, argc, argv);
  vynkb::SetLimits(limits);
  if (generated >= 0) return generated;
  for (const VYNKbCommand& command : referenceCommands)
    if (command.command->parsed()) return command.run();

  if (check->parsed()) {
    if (!open(checkFolder)) return 1;
    const VYNKnowledgeBase::Counts counts = VYNKnowledgeBase::GetCounts();
    std::cout << "ok: " << counts.packages << " packages, " << counts.types << " types, " << counts.signatures
              << " signatures\n";
    VYNKnowledgeBase::Close();
    return 0;
  }
  if (!open(dumpFolder)) return 1;
  DumpBrowserModel(mode, std::cout);
  VYNKnowledgeBase::Close();
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  // A broken invariant of the host (a call through a null handle) ends the run with a message.
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "internal error: " << error.what() << '\n';
    return 2;
  }
}
