#ifndef VYNLQReferenceExport_H
#define VYNLQReferenceExport_H

#include <filesystem>
#include <string>
#include <string_view>

class VYNLQReferenceIndex;

enum class VYNLQReferenceFormat { Html, Markdown };

/// Writes a static reference of the index into `folder`: `index.html` (or `index.md`) with every
/// dictionary, one page per dictionary with an anchor on every entry and member, feature types
/// with their linked base chain, attributes, methods and "used by", functions with their
/// signatures, units by magnitude, constants. The HTML pages share a client-side search
/// (`search.js` over `search-data.js`): the folder opens from disk, with no server and no
/// network; `index.html#search=QUERY` opens it on a query.
///
/// Every text is escaped for its format, and every file written is named by the export
/// itself (letters, digits and "-"), directly inside `folder`; a link inside a file found there
/// before is removed, not followed. A folder that holds anything is refused unless `force`.
/// Answers "" on success, else what went wrong (nothing more is written after it).
std::string VYNLQReferenceExport(const VYNLQReferenceIndex& index, const std::filesystem::path& folder,
                                 VYNLQReferenceFormat format, bool force);

/// Text escaped for HTML: `&`, `<`, `>`, `"` and `'` become entities.
std::string VYNLQReferenceHtmlEscape(std::string_view text);

#endif
