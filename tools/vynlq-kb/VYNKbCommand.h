#ifndef VYNKbCommand_H
#define VYNKbCommand_H

#include <CLI/CLI.hpp>
#include <functional>

/// A subcommand added to the tool, and what carries it out once the command line is parsed.
struct VYNKbCommand {
  CLI::App* command = nullptr;
  std::function<int()> run;
};

#endif
