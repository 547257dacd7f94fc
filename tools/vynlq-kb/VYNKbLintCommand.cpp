// vynlq-kb lint DIR FILE... | --formula TEXT: members that name nothing on their object's type.
#include <fstream>
#include <iostream>
#include <sstream>

#include "VYNKbReference.h"
#include "VYNLQReferenceLanguage.h"
#include "VYNToolSupport.h"
#include "VYNUnicodeString.h"

namespace {

struct LintOptions {
  std::string folder;
  std::vector<std::string> files;
  std::string formula;
  bool strict = false;
};

// Prints each warning as NAME:LINE:COLUMN, for example "a.txt:3:7: warning: ...". The count is
// answered so that runLint can add it up over several files for --strict.
std::size_t lint(const VYNLQLanguage& language, const std::string& name, const std::string& text) {
  const std::vector<VYNLQMemberWarning> warnings = language.Lint(VYNUnicodeString(text));
  for (const VYNLQMemberWarning& warning : warnings)
    std::cout << name << ':' << warning.line << ':' << warning.column << ": warning: " << warning.message << '\n';
  return warnings.size();
}

int runLint(const LintOptions& options, bool formulaGiven) {
  // The two sides are equal when both kinds of input are given or neither is, and those are the
  // two cases to refuse.
  if (formulaGiven == !options.files.empty()) {
    std::cerr << "lint: give either formula files or --formula\n";
    return VYNToolUsageError;
  }
  const VYNLQOpenedLanguage opened = OpenLanguage(options.folder);
  if (opened.language == nullptr) return VYNToolFailed;
  std::size_t warnings = 0;
  bool unreadable = false;
  if (formulaGiven) warnings += lint(*opened.language, "<formula>", options.formula);
  for (const std::string& file : options.files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // Inserting a buffer that holds nothing sets the failbit of text, so an empty file enters this
    // branch although nothing went wrong with it.
    if (!in || !(text << in.rdbuf()) || in.bad()) {
      // An empty file reads as nothing and is fine; any other failure is said.
      if (in && in.peek() == std::char_traits<char>::eof()) continue;
      std::cerr << file << ": cannot be read\n";
      unreadable = true;
      continue;
    }
    warnings += lint(*opened.language, file, text.str());
  }
  // An unreadable file does not keep the others from being linted, but it gives status 1 even
  // without --strict. Warnings alone give status 1 only with it.
  if (unreadable) return VYNToolFailed;
  return options.strict && warnings > 0 ? VYNToolFailed : VYNToolSucceeded;
}

}  // namespace

VYNKbCommand AddLintCommand(CLI::App& app) {
  auto options = std::make_shared<LintOptions>();
  CLI::App* lint = app.add_subcommand("lint", "Warn of members that name nothing on their object's type");
  lint->add_option("DIR", options->folder, "the knowledge-base folder")->required();
  lint->add_option("FILE", options->files, "formula files");
  CLI::Option* formula = lint->add_option("--formula", options->formula, "a formula's text instead of files");
  lint->add_flag("--strict", options->strict, "fail (exit status 1) when there are warnings");
  // count() tells whether the option was given, so --formula "" is still taken as a formula;
  // testing the string for emptiness would treat it as absent.
  return {lint, [options, formula] { return runLint(*options, formula->count() > 0); }};
}
