#ifndef VYNLQReferenceExport_H
#define VYNLQReferenceExport_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class VYNLQReferenceIndex;

enum class VYNLQReferenceFormat { Html, Markdown };

struct VYNLQReferenceExportOptions {
  VYNLQReferenceFormat format = VYNLQReferenceFormat::Html;
  /// Write into a folder that holds something already.
  bool force = false;
  /// At most so many items (sections and their members) on one page of a dictionary, and so
  /// many lines on one page of the type tree; a larger dictionary is split into numbered pages
  /// behind a page that lists them. A section with more members than this has a page of its own.
  std::size_t pageItems = 2000;
  /// Called after each file written, with the files written and the files there are to write.
  std::function<void(std::size_t done, std::size_t total)> progress;
};

/// What an export did.
struct VYNLQReferenceExportReport {
  /// "" on success, else what went wrong (nothing more is written after it).
  std::string failure;
  /// What the export found worth saying, such as an earlier export that did not finish.
  std::vector<std::string> notes;
  std::size_t pages = 0;  ///< the pages written (.html or .md files)
  std::size_t files = 0;  ///< every file written, scripts and style included
  std::uintmax_t bytes = 0;
};

/// Writes a static reference of the index into `folder`, laid out as the references people
/// know: `index.html` (or `index.md`) lists every dictionary; each dictionary has a page (split
/// into numbered pages behind a page that lists them when it is large) with an anchor on every
/// entry and member: feature types with their base, attributes, methods, the members they
/// inherit (by base, linked, with their count), their direct subtypes and what uses them;
/// functions with their signatures, units by magnitude, constants. `types.html` is the tree of
/// every feature type under its base. The HTML pages share a sidebar and a client-side search
/// (`search.js` over `search-data.js`) that ranks names as the index does: the folder opens
/// from disk, with no server and no network; `index.html#search=QUERY` opens it on a query.
///
/// Every text is escaped for its format: in Markdown, texts that are code go into code spans
/// with a fence longer than any run of backquotes they hold, and every other text has what
/// Markdown would read escaped, so that nothing from the knowledge base becomes a link, an
/// image or markup. Pages are written one at a time as they are made, each to a temporary file
/// renamed into place (see `VYNLQFolderWriter`): no link in the folder is followed, and a kill
/// leaves each file whole. A marker file stays in the folder until the export is complete; the
/// next export names it. A folder that holds anything is refused unless `force`.
VYNLQReferenceExportReport VYNLQReferenceExport(const VYNLQReferenceIndex& index, const std::filesystem::path& folder,
                                                const VYNLQReferenceExportOptions& options);

/// The same, answering only the failure ("" on success).
std::string VYNLQReferenceExport(const VYNLQReferenceIndex& index, const std::filesystem::path& folder,
                                 VYNLQReferenceFormat format, bool force);

/// Every file that an export writes, by name, made in memory: what a check of the pages reads.
std::vector<std::pair<std::string, std::string>> VYNLQReferenceRender(const VYNLQReferenceIndex& index,
                                                                      const VYNLQReferenceExportOptions& options);

/// Where an export with `options` puts each of the index's items (by position in Items()): its
/// file, relative to the export's folder, and "#" and its anchor; "" for an item on no page.
std::vector<std::string> VYNLQReferenceLocations(const VYNLQReferenceIndex& index,
                                                 const VYNLQReferenceExportOptions& options = {});

/// The name of the marker file that an export leaves until it is complete.
extern const char* const VYNLQReferenceIncompleteMarker;

/// Text escaped for HTML: `&`, `<`, `>`, `"` and `'` become entities.
std::string VYNLQReferenceHtmlEscape(std::string_view text);

/// Text escaped for Markdown (CommonMark with the tables, autolinks and strikethrough of
/// GitHub's dialect): it renders as itself, on one line, in running text and in a table cell.
std::string VYNLQReferenceMarkdownText(std::string_view text);

/// Text as a Markdown code span: a fence of more backquotes than any run in the text, line
/// ends as spaces, and "|" escaped when `inTable` (a table row splits on it first).
std::string VYNLQReferenceMarkdownCode(std::string_view text, bool inTable);

#endif
