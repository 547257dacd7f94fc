// vynlq-kb uses DIR TYPE: what uses a feature type of a knowledge base.
#include <iostream>
#include <nlohmann/json.hpp>

#include "VYNKbReference.h"
#include "VYNToolSupport.h"
#include "VYNTextEscape.h"
#include "VYNLQReferenceIndex.h"

namespace {

struct UsesOptions {
  std::string folder;
  std::string type;
  bool json = false;
};

nlohmann::json placesOf(const std::vector<const VYNLQReferenceItem*>& items) {
  // Starting from an explicit array makes an empty list print as [], since a default-constructed
  // json value would print as null.
  nlohmann::json places = nlohmann::json::array();
  for (const VYNLQReferenceItem* item : items)
    places.push_back({{"kind", VYNLQReferenceKindName(item->kind)}, {"dictionary", item->dictionary},
                      {"entry", item->entry}, {"attribute", item->attribute}});
  return places;
}

void printLines(const char* relation, const std::vector<const VYNLQReferenceItem*>& items) {
  for (const VYNLQReferenceItem* item : items)
    std::cout << relation << '\t' << VYNEscapeText(item->dictionary) << '\t' << VYNEscapeText(item->entry) << '\t'
              << VYNEscapeText(item->attribute) << '\n';
}

// Diagnostics go to std::cerr and set a failing status, so std::cout carries nothing but the
// answer, and a type that nothing uses still succeeds.
int runUses(const UsesOptions& options) {
  const std::unique_ptr<VYNLQReferenceIndex> index = OpenReference(options.folder);
  if (index == nullptr) return VYNToolFailed;
  // Looked up first, so that a misspelt name is reported as an error rather than shown as a type
  // without uses.
  if (index->FindType(options.type) == nullptr) {
    // Dumping the name as JSON quotes it and escapes control characters; the replace handler turns
    // invalid UTF-8 into U+FFFD where the default one would throw.
    std::cerr << "uses: " << nlohmann::json(options.type).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
              << ": names no feature type of the knowledge base\n";
    return VYNToolFailed;
  }
  // The text output relies on allSubtypes beginning with the direct subtypes: with 2 direct ones
  // and 5 in all, the last 3 are the indirect ones.
  const VYNLQReferenceUses uses = index->UsedBy(options.type);
  if (options.json) {
    const nlohmann::json out{{"type", options.type},
                             {"subtypes", {{"direct", placesOf(uses.directSubtypes)}, {"all", placesOf(uses.allSubtypes)}}},
                             {"attributes", placesOf(uses.attributes)},
                             {"methods", placesOf(uses.methods)},
                             {"signatures", placesOf(uses.signatures)}};
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return VYNToolSucceeded;
  }
  // The subtypes below the direct ones are "indirect": every subtype appears on one line.
  std::vector<const VYNLQReferenceItem*> indirect(uses.allSubtypes.begin() + static_cast<std::ptrdiff_t>(uses.directSubtypes.size()),
                                                  uses.allSubtypes.end());
  printLines("subtype", uses.directSubtypes);
  printLines("indirect-subtype", indirect);
  printLines("attribute", uses.attributes);
  printLines("method", uses.methods);
  printLines("signature", uses.signatures);
  return VYNToolSucceeded;
}

}  // namespace

VYNKbCommand AddUsesCommand(CLI::App& app) {
  // Parsing fills these options after this function has returned, so they live on the heap, and
  // the returned callback shares their ownership to read them when the command runs.
  auto options = std::make_shared<UsesOptions>();
  CLI::App* uses = app.add_subcommand("uses", "List what uses a feature type: subtypes, attributes, methods, signatures");
  uses->add_option("DIR", options->folder, "the knowledge-base folder")->required();
  uses->add_option("TYPE", options->type, "the feature type's name, as the browser lists it")->required();
  uses->add_flag("--json", options->json, "print the answer as a JSON object");
  return {uses, [options] { return runUses(*options); }};
}
