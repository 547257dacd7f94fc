// vynlq-lsp KB_DIR: the language of formulas, over standard input and output, for any editor.
#include <CLI/CLI.hpp>
#include <iostream>

#include "VYNLspServer.h"
#include "VYNToolSupport.h"

namespace {

int run(int argc, char** argv) {
  CLI::App app{"A Language Server Protocol server for formulas over a knowledge base (JSON-RPC on standard input and output).",
               "vynlq-lsp"};
  VYNToolAddVersion(app);
  std::string folder;
  app.add_option("KB_DIR", folder, "the knowledge-base folder")->required();
  app.footer(VYNToolExitStatusHelp());
  // A status here ends the program before the knowledge base is loaded.
  if (const auto status = VYNToolParse(app, argc, argv, std::cout, std::cerr)) return *status;
  // Lets the C++ streams buffer apart from C stdio, so output must not be mixed between the two.
  std::ios::sync_with_stdio(false);
  // The log goes to standard error because standard output carries the protocol.
  VYNLspServer server(folder, std::cerr);
  return server.Run(std::cin, std::cout);
}

}  // namespace

int main(int argc, char** argv) { return VYNToolMain(argc, argv, run); }
