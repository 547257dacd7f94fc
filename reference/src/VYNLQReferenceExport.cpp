#include "VYNLQReferenceExport.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "VYNContainedPath.h"
#include "VYNLQReferenceIndex.h"

namespace fs = std::filesystem;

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

namespace {

// ---------------------------------------------------------------------------------------------
// Names of files and anchors: lower-case ASCII letters, digits and single "-", so that no name
// can leave the folder or break out of an attribute.

std::string asciiOf(std::string_view utf8) {
  static const std::unique_ptr<icu::Transliterator> latin = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  if (latin == nullptr) return std::string(utf8);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  latin->transliterate(text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string slugOf(std::string_view text, const char* fallback) {
  std::string slug;
  for (char c : asciiOf(text)) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (kept) {
      slug += c;
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
    if (slug.size() >= 60) break;
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? fallback : slug;
}

// A name not yet taken, made from `slug` by a number when needed.
std::string unique(std::set<std::string>& taken, const std::string& slug) {
  std::string name = slug;
  for (int n = 2; !taken.insert(name).second; ++n) name = slug + "-" + std::to_string(n);
  return name;
}

// ---------------------------------------------------------------------------------------------
// The two output syntaxes. Fragments passed in as `markup` are already written in the syntax;
// everything else is plain text and escaped here.

class Syntax {
 public:
  virtual ~Syntax() = default;
  virtual const char* Extension() const = 0;
  virtual std::string Text(std::string_view text) const = 0;
  virtual std::string Code(std::string_view text) const = 0;
  virtual std::string Link(std::string_view text, std::string_view href) const = 0;
  virtual void Begin(std::string& out, std::string_view title) const = 0;
  virtual void End(std::string& out) const = 0;
  virtual void Heading(std::string& out, int level, std::string_view anchor, const std::string& markup) const = 0;
  virtual void Paragraph(std::string& out, const std::string& markup) const = 0;
  virtual void List(std::string& out, const std::vector<std::string>& markup) const = 0;
  /// Rows of cells; a row's anchor (may be empty) marks its first cell.
  virtual void Table(std::string& out, const std::vector<std::string>& header,
                     const std::vector<std::pair<std::string, std::vector<std::string>>>& rows) const = 0;
};

class HtmlSyntax : public Syntax {
 public:
  const char* Extension() const override { return ".html"; }
  std::string Text(std::string_view text) const override { return VYNLQReferenceHtmlEscape(text); }
  std::string Code(std::string_view text) const override { return "<code>" + Text(text) + "</code>"; }
  std::string Link(std::string_view text, std::string_view href) const override {
    return "<a href=\"" + Text(href) + "\">" + Text(text) + "</a>";
  }
  void Begin(std::string& out, std::string_view title) const override {
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + Text(title) +
           "</title>\n<link rel=\"stylesheet\" href=\"reference.css\">\n</head>\n<body>\n"
           "<header><a href=\"index.html\">Knowledge reference</a>\n"
           "<input id=\"search\" type=\"search\" placeholder=\"Search names\" autocomplete=\"off\" aria-label=\"Search names\">\n"
           "<ol id=\"results\"></ol></header>\n<main>\n";
  }
  void End(std::string& out) const override {
    out += "</main>\n<script src=\"search-data.js\"></script>\n<script src=\"search.js\"></script>\n</body>\n</html>\n";
  }
  void Heading(std::string& out, int level, std::string_view anchor, const std::string& markup) const override {
    const std::string tag = "h" + std::to_string(level);
    out += "<" + tag + (anchor.empty() ? std::string() : " id=\"" + Text(anchor) + "\"") + ">" + markup + "</" + tag + ">\n";
  }
  void Paragraph(std::string& out, const std::string& markup) const override { out += "<p>" + markup + "</p>\n"; }
  void List(std::string& out, const std::vector<std::string>& markup) const override {
    out += "<ul>\n";
    for (const std::string& item : markup) out += "<li>" + item + "</li>\n";
    out += "</ul>\n";
  }
  void Table(std::string& out, const std::vector<std::string>& header,
             const std::vector<std::pair<std::string, std::vector<std::string>>>& rows) const override {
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
};

class MarkdownSyntax : public Syntax {
 public:
  const char* Extension() const override { return ".md"; }
  std::string Text(std::string_view text) const override {
    std::string out;
    for (char c : text) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\n': out += ' '; break;
        case '\\': case '`': case '*': case '_': case '[': case ']': case '(': case ')': case '#': case '|':
        case '!': case '~': case '{': case '}':
          out += '\\';
          out += c;
          break;
        default: out += c;
      }
    }
    return out;
  }
  // Inside a code span nothing escapes: HTML's code element keeps the text escaped instead, and a
  // "|" written as an entity cannot cut a table cell.
  std::string Code(std::string_view text) const override {
    std::string out = "<code>";
    for (char c : VYNLQReferenceHtmlEscape(text)) out += c == '|' ? std::string("&#124;") : c == '\n' ? " " : std::string(1, c);
    return out + "</code>";
  }
  std::string Link(std::string_view text, std::string_view href) const override {
    return "[" + Text(text) + "](" + std::string(href) + ")";
  }
  void Begin(std::string& out, std::string_view title) const override {
    out += "[Knowledge reference](index.md)\n\n# " + Text(title) + "\n\n";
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
  void Table(std::string& out, const std::vector<std::string>& header,
             const std::vector<std::pair<std::string, std::vector<std::string>>>& rows) const override {
    out += "|";
    for (const std::string& cell : header) out += " " + Text(cell) + " |";
    out += "\n|";
    for (std::size_t i = 0; i < header.size(); ++i) out += "---|";
    out += "\n";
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
};

// ---------------------------------------------------------------------------------------------

struct Place {
  std::string page;    // file name, without folder
  std::string anchor;  // "" for a dictionary itself
  std::string href() const { return anchor.empty() ? page : page + "#" + anchor; }
};

class Exporter {
 public:
  Exporter(const VYNLQReferenceIndex& index, const Syntax& syntax) : _index(index), _syntax(syntax) { placeAll(); }

  /// Every file of the export: name and text.
  std::vector<std::pair<std::string, std::string>> Files() const;

 private:
  using Key = std::tuple<std::string, std::string, std::string>;  // dictionary, entry, attribute

  void placeAll();
  const Place* placeOf(const VYNLQReferenceItem& item) const;
  std::string linkTo(const VYNLQReferenceItem& item, const std::string& text) const;
  std::string linkToType(const std::string& typeName) const;
  std::string where(const VYNLQReferenceItem& item) const;
  std::string indexPage() const;
  std::string dictionaryPage(const std::string& dictionary) const;
  void section(std::string& out, const VYNLQReferenceItem& item) const;
  void usedBy(std::string& out, const VYNLQReferenceItem& type) const;
  std::string searchData() const;

  const VYNLQReferenceIndex& _index;
  const Syntax& _syntax;
  std::vector<std::string> _dictionaries;      // display names, sorted
  std::map<std::string, std::string> _pages;    // display name -> file name
  std::map<Key, Place> _places;
};

void Exporter::placeAll() {
  std::set<std::string> files{"index"};
  std::map<std::string, std::set<std::string>> anchors;  // by page
  std::map<std::pair<std::string, std::string>, std::string> sectionAnchors;
  for (const VYNLQReferenceDictionary& dictionary : _index.Dictionaries()) {
    _pages[dictionary.name] = unique(files, slugOf(dictionary.name, "dictionary")) + _syntax.Extension();
    _dictionaries.push_back(dictionary.name);
  }
  for (const VYNLQReferenceItem& item : _index.Items()) {
    const std::string& page = _pages.at(item.dictionary);
    // The page's own elements keep their ids: an entry named "Search" takes "search-2".
    std::set<std::string>& taken = anchors.try_emplace(page, std::set<std::string>{"search", "results"}).first->second;
    std::string anchor;
    if (item.attribute.empty()) {
      anchor = unique(taken, slugOf(item.entry, "entry"));
      sectionAnchors[{item.dictionary, item.entry}] = anchor;
    } else {
      // "--" never occurs inside a slug, so a member's anchor never takes a section's.
      anchor = unique(taken, sectionAnchors[{item.dictionary, item.entry}] + "--" + slugOf(item.attribute, "member"));
    }
    _places[{item.dictionary, item.entry, item.attribute}] = {page, anchor};
  }
}

const Place* Exporter::placeOf(const VYNLQReferenceItem& item) const {
  const auto found = _places.find({item.dictionary, item.entry, item.attribute});
  return found == _places.end() ? nullptr : &found->second;
}

std::string Exporter::linkTo(const VYNLQReferenceItem& item, const std::string& text) const {
  const Place* place = placeOf(item);
  return place == nullptr ? _syntax.Text(text) : _syntax.Link(text, place->href());
}

std::string Exporter::linkToType(const std::string& typeName) const {
  const VYNLQReferenceItem* type = _index.FindType(typeName);
  return type == nullptr ? _syntax.Text(typeName) : linkTo(*type, typeName);
}

// "Dictionary › Entry" with each part linked.
std::string Exporter::where(const VYNLQReferenceItem& item) const {
  std::string out = _syntax.Link(item.dictionary, _pages.at(item.dictionary)) + " › ";
  if (item.attribute.empty()) return out + linkTo(item, item.entry);
  const auto section = _places.find({item.dictionary, item.entry, ""});
  out += section == _places.end() ? _syntax.Text(item.entry) : _syntax.Link(item.entry, section->second.href());
  return out + " › " + linkTo(item, item.attribute);
}

std::string Exporter::indexPage() const {
  std::string out;
  _syntax.Begin(out, "Knowledge reference");
  _syntax.Heading(out, 1, "", _syntax.Text("Dictionaries"));
  std::map<std::string, int> sections;
  for (const VYNLQReferenceItem& item : _index.Items())
    if (item.attribute.empty()) ++sections[item.dictionary];
  std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  for (const std::string& dictionary : _dictionaries)
    rows.push_back({"", {_syntax.Link(dictionary, _pages.at(dictionary)), std::to_string(sections[dictionary])}});
  _syntax.Table(out, {"Dictionary", "Entries"}, rows);
  _syntax.End(out);
  return out;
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

std::string Exporter::dictionaryPage(const std::string& dictionary) const {
  std::string out;
  _syntax.Begin(out, dictionary);
  std::map<VYNLQReferenceKind, std::vector<const VYNLQReferenceItem*>> byKind;
  for (const VYNLQReferenceItem& item : _index.Items())
    if (item.dictionary == dictionary && item.attribute.empty()) byKind[item.kind].push_back(&item);
  for (const VYNLQReferenceDictionary& entry : _index.Dictionaries())
    if (entry.name == dictionary && !entry.internal.empty() && entry.internal != dictionary)
      _syntax.Paragraph(out, "Package " + _syntax.Code(entry.internal));
  if (byKind.empty()) _syntax.Paragraph(out, _syntax.Text("This dictionary has no entries."));
  for (const auto& [kind, sections] : byKind) {
    _syntax.Heading(out, 2, "", _syntax.Text(sectionHeading(kind)));
    if (kind == VYNLQReferenceKind::Function || kind == VYNLQReferenceKind::Constant) {
      std::vector<std::pair<std::string, std::vector<std::string>>> rows;
      for (const VYNLQReferenceItem* item : sections)
        rows.push_back({placeOf(*item)->anchor, {_syntax.Text(item->name), _syntax.Code(item->signature.empty() ? item->entry : item->signature)}});
      _syntax.Table(out, {"Name", kind == VYNLQReferenceKind::Function ? "Signature" : "Constant"}, rows);
      continue;
    }
    for (const VYNLQReferenceItem* item : sections) section(out, *item);
  }
  _syntax.End(out);
  return out;
}

void Exporter::section(std::string& out, const VYNLQReferenceItem& item) const {
  _syntax.Heading(out, 3, placeOf(item)->anchor, _syntax.Text(item.entry));
  if (!item.description.empty()) _syntax.Paragraph(out, _syntax.Text(item.description));
  if (item.kind == VYNLQReferenceKind::Type) {
    std::string chain = _syntax.Text("Base chain: ");
    const std::vector<const VYNLQReferenceItem*> bases = _index.BaseChain(item);
    if (bases.empty()) chain += _syntax.Text(item.baseType.empty() ? "none" : item.baseType);
    for (std::size_t i = 0; i < bases.size(); ++i) chain += (i > 0 ? " › " : "") + linkTo(*bases[i], bases[i]->entry);
    _syntax.Paragraph(out, chain);
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> attributes, methods, others;
  for (const VYNLQReferenceItem* member : _index.Members(item)) {
    const std::string anchor = placeOf(*member)->anchor;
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
  if (item.kind == VYNLQReferenceKind::Type) usedBy(out, item);
}

void Exporter::usedBy(std::string& out, const VYNLQReferenceItem& type) const {
  const VYNLQReferenceUses uses = _index.UsedBy(type.entry);
  const auto links = [&](const std::vector<const VYNLQReferenceItem*>& items) {
    std::string line;
    for (const VYNLQReferenceItem* item : items) {
      if (!line.empty()) line += ", ";
      line += item->attribute.empty() ? linkTo(*item, item->entry) : where(*item);
    }
    return line;
  };
  std::vector<std::string> lines;
  if (!uses.directSubtypes.empty()) lines.push_back(_syntax.Text("Direct subtypes: ") + links(uses.directSubtypes));
  if (uses.allSubtypes.size() > uses.directSubtypes.size())
    lines.push_back(_syntax.Text("All subtypes: ") + links(uses.allSubtypes));
  if (!uses.attributes.empty()) lines.push_back(_syntax.Text("Attributes of this type: ") + links(uses.attributes));
  if (!uses.signatures.empty()) lines.push_back(_syntax.Text("Signatures naming it: ") + links(uses.signatures));
  if (lines.empty()) return;
  _syntax.Heading(out, 4, "", _syntax.Text("Used by"));
  _syntax.List(out, lines);
}

// The names that the page's search runs over, as a script: a page opened from disk may not
// read a data file, but it may run a script beside it.
std::string Exporter::searchData() const {
  nlohmann::json rows = nlohmann::json::array();
  for (const VYNLQReferenceItem& item : _index.Items()) {
    const Place* place = placeOf(item);
    rows.push_back({item.name, VYNLQReferenceKindName(item.kind), item.dictionary,
                    item.attribute.empty() ? item.entry : item.entry + " › " + item.attribute, place->href()});
  }
  // ASCII only, and no "<", ">" or "&" left that a script element could misread.
  std::string text = rows.dump(-1, ' ', true);
  std::string out = "window.VYN_REFERENCE = ";
  for (char c : text) {
    if (c == '<') out += "\\u003c";
    else if (c == '>') out += "\\u003e";
    else if (c == '&') out += "\\u0026";
    else out += c;
  }
  return out + ";\n";
}

const char* const kSearchScript = R"JS(// Client-side search over the names of the reference: the ranking of the reference index
// (exact name, name prefix, word or camel-case prefixes, substring, letters in order), ignoring
// case and accents. index.html#search=QUERY opens on a query.
(function () {
  "use strict";
  var rows = window.VYN_REFERENCE || [];
  var why = ["exact name", "name prefix", "word prefix", "substring of name", "letters of name"];
  var word = /[\p{L}\p{N}]/u;
  function fold(text) { return text.normalize("NFD").replace(/\p{Mn}/gu, "").toLowerCase(); }
  function prepare(name) {
    var chars = Array.from(name), compact = "", starts = [];
    for (var i = 0; i < chars.length; i++) {
      var c = chars[i], p = chars[i - 1] || "", n = chars[i + 1] || "";
      if (!word.test(c)) continue;
      var up = /\p{Lu}/u.test(c), digit = /\p{N}/u.test(c);
      var start = !word.test(p) || (up && /\p{Ll}/u.test(p)) || (digit !== /\p{N}/u.test(p)) ||
                  (up && /\p{Lu}/u.test(p) && /\p{Ll}/u.test(n));
      var folded = fold(c).replace(/[^\p{L}\p{N}]/gu, "");
      if (start && folded) starts.push(compact.length);
      compact += folded;
    }
    return { folded: fold(name), compact: compact, starts: starts };
  }
  function parts(name, query, at, part, failed) {
    if (at === query.length) return true;
    for (var p = part; p < name.starts.length; p++) {
      var key = at + ":" + p;
      if (failed[key]) continue;
      var start = name.starts[p], length = 0;
      while (at + length < query.length && name.compact[start + length] === query[at + length]) length++;
      for (var taken = length; taken >= 1; taken--) {
        if (at + taken === query.length) return true;
        var next = p + 1;
        while (next < name.starts.length && name.starts[next] < start + taken) next++;
        if (parts(name, query, at + taken, next, failed)) return true;
      }
      failed[key] = true;
    }
    return false;
  }
  function letters(query, text) {
    var at = 0;
    for (var i = 0; i < text.length && at < query.length; i++) if (text[i] === query[at]) at++;
    return at === query.length;
  }
  function rank(name, query, compact) {
    if (!letters(compact, name.compact)) return -1;
    if (name.folded === query) return 0;
    if (name.folded.indexOf(query) === 0) return 1;
    if (compact.length <= 64 && parts(name, compact, 0, 0, {})) return 2;
    if (name.folded.indexOf(query) >= 0) return 3;
    return 4;
  }
  var prepared = null;
  function search(text) {
    var query = fold(text).trim(), compact = query.replace(/[^\p{L}\p{N}]/gu, "");
    if (!compact) return [];
    if (!prepared) prepared = rows.map(function (row) { return prepare(row[0]); });
    var hits = [];
    for (var i = 0; i < rows.length; i++) {
      var r = rank(prepared[i], query, compact);
      if (r >= 0) hits.push([r, i]);
    }
    hits.sort(function (a, b) { return a[0] - b[0] || a[1] - b[1]; });
    return hits.slice(0, 100);
  }
  var input = document.getElementById("search"), list = document.getElementById("results");
  function show(text) {
    while (list.firstChild) list.removeChild(list.firstChild);
    search(text).forEach(function (hit) {
      var row = rows[hit[1]], item = document.createElement("li"), link = document.createElement("a");
      link.href = row[4];
      link.textContent = row[0];
      item.appendChild(link);
      [row[1], row[2] + " › " + row[3], why[hit[0]]].forEach(function (text, n) {
        var span = document.createElement("span");
        span.className = ["kind", "where", "why"][n];
        span.textContent = " " + text;
        item.appendChild(span);
      });
      list.appendChild(item);
    });
  }
  input.addEventListener("input", function () {
    show(input.value);
    history.replaceState(null, "", input.value ? "#search=" + encodeURIComponent(input.value) : location.pathname);
  });
  var hash = location.hash;
  if (hash.indexOf("#search=") === 0) {
    try { input.value = decodeURIComponent(hash.slice(8)); } catch (error) { input.value = hash.slice(8); }
    show(input.value);
  }
})();
)JS";

const char* const kStyle = R"CSS(body { font-family: sans-serif; margin: 0; color: #222; }
header { position: sticky; top: 0; background: #f4f4f8; padding: .5em 1em; border-bottom: 1px solid #ccd; }
header input { margin-left: 1em; width: 24em; }
#results { margin: .3em 0 0; max-height: 40vh; overflow: auto; }
#results:empty { display: none; }
#results .kind, #results .why { color: #777; font-size: 90%; }
main { padding: 0 1em 2em; }
table { border-collapse: collapse; margin: .5em 0 1em; }
td, th { border: 1px solid #dde; padding: .2em .5em; text-align: left; vertical-align: top; }
:target { background: #fff3b0; }
)CSS";

std::vector<std::pair<std::string, std::string>> Exporter::Files() const {
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back(std::string("index") + _syntax.Extension(), indexPage());
  for (const std::string& dictionary : _dictionaries) files.emplace_back(_pages.at(dictionary), dictionaryPage(dictionary));
  if (dynamic_cast<const HtmlSyntax*>(&_syntax) != nullptr) {
    files.emplace_back("search-data.js", searchData());
    files.emplace_back("search.js", kSearchScript);
    files.emplace_back("reference.css", kStyle);
  }
  return files;
}

// Writes one file directly inside `folder`; a link found in its place is removed first, so
// that writing never follows it out of the folder.
std::string writeFile(const fs::path& folder, const std::string& name, const std::string& text) {
  const fs::path path = folder / name;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (fs::is_symlink(status)) fs::remove(path, error);
  else if (fs::exists(status) && !fs::is_regular_file(status)) return path.string() + ": is not a file";
  if (!VYNIsWithin(folder, path)) return path.string() + ": would lie outside the folder";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) return path.string() + ": cannot be written";
  return "";
}

}  // namespace

std::string VYNLQReferenceExport(const VYNLQReferenceIndex& index, const fs::path& folder, VYNLQReferenceFormat format,
                                 bool force) {
  std::error_code error;
  if (folder.empty()) return "no output folder given";
  const fs::file_status status = fs::status(folder, error);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) return folder.string() + ": is not a folder";
    if (!force && !fs::is_empty(folder, error)) return folder.string() + ": is not empty (--force writes into it)";
    if (error) return folder.string() + ": " + error.message();
  } else if (!fs::create_directories(folder, error)) {
    return folder.string() + ": cannot be made: " + error.message();
  }
  const HtmlSyntax html;
  const MarkdownSyntax markdown;
  const Exporter exporter(index, format == VYNLQReferenceFormat::Html ? static_cast<const Syntax&>(html) : markdown);
  for (const auto& [name, text] : exporter.Files())
    if (std::string failure = writeFile(folder, name, text); !failure.empty()) return failure;
  return "";
}
