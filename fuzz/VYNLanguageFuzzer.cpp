// Any formula and carets: the language of the bundled knowledge base (opened once) resolves,
// completes, hints, hovers, finds definitions and lints without a crash, and its answers hold
// together. The first byte says how many carets follow (two bytes each, from the formula's
// start, beyond its end too); the rest is the formula, any bytes.
//
// Every range that an answer reports lies within the formula (the token under a caret holds
// it, and the resolved path ends with that token); a caret out of range answers as
// the nearest end does; a warning names what is written where it stands, at the line and
// column of its start; and its quick fix (the suggestion in place of the name, backquoted as
// the name was) leaves a formula whose lint reports nothing more at that place.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "VYNFuzzSupport.h"
#include "VYNLQReferenceLanguage.h"
#include "VYNUnicodeString.h"

namespace {

const VYNLQLanguage& language() {
  static const VYNLQOpenedLanguage opened = [] {
    std::vector<std::string> errors;
    VYNLQOpenedLanguage made = VYNLQOpenLanguage(std::string(VYN_SOURCE_DIR) + "/kb", errors);
    VYN_FUZZ_CHECK(made.language != nullptr);
    return made;
  }();
  return *opened.language;
}

bool within(int start, int end, int length) { return 0 <= start && start <= end && end <= length; }

// What a caret's answers say, to compare a caret out of range with the nearest end.
std::string answersAt(const VYNLQLanguage& lang, const VYNUnicodeString& text, int caret) {
  std::string said;
  const VYNLQResolution resolution = lang.Resolve(text, caret);
  said += std::to_string(resolution.resolved);
  for (const VYNLQPathStep& step : resolution.steps)
    said += "|" + step.name + ":" + std::to_string(step.start) + "-" + std::to_string(step.end) + VYNLQStepKindName(step.kind);
  const VYNLQCompletionList list = lang.Complete(text, caret, 20);
  said += "#" + std::to_string(list.start) + "-" + std::to_string(list.end) + list.prefix;
  for (const VYNLQCandidate& candidate : list.candidates) said += "|" + candidate.label + candidate.detail;
  if (const auto help = lang.SignatureHelp(text, caret)) said += "#" + help->label + std::to_string(help->activeParameter);
  if (const auto hover = lang.Hover(text, caret)) said += "#" + hover->text;
  return said;
}

void checkCaret(const VYNLQLanguage& lang, const VYNUnicodeString& text, int caret) {
  const int length = text.GetLengthInChar();
  const int at = std::clamp(caret, 0, length);
  if (caret != at) {
    // Out of range: the nearest end's answers, and no more.
    VYN_FUZZ_CHECK(answersAt(lang, text, caret) == answersAt(lang, text, at));
    return;
  }
  // The token under the caret holds it, and the resolved path ends with it.
  const VYNLQToken token = lang.TokenAt(text, caret);
  VYN_FUZZ_CHECK(within(token.start, token.end, length) && token.start <= caret && caret <= token.end);
  const VYNLQResolution resolution = lang.Resolve(text, caret);
  VYN_FUZZ_CHECK(resolution.resolved <= resolution.steps.size());
  if (token.start < token.end)
    VYN_FUZZ_CHECK(!resolution.steps.empty() && resolution.steps.back().start == token.start &&
                   resolution.steps.back().end == token.end);
  int previous = 0;
  for (std::size_t i = 0; i < resolution.steps.size(); ++i) {
    const VYNLQPathStep& step = resolution.steps[i];
    VYN_FUZZ_CHECK(within(step.start, step.end, length) && step.start < step.end && step.start >= previous);
    VYN_FUZZ_CHECK((i < resolution.resolved) == (step.item != nullptr));
    previous = step.end;
  }
  const VYNLQCompletionList list = lang.Complete(text, caret, 50);
  VYN_FUZZ_CHECK(within(list.start, list.end, length) && list.start <= caret && caret <= list.end);
  VYN_FUZZ_CHECK(list.candidates.size() <= 50);
  if (list.objectType != nullptr)
    for (const VYNLQCandidate& candidate : list.candidates)
      VYN_FUZZ_CHECK(candidate.kind == VYNLQCandidateKind::Attribute || candidate.kind == VYNLQCandidateKind::Method);
  if (list.arrow)
    for (const VYNLQCandidate& candidate : list.candidates) VYN_FUZZ_CHECK(candidate.kind == VYNLQCandidateKind::Method);
  if (const auto help = lang.SignatureHelp(text, caret)) {
    VYN_FUZZ_CHECK(0 <= help->open && help->open < caret && text.Characters()[static_cast<std::size_t>(help->open)] == U'(');
    VYN_FUZZ_CHECK(help->parameters.size() == help->parameterOffsets.size());
    for (const auto& [first, second] : help->parameterOffsets) VYN_FUZZ_CHECK(first < second && second <= help->label.size());
  }
  const auto hover = lang.Hover(text, caret);
  if (hover) {
    VYN_FUZZ_CHECK(within(hover->start, hover->end, length) && hover->start <= caret && caret <= hover->end);
    VYN_FUZZ_CHECK(hover->step.item != nullptr && !hover->text.empty());
  }
  const auto definition = lang.Definition(text, caret);
  VYN_FUZZ_CHECK(definition.has_value() == hover.has_value());
  if (definition) VYN_FUZZ_CHECK(definition->item == hover->step.item);
}

void checkLint(const VYNLQLanguage& lang, const VYNUnicodeString& text) {
  const std::u32string& chars = text.Characters();
  const int length = text.GetLengthInChar();
  const std::vector<VYNLQMemberWarning> warnings = lang.Lint(text);
  int previous = 0;
  for (const VYNLQMemberWarning& warning : warnings) {
    VYN_FUZZ_CHECK(within(warning.start, warning.end, length) && warning.start < warning.end && warning.start >= previous);
    previous = warning.end;
    // The line and the column of its start.
    const auto lineStart = std::find(chars.rbegin() + (length - warning.start), chars.rend(), U'\n');
    const int column = static_cast<int>(lineStart - (chars.rbegin() + (length - warning.start))) + 1;
    VYN_FUZZ_CHECK(warning.column == column);
    VYN_FUZZ_CHECK(warning.line == 1 + static_cast<int>(std::count(chars.begin(), chars.begin() + warning.start, U'\n')));
    const bool quoted = chars[static_cast<std::size_t>(warning.start)] == U'`';
    const std::string written = text.SubString(warning.start, warning.end - warning.start).ConvertToChar();
    const bool closed = written.size() >= 2 && written.front() == '`' && written.back() == '`';
    VYN_FUZZ_CHECK(warning.member == (closed ? written.substr(1, written.size() - 2) : written));
    if (warning.suggestion.empty()) continue;
    // The quick fix, as the editors make it.
    VYNUnicodeString fixed = text;
    VYN_FUZZ_CHECK(fixed.ReplaceSubString(warning.start, warning.end - warning.start,
                                          VYNUnicodeString(quoted ? "`" + warning.suggestion + "`" : warning.suggestion)) == 0);
    for (const VYNLQMemberWarning& after : lang.Lint(fixed)) VYN_FUZZ_CHECK(after.start != warning.start);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t carets = std::min<std::size_t>(data[0] % 8, (size - 1) / 2);
  const std::size_t formulaAt = 1 + 2 * carets;
  const VYNUnicodeString text(std::string(reinterpret_cast<const char*>(data) + formulaAt, size - formulaAt));
  const VYNLQLanguage& lang = language();
  const int length = text.GetLengthInChar();
  for (std::size_t i = 0; i < carets; ++i) {
    const int raw = data[1 + 2 * i] | (data[2 + 2 * i] << 8);
    // Mostly within the formula or just beyond it; now and then far out on either side.
    const int caret = raw >= 0xFF00 ? -(raw - 0xFF00) - 1 : raw >= 0xF000 ? length + (raw - 0xF000) : raw % (length + 1);
    checkCaret(lang, text, caret);
  }
  checkLint(lang, text);
  return 0;
}
