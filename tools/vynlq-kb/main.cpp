// vynlq-kb: checks a knowledge-base folder, or shows the browser's model of it.
#include <CLI/CLI.hpp>
#include <malloc.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "VYNKnowledgeBaseData.h"
#include "VYNKnowledgeCheck.h"
#include "VYNKnowledgeDump.h"
#include "VYNKbReference.h"
#include "VYNKnowledgeGenerator.h"
#include "VYNKnowledgeSession.h"
#include "VYNKnowledgeTree.h"
#include "VYNToolSupport.h"

namespace {

// The largest bound the size options take: 1 TiB.
constexpr std::uint64_t kMaxBound = 1ULL << 40;

// What the heap of `check` takes beyond what is asked when it grows, and keeps when memory at
// its top is freed.
constexpr int kCheckHeapPad = 64 << 20;

bool open(VYNKnowledgeSession& session, const std::string& folder) {
  if (!VYNToolCheckFolder(folder, std::cerr)) return false;
  std::vector<std::string> errors;
  if (session.Open(folder, errors)) return true;
  for (const std::string& line : errors) std::cerr << line << '\n';
  return false;
}

int run(int argc, char** argv) {
  CLI::App app{"Checks a knowledge base, or shows what the dictionary browser makes of it.", "vynlq-kb"};
  app.require_subcommand(1);
  app.fallthrough();  // options of the tool itself, such as --max-file-size, also after the subcommand
  VYNToolAddVersion(app);
  app.footer("The format of a knowledge base: docs/knowledge-base.md.\n\n" + VYNToolExitStatusHelp());

  std::string checkFolder;
  bool strict = false;
  CLI::App* check = app.add_subcommand("check", "Check a knowledge-base folder and count what it holds");
  check->add_option("DIR", checkFolder, "the knowledge-base folder")->required();
  check->add_flag("--strict", strict, "fail (exit status 1) when there are warnings");

  std::string dumpFolder;
  std::string mode = "0";
  bool json = false;
  CLI::App* dump = app.add_subcommand("dump", "Print the browser's whole model of a knowledge base, for programs");
  dump->add_option("DIR", dumpFolder, "the knowledge-base folder")->required();
  dump->add_option("--mode", mode, "0: the dictionary browser's description, 1: the type chooser's")
      ->check(VYNToolOneOf({"0", "1"}));
  dump->add_flag("--json", json, "write JSON instead of tab-separated lines");

  std::string treeFolder;
  CLI::App* tree = app.add_subcommand("tree", "Print the browser's model as an indented tree, for people");
  tree->add_option("DIR", treeFolder, "the knowledge-base folder")->required();
  tree->add_option("--mode", mode, "0: the dictionary browser's description, 1: the type chooser's")
      ->check(VYNToolOneOf({"0", "1"}));

  const VYNKbCommand commands[] = {AddGenerateCommand(app), AddFindCommand(app),     AddUsesCommand(app),
                                   AddExportCommand(app),   AddCompleteCommand(app), AddLintCommand(app),
                                   AddResolveCommand(app)};
  vynkb::Limits limits = vynkb::CurrentLimits();
  app.add_option("--max-file-size", limits.maxFileBytes, "the largest knowledge.json that is read, in bytes")
      ->type_name("BYTES")
      ->check(VYNToolRange(1, kMaxBound))
      ->capture_default_str();
  app.add_option("--max-catalog-size", limits.maxCatalogBytes, "the largest catalog file that is read, in bytes")
      ->type_name("BYTES")
      ->check(VYNToolRange(1, kMaxBound))
      ->capture_default_str();

  if (const auto status = VYNToolParse(app, argc, argv, std::cout, std::cerr)) return *status;
  vynkb::SetLimits(limits);
  for (const VYNKbCommand& command : commands)
    if (command.command->parsed()) return command.run();

  VYNKnowledgeSession session;
  if (check->parsed()) {
    // The heap grows by a pad at a time and keeps as much free at its top, instead of giving
    // back pages that the model and the warnings would soon take afresh.
    mallopt(M_TOP_PAD, kCheckHeapPad);
    if (!open(session, checkFolder)) return VYNToolFailed;
    return CheckKnowledgeBase(checkFolder, strict, std::cout, std::cerr);
  }
  const int modeNumber = mode == "1" ? 1 : 0;
  if (!open(session, tree->parsed() ? treeFolder : dumpFolder)) return VYNToolFailed;
  // Each line is written as the model is read: no copy of the whole model beside the module's.
  bool walked = false;
  if (tree->parsed()) {
    VYNModelTreeWriter writer(std::cout);
    walked = session.Walk(modeNumber, writer);
  } else if (json) {
    VYNModelJsonWriter writer(modeNumber, std::cout);
    walked = session.Walk(modeNumber, writer);
    if (walked) writer.Finish();
  } else {
    VYNModelDumpWriter writer(std::cout);
    walked = session.Walk(modeNumber, writer);
  }
  if (!walked) {
    std::cerr << "the browser's model could not be read\n";
    return VYNToolFailed;
  }
  return VYNToolSucceeded;
}

}  // namespace

int main(int argc, char** argv) { return VYNToolMain(argc, argv, run); }
