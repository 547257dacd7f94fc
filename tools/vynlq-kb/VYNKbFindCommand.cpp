// vynlq-kb find DIR QUERY: one search over every dictionary of a knowledge base.
#include <cctype>
#include <iostream>
#include <nlohmann/json.hpp>

#include "VYNKbReference.h"
#include "VYNToolSupport.h"
#include "VYNTextEscape.h"
#include "VYNLQReferenceIndex.h"

namespace {

struct FindOptions {
  std::string folder;
  std::string query;
  std::size_t limit = 50;
  bool json = false;
};

// Reads the bytes as unsigned char because isalnum is undefined for negative values. "?!" answers
// false; "é" in UTF-8 is 0xC3 0xA9, and its first byte is already enough.
bool hasWordCharacter(std::string_view text) {
  // Any byte of a multi-byte character may begin a letter of another script: the index decides.
  for (unsigned char c : text)
    if (std::isalnum(c) || c >= 0x80) return true;
  return false;
}

int runFind(const FindOptions& options) {
  // Refused before the knowledge base is opened, so a query with nothing to match costs no walk
  // and ends as wrong usage rather than as a search without hits.
  if (!hasWordCharacter(options.query)) {
    std::cerr << "find: the query holds no letter or digit\n";
    return VYNToolUsageError;
  }
  // One query: matched as the model is walked, with no index built and only the hits kept.
  std::vector<VYNLQReferenceFound> hits;
  if (!SearchReference(options.folder, options.query, options.limit, hits)) return VYNToolFailed;
  if (options.json) {
    // Made an array from the start, so that a search without hits prints [] and not null.
    nlohmann::json out = nlohmann::json::array();
    for (const VYNLQReferenceFound& hit : hits) {
      out.push_back({{"kind", VYNLQReferenceKindName(hit.kind)}, {"dictionary", hit.dictionary}, {"entry", hit.entry},
                     {"attribute", hit.attribute}, {"name", hit.name}, {"match", VYNLQReferenceMatchName(hit.match)},
                     {"type", hit.typeName}, {"signature", hit.signature}, {"description", hit.description}});
    }
    // Replaces bytes that are not valid UTF-8, on which the default handler would throw.
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return VYNToolSucceeded;
  }
  // Five tab-separated fields in the order of the hits. The name, type, signature and description
  // are only in the JSON. A search without hits prints nothing here and still succeeds.
  for (const VYNLQReferenceFound& hit : hits) {
    std::cout << VYNLQReferenceKindName(hit.kind) << '\t' << VYNEscapeText(hit.dictionary) << '\t' << VYNEscapeText(hit.entry) << '\t'
              << VYNEscapeText(hit.attribute) << '\t' << VYNLQReferenceMatchName(hit.match) << '\n';
  }
  return VYNToolSucceeded;
}

}  // namespace

VYNKbCommand AddFindCommand(CLI::App& app) {
  // The closure returned below shares these options, because CLI11 fills them only during the
  // parse.
  auto options = std::make_shared<FindOptions>();
  CLI::App* find = app.add_subcommand("find", "Search the names, signatures and descriptions of every dictionary");
  find->add_option("DIR", options->folder, "the knowledge-base folder")->required();
  find->add_option("QUERY", options->query, "what to look for; case and accents do not matter")->required();
  find->add_option("--limit", options->limit, "at most this many hits, best first (0: all)")
      ->check(VYNToolRange(0, 1000000000))
      ->capture_default_str();
  find->add_flag("--json", options->json, "print the hits as a JSON array");
  return {find, [options] { return runFind(*options); }};
}
