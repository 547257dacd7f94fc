// vynlq-kb export DIR OUT: a static reference of a knowledge base, in HTML or Markdown.
#include <iostream>

#include "VYNKbReference.h"
#include "VYNToolSupport.h"
#include "VYNLQReferenceExport.h"
#include "VYNLQReferenceIndex.h"

namespace {

struct ExportOptions {
  std::string folder;
  std::string output;
  std::string formatName = "html";
  bool force = false;
};

int runExport(const ExportOptions& options) {
  const std::unique_ptr<VYNLQReferenceIndex> index = OpenReference(options.folder);
  if (index == nullptr) return VYNToolFailed;
  if (const std::string failure = VYNLQReferenceExport(*index, options.output,
                                                           options.formatName == "markdown" ? VYNLQReferenceFormat::Markdown
                                                                                            : VYNLQReferenceFormat::Html,
                                                           options.force);
      !failure.empty()) {
    std::cerr << "export: " << failure << '\n';
    return VYNToolFailed;
  }
  return VYNToolSucceeded;
}

}  // namespace

VYNKbCommand AddExportCommand(CLI::App& app) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command = app.add_subcommand("export", "Write a static reference of a knowledge base into a folder");
  command->add_option("DIR", options->folder, "the knowledge-base folder")->required();
  command->add_option("OUT", options->output, "the folder to write; made when missing, refused when not empty")->required();
  command->add_option("--format", options->formatName, "html (with a search that runs from disk) or markdown")
      ->check(VYNToolOneOf({"html", "markdown"}))
      ->capture_default_str();
  command->add_flag("--force", options->force, "write into a folder that is not empty");
  return {command, [options] { return runExport(*options); }};
}
