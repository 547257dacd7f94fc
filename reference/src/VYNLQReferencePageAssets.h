#ifndef VYNLQReferencePageAssets_H
#define VYNLQReferencePageAssets_H

#include <string>

namespace vynref {

/// The pages' script: the sidebar, and the search over `search-data.js`, which ranks names as
/// the index does, on the index's own folding and character tables (generated into the script).
/// `window.VYNReferenceSearch(text, limit)` answers [[match, row], ...], best first: the match
/// as the index numbers them (0: exact name ... 4: letters of name), the row of the data.
std::string SearchScript();

/// The pages' style sheet, light and dark.
const char* StyleSheet();

}  // namespace vynref

#endif
