/*
 * Turns a reference index into cross-linked pages, in HTML or Markdown. An Exporter plans
 * everything in its constructor: the files, the page and anchor of each item, and the lines of the
 * type tree. Only then is anything written, because a page may link to one that comes later.
 * Writing goes through the plan page by page, with a Syntax that forms the markup and a Sink that
 * takes the text into a folder or memory. The folder export, the rendering in memory and the list
 * of locations use the same plan, so with equal options their file names and anchors agree.
 */
#include "VYNLQReferenceExport.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "VYNLQFolderWriter.h"
#include "VYNLQReferenceIndex.h"
#include "VYNLQReferencePageAssets.h"
#include "VYNLQReferenceText.h"

namespace fs = std::filesystem;

// Stands in the folder from before the first page until after the last one, so a folder that holds
// it has an export that was broken off or is still running.
const char* const VYNLQReferenceIncompleteMarker = ".vynlq-export-incomplete";

// Both quotes are replaced too, so the result fits in text and in a quoted attribute. Bytes of
// UTF-8 characters pass unchanged. Give it plain text only: "&lt;" given again comes out as
// "&amp;lt;".
std::string VYNLQReferenceHtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Goes through the text byte by byte and writes it so that Markdown shows it as it stands, on one
// line. For example " a*b" becomes "&#32;a\*b". The result is markup, so it must not be passed
// through here again.
std::string VYNLQReferenceMarkdownText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  // True only until the first character that is not blank. Later line ends become spaces, so the
  // result has no second line that could begin with blanks.
  bool leading = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Blanks that begin a line would make it code: they are written as references (a line
    // end becomes a space, as everywhere).
    if (leading && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      out += c == '\t' ? "&#9;" : "&#32;";
      continue;
    }
    leading = false;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\n': case '\r': out += ' '; break;
      case '@': {
        // GitHub's dialect links an address after the inline parse, escapes and all: an "@"
        // after a character of an address's local part is put apart from it.
        const char before = i > 0 ? text[i - 1] : ' ';
        const bool local = (before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z') ||
                           (before >= '0' && before <= '9') || before == '.' || before == '+' || before == '-' ||
                           before == '_';
        out += local ? "<span>@</span>" : "\\@";
        break;
      }
      // Marks that the knowledge base's texts often hold and that Markdown never reads.
      case '"': case '\'': case ',': case ';': case '/': case '?': case '%': case '=':
        out += c;
        break;
      default:
        // Every other ASCII punctuation is escaped: brackets and parentheses (links, images),
        // "|" (table cells), "*", "_" and "~" (emphasis), "`" (code), "#", "-", "+", "." and
        // digits' "." and ")" (headings, lists), ":", "@" and "." (autolinks), "\\" itself.
        if ((c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~'))
          out += '\\';
        out += c;
    }
  }
  return out;
}

// The fence is one backquote longer than the longest run inside, so no run in the text can close
// the span: "a`b" has a longest run of 1 and gets a fence of two. Empty text gives no span at all,
// since bare backquotes would show as themselves.
std::string VYNLQReferenceMarkdownCode(std::string_view text, bool inTable) {
  if (text.empty()) return "";
  std::size_t longest = 0;
  for (std::size_t i = 0, run = 0; i < text.size(); ++i) {
    run = text[i] == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  std::string body;
  body.reserve(text.size());
  for (char c : text) {
    // A line end would break a table row or the span. In a table even a "|" inside code separates
    // cells, so there it needs its backslash; outside a table the backslash would be shown.
    if (c == '\n' || c == '\r') body += ' ';
    else if (c == '|' && inTable) body += "\\|";
    else body += c;
  }
  // A span that begins or ends with a backquote, or with spaces at both ends, is padded: one
  // space at each end is taken off again when it is read.
  const bool pad = body.front() == '`' || body.back() == '`' || (body.front() == ' ' && body.back() == ' ');
  const std::string fence(longest + 1, '`');
  return fence + (pad ? " " : "") + body + (pad ? " " : "") + fence;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Names of files and anchors: lower-case ASCII letters, digits and single "-", so that no name
// can leave the folder or break out of an attribute. Pages of a split dictionary add "--N",
// which no slug holds.

std::string asciiOf(std::string_view utf8) {
  // Built once, at the first call, and used by all later ones. If ICU cannot make it, the text is
  // returned as it came, and slugOf then turns its other bytes into dashes.
  static const std::unique_ptr<icu::Transliterator> latin = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  // Text that is ASCII already does not need the conversion to UTF-16 and back.
  bool plain = true;
  for (char c : utf8) plain = plain && static_cast<unsigned char>(c) < 0x80;
  if (plain || latin == nullptr) return std::string(utf8);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  latin->transliterate(text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Makes the name part of files and anchors. "Wall Type (A)" becomes "wall-type-a": each run of
// other characters gives one dash, and dashes at either end are left out. A text without letters
// or digits gives `fallback`, so a slug is never empty as long as the fallback is not.
std::string slugOf(std::string_view text, const char* fallback) {
  std::string slug;
  for (char c : asciiOf(text.substr(0, 200))) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (kept) {
      slug += c;
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
    // Long texts are cut to 60 characters, so different texts can share a slug; unique() tells
    // them apart.
    if (slug.size() >= 60) break;
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? fallback : slug;
}

// A name not yet taken, made from `slug` by a number when needed.
std::string unique(std::set<std::string>& taken, const std::string& slug) {
  std::string name = slug;
  // The insertion both tests the name and takes it. A second "beam" becomes "beam-2", a third
  // "beam-3". An entry whose own slug is "beam-2" then gets "beam-2-2", so the names depend on the
  // order of the calls, and a changed order changes existing links.
  for (int n = 2; !taken.insert(name).second; ++n) name = slug + "-" + std::to_string(n);
  return name;
}

std::string count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// ---------------------------------------------------------------------------------------------
// The two output syntaxes. Fragments passed in as `markup` are already written in the syntax;
// everything else is plain text and escaped here.

using Rows = std::vector<std::pair<std::string, std::vector<std::string>>>;

// What a page is built from. The methods append to `out`: Begin first, End last, and TreeLine only
// between BeginTree and EndTree. The objects hold no data, so one of each syntax can serve all
// exports.
class Syntax {
 public:
  virtual ~Syntax() = default;
  virtual bool IsHtml() const = 0;
  virtual const char* Extension() const = 0;
  virtual std::string Text(std::string_view text) const = 0;
  /// Code in running text, or in a table cell.
  virtual std::string Code(std::string_view text, bool inTable = true) const = 0;
  virtual std::string Link(std::string_view text, std::string_view href) const = 0;
  /// The start of a page called `file`, up to its heading `title`.
  virtual void Begin(std::string& out, std::string_view file, std::string_view title) const = 0;
  virtual void End(std::string& out) const = 0;
  virtual void Heading(std::string& out, int level, std::string_view anchor, const std::string& markup) const = 0;
  virtual void Paragraph(std::string& out, const std::string& markup) const = 0;
  virtual void List(std::string& out, const std::vector<std::string>& markup) const = 0;
  /// Rows of cells; a row's anchor (may be empty) marks its first cell.
  virtual void Table(std::string& out, const std::vector<std::string>& header, const Rows& rows) const = 0;
  /// A line of the type tree at `depth`, with its anchor.
  virtual void TreeLine(std::string& out, std::size_t depth, std::string_view anchor, const std::string& markup) const = 0;
  virtual void BeginTree(std::string& out) const = 0;
  virtual void EndTree(std::string& out) const = 0;
};

// Deeper lines of the tree keep this indent and state their level as a number instead.
constexpr std::size_t kTreeIndent = 12;
constexpr std::string_view kReferenceTitle = "Knowledge reference";

class HtmlSyntax : public Syntax {
 public:
  bool IsHtml() const override { return true; }
  const char* Extension() const override { return ".html"; }
  std::string Text(std::string_view text) const override { return VYNLQReferenceHtmlEscape(text); }
  std::string Code(std::string_view text, bool) const override { return "<code>" + Text(text) + "</code>"; }
  // Both parts are escaped here, so callers pass plain text and not markup.
  std::string Link(std::string_view text, std::string_view href) const override {
    return "<a href=\"" + Text(href) + "\">" + Text(text) + "</a>";
  }
  void Begin(std::string& out, std::string_view file, std::string_view title) const override {
    // The ids in this frame are also listed in planDictionaries, which keeps anchors of entries
    // from taking them. An id added here must be added there as well.
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           Text(title) + (title == kReferenceTitle ? "" : " — Knowledge reference") + "</title>\n<link rel=\"stylesheet\" href=\"reference.css\">\n</head>\n"
           "<body data-page=\"" + Text(file) + "\">\n"
           "<header><a href=\"index.html\">Knowledge reference</a>\n"
           "<input id=\"search\" type=\"search\" placeholder=\"Search names (/)\" autocomplete=\"off\" "
           "aria-label=\"Search names\" role=\"combobox\" aria-controls=\"results\" aria-expanded=\"false\">\n"
           "<p id=\"no-results\" role=\"status\" hidden></p>\n"
           "<ol id=\"results\" role=\"listbox\" aria-label=\"Search results\"></ol></header>\n"
           "<div class=\"layout\">\n<nav id=\"sidebar\" aria-label=\"Dictionaries\">\n"
           "<a href=\"index.html\">All dictionaries</a><br><a href=\"types.html\">Type tree</a>\n"
           "<ul id=\"dictionaries\"></ul>\n</nav>\n<main>\n<h1>" +
           Text(title) + "</h1>\n";
  }
  void End(std::string& out) const override {
    // The scripts stand after all elements of the page, so the elements exist when the scripts
    // run.
    out += "</main>\n</div>\n<script src=\"navigation.js\"></script>\n<script src=\"search.js\"></script>\n</body>\n</html>\n";
  }
  void Heading(std::string& out, int level, std::string_view anchor, const std::string& markup) const override {
    const std::string tag = "h" + std::to_string(level);
    // Only a heading with an anchor gets an id; an empty id would not be valid.
    out += "<" + tag + (anchor.empty() ? std::string() : " id=\"" + Text(anchor) + "\"") + ">" + markup + "</" + tag + ">\n";
  }
  void Paragraph(std::string& out, const std::string& markup) const override { out += "<p>" + markup + "</p>\n"; }
  void List(std::string& out, const std::vector<std::string>& markup) const override {
    out += "<ul>\n";
    for (const std::string& item : markup) out += "<li>" + item + "</li>\n";
    out += "</ul>\n";
  }
  void Table(std::string& out, const std::vector<std::string>& header, const Rows& rows) const override {
    out += "<table>\n<tr>";
    for (const std::string& cell : header) out += "<th>" + Text(cell) + "</th>";
    out += "</tr>\n";
    for (const auto& [anchor, cells] : rows) {
      out += anchor.empty() ? "<tr>" : "<tr id=\"" + Text(anchor) + "\">";
      for (const std::string& cell : cells) out += "<td>" + cell + "</td>";
      out += "</tr>\n";
    }
    out += "</table>\n";
  }
  void BeginTree(std::string& out) const override { out += "<ul class=\"tree\">\n"; }
  void EndTree(std::string& out) const override { out += "</ul>\n"; }
  void TreeLine(std::string& out, std::size_t depth, std::string_view anchor, const std::string& markup) const override {
    // The class stops at "d12": a line at depth 15 has class "d12" and the words "level 15" before
    // its markup.
    out += "<li id=\"" + Text(anchor) + "\" class=\"d" + std::to_string(std::min(depth, kTreeIndent)) + "\">";
    if (depth > kTreeIndent) out += "<span class=\"muted\">level " + std::to_string(depth) + "</span> ";
    out += markup + "</li>\n";
  }
};

// Markdown has no ids of its own, so anchors are written as empty HTML elements with an id. File
// names and anchors go in unescaped, which works because they consist of slugs, digits, "-", "."
// and "#".
class MarkdownSyntax : public Syntax {
 public:
  bool IsHtml() const override { return false; }
  const char* Extension() const override { return ".md"; }
  std::string Text(std::string_view text) const override { return VYNLQReferenceMarkdownText(text); }
  std::string Code(std::string_view text, bool inTable) const override { return VYNLQReferenceMarkdownCode(text, inTable); }
  std::string Link(std::string_view text, std::string_view href) const override {
    return "[" + Text(text) + "](" + std::string(href) + ")";
  }
  // The file name is not needed here. The links at the top take the place of the HTML page's
  // header and sidebar.
  void Begin(std::string& out, std::string_view, std::string_view title) const override {
    out += "[Knowledge reference](index.md) · [Type tree](types.md)\n\n# " + Text(title) + "\n\n";
  }
  void End(std::string&) const override {}
  void Heading(std::string& out, int level, std::string_view anchor, const std::string& markup) const override {
    if (!anchor.empty()) out += "<a id=\"" + std::string(anchor) + "\"></a>\n\n";
    out += std::string(static_cast<std::size_t>(level), '#') + " " + markup + "\n\n";
  }
  void Paragraph(std::string& out, const std::string& markup) const override { out += markup + "\n\n"; }
  void List(std::string& out, const std::vector<std::string>& markup) const override {
    for (const std::string& item : markup) out += "- " + item + "\n";
    out += "\n";
  }
  void Table(std::string& out, const std::vector<std::string>& header, const Rows& rows) const override {
    out += "|";
    for (const std::string& cell : header) out += " " + Text(cell) + " |";
    out += "\n|";
    for (std::size_t i = 0; i < header.size(); ++i) out += "---|";
    out += "\n";
    // Each row must stay on one line with its bars escaped. Text and Code, with its default
    // `inTable`, see to that, so a cell must be made with them or be free of such characters.
    for (const auto& [anchor, cells] : rows) {
      out += "|";
      for (std::size_t i = 0; i < cells.size(); ++i) {
        out += " ";
        if (i == 0 && !anchor.empty()) out += "<a id=\"" + anchor + "\"></a>";
        out += cells[i] + " |";
      }
      out += "\n";
    }
    out += "\n";
  }
  void BeginTree(std::string&) const override {}
  void EndTree(std::string& out) const override { out += "\n"; }
  // The list is flat and the depth is shown by marks, since deeply indented Markdown lists can be
  // read as code. Depth 2 gives two marks; depth 14 gives twelve marks and "(level 14)".
  void TreeLine(std::string& out, std::size_t depth, std::string_view anchor, const std::string& markup) const override {
    out += "- <a id=\"" + std::string(anchor) + "\"></a>";
    for (std::size_t i = 0; i < std::min(depth, kTreeIndent); ++i) out += "› ";
    if (depth > kTreeIndent) out += "(level " + std::to_string(depth) + ") ";
    out += markup + "\n";
  }
};

// ---------------------------------------------------------------------------------------------
// Where the files go: a folder, or memory.

class Sink {
 public:
  virtual ~Sink() = default;
  // One file at a time: Begin, then Write as often as needed, then End. Write gives no answer, so
  // an error during it comes out at End, with `failure` set.
  virtual bool Begin(const std::string& name) = 0;
  virtual void Write(std::string_view text) = 0;
  virtual bool End() = 0;
  std::string failure;
  // Grows at each End by the size of the file.
  std::uintmax_t bytes = 0;
};

// Keeps only a reference to the folder, which must therefore outlive the sink.
class FolderSink : public Sink {
 public:
  explicit FolderSink(const VYNLQFolderWriter& folder) : _folder(folder) {}
  bool Begin(const std::string& name) override {
    _file = _folder.Create(name, failure);
    return _file != nullptr;
  }
  void Write(std::string_view text) override { _file->Write(text); }
  bool End() override {
    // The size is taken while the file object still exists. Commit then gives the file its final
    // name, so a page that fails midway never stands in the folder under that name.
    bytes += _file->Size();
    const bool done = _file->Commit(failure);
    _file.reset();
    return done;
  }

 private:
  const VYNLQFolderWriter& _folder;
  std::unique_ptr<VYNLQFolderWriter::File> _file;
};

class MemorySink : public Sink {
 public:
  bool Begin(const std::string& name) override {
    files.emplace_back(name, "");
    return true;
  }
  void Write(std::string_view text) override { files.back().second += text; }
  bool End() override {
    bytes += files.back().second.size();
    return true;
  }
  // In the order of the pages, as pairs of file name and text.
  std::vector<std::pair<std::string, std::string>> files;
};

// ---------------------------------------------------------------------------------------------

constexpr std::uint32_t kNowhere = std::numeric_limits<std::uint32_t>::max();
// Bases shown on a type's section, by name and with the members they give; the type tree has
// the whole chain.
constexpr std::size_t kShownBases = 5;
// A long page is handed to the sink in pieces of about this size, so its text need not be built up
// whole first.
constexpr std::size_t kFlushSize = 1 << 16;

// The two kinds with "Parts" are lists of links, made only when a dictionary or the tree takes
// more than one page. Data stands for the scripts and the style sheet, which are files but are not
// counted as pages.
enum class PageKind { Index, DictionaryParts, Dictionary, TreeParts, Tree, Data };

// Filled by position with braces in the planning methods, so the order of the fields matters. A
// list of parts has `parts` set and `part` 0; a part has both; a page that holds its owner whole
// has 0 in both.
struct Page {
  PageKind kind = PageKind::Index;
  std::string file;
  std::string title;
  std::uint32_t dictionary = 0;  // for the dictionary's pages
  std::uint32_t part = 0;        // 1-based among the parts; 0 for a whole page
  std::uint32_t parts = 0;
  std::uint32_t first = 0;       // sections (or tree lines) [first, last) of its owner
  std::uint32_t last = 0;
};

struct Dictionary {
  std::string name;
  std::string internal;
  std::string file;                 // its page, or the page that lists its parts
  std::vector<std::uint32_t> sections;  // item positions, by kind then key
  std::vector<std::uint32_t> pages;     // its pages of sections
};

// Planned in full by the constructor and only read afterwards. It keeps references to the index,
// its items and the syntax, and it names items by their position in the index, so these must
// outlive it and the items must not move.
class Exporter {
 public:
  Exporter(const VYNLQReferenceIndex& index, const Syntax& syntax, std::size_t pageItems);
  std::size_t Files() const { return _pages.size(); }
  std::size_t Pages() const { return _pageCount; }
  /// Writes every file in turn; false at the first that fails, with the sink's failure.
  bool Write(Sink& sink, const std::function<void(std::size_t, std::size_t)>& progress) const;
  /// The file and anchor of the item at `item` of the index's items; "" for one on no page.
  std::string Location(std::uint32_t item) const { return _pageOf[item] == kNowhere ? std::string() : href(item); }

 private:
  void planDictionaries();
  void planTree();
  std::uint32_t position(const VYNLQReferenceItem& item) const {
    // Works only for an item that lies in the index's own vector. A copy of an item would give a
    // meaningless position.
    return static_cast<std::uint32_t>(&item - _items.data());
  }
  std::string href(std::uint32_t item) const;
  std::string linkTo(const VYNLQReferenceItem& item, const std::string& text) const;
  std::string linkToType(const std::string& typeName) const;
  std::string where(const VYNLQReferenceItem& item) const;
  std::string treeHref(std::uint32_t item) const;
  void writePage(Sink& sink, const Page& page) const;
  void indexPage(std::string& out) const;
  void partsPage(std::string& out, const Page& page) const;
  void dictionaryPage(std::string& out, const Page& page, Sink& sink) const;
  void section(std::string& out, const VYNLQReferenceItem& item) const;
  void typeSection(std::string& out, const VYNLQReferenceItem& type) const;
  void treePage(std::string& out, const Page& page, Sink& sink) const;
  void searchData(Sink& sink) const;
  void navigationData(std::string& out) const;

  const VYNLQReferenceIndex& _index;
  const std::vector<VYNLQReferenceItem>& _items;
  const Syntax& _syntax;
  const std::size_t _pageItems;
  std::vector<Dictionary> _dictionaries;
  std::unordered_map<std::string, std::uint32_t> _dictionaryByName;
  // A page's place here is its number in _pageOf, in Dictionary::pages and in the search data, so
  // nothing may be inserted before a page already planned.
  std::vector<Page> _pages;
  std::size_t _pageCount = 0;
  // Where each item is: its page (kNowhere for an item without a section) and anchor.
  std::vector<std::uint32_t> _pageOf;
  std::vector<std::string> _anchorOf;
  // The type tree: each type under the type its base names, in the order of the items.
  std::vector<std::uint32_t> _treeLines;  // item positions, depth first
  // Links an item to its line; the arrays by tree line below run parallel to _treeLines and grow
  // together with it.
  std::vector<std::uint32_t> _treeLineOf; // by item position; kNowhere for no type
  std::vector<std::uint32_t> _depth;      // by tree line
  std::vector<std::uint32_t> _below;      // subtypes below it, by tree line
  std::vector<std::uint32_t> _inherited;  // members of every base, by tree line
  std::vector<char> _rooted;              // whether the line's chain ends at a root, by tree line
  std::uint32_t _treePageFirst = 0;       // the first page of the tree's lines
  std::uint32_t _treeLinesPerPage = 1;
};

// At least one item per page, since planTree and treeHref divide by this number.
Exporter::Exporter(const VYNLQReferenceIndex& index, const Syntax& syntax, std::size_t pageItems)
    : _index(index), _items(index.Items()), _syntax(syntax), _pageItems(std::max<std::size_t>(pageItems, 1)) {
  _pageOf.assign(_items.size(), kNowhere);
  _anchorOf.resize(_items.size());
  // The index must be page 0: searchData sends items that have no page of their own there.
  _pages.push_back({PageKind::Index, std::string("index") + _syntax.Extension(), std::string(kReferenceTitle)});
  planDictionaries();
  planTree();
  // Only the HTML pages load these. writePage tells them apart by these exact names, and anything
  // it does not recognise gets the style sheet.
  if (_syntax.IsHtml()) {
    for (const char* name : {"search-data.js", "navigation.js", "search.js", "reference.css"})
      _pages.push_back({PageKind::Data, name, ""});
  }
  // Counts the pages for the reader; Files() counts the scripts and the style sheet as well.
  for (const Page& page : _pages) _pageCount += page.kind != PageKind::Data;
}

const char* sectionHeading(VYNLQReferenceKind kind) {
  switch (kind) {
    case VYNLQReferenceKind::Type: return "Types";
    case VYNLQReferenceKind::Function: return "Functions";
    case VYNLQReferenceKind::Package: return "Packages";
    case VYNLQReferenceKind::Magnitude: return "Units by magnitude";
    case VYNLQReferenceKind::Constant: return "Constants";
    default: return "Entries";
  }
}

// Gives each dictionary its file name, collects its sections, cuts them into pages and fixes the
// anchor of each section and member. It runs before planTree, so the dictionaries' pages come
// before the tree's.
void Exporter::planDictionaries() {
  // Taken by the index and the type tree: a dictionary called "Index" gets "index-2".
  std::set<std::string> files{"index", "types"};
  std::vector<std::uint32_t> dictionaryOf;  // by the order of Dictionaries()
  for (const VYNLQReferenceDictionary& dictionary : _index.Dictionaries()) {
    Dictionary planned;
    planned.name = dictionary.name;
    planned.internal = dictionary.internal;
    planned.file = unique(files, slugOf(dictionary.name, "dictionary")) + _syntax.Extension();
    _dictionaryByName.emplace(dictionary.name, static_cast<std::uint32_t>(_dictionaries.size()));
    _dictionaries.push_back(std::move(planned));
  }
  // Items come by dictionary, then key: each dictionary's sections are one run of them.
  for (std::uint32_t i = 0; i < _items.size(); ++i) {
    const VYNLQReferenceItem& item = _items[i];
    // Members are not listed here; they follow their section, through the index's Members.
    if (!item.attribute.empty()) continue;
    // Items of a dictionary that the index does not list stay without a page, and links to them
    // become plain text.
    if (const auto found = _dictionaryByName.find(item.dictionary); found != _dictionaryByName.end())
      _dictionaries[found->second].sections.push_back(i);
  }
  for (std::uint32_t d = 0; d < _dictionaries.size(); ++d) {
    Dictionary& dictionary = _dictionaries[d];
    // Groups the sections by kind, as dictionaryPage needs for its headings. The sort is stable,
    // so within a kind the order by key remains.
    std::stable_sort(dictionary.sections.begin(), dictionary.sections.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return _items[a].kind < _items[b].kind; });
    // Pages of at most _pageItems items, a section never cut.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> chunks;
    std::size_t filled = 0;
    for (std::uint32_t s = 0; s < dictionary.sections.size(); ++s) {
      // A section counts as itself plus its members. With 10 items to a page and sections of 4, 5
      // and 3, the first two make 9; the third would make 12 and starts a new page. A section of
      // 15 gets a page to itself.
      const std::size_t size = 1 + _index.Members(_items[dictionary.sections[s]]).size();
      if (chunks.empty() || filled + size > _pageItems) {
        chunks.push_back({s, s});
        filled = 0;
      }
      chunks.back().second = s + 1;
      filled += size;
    }
    // A dictionary without entries still gets its one page, so that the links to it lead
    // somewhere.
    if (chunks.empty()) chunks.push_back({0, 0});
    const std::string slug = dictionary.file.substr(0, dictionary.file.size() - std::string(_syntax.Extension()).size());
    // The list of parts takes the dictionary's own file name. Links to the dictionary thus use the
    // same name whether it is split or not.
    if (chunks.size() > 1) _pages.push_back({PageKind::DictionaryParts, dictionary.file, dictionary.name, d, 0,
                                             static_cast<std::uint32_t>(chunks.size()), 0, 0});
    for (std::uint32_t c = 0; c < chunks.size(); ++c) {
      Page page{PageKind::Dictionary, dictionary.file, dictionary.name, d, 0, 0, chunks[c].first, chunks[c].second};
      if (chunks.size() > 1) {
        page.part = c + 1;
        page.parts = static_cast<std::uint32_t>(chunks.size());
        // From "walls.html" come "walls--1.html", "walls--2.html" and so on. Slugs hold no double
        // dash, so these cannot meet another dictionary's file.
        page.file = slug + "--" + std::to_string(c + 1) + _syntax.Extension();
        page.title = dictionary.name + " (" + std::to_string(c + 1) + " of " + std::to_string(chunks.size()) + ")";
      }
      // The number that this page will have once it is added at the end of the loop; nothing else
      // may be added to _pages in between.
      const auto pageNumber = static_cast<std::uint32_t>(_pages.size());
      dictionary.pages.push_back(pageNumber);
      // The page's own elements keep their ids: an entry named "Search" takes "search-2".
      std::set<std::string> taken{"search", "results", "no-results", "sidebar", "dictionaries"};
      for (std::uint32_t s = page.first; s < page.last; ++s) {
        const std::uint32_t section = dictionary.sections[s];
        // Anchors need to differ only within a page, so each page starts with a new set.
        const std::string anchor = unique(taken, slugOf(_items[section].entry, "entry"));
        _pageOf[section] = pageNumber;
        _anchorOf[section] = anchor;
        // "--" never occurs inside a slug, so a member's anchor never takes a section's.
        for (const VYNLQReferenceItem* member : _index.Members(_items[section])) {
          _pageOf[position(*member)] = pageNumber;
          // The member's anchor begins with the section's, as in "wall--height", and where()
          // relies on this to get back to the section. A second member with the same slug becomes
          // "wall--height-2".
          _anchorOf[position(*member)] = unique(taken, anchor + "--" + slugOf(member->attribute, "member"));
        }
      }
      _pages.push_back(std::move(page));
    }
  }
}

// Finds each type's parent, gathers the children, then walks down from the roots and gives each
// type one line. Depth and inherited members are worked out on the way down, the number of
// subtypes on the way back up. The lines are then cut into pages.
void Exporter::planTree() {
  // Each type's parent is the section that its base names, as its base chain goes.
  std::vector<std::uint32_t> types;
  std::vector<std::uint32_t> parentOf(_items.size(), kNowhere);
  for (std::uint32_t i = 0; i < _items.size(); ++i) {
    const VYNLQReferenceItem& item = _items[i];
    if (item.kind != VYNLQReferenceKind::Type || !item.attribute.empty()) continue;
    types.push_back(i);
    // A type without a base, or one that names itself, is a root. So is one whose base the index
    // does not find as a type.
    if (item.baseType.empty() || item.baseType == item.entry) continue;
    const VYNLQReferenceItem* base = _index.FindType(item.baseType);
    if (base != nullptr && base != &item && base->kind == VYNLQReferenceKind::Type) parentOf[i] = position(*base);
  }
  // Children in the order of the items, as one array.
  std::vector<std::uint32_t> childrenAt(_items.size() + 1, 0);
  // Counts each parent's children one place to the right, so that the running sum makes
  // childrenAt[i] the start and childrenAt[i + 1] the end of item i's children. If items 1 and 3
  // of four are under item 0, the counts 0 2 0 0 0 become 0 2 2 2 2, and `children` is 1, 3.
  for (std::uint32_t type : types)
    if (parentOf[type] != kNowhere) ++childrenAt[parentOf[type] + 1];
  for (std::size_t i = 1; i < childrenAt.size(); ++i) childrenAt[i] += childrenAt[i - 1];
  std::vector<std::uint32_t> children(childrenAt.back());
  {
    // The next free place for each parent, in a copy, because the starts themselves are needed in
    // the walk.
    std::vector<std::uint32_t> next(childrenAt.begin(), childrenAt.end() - 1);
    for (std::uint32_t type : types)
      if (parentOf[type] != kNowhere) children[next[parentOf[type]]++] = type;
  }
  _treeLineOf.assign(_items.size(), kNowhere);
  std::vector<std::uint32_t> treeParent;  // by tree line
  const auto walk = [&](std::uint32_t root, bool rooted) {
    // Depth first, without recursion: a chain can be as long as the knowledge base.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{root, kNowhere}};
    while (!stack.empty()) {
      const auto [type, parentLine] = stack.back();
      stack.pop_back();
      // On a cycle the walk comes back to a type that has its line already; without this test it
      // would not end.
      if (_treeLineOf[type] != kNowhere) continue;
      const auto line = static_cast<std::uint32_t>(_treeLines.size());
      _treeLineOf[type] = line;
      _treeLines.push_back(type);
      treeParent.push_back(parentLine);
      _depth.push_back(parentLine == kNowhere ? 0 : _depth[parentLine] + 1);
      _rooted.push_back(rooted ? 1 : 0);
      const std::uint32_t parentItem = parentLine == kNowhere ? kNowhere : _treeLines[parentLine];
      // What the parent inherits plus the parent's own members. If A has 3 members, B under A has
      // 2 and C is under B, then B inherits 3 and C inherits 5.
      _inherited.push_back(parentLine == kNowhere
                               ? 0
                               : _inherited[parentLine] + static_cast<std::uint32_t>(_index.Members(_items[parentItem]).size()));
      // Pushed from the last to the first, so that the first child is popped first and the lines
      // keep the order of the items.
      for (std::uint32_t c = childrenAt[type + 1]; c > childrenAt[type]; --c) stack.push_back({children[c - 1], line});
    }
  };
  // All roots go first: types reached from a root are done before the second pass, which then
  // takes only those whose chain never ends.
  for (std::uint32_t type : types)
    if (parentOf[type] == kNowhere) walk(type, true);
  // What is left lies on a cycle of bases, or below one.
  for (std::uint32_t type : types)
    if (_treeLineOf[type] == kNowhere) walk(type, false);
  _below.assign(_treeLines.size(), 0);
  // A parent's line always comes before its children's lines. Going backwards, each count is
  // therefore complete when it is added to the parent, with one more for the line itself.
  for (std::size_t line = _treeLines.size(); line-- > 0;)
    if (treeParent[line] != kNowhere) _below[treeParent[line]] += _below[line] + 1;
  // The tree's pages.
  _treeLinesPerPage = static_cast<std::uint32_t>(_pageItems);
  // Rounded up: 250 lines at 100 to a page give 3 pages. Without any types there is still one
  // page, which says so.
  const std::size_t parts = std::max<std::size_t>(1, (_treeLines.size() + _pageItems - 1) / _pageItems);
  const std::string file = std::string("types") + _syntax.Extension();
  if (parts > 1) _pages.push_back({PageKind::TreeParts, file, "Type tree", 0, 0, static_cast<std::uint32_t>(parts), 0, 0});
  // The pages of lines follow each other from here without a gap, so the page of a line can be
  // computed.
  _treePageFirst = static_cast<std::uint32_t>(_pages.size());
  for (std::uint32_t part = 0; part < parts; ++part) {
    Page page{PageKind::Tree, file, "Type tree", 0, 0, 0, part * _treeLinesPerPage,
              static_cast<std::uint32_t>(std::min<std::size_t>(_treeLines.size(), (part + 1) * _pageItems))};
    if (parts > 1) {
      page.part = part + 1;
      page.parts = static_cast<std::uint32_t>(parts);
      page.file = "types--" + std::to_string(part + 1) + _syntax.Extension();
      page.title = "Type tree (" + std::to_string(part + 1) + " of " + std::to_string(parts) + ")";
    }
    _pages.push_back(std::move(page));
  }
}

std::string Exporter::href(std::uint32_t item) const {
  // The item must have a page; linkTo and Location test for that before they call.
  const std::string& file = _pages[_pageOf[item]].file;
  return _anchorOf[item].empty() ? file : file + "#" + _anchorOf[item];
}

std::string Exporter::linkTo(const VYNLQReferenceItem& item, const std::string& text) const {
  const std::uint32_t at = position(item);
  // Falls back to plain text for an item on no page, so callers need not ask first.
  return _pageOf[at] == kNowhere ? _syntax.Text(text) : _syntax.Link(text, href(at));
}

std::string Exporter::linkToType(const std::string& typeName) const {
  // A name that the index does not know as a type is shown without a link.
  const VYNLQReferenceItem* type = _index.FindType(typeName);
  return type == nullptr ? _syntax.Text(typeName) : linkTo(*type, typeName);
}

std::string Exporter::treeHref(std::uint32_t item) const {
  const std::uint32_t line = _treeLineOf[item];
  return _pages[_treePageFirst + line / _treeLinesPerPage].file + "#t" + std::to_string(line);
}

// "Dictionary › Entry" with each part linked.
std::string Exporter::where(const VYNLQReferenceItem& item) const {
  const auto dictionary = _dictionaryByName.find(item.dictionary);
  std::string out = (dictionary == _dictionaryByName.end()
                         ? _syntax.Text(item.dictionary)
                         : _syntax.Link(item.dictionary, _dictionaries[dictionary->second].file)) +
                    " › ";
  if (item.attribute.empty()) return out + linkTo(item, item.entry);
  const std::uint32_t at = position(item);
  std::string section = _syntax.Text(item.entry);
  if (_pageOf[at] != kNowhere) {
    // A member's anchor up to the first "--" is its section's anchor: "wall--height" leads to
    // "wall". Both are on the same page, since a section is never cut.
    const std::string& anchor = _anchorOf[at];
    section = _syntax.Link(item.entry, _pages[_pageOf[at]].file + "#" + anchor.substr(0, anchor.find("--")));
  }
  return out + section + " › " + linkTo(item, item.attribute);
}

void Exporter::indexPage(std::string& out) const {
  _syntax.Paragraph(out, _syntax.Link("Type tree", std::string("types") + _syntax.Extension()) +
                             _syntax.Text(": every feature type under its base."));
  _syntax.Heading(out, 2, "", _syntax.Text("Dictionaries"));
  Rows rows;
  // The count is of sections only; their members are not included.
  for (const Dictionary& dictionary : _dictionaries)
    rows.push_back({"", {_syntax.Link(dictionary.name, dictionary.file), std::to_string(dictionary.sections.size())}});
  _syntax.Table(out, {"Dictionary", "Entries"}, rows);
}

// Made only when there are at least two parts, and then each part holds at least one line or
// section, so the last one can be read at `last - 1`.
void Exporter::partsPage(std::string& out, const Page& page) const {
  if (page.kind == PageKind::TreeParts) {
    Rows rows;
    for (std::uint32_t p = 0; p < page.parts; ++p) {
      const Page& part = _pages[_treePageFirst + p];
      const VYNLQReferenceItem& first = _items[_treeLines[part.first]];
      const VYNLQReferenceItem& last = _items[_treeLines[part.last - 1]];
      rows.push_back({"", {_syntax.Link(std::to_string(p + 1), part.file), _syntax.Text(first.entry + " … " + last.entry),
                           std::to_string(part.last - part.first)}});
    }
    _syntax.Table(out, {"Page", "Types", "Lines"}, rows);
    return;
  }
  const Dictionary& dictionary = _dictionaries[page.dictionary];
  if (!dictionary.internal.empty() && dictionary.internal != dictionary.name)
    _syntax.Paragraph(out, "Package " + _syntax.Code(dictionary.internal, false));
  _syntax.Paragraph(out, _syntax.Text(count(dictionary.sections.size(), "entry", "entries") + " on " +
                                      std::to_string(dictionary.pages.size()) + " pages."));
  Rows rows;
  for (std::uint32_t pageNumber : dictionary.pages) {
    const Page& part = _pages[pageNumber];
    const VYNLQReferenceItem& first = _items[dictionary.sections[part.first]];
    const VYNLQReferenceItem& last = _items[dictionary.sections[part.last - 1]];
    // The kind is named again for the last entry only when the part ends in another kind than it
    // begins with.
    rows.push_back({"", {_syntax.Link(std::to_string(part.part), part.file),
                         _syntax.Text(std::string(sectionHeading(first.kind)) + ": " + first.entry + " … " +
                                      (last.kind != first.kind ? std::string(sectionHeading(last.kind)) + ": " : "") + last.entry),
                         std::to_string(part.last - part.first)}});
  }
  _syntax.Table(out, {"Page", "Entries", "Count"}, rows);
}

void Exporter::dictionaryPage(std::string& out, const Page& page, Sink& sink) const {
  const Dictionary& dictionary = _dictionaries[page.dictionary];
  if (page.parts > 1) {
    std::string line = _syntax.Link("All pages of " + dictionary.name, dictionary.file);
    // Parts count from 1 and the list of pages from 0, so the previous page is at part - 2 and the
    // next one at part. On part 2 of 3 these are 0 and 2.
    if (page.part > 1) line += _syntax.Text(" · ") + _syntax.Link("Previous", _pages[dictionary.pages[page.part - 2]].file);
    if (page.part < page.parts) line += _syntax.Text(" · ") + _syntax.Link("Next", _pages[dictionary.pages[page.part]].file);
    _syntax.Paragraph(out, line);
  } else if (!dictionary.internal.empty() && dictionary.internal != dictionary.name) {
    _syntax.Paragraph(out, "Package " + _syntax.Code(dictionary.internal, false));
  }
  if (dictionary.sections.empty()) _syntax.Paragraph(out, _syntax.Text("This dictionary has no entries."));
  // Each round takes one run of sections of the same kind under one heading. The run holds at
  // least the section at `s`, so the loop always moves on. A kind that continues from the page
  // before gets its heading again.
  for (std::uint32_t s = page.first; s < page.last;) {
    const VYNLQReferenceKind kind = _items[dictionary.sections[s]].kind;
    _syntax.Heading(out, 2, "", _syntax.Text(sectionHeading(kind)));
    std::uint32_t end = s;
    while (end < page.last && _items[dictionary.sections[end]].kind == kind) ++end;
    // Functions and constants need one row each and share a table; entries of other kinds get a
    // section with a heading of their own.
    if (kind == VYNLQReferenceKind::Function || kind == VYNLQReferenceKind::Constant) {
      Rows rows;
      for (std::uint32_t k = s; k < end; ++k) {
        const VYNLQReferenceItem& item = _items[dictionary.sections[k]];
        rows.push_back({_anchorOf[dictionary.sections[k]],
                        {_syntax.Text(item.name), _syntax.Code(item.signature.empty() ? item.entry : item.signature)}});
      }
      _syntax.Table(out, {"Name", kind == VYNLQReferenceKind::Function ? "Signature" : "Constant"}, rows);
    } else {
      for (std::uint32_t k = s; k < end; ++k) {
        section(out, _items[dictionary.sections[k]]);
        // Passed on only between sections. The emptied string is then filled further, and the
        // caller writes what remains at the end.
        if (out.size() >= kFlushSize) {
          sink.Write(out);
          out.clear();
        }
      }
    }
    s = end;
  }
}

// Writes one entry: its description, for a type its bases, then its members, and for a type what
// uses it. The links rest on the planned anchors, so they can lead to pages not yet written.
void Exporter::section(std::string& out, const VYNLQReferenceItem& item) const {
  _syntax.Heading(out, 3, _anchorOf[position(item)], _syntax.Text(item.entry));
  if (!item.description.empty()) _syntax.Paragraph(out, _syntax.Text(item.description));
  if (item.kind == VYNLQReferenceKind::Type) typeSection(out, item);
  // Three tables, because the kinds of member need different columns. An empty one is left out.
  Rows attributes, methods, others;
  for (const VYNLQReferenceItem* member : _index.Members(item)) {
    const std::string& anchor = _anchorOf[position(*member)];
    switch (member->kind) {
      case VYNLQReferenceKind::Attribute:
        attributes.push_back({anchor, {_syntax.Text(member->attribute), linkToType(member->typeName),
                                       _syntax.Text(member->featureTypeReference ? member->description : ""),
                                       member->writeable ? "yes" : "no"}});
        break;
      case VYNLQReferenceKind::Method:
        methods.push_back({anchor, {_syntax.Text(member->attribute), _syntax.Code(member->signature), _syntax.Code(member->pastable)}});
        break;
      default:
        others.push_back({anchor, {_syntax.Text(member->attribute),
                                   _syntax.Code(member->signature.empty() ? member->attribute : member->signature)}});
    }
  }
  if (!attributes.empty()) _syntax.Table(out, {"Attribute", "Type", "Description", "Writeable"}, attributes);
  if (!methods.empty()) _syntax.Table(out, {"Method", "Signature", "Pasted as"}, methods);
  if (!others.empty())
    _syntax.Table(out, {item.kind == VYNLQReferenceKind::Magnitude ? "Unit" : "Function",
                        item.kind == VYNLQReferenceKind::Magnitude ? "Written" : "Signature"}, others);
  if (item.kind != VYNLQReferenceKind::Type) return;
  // What uses the type: its direct subtypes (the tree has the rest), the attributes of its
  // type and the signatures that name it.
  const VYNLQReferenceUses uses = _index.UsedBy(item.entry, false);
  const auto links = [&](const std::vector<const VYNLQReferenceItem*>& items) {
    std::string line;
    // A section is linked by its name alone; a member is shown with its dictionary and entry,
    // since its own name would not tell where it belongs.
    for (const VYNLQReferenceItem* used : items) {
      if (!line.empty()) line += ", ";
      line += used->attribute.empty() ? linkTo(*used, used->entry) : where(*used);
    }
    return line;
  };
  std::vector<std::string> lines;
  if (!uses.directSubtypes.empty()) lines.push_back(_syntax.Text("Direct subtypes: ") + links(uses.directSubtypes));
  const std::uint32_t line = _treeLineOf[position(item)];
  // Added only when the tree holds more than the direct subtypes listed above. With 2 direct ones
  // and 7 below, the link reads "All 7 subtypes in the type tree".
  if (line != kNowhere && _below[line] > uses.directSubtypes.size())
    lines.push_back(_syntax.Link("All " + count(_below[line], "subtype", "subtypes") + " in the type tree",
                                 treeHref(position(item))));
  if (!uses.attributes.empty()) lines.push_back(_syntax.Text("Attributes of this type: ") + links(uses.attributes));
  if (!uses.signatures.empty()) lines.push_back(_syntax.Text("Signatures naming it: ") + links(uses.signatures));
  // Without any use the heading is left out too.
  if (lines.empty()) return;
  _syntax.Heading(out, 4, "", _syntax.Text("Used by"));
  _syntax.List(out, lines);
}

// The base chain, as far as kShownBases, and the members inherited from each base shown, as
// links with their count: the bases' own sections list them.
void Exporter::typeSection(std::string& out, const VYNLQReferenceItem& type) const {
  std::vector<const VYNLQReferenceItem*> bases;
  // The names met so far, the type's own included, so that a cycle of bases ends the loop.
  std::unordered_set<std::string> met{type.entry};
  bool more = false;
  for (std::string base = type.baseType; !base.empty() && met.insert(base).second;) {
    const VYNLQReferenceItem* next = _index.FindType(base);
    if (next == nullptr) break;
    // Tested once a further base is found, so `more` is set only if there is a sixth one. A chain
    // of exactly five is shown whole.
    if (bases.size() == kShownBases) {
      more = true;
      break;
    }
    bases.push_back(next);
    base = next->baseType;
  }
  const std::uint32_t self = position(type);
  const std::uint32_t line = _treeLineOf[self];
  // On a chain that ends at a root, the tree's depth is the chain's length.
  const bool rooted = line != kNowhere && _rooted[line];
  std::string chain = _syntax.Text("Base chain: ");
  // A base that the index does not know is still named, but without a link.
  if (bases.empty()) chain += _syntax.Text(type.baseType.empty() ? "none" : type.baseType);
  for (std::size_t i = 0; i < bases.size(); ++i) chain += (i > 0 ? " › " : "") + linkTo(*bases[i], bases[i]->entry);
  if (more) {
    // At depth 8 with 5 bases shown, the text is "3 more bases". On a cycle the depth does not
    // give the chain's length, so no number is stated.
    const std::string rest = rooted && _depth[line] > bases.size()
                                 ? count(_depth[line] - bases.size(), "more base", "more bases")
                                 : std::string("more bases");
    chain += _syntax.Text(" › … ") + (line != kNowhere ? _syntax.Link(rest + " in the type tree", treeHref(self)) : _syntax.Text(rest));
  }
  _syntax.Paragraph(out, chain);
  std::string inherited;
  std::size_t shown = 0;
  for (const VYNLQReferenceItem* base : bases) {
    const std::size_t members = _index.Members(*base).size();
    // Added up for all bases shown, to be taken from the total below; bases without members are
    // only left out of the text.
    shown += members;
    if (members == 0) continue;
    if (!inherited.empty()) inherited += _syntax.Text(", ");
    inherited += _syntax.Link(base->entry, href(position(*base))) + _syntax.Text(" (" + std::to_string(members) + ")");
  }
  // With 40 inherited members in all and 31 from the bases shown, the rest is "9 more members from
  // further bases".
  if (more && rooted && _inherited[line] > shown)
    inherited += (inherited.empty() ? std::string() : _syntax.Text(", ")) +
                 _syntax.Text(count(_inherited[line] - shown, "more member", "more members") + " from further bases");
  if (!inherited.empty()) _syntax.Paragraph(out, _syntax.Text("Inherited members: ") + inherited);
}

void Exporter::treePage(std::string& out, const Page& page, Sink& sink) const {
  if (page.parts > 1) {
    std::string line = _syntax.Link("All pages of the type tree", std::string("types") + _syntax.Extension());
    // Works as in dictionaryPage, but counted from the tree's first page, since its pages stand
    // next to each other in the plan.
    if (page.part > 1) line += _syntax.Text(" · ") + _syntax.Link("Previous", _pages[_treePageFirst + page.part - 2].file);
    if (page.part < page.parts) line += _syntax.Text(" · ") + _syntax.Link("Next", _pages[_treePageFirst + page.part].file);
    _syntax.Paragraph(out, line);
  }
  if (_treeLines.empty()) {
    _syntax.Paragraph(out, _syntax.Text("The knowledge base has no feature types."));
    return;
  }
  _syntax.BeginTree(out);
  for (std::uint32_t line = page.first; line < page.last; ++line) {
    const VYNLQReferenceItem& type = _items[_treeLines[line]];
    // The anchor is the line's number over the whole tree and not within the page, as treeHref
    // expects.
    std::string markup = linkTo(type, type.entry) + " " + _syntax.Text("(" + type.dictionary + ")");
    if (_below[line] > 0) markup += _syntax.Text(" · " + std::to_string(_below[line]) + " below");
    // Said once, at the line where a walk outside the rooted trees began, not at each type below
    // it.
    if (!_rooted[line] && _depth[line] == 0) markup += _syntax.Text(" · its bases form a cycle");
    _syntax.TreeLine(out, _depth[line], "t" + std::to_string(line), markup);
    // The list stays open across the pieces; its end is added after the loop.
    if (out.size() >= kFlushSize) {
      sink.Write(out);
      out.clear();
    }
  }
  _syntax.EndTree(out);
}

// Text made safe inside a script element: ASCII only (the dump escapes the rest), and no "<",
// ">" or "&" left that the page could misread.
void scriptText(std::string& out, const nlohmann::json& value) {
  // In JSON these three characters can occur only inside strings, where the escape means the same
  // character. A name that holds a closing script tag therefore cannot end the script. Invalid
  // UTF-8 is replaced; by default the dump would throw.
  for (char c : value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)) {
    if (c == '<') out += "\\u003c";
    else if (c == '>') out += "\\u003e";
    else if (c == '&') out += "\\u0026";
    else out += c;
  }
}

// Names as the index reads them: invalid UTF-8 decoded the same way.
std::string asIndexed(const std::string& text) { return vynref::Utf8(vynref::CodePoints(text)); }

// The names that the page's search runs over, as a script: a page opened from disk may not
// read a data file, but it may run a script beside it. Rows: name, kind, dictionary,
// "entry" or "entry › member", page and anchor, the first three and the page by number.
void Exporter::searchData(Sink& sink) const {
  std::string out = "window.VYN_REFERENCE = {\"kinds\":";
  nlohmann::json kinds = nlohmann::json::array();
  // A row gives its kind as a position in this list, so the names must come in the order of the
  // enumerators. One added after Method would have no name here.
  for (int kind = 0; kind <= static_cast<int>(VYNLQReferenceKind::Method); ++kind)
    kinds.push_back(VYNLQReferenceKindName(static_cast<VYNLQReferenceKind>(kind)));
  scriptText(out, kinds);
  nlohmann::json names = nlohmann::json::array(), pages = nlohmann::json::array();
  for (const Dictionary& dictionary : _dictionaries) names.push_back(dictionary.name);
  // The data files are listed too, so that the positions match the page numbers in _pageOf.
  for (const Page& page : _pages) pages.push_back(page.file);
  out += ",\n\"dictionaries\":";
  scriptText(out, names);
  out += ",\n\"pages\":";
  scriptText(out, pages);
  out += ",\n\"rows\":[";
  for (std::uint32_t i = 0; i < _items.size(); ++i) {
    const VYNLQReferenceItem& item = _items[i];
    const auto found = _dictionaryByName.find(item.dictionary);
    const std::uint32_t dictionary = found == _dictionaryByName.end() ? 0 : found->second;
    // An item without a page leads to page 0, the index, with no anchor.
    const std::uint32_t page = _pageOf[i] == kNowhere ? 0 : _pageOf[i];
    out += i > 0 ? ",\n" : "\n";
    scriptText(out, nlohmann::json::array({asIndexed(item.name), static_cast<int>(item.kind), dictionary,
                                           item.attribute.empty() ? item.entry : item.entry + " › " + item.attribute,
                                           page, _pageOf[i] == kNowhere ? "" : _anchorOf[i]}));
    // There is a row for each item of the index, so the text goes out in pieces here as well.
    if (out.size() >= kFlushSize) {
      sink.Write(out);
      out.clear();
    }
  }
  out += "]};\n";
  sink.Write(out);
}

void Exporter::navigationData(std::string& out) const {
  nlohmann::json entries = nlohmann::json::array();
  // Each entry is a pair of the dictionary's name and its file, in the order of the plan.
  for (const Dictionary& dictionary : _dictionaries) entries.push_back({dictionary.name, dictionary.file});
  out += "window.VYN_NAVIGATION = ";
  scriptText(out, entries);
  out += ";\n";
}

void Exporter::writePage(Sink& sink, const Page& page) const {
  std::string out;
  if (page.kind == PageKind::Data) {
    // searchData gives its text to the sink itself and leaves `out` empty; the other cases fill
    // `out` for the write below.
    if (page.file == "search-data.js") searchData(sink);
    else if (page.file == "navigation.js") navigationData(out);
    else if (page.file == "search.js") out = vynref::SearchScript();
    else out = vynref::StyleSheet();
    sink.Write(out);
    return;
  }
  // Begin's text is in `out` when the page methods start, so it goes out first even if they pass
  // on a part of the page early.
  _syntax.Begin(out, page.file, page.title);
  switch (page.kind) {
    case PageKind::Index: indexPage(out); break;
    case PageKind::DictionaryParts:
    case PageKind::TreeParts: partsPage(out, page); break;
    case PageKind::Dictionary: dictionaryPage(out, page, sink); break;
    case PageKind::Tree: treePage(out, page, sink); break;
    case PageKind::Data: break;
  }
  _syntax.End(out);
  sink.Write(out);
}

bool Exporter::Write(Sink& sink, const std::function<void(std::size_t, std::size_t)>& progress) const {
  for (std::size_t i = 0; i < _pages.size(); ++i) {
    // Stops at the first file that cannot be opened or finished and leaves the earlier ones in
    // place. Progress is told after each finished file, as the number done and the total.
    if (!sink.Begin(_pages[i].file)) return false;
    writePage(sink, _pages[i]);
    if (!sink.End()) return false;
    if (progress) progress(i + 1, _pages.size());
  }
  return true;
}

const Syntax& syntaxOf(VYNLQReferenceFormat format) {
  // Static, so that the reference an Exporter keeps stays valid however long it lives.
  static const HtmlSyntax html;
  static const MarkdownSyntax markdown;
  return format == VYNLQReferenceFormat::Html ? static_cast<const Syntax&>(html) : markdown;
}

}  // namespace

// The steps depend on their order: look at the folder, refuse or go on, clear old temporaries, set
// the marker, write the pages, remove the marker. A failure after the marker is set leaves it
// there, and the next call sees it.
VYNLQReferenceExportReport VYNLQReferenceExport(const VYNLQReferenceIndex& index, const fs::path& folder,
                                                const VYNLQReferenceExportOptions& options) {
  VYNLQReferenceExportReport report;
  if (folder.empty()) {
    report.failure = "no output folder given";
    return report;
  }
  const std::unique_ptr<VYNLQFolderWriter> writer = VYNLQFolderWriter::Open(folder, true, report.failure);
  if (writer == nullptr) return report;
  const std::vector<std::string> names = writer->Names(report.failure);
  // Names answers an empty list on failure too, so the message has to be tested, or an unreadable
  // folder would pass for an empty one.
  if (!report.failure.empty()) return report;
  const bool unfinished = writer->Holds(VYNLQReferenceIncompleteMarker);
  // Any name in the folder counts, a marker left by an earlier export included, so that case needs
  // `force` as well. Files already there are replaced only where a page has the same name.
  if (!names.empty() && !options.force) {
    report.failure = folder.string() + (unfinished ? ": holds an export that did not finish (--force writes it again)"
                                                   : ": is not empty (--force writes into it)");
    return report;
  }
  if (unfinished) report.notes.push_back(folder.string() + ": an earlier export did not finish; it is written again");
  // Before the marker and the pages are written, as it would take away the temporary of a file in
  // progress.
  writer->RemoveTemporaries();
  if (!writer->Write(VYNLQReferenceIncompleteMarker,
                     "An export of the knowledge reference into this folder began and has not finished.\n",
                     report.failure))
    return report;
  const Exporter exporter(index, syntaxOf(options.format), options.pageItems);
  FolderSink sink(*writer);
  const bool written = exporter.Write(sink, options.progress);
  // Set even when the export failed, unlike the numbers of pages and files, which are filled in
  // only after success.
  report.bytes = sink.bytes;
  if (!written) {
    report.failure = sink.failure;
    return report;
  }
  // If the marker cannot be removed, the export counts as failed although every page is written,
  // since the folder would still look unfinished.
  if (!writer->Remove(VYNLQReferenceIncompleteMarker, report.failure)) return report;
  report.pages = exporter.Pages();
  report.files = exporter.Files();
  return report;
}

std::string VYNLQReferenceExport(const VYNLQReferenceIndex& index, const fs::path& folder, VYNLQReferenceFormat format,
                                 bool force) {
  VYNLQReferenceExportOptions options;
  options.format = format;
  options.force = force;
  // Empty on success. The notes and counts of the report are not passed on.
  return VYNLQReferenceExport(index, folder, options).failure;
}

std::vector<std::pair<std::string, std::string>> VYNLQReferenceRender(const VYNLQReferenceIndex& index,
                                                                      const VYNLQReferenceExportOptions& options) {
  const Exporter exporter(index, syntaxOf(options.format), options.pageItems);
  MemorySink sink;
  // The sink in memory accepts everything, so there is no failure to look at.
  exporter.Write(sink, options.progress);
  return std::move(sink.files);
}

std::vector<std::string> VYNLQReferenceLocations(const VYNLQReferenceIndex& index,
                                                 const VYNLQReferenceExportOptions& options) {
  // Plans the pages without writing any. The options must be those of the export, since the format
  // and the items per page both change the file names.
  const Exporter exporter(index, syntaxOf(options.format), options.pageItems);
  std::vector<std::string> locations(index.Items().size());
  // The result runs parallel to the index's items, with an empty string for an item on no page.
  for (std::uint32_t item = 0; item < locations.size(); ++item) locations[item] = exporter.Location(item);
  return locations;
}
