// vynlq-kb complete DIR --formula TEXT --caret N: the completion candidates at a caret.
#include <iostream>
#include <nlohmann/json.hpp>

#include "VYNKbReference.h"
#include "VYNLQReferenceLanguage.h"
#include "VYNTextEscape.h"
#include "VYNToolSupport.h"
#include "VYNUnicodeString.h"

namespace {

struct CompleteOptions {
  std::string folder;
  std::string formula;
  // -1 stands for an option that was not given. The range check on --caret refuses negative
  // values, so a user cannot pass it.
  int caret = -1;
  std::size_t limit = 100;
  bool json = false;
};

// Asks the language once and prints the answer in one of two forms. The plain form is one line of
// five tab-separated fields per candidate; the replaced range, the prefix, the object type and
// each candidate's description and help identifier appear only in the JSON. Finding no candidates
// is still a success.
int runComplete(const CompleteOptions& options) {
  const VYNLQOpenedLanguage opened = OpenLanguage(options.folder);
  if (opened.language == nullptr) return VYNToolFailed;
  const VYNUnicodeString formula(options.formula);
  // The length in characters, which is the unit of --caret, not the number of bytes in
  // options.formula.
  const int caret = options.caret < 0 ? formula.GetLengthInChar() : options.caret;
  const VYNLQCompletionList list = opened.language->Complete(formula, caret, options.limit);
  if (options.json) {
    nlohmann::json candidates = nlohmann::json::array();
    for (const VYNLQCandidate& candidate : list.candidates)
      candidates.push_back({{"kind", VYNLQCandidateKindName(candidate.kind)}, {"label", candidate.label},
                            {"detail", candidate.detail}, {"insertText", candidate.insertText},
                            {"description", candidate.description}, {"helpId", candidate.helpId},
                            {"inheritedFrom", candidate.inheritedFrom}});
    const nlohmann::json out = {{"start", list.start}, {"end", list.end}, {"prefix", list.prefix},
                                {"member", list.member},
                                {"objectType", list.objectType == nullptr ? "" : list.objectType->entry},
                                {"candidates", candidates}};
    // Bytes that are not valid UTF-8 are replaced in the output; with its default handler dump
    // would throw on them.
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return VYNToolSucceeded;
  }
  for (const VYNLQCandidate& candidate : list.candidates)
    std::cout << VYNLQCandidateKindName(candidate.kind) << '\t' << VYNEscapeText(candidate.label) << '\t'
              << VYNEscapeText(candidate.detail) << '\t' << VYNEscapeText(candidate.insertText) << '\t'
              << VYNEscapeText(candidate.inheritedFrom) << '\n';
  return VYNToolSucceeded;
}

}  // namespace

VYNKbCommand AddCompleteCommand(CLI::App& app) {
  // CLI11 keeps references to these fields and fills them during the parse, after this function
  // has returned. The shared pointer held by the returned closure keeps them alive until the
  // command has run.
  auto options = std::make_shared<CompleteOptions>();
  CLI::App* complete = app.add_subcommand("complete", "List what completion offers at a caret of a formula");
  complete->add_option("DIR", options->folder, "the knowledge-base folder")->required();
  complete->add_option("--formula", options->formula, "the formula's text")->required();
  // 1000000000 fits a 32-bit int, so a caret that passes the check converts without overflow.
  complete->add_option("--caret", options->caret, "the caret, in characters from 0 (default: the end)")
      ->check(VYNToolRange(0, 1000000000));
  complete->add_option("--limit", options->limit, "at most this many candidates (0: all)")
      ->check(VYNToolRange(0, 1000000000))
      ->capture_default_str();
  complete->add_flag("--json", options->json, "print the candidates as JSON");
  return {complete, [options] { return runComplete(*options); }};
}
