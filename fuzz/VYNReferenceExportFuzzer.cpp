// Random texts in every field of a small reference index, exported in both formats and read
// back: each HTML page as a browser would, each Markdown page through a real renderer
// (GitHub's CommonMark). No tag, attribute, link or image may come out that the export did not
// make, and the search data never holds what a script element could misread.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VYNExportMarkup.h"
#include "VYNFuzzSupport.h"
#include "VYNLQReferenceExport.h"
#include "VYNLQReferenceIndex.h"

namespace {

// Markup that the renderers read, so that the texts meet it often.
const char* const kPieces[] = {"[",  "]",  "(",   ")",   "](",   "![",    "<",         ">",        "`",   "``",
                               "|",  "\r", "\n",  "\\",  "*",    "_",     "~~",        "#",        "- ",  "1. ",
                               "> ", "&",  "&#",  ";",   "@",    ":",     "http://",   "www.",     "x.y", "<img src=",
                               "\"", "'",  "    ", "\t", "<a href=", "javascript:", "<!--", "-->", "é", "\xff"};

std::string text(FuzzedDataProvider& data) {
  std::string out;
  const int pieces = data.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < pieces; ++i) {
    if (data.ConsumeBool()) out += kPieces[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kPieces) - 1)];
    else out += data.ConsumeRandomLengthString(12);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  std::vector<std::string> dictionaries{text(data), text(data)};
  std::vector<VYNLQReferenceItem> items;
  const int count = data.ConsumeIntegralInRange(1, 10);
  for (int i = 0; i < count; ++i) {
    VYNLQReferenceItem item;
    item.kind = static_cast<VYNLQReferenceKind>(data.ConsumeIntegralInRange(0, static_cast<int>(VYNLQReferenceKind::Method)));
    item.dictionary = dictionaries[data.ConsumeIntegralInRange<std::size_t>(0, 1)];
    item.dictionaryInternal = text(data);
    // Entries often repeat, so that members meet their sections and bases their types.
    item.entry = data.ConsumeBool() && !items.empty() ? items[data.ConsumeIntegralInRange<std::size_t>(0, items.size() - 1)].entry
                                                      : text(data);
    const bool member = item.kind == VYNLQReferenceKind::Attribute || item.kind == VYNLQReferenceKind::Method ||
                        item.kind == VYNLQReferenceKind::Unit;
    item.attribute = member ? text(data) : "";
    item.name = text(data);
    item.typeName = data.ConsumeBool() && !items.empty() ? items.back().entry : text(data);
    item.pastable = text(data);
    item.description = text(data);
    item.signature = text(data);
    item.baseType = data.ConsumeBool() && !items.empty() ? items[data.ConsumeIntegralInRange<std::size_t>(0, items.size() - 1)].entry
                                                         : text(data);
    item.writeable = data.ConsumeBool();
    item.featureTypeReference = data.ConsumeBool();
    items.push_back(std::move(item));
  }
  const std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::FromItems(std::move(items));
  VYNLQReferenceExportOptions options;
  options.pageItems = data.ConsumeIntegralInRange<std::size_t>(1, 6);
  for (const VYNLQReferenceFormat format : {VYNLQReferenceFormat::Html, VYNLQReferenceFormat::Markdown}) {
    options.format = format;
    for (const auto& [name, page] : VYNLQReferenceRender(*index, options)) {
      if (name == "search-data.js" || name == "navigation.js") {
        VYN_FUZZ_CHECK(page.find_first_of("<>&") == std::string::npos);
        continue;
      }
      if (name.ends_with(".js") || name.ends_with(".css")) continue;
      const bool markdown = format == VYNLQReferenceFormat::Markdown;
      const std::vector<std::string> foreign = vyntest::ForeignMarkup(markdown ? vyntest::RenderMarkdown(page) : page, markdown);
      if (!foreign.empty())
        std::fprintf(stderr, "%s: %s\n--- page ---\n%s\n", name.c_str(), foreign.front().c_str(), page.c_str());
      VYN_FUZZ_CHECK(foreign.empty());
    }
  }
  return 0;
}
