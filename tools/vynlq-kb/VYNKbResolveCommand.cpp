// vynlq-kb resolve DIR --formula TEXT --caret N: what each name of the member path at a caret is.
#include <iostream>

#include "VYNKbReference.h"
#include "VYNLQReferenceLanguage.h"
#include "VYNTextEscape.h"
#include "VYNToolSupport.h"
#include "VYNUnicodeString.h"

namespace {

struct ResolveOptions {
  std::string folder;
  std::string formula;
  // -1 means that --caret was not given; the range check keeps a user from passing a negative
  // value.
  int caret = -1;
};

// The type of an attribute, the signature of a method or function, the base of a type.
std::string detailOf(const VYNLQPathStep& step) {
  // A step may have no item; its detail field then stays empty but is still printed, so the fields
  // before it keep their places.
  if (step.item == nullptr) return "";
  switch (step.kind) {
    case VYNLQStepKind::Attribute: return step.item->typeName;
    case VYNLQStepKind::Method:
    case VYNLQStepKind::Function: return step.item->signature;
    case VYNLQStepKind::Type: return step.item->baseType;
    default: return step.item->typeName;
  }
}

// Prints a count first, then one line per step in path order. A line has three tab-separated
// fields, and three more (dictionary, entry, attribute) only when the step has an item, so a
// reader of the output must expect three or six. Names left unresolved do not change the status,
// which is 1 only when the language does not open.
int runResolve(const ResolveOptions& options) {
  const VYNLQOpenedLanguage opened = OpenLanguage(options.folder);
  if (opened.language == nullptr) return VYNToolFailed;
  const VYNUnicodeString formula(options.formula);
  // The default is the length in characters, the same unit as --caret.
  const int caret = options.caret < 0 ? formula.GetLengthInChar() : options.caret;
  const VYNLQResolution resolution = opened.language->Resolve(formula, caret);
  std::cout << "resolved " << resolution.resolved << " of " << resolution.steps.size() << '\n';
  for (const VYNLQPathStep& step : resolution.steps) {
    std::cout << VYNLQStepKindName(step.kind) << '\t' << VYNEscapeText(step.name) << '\t' << VYNEscapeText(detailOf(step));
    if (step.item != nullptr)
      std::cout << '\t' << VYNEscapeText(step.item->dictionary) << '\t' << VYNEscapeText(step.item->entry) << '\t'
                << VYNEscapeText(step.item->attribute);
    std::cout << '\n';
  }
  return VYNToolSucceeded;
}

}  // namespace

VYNKbCommand AddResolveCommand(CLI::App& app) {
  // Filled by CLI11 during the parse, after this function has returned; the closure's copy of the
  // pointer keeps the fields alive until then.
  auto options = std::make_shared<ResolveOptions>();
  CLI::App* resolve = app.add_subcommand("resolve", "Resolve the member path at a caret of a formula, name by name");
  resolve->add_option("DIR", options->folder, "the knowledge-base folder")->required();
  resolve->add_option("--formula", options->formula, "the formula's text")->required();
  resolve->add_option("--caret", options->caret, "the caret, in characters from 0 (default: the end)")
      ->check(VYNToolRange(0, 1000000000));
  return {resolve, [options] { return runResolve(*options); }};
}
