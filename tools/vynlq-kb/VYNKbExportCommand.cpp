// vynlq-kb export DIR OUT: a static reference of a knowledge base, in HTML or Markdown.
#include <iostream>
#include <map>

#include "VYNKbReference.h"
#include "VYNToolSupport.h"
#include "VYNLQReferenceExport.h"
#include "VYNLQReferenceIndex.h"

namespace {

struct ExportOptions {
  std::string folder;
  std::string output;
  VYNLQReferenceFormat format = VYNLQReferenceFormat::Html;
  bool force = false;
};

int runExport(const ExportOptions& options) {
  const std::unique_ptr<VYNLQReferenceIndex> index = OpenReference(options.folder);
  if (index == nullptr) return VYNToolFailed;
  if (const std::string failure = VYNLQReferenceExport(*index, options.output, options.format, options.force);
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
  const std::map<std::string, VYNLQReferenceFormat> formats{{"html", VYNLQReferenceFormat::Html},
                                                            {"markdown", VYNLQReferenceFormat::Markdown}};
  command->add_option("--format", options->format, "html (with a search that runs from disk) or markdown")
      ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case))
      ->default_str("html");
  command->add_flag("--force", options->force, "write into a folder that is not empty");
  return {command, [options] { return runExport(*options); }};
}
