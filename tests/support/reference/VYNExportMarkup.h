#ifndef VYNExportMarkup_H
#define VYNExportMarkup_H

// Reading the export's pages back as a browser or a Markdown renderer would: Markdown rendered
// by GitHub's CommonMark library (tables, autolinks and strikethrough on, raw HTML let through
// so that any would show), and every tag and attribute of HTML checked against those that the
// export makes itself. Header only: the tests and the fuzz target share it.

#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

extern "C" void cmark_gfm_core_extensions_ensure_registered(void);

namespace vyntest {

/// `markdown` rendered to HTML.
inline std::string RenderMarkdown(std::string_view markdown) {
  static const bool registered = (cmark_gfm_core_extensions_ensure_registered(), true);
  (void)registered;
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_UNSAFE);
  for (const char* name : {"table", "autolink", "strikethrough"})
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
      cmark_parser_attach_syntax_extension(parser, extension);
  cmark_parser_feed(parser, markdown.data(), markdown.size());
  cmark_node* document = cmark_parser_finish(parser);
  char* html = cmark_render_html(document, CMARK_OPT_UNSAFE, cmark_parser_get_syntax_extensions(parser));
  std::string out = html;
  cmark_get_default_mem_allocator()->free(html);
  cmark_node_free(document);
  cmark_parser_free(parser);
  return out;
}

/// Each tag or attribute of `html` that the export does not make, as a line ("" when none).
/// `fromMarkdown`: the HTML that a Markdown page renders to; otherwise a page of the HTML
/// export. Texts are escaped there, so every "<" must begin one of the export's own tags.
inline std::vector<std::string> ForeignMarkup(std::string_view html, bool fromMarkdown) {
  static const std::set<std::string> pageTags = {"html", "head", "meta", "title", "link", "body", "header", "a",
                                                 "input", "p", "ol", "div", "nav", "br", "ul", "main", "h1", "h2",
                                                 "h3", "h4", "table", "tr", "th", "td", "code", "li", "span", "script"};
  static const std::set<std::string> renderedTags = {"p", "h1", "h2", "h3", "h4", "ul", "li", "table", "thead",
                                                     "tbody", "tr", "th", "td", "code", "a", "span"};
  static const std::set<std::string> chrome = {"lang", "charset", "name", "content", "rel", "type", "placeholder",
                                               "autocomplete", "aria-label", "role", "aria-controls",
                                               "aria-expanded", "hidden"};
  static const std::regex id("[a-z0-9-]+");
  static const std::regex pageHref("[a-z0-9-]+\\.(html|css)(#[a-z0-9-]+)?");
  static const std::regex markdownHref("[a-z0-9-]+\\.md(#[a-z0-9-]+)?");
  static const std::regex script("(search|navigation|search-data)\\.js");
  static const std::regex cssClass("d[0-9]+|muted|tree|layout");
  const std::set<std::string>& tags = fromMarkdown ? renderedTags : pageTags;
  std::vector<std::string> foreign;
  const auto isNameChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  };
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    const std::string_view rest = html.substr(at);
    if (!fromMarkdown && rest.starts_with("<!DOCTYPE html>")) continue;
    std::size_t i = 1;
    const bool closing = i < rest.size() && rest[i] == '/';
    if (closing) ++i;
    std::size_t start = i;
    while (i < rest.size() && isNameChar(rest[i])) ++i;
    const std::string tag(rest.substr(start, i - start));
    if (tag.empty() || !tags.count(tag)) {
      foreign.push_back("tag: " + std::string(rest.substr(0, 40)));
      continue;
    }
    // Attributes, each name="value".
    while (i < rest.size() && rest[i] != '>') {
      if (rest[i] == ' ' || rest[i] == '\n') {
        ++i;
        continue;
      }
      start = i;
      while (i < rest.size() && isNameChar(rest[i])) ++i;
      const std::string name(rest.substr(start, i - start));
      std::string value;
      if (i < rest.size() && rest[i] == '=') {
        if (i + 1 >= rest.size() || rest[i + 1] != '"') {
          foreign.push_back("unquoted attribute: " + std::string(rest.substr(0, 60)));
          break;
        }
        const std::size_t end = rest.find('"', i + 2);
        if (end == std::string_view::npos) break;
        value = std::string(rest.substr(i + 2, end - i - 2));
        i = end + 1;
      } else if (name.empty()) {
        foreign.push_back("bad tag: " + std::string(rest.substr(0, 60)));
        break;
      }
      bool allowed = false;
      if (name == "id") allowed = std::regex_match(value, id);
      else if (name == "href" && tag == "a") allowed = std::regex_match(value, fromMarkdown ? markdownHref : pageHref);
      else if (fromMarkdown) allowed = false;
      else if (name == "href") allowed = tag == "link" && value == "reference.css";
      else if (name == "src") allowed = tag == "script" && std::regex_match(value, script);
      else if (name == "class") allowed = std::regex_match(value, cssClass);
      else if (name == "data-page") allowed = std::regex_match(value, pageHref);
      else allowed = chrome.count(name) > 0;
      if (!allowed) foreign.push_back("attribute of <" + tag + ">: " + name + "=\"" + value + "\"");
    }
    // The id-only anchors of a Markdown page are raw HTML of the export: never more.
    if (fromMarkdown && tag == "a" && !closing && rest.substr(0, i).find("id=") != std::string_view::npos &&
        rest.substr(0, i).find("href=") != std::string_view::npos)
      foreign.push_back("anchor with a link: " + std::string(rest.substr(0, i)));
  }
  return foreign;
}

/// The text that `html` shows: tags dropped, the entities that the export and the renderer
/// write decoded, every run of white space one space.
inline std::string VisibleText(std::string_view html) {
  std::string text;
  bool inTag = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (inTag) {
      inTag = c != '>';
      if (!inTag) text += ' ';
      continue;
    }
    if (c == '<') {
      inTag = true;
      continue;
    }
    if (c == '&') {
      bool decoded = false;
      for (const auto& [entity, character] : {std::pair{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'},
                                              {"&#39;", '\''}, {"&#32;", ' '}, {"&#9;", ' '}}) {
        if (html.substr(i).starts_with(entity)) {
          text += character;
          i += std::string_view(entity).size() - 1;
          decoded = true;
          break;
        }
      }
      if (decoded) continue;
    }
    text += c;
  }
  std::string collapsed;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (blank && (collapsed.empty() || collapsed.back() == ' ')) continue;
    collapsed += blank ? ' ' : c;
  }
  return collapsed;
}

}  // namespace vyntest

#endif
