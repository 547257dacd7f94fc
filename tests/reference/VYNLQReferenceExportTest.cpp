// The static reference: links that resolve inside the folder, pages that stay linear in the
// knowledge base, texts that stay text in both formats (read back by a real Markdown renderer),
// a folder written without following a link or leaving a cut file, and the page's search run
// by a real browser, ranking as the index does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "VYNExportMarkup.h"
#include "VYNLQFolderWriter.h"
#include "VYNLQReferenceExport.h"
#include "VYNLQReferenceTestBase.h"

namespace {

namespace fs = std::filesystem;
using vyntest::ReadFile;
using vyntest::ReferenceTest;

// Returns the first capture group of each match, in the order of the text. A pattern passed here
// needs at least one group, and both arguments must outlive the loop because the iterators refer
// to them.
std::vector<std::string> Captures(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern); match != std::sregex_iterator(); ++match)
    found.push_back((*match)[1].str());
  return found;
}

using Files = std::map<std::string, std::string>;

// Keys are bare file names, the same form a link inside the export uses, so a link target can be
// looked up directly. Subfolders are not descended into.
Files ReadFolder(const fs::path& folder) {
  Files files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadFile(entry.path());
  return files;
}

// Every link of every page names a file of the export and, after "#", an anchor of that file;
// every page has one heading of the first level.
void ExpectLinksResolve(const Files& pages, const std::string& extension) {
  // The backslash before the last quote stops the raw string from ending at the group's closing
  // parenthesis; to the regex it is just a quote. A Markdown link is recognised by its "](target)"
  // part, so an image's target would be checked as well.
  const std::regex link = extension == ".html" ? std::regex(R"(href="([^"]*)\")") : std::regex(R"(\]\(([^)]*)\))");
  // One pattern serves both formats: Markdown pages carry their anchors as HTML id attributes too.
  const std::regex anchor = std::regex(R"(id="([^"]*)\")");
  std::map<std::string, std::set<std::string>> anchors;
  // Anchors of all files are gathered before a link is checked, since a page may link to one that
  // comes later in the map. A second insert of the same id in one file fails the expectation, so
  // ids must be unique per file.
  for (const auto& [name, text] : pages)
    for (const std::string& id : Captures(text, anchor)) EXPECT_TRUE(anchors[name].insert(id).second) << name << "#" << id;
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_TRUE(pages.count("index" + extension));
  ASSERT_TRUE(pages.count("types" + extension));
  std::size_t links = 0;
  for (const auto& [name, text] : pages) {
    if (!name.ends_with(extension)) continue;
    // "# " must stand at the start of the text or right after a line break, so "## Name" is not
    // counted as a heading of the first level.
    const std::regex heading = extension == ".html" ? std::regex("<h1>") : std::regex("(^|\n)# ");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), heading), std::sregex_iterator()), 1) << name;
    for (const std::string& href : Captures(text, link)) {
      ++links;
      // Without "#", find gives npos and substr keeps the whole href. For "units.html#length" the
      // file is "units.html" and the anchor "length". A bare "#length" would give an empty file
      // name and fail below, so links within a page must name their page too.
      const std::size_t hash = href.find('#');
      const std::string file = href.substr(0, hash);
      EXPECT_EQ(file.find('/'), std::string::npos) << name << ": " << href;
      EXPECT_TRUE(pages.count(file)) << name << ": " << href;
      if (hash != std::string::npos) {
        EXPECT_TRUE(anchors[file].count(href.substr(hash + 1))) << name << ": " << href;
      }
    }
  }
  // Guards against a link pattern that matches nothing, in which case the loop above would pass
  // without checking anything.
  EXPECT_GT(links, pages.size());
}

TEST_F(ReferenceTest, ExportedLinksResolveInBothFormatsWholeOrSplit) {
  struct Case {
    VYNLQReferenceFormat format;
    const char* extension;
    std::size_t pageItems;
  };
  // A bound of 2000 items leaves each dictionary on one page; bounds of 2 and 3 force the sample
  // to split, which the last block of the loop checks.
  for (const Case& c : {Case{VYNLQReferenceFormat::Html, ".html", 2000}, Case{VYNLQReferenceFormat::Markdown, ".md", 2000},
                        Case{VYNLQReferenceFormat::Html, ".html", 2}, Case{VYNLQReferenceFormat::Markdown, ".md", 3}}) {
    SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.pageItems));
    const vyntest::TempDir out;
    VYNLQReferenceExportOptions options;
    options.format = c.format;
    options.pageItems = c.pageItems;
    std::size_t calls = 0, last = 0;
    // Progress must come once per file, with done counting 1, 2, 3 and so on without gaps. The
    // last total is compared with the number of files found on disk.
    options.progress = [&](std::size_t done, std::size_t total) {
      ++calls;
      EXPECT_EQ(done, calls);
      last = total;
    };
    const VYNLQReferenceExportReport report = VYNLQReferenceExport(Index(), out.Path() / "ref", options);
    // An empty failure text means success; the exports below follow the same convention.
    ASSERT_EQ(report.failure, "");
    const Files files = ReadFolder(out.Path() / "ref");
    ExpectLinksResolve(files, c.extension);
    EXPECT_EQ(report.files, files.size());
    EXPECT_EQ(calls, files.size());
    EXPECT_EQ(last, files.size());
    std::uintmax_t bytes = 0;
    std::size_t pages = 0;
    // The reported bytes cover the scripts and the style sheet as well, while pages counts only
    // files with the format's extension; the bool adds 0 or 1.
    for (const auto& [name, text] : files) {
      bytes += text.size();
      pages += name.ends_with(c.extension);
    }
    EXPECT_EQ(report.bytes, bytes);
    EXPECT_EQ(report.pages, pages);
    // Split: the dictionary's page lists its pages, which hold every entry between them.
    if (c.pageItems < 10) {
      // The file name is the dictionary's name folded to plain lower case, Mécanique becoming
      // mecanique, and further pages add "--2", "--3". A missing page makes at() throw, which also
      // fails the test.
      const std::string mech = files.at(std::string("mecanique") + c.extension);
      EXPECT_NE(mech.find(std::string("mecanique--2") + c.extension), std::string::npos);
      EXPECT_TRUE(files.count(std::string("mecanique--3") + c.extension));
      EXPECT_TRUE(files.count(std::string("types--2") + c.extension));
    }
  }
}

// The bundled sample knowledge base.
class SampleExportTest : public ReferenceTest {
 protected:
  // With overwrite_existing, a file already in the folder is replaced; without it fs::copy would
  // report an error for that file.
  void WriteKnowledgeBase(const vyntest::TempDir& folder) override {
    fs::copy(vyntest::SourceDir() / "kb", folder.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
};

TEST_F(SampleExportTest, ExportedLinksResolveAndEveryPageIsTheExportsOwnMarkup) {
  const vyntest::TempDir out;
  // The last argument is force. The temporary folder exists but is empty, so the export accepts it
  // without force.
  ASSERT_EQ(VYNLQReferenceExport(Index(), out.Path(), VYNLQReferenceFormat::Html, false), "");
  const Files files = ReadFolder(out.Path());
  ExpectLinksResolve(files, ".html");
  // Every dictionary of the browser has its page, the empty ones too.
  for (const char* page : {"index.html", "materiaux.html", "tolerances.html", "standard-parts.html", "units.html"})
    EXPECT_TRUE(files.count(page)) << page;
  // ForeignMarkup lists the markup that the export did not make itself; its second argument says
  // whether the HTML came from Markdown. Comparing with an empty vector makes a failure print the
  // offending pieces.
  for (const auto& [name, text] : files) {
    if (!name.ends_with(".html")) continue;
    EXPECT_EQ(vyntest::ForeignMarkup(text, false), std::vector<std::string>()) << name;
    EXPECT_NE(text.find(R"(<meta name="viewport" content="width=device-width, initial-scale=1">)"), std::string::npos);
  }
  EXPECT_NE(files.at("reference.css").find("@media (prefers-color-scheme: dark)"), std::string::npos);
}

TEST_F(ReferenceTest, ExportShowsChainsInheritedMembersUsesUnitsAndEmptyDictionaries) {
  const vyntest::TempDir out;
  ASSERT_EQ(VYNLQReferenceExport(Index(), out.Path(), VYNLQReferenceFormat::Html, false), "");
  const std::string mech = ReadFile(out.Path() / "mecanique.html");
  EXPECT_NE(mech.find(R"(Base chain: <a href="mecanique.html#fillet">Fillet</a> › <a href="mecanique.html#solid">Solid</a>)"),
            std::string::npos);
  // Inherited members: a link to each base's section with how many it gives, never copies.
  EXPECT_NE(mech.find(R"(Inherited members: <a href="mecanique.html#fillet">Fillet</a> (1), )"
                      R"(<a href="mecanique.html#solid">Solid</a> (2), <a href="mecanique.html#shape">Shape</a> (2))"),
            std::string::npos);
  // A member's row id is its type's anchor, "--" and the member's own anchor, as in "length--mm"
  // below. No row starting with "edgefillet--" therefore means that nothing inherited was copied
  // into that section.
  EXPECT_EQ(mech.find(R"(<tr id="edgefillet--)"), std::string::npos);
  EXPECT_NE(mech.find(R"(<td><a href="mat.html#material">Material</a></td>)"), std::string::npos);
  // Direct subtypes on the page; the rest in the tree.
  EXPECT_NE(mech.find(R"(Direct subtypes: <a href="mecanique.html#solid">Solid</a>)"), std::string::npos);
  // Entries of the type tree have numbered anchors, "t" and a number, so only the start of the
  // link is fixed here.
  EXPECT_NE(mech.find(R"(<a href="types.html#t)"), std::string::npos);
  // The three are Solid, Fillet and EdgeFillet, all below Shape, although only Solid derives from
  // it directly.
  EXPECT_NE(mech.find(">All 3 subtypes in the type tree</a>"), std::string::npos);
  EXPECT_NE(mech.find("<code>Solid-&gt;Volume(): Real</code>"), std::string::npos);
  const std::string units = ReadFile(out.Path() / "units.html");
  EXPECT_NE(units.find(R"(<h3 id="length">LENGTH</h3>)"), std::string::npos);
  EXPECT_NE(units.find(R"(<tr id="length--mm">)"), std::string::npos);
  // The tree: every type once, under its base.
  const std::string tree = ReadFile(out.Path() / "types.html");
  for (const char* type : {">Shape</a>", ">Solid</a>", ">Fillet</a>", ">EdgeFillet</a>", ">Ring</a>"}) {
    // The search text includes the end of the link, so "Fillet" is not found inside "EdgeFillet"
    // and each type is counted by its own link. The second search starts one character on and must
    // find nothing.
    const std::size_t first = tree.find(type);
    EXPECT_NE(first, std::string::npos) << type;
    EXPECT_EQ(tree.find(type, first + 1), std::string::npos) << type;
  }
  EXPECT_LT(tree.find(">Shape</a>"), tree.find(">Solid</a>"));
  EXPECT_LT(tree.find(">Solid</a>"), tree.find(">EdgeFillet</a>"));
  // Reads the depth from the class "d" plus number on the type's line. It gives -1 when the type
  // is absent, so the check that shape is at least 0 has to come first for the differences below
  // to mean anything.
  const auto depthOf = [&](const std::string& type) {
    std::smatch match;
    const std::regex line("class=\"d([0-9]+)\"><a href=\"mecanique.html#" + type + "\">");
    return std::regex_search(tree, match, line) ? std::stoi(match[1]) : -1;
  };
  EXPECT_GE(depthOf("shape"), 0);
  EXPECT_EQ(depthOf("solid"), depthOf("shape") + 1);
  // Three steps down the chain: Shape, Solid, Fillet, EdgeFillet.
  EXPECT_EQ(depthOf("edgefillet"), depthOf("shape") + 3);
  // The dictionary of the looping types has entries of its own; a cycle only ends a chain.
  EXPECT_TRUE(fs::exists(out.Path() / "boucles.html"));
}

// Types whose bases loop are in the tree once each, marked, with those below them.
TEST(ReferenceExport, TheTypeTreeHoldsTypesOnACycleOnce) {
  std::vector<VYNLQReferenceItem> items;
  // A and B are each other's base, C hangs below that loop, and D is its own base. Only the first
  // element spells out std::pair; the element type is deduced from it and the others convert to
  // it.
  for (const auto& [name, base] : {std::pair{"A", "B"}, {"B", "A"}, {"C", "A"}, {"D", "D"}}) {
    VYNLQReferenceItem type;
    type.dictionary = "Loops";
    // The kind keeps its default value, which is a type.
    type.entry = type.name = name;
    type.baseType = base;
    items.push_back(type);
  }
  const std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::FromItems(std::move(items));
  VYNLQReferenceExportOptions options;
  std::string tree;
  // Rendering hands out name and text pairs without touching the disk, so this test needs no
  // folder.
  for (const auto& [name, text] : VYNLQReferenceRender(*index, options))
    if (name == "types.html") tree = text;
  for (const char* type : {">A</a>", ">B</a>", ">C</a>", ">D</a>"}) {
    const std::size_t first = tree.find(type);
    EXPECT_NE(first, std::string::npos) << type;
    EXPECT_EQ(tree.find(type, first + 1), std::string::npos) << type;
  }
  // The loop is cut at A, which becomes a root at depth 0. The two below it are B, whose base is
  // A, and C. B's own claim to be A's base is not followed again.
  EXPECT_NE(tree.find(R"(<li id="t1" class="d0"><a href="loops.html#a">A</a> (Loops) · 2 below · its bases form a cycle</li>)"),
            std::string::npos)
      << tree;
}

// One chain of `count` types, each with an attribute, as the index holds them.
std::unique_ptr<VYNLQReferenceIndex> ChainIndex(int count) {
  std::vector<VYNLQReferenceItem> items;
  for (int i = 0; i < count; ++i) {
    VYNLQReferenceItem type;
    type.dictionary = type.dictionaryInternal = "Big";
    type.entry = type.name = "T" + std::to_string(i);
    // T0 has no base and each later type derives from the one before it, so the last type has
    // count - 1 bases.
    type.baseType = i == 0 ? "" : "T" + std::to_string(i - 1);
    // The attribute is copied while the type is still intact, taking over its dictionary and
    // entry; the type is moved away only at the end of the loop body. The base is cleared because
    // an attribute has none.
    VYNLQReferenceItem attribute = type;
    attribute.kind = VYNLQReferenceKind::Attribute;
    attribute.attribute = attribute.name = "a";
    // Spreads the attribute types over the whole chain, so links cross pages: with 500 types, T100
    // refers to 700 % 500, T200. As 7 shares no factor with 500 or 2000, each type is referred to
    // exactly once.
    attribute.typeName = "T" + std::to_string((i * 7) % count);
    attribute.baseType.clear();
    items.push_back(std::move(type));
    items.push_back(std::move(attribute));
  }
  return VYNLQReferenceIndex::FromItems(std::move(items));
}

// A long chain costs the same per type however long it is: no page repeats the chain or the
// subtypes, and no page is larger than its bound of items allows.
TEST(ReferenceExport, AChainExportsInLinearSizeAndBoundedPages) {
  struct Measure {
    double bytesPerType = 0;
    std::size_t largestPage = 0;
  };
  // Filled in the order of the loops: 500 types as HTML and Markdown, then 2000 types as HTML and
  // Markdown. The comparison at the end relies on this order when it pairs index format with index
  // 2 + format.
  std::vector<Measure> measures;
  for (const int count : {500, 2000}) {
    for (const VYNLQReferenceFormat format : {VYNLQReferenceFormat::Html, VYNLQReferenceFormat::Markdown}) {
      const std::unique_ptr<VYNLQReferenceIndex> index = ChainIndex(count);
      VYNLQReferenceExportOptions options;
      options.format = format;
      options.pageItems = 200;
      Measure measure;
      std::size_t bytes = 0;
      for (const auto& [name, text] : VYNLQReferenceRender(*index, options)) {
        // The search files are not pages and have no bound of items, so they stay out of both
        // measures.
        if (name == "search.js" || name == "search-data.js") continue;
        bytes += text.size();
        measure.largestPage = std::max(measure.largestPage, text.size());
        // Five bases at most, by name, on a type's section, and a link to the tree.
        const std::string link = format == VYNLQReferenceFormat::Html ? "<a href" : "](";
        // A page holds many sections, so each "Base chain: " on it is examined, up to the end of
        // its line.
        for (std::size_t at = text.find("Base chain: "); at != std::string::npos; at = text.find("Base chain: ", at + 1)) {
          const std::string line = text.substr(at, text.find('\n', at) - at);
          std::size_t links = 0;
          for (std::size_t l = line.find(link); l != std::string::npos; l = line.find(link, l + 1)) ++links;
          // Five bases and the link to the tree make six.
          EXPECT_LE(links, 6u) << name;
        }
      }
      measure.bytesPerType = static_cast<double>(bytes) / count;
      measures.push_back(measure);
    }
  }
  for (std::size_t format = 0; format < 2; ++format) {
    const Measure& small = measures[format];
    const Measure& large = measures[2 + format];
    // If each section listed its whole chain, the average would grow from about 250 bases at 500
    // types to about 1000 at 2000, four times as much per type. The 15 percent leaves room for
    // longer names and numbers.
    EXPECT_LT(large.bytesPerType, small.bytesPerType * 1.15) << format;
    EXPECT_LT(large.largestPage, small.largestPage * 1.3) << format;
    // An absolute bound next to the relative one: 200 items at 700 bytes each, 140000 bytes a
    // page.
    EXPECT_LT(large.largestPage, 200u * 700u) << format;
  }
}

// Texts holding what HTML or Markdown would read, in every field of the index.
const std::vector<std::string>& HostileTexts() {
  // Each text aims at something a reader of HTML or Markdown might act on: links, images, bare
  // addresses, code fences, tables, headings, entities, comments and trailing backslashes. One is
  // plain non-ASCII text. A text added here enters both the index and the check that it is shown.
  static const std::vector<std::string> texts = {
      "[x](javascript:alert(1))", "![](https://evil.example/i.png)", "a\r\r<img src=x onerror=alert(1)>",
      "<img src=\"/local/file\">", "https://evil.example/path", "www.evil.example", "mail@evil.example",
      "`code` | pipe | ``` fence ``", "<script>alert('&')</script>", "*em* _em_ ~~del~~ **b**",
      "# heading\n- list\n> quote\n1. one", "    indented code", "&lt;b&gt; &amp; &#60;", "\\[x\\](y) \\",
      "[ref]: https://evil.example", "<https://evil.example>", "x\n\n| a | b |\n|---|---|\n| c | d |",
      "``", "` `", "Tag<&\"'>", "Ünïcödé — ok", "$x$ ^y^ {z}", "<!-- c -->", "line\\\nbreak"};
  return texts;
}

std::unique_ptr<VYNLQReferenceIndex> HostileIndex() {
  std::vector<VYNLQReferenceItem> items;
  const std::vector<std::string>& texts = HostileTexts();
  // The neighbours fill the other fields, so over the whole loop each text serves as a name, a
  // description, an attribute, a signature and a base.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    const std::string other = texts[(i + 1) % texts.size()];
    VYNLQReferenceItem type;
    // Every third type puts its text in the dictionary's name, which also feeds titles, headings
    // and file names; the others share "Dictionary 1" and "Dictionary 2".
    type.dictionary = i % 3 == 0 ? text : "Dictionary " + std::to_string(i % 3);
    type.dictionaryInternal = other;
    type.entry = type.name = text;
    type.description = other;
    // The base is the name of the type two places on, wrapping at the end, so following the bases
    // leads back to the start. The hostile names thus also pass through the output for cycles.
    type.baseType = texts[(i + 2) % texts.size()];
    // The other items start as copies of the type and keep its dictionary, description and base
    // unless they are set again.
    VYNLQReferenceItem attribute = type;
    attribute.kind = VYNLQReferenceKind::Attribute;
    attribute.attribute = attribute.name = other;
    attribute.typeName = text;
    attribute.featureTypeReference = true;
    VYNLQReferenceItem method = type;
    method.kind = VYNLQReferenceKind::Method;
    method.attribute = other + "()";
    method.signature = text;
    method.pastable = other;
    VYNLQReferenceItem function = type;
    function.kind = VYNLQReferenceKind::Function;
    // The suffixes " fn" and " const" keep these entries apart from the type of the same text in
    // the same dictionary.
    function.entry = function.name = text + " fn";
    function.signature = other;
    VYNLQReferenceItem constant = type;
    constant.kind = VYNLQReferenceKind::Constant;
    constant.entry = constant.name = text + " const";
    for (VYNLQReferenceItem* item : {&type, &attribute, &method, &function, &constant}) items.push_back(*item);
  }
  return VYNLQReferenceIndex::FromItems(std::move(items));
}

// Brings a text to the form in which it can be compared with visible text: each run of blanks
// becomes one space and both ends are trimmed. "x\n\n| a" becomes "x | a", and "    indented code"
// loses its indent.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    // Drops a blank at the start or after another blank; a single trailing one can still remain
    // and is removed after the loop.
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Rendered by a real Markdown renderer (and each HTML page read as a browser would), no link,
// image or markup comes out that the export did not make, and every text shows as itself.
TEST(ReferenceExport, HostileTextsStayTextInBothFormats) {
  const std::unique_ptr<VYNLQReferenceIndex> index = HostileIndex();
  for (const VYNLQReferenceFormat format : {VYNLQReferenceFormat::Html, VYNLQReferenceFormat::Markdown}) {
    VYNLQReferenceExportOptions options;
    options.format = format;
    // Collected anew for each format, so a text shown in HTML cannot hide its absence from
    // Markdown.
    std::string shown;
    for (const auto& [name, text] : VYNLQReferenceRender(*index, options)) {
      if (name.ends_with(".js") || name.ends_with(".css")) {
        // The data script: no "<", ">" or "&" that the page could misread, and ASCII only.
        if (name == "search-data.js") {
          EXPECT_EQ(text.find_first_of("<>&"), std::string::npos);
        }
        continue;
      }
      const bool markdown = format == VYNLQReferenceFormat::Markdown;
      const std::string html = markdown ? vyntest::RenderMarkdown(text) : text;
      EXPECT_EQ(vyntest::ForeignMarkup(html, markdown), std::vector<std::string>()) << name;
      // The line break keeps pages apart: the texts searched for are on one line, so none can
      // match across the end of one page and the start of the next.
      shown += vyntest::VisibleText(html) + "\n";
    }
    for (const std::string& text : HostileTexts()) {
      EXPECT_NE(shown.find(OneLine(text)), std::string::npos) << (format == VYNLQReferenceFormat::Html ? "html: " : "md: ")
                                                              << text;
    }
  }
}

TEST(ReferenceExport, MarkdownCodeSpansOutlastTheirTextAndCellsKeepTheirBars) {
  struct Case {
    const char* text;
    bool inTable;
    const char* code;
  };
  // The fence must be longer than the longest run of backticks inside: "``x```" holds a run of
  // three and gets four. A space is added at both ends when the text begins or ends with a
  // backtick or a space, because a renderer strips one from each side. In a table the bar is
  // escaped, since cells are split before code spans are read. Each line break character becomes a
  // space, and an empty text gives no span at all.
  const Case cases[] = {
      {"a", false, "`a`"},
      {"a`b", false, "``a`b``"},
      {"``x```", true, "```` ``x``` ````"},
      {"`", false, "`` ` ``"},
      {" a ", false, "`  a  `"},
      {"a|b", true, "`a\\|b`"},
      {"a|b", false, "`a|b`"},
      {"a\r\nb", false, "`a  b`"},
      {"", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(VYNLQReferenceMarkdownCode(c.text, c.inTable), c.code) << c.text;
  // A leading space becomes an entity, as a renderer would drop it or read it as indentation. The
  // "@" is handled in two ways: within a word it is wrapped in a span, which breaks up a mail
  // address, and after a blank a backslash is enough.
  EXPECT_EQ(VYNLQReferenceMarkdownText(" [a](b) *c* <d> e.f:g@h|i\r\n @j"),
            "&#32;\\[a\\]\\(b\\) \\*c\\* &lt;d&gt; e\\.f\\:g<span>@</span>h\\|i   \\@j");
}

// Names, display names and comments holding markup characters.
class EscapingTest : public ReferenceTest {
 protected:
  void WriteKnowledgeBase(const vyntest::TempDir& folder) override {
    // Within the raw string, \" is JSON's own escape, so the type's name really contains a double
    // quote. Search and search differ only in case and so compete for the same anchor.
    folder.Write("knowledge.json", R"({"format": 1, "packages": [{"name": "Esc", "types": [
      {"name": "Tag<&\"'>", "super": "Feature", "attributes": [{"name": "A<b>", "type": "Tag<&\"'>"}]},
      {"name": "Search", "super": "Feature"}, {"name": "search", "super": "Feature"}]}]})");
    // Replaces the name Esc by a display name with markup in it, from which titles, headings and
    // the file name are made.
    folder.Write("msg/Esc.json", R"({"PackageName": "Fonts & <Tags> \"q\""})");
    folder.Write("msg/VYNPackageEsc.json", R"({"Tag<&\"'>.Comment": "<script>alert('&')</script>"})");
  }
};

TEST_F(EscapingTest, EveryTextComesOutEscaped) {
  const vyntest::TempDir out;
  // Both formats go below one root, so the search for raw text further down covers them in a
  // single walk.
  ASSERT_EQ(VYNLQReferenceExport(Index(), out.Path() / "html", VYNLQReferenceFormat::Html, false), "");
  ASSERT_EQ(VYNLQReferenceExport(Index(), out.Path() / "md", VYNLQReferenceFormat::Markdown, false), "");
  // Characters that are neither letters nor digits are left out of the file name and the words are
  // joined by "-".
  const std::string page = ReadFile(out.Path() / "html" / "fonts-tags-q.html");
  EXPECT_NE(page.find("<h3 id=\"tag\">Tag&lt;&amp;&quot;&#39;&gt;</h3>"), std::string::npos);
  EXPECT_NE(page.find("<title>Fonts &amp; &lt;Tags&gt; &quot;q&quot; — Knowledge reference</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>Fonts &amp; &lt;Tags&gt; &quot;q&quot;</h1>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(&#39;&amp;&#39;)&lt;/script&gt;"), std::string::npos);
  // Entries never take the ids of the page's own elements, nor each other's.
  EXPECT_NE(page.find(R"(<h3 id="search-2">Search</h3>)"), std::string::npos);
  // Anchors are lower case, and the page's own search field already has the id "search". The two
  // types therefore get "search-2" and "search-3" in turn.
  EXPECT_NE(page.find(R"(<h3 id="search-3">search</h3>)"), std::string::npos);
  ExpectLinksResolve(ReadFolder(out.Path() / "html"), ".html");
  // Sought in each file of both exports, scripts included, not just in the pages where the names
  // belong.
  for (const char* raw : {"Tag<&", "<script>alert", "A<b>", "<Tags>"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out.Path()))
      if (entry.is_regular_file()) {
        EXPECT_EQ(ReadFile(entry.path()).find(raw), std::string::npos) << entry.path() << ": " << raw;
      }
  }
  EXPECT_EQ(ReadFile(out.Path() / "html" / "search-data.js").find_first_of("<>&"), std::string::npos);
  const std::string markdown = ReadFile(out.Path() / "md" / "fonts-tags-q.md");
  // Quotes stay as they are in Markdown, where the name stands in running text; the HTML page
  // above escapes them as well.
  EXPECT_NE(markdown.find("Tag&lt;&amp;\"'&gt;"), std::string::npos);
}

TEST_F(ReferenceTest, ExportRefusesAFolderThatIsNotEmptyAndNeverLeavesIt) {
  const vyntest::TempDir out;
  const fs::path target = out.Path() / "outside.txt";
  std::ofstream(target) << "kept";
  const fs::path folder = out.Path() / "ref";
  fs::create_directories(folder);
  // The link has the name of a page the export will write. Opening that name for writing would
  // follow the link and overwrite outside.txt.
  fs::create_symlink(target, folder / "index.html");
  EXPECT_NE(VYNLQReferenceExport(Index(), folder, VYNLQReferenceFormat::Html, false).find("is not empty"), std::string::npos);
  // The refusal comes before the first page is written, so the folder is left as it was.
  EXPECT_FALSE(fs::exists(folder / "mecanique.html"));
  EXPECT_EQ(VYNLQReferenceExport(Index(), folder, VYNLQReferenceFormat::Html, true), "");
  EXPECT_EQ(ReadFile(target), "kept");
  // With force the link itself is replaced by a regular file, and what it pointed to keeps its
  // content.
  EXPECT_FALSE(fs::is_symlink(folder / "index.html"));
  EXPECT_NE(ReadFile(folder / "index.html").find("Dictionaries"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / VYNLQReferenceIncompleteMarker));
  // Force permits a folder that has content, not a target that is a file.
  EXPECT_NE(VYNLQReferenceExport(Index(), target, VYNLQReferenceFormat::Html, true).find("is not a folder"), std::string::npos);
  EXPECT_EQ(ReadFile(target), "kept");
  // A folder where a page should go is reported, and nothing is written through it.
  fs::remove(folder / "types.html");
  // A folder cannot be replaced by a page, even with force, so the export must name it and leave
  // it in place.
  fs::create_directory(folder / "types.html");
  EXPECT_NE(VYNLQReferenceExport(Index(), folder, VYNLQReferenceFormat::Html, true).find("types.html: is not a file"),
            std::string::npos);
  EXPECT_TRUE(fs::is_directory(folder / "types.html"));
  EXPECT_NE(VYNLQReferenceExport(Index(), "", VYNLQReferenceFormat::Html, true), "");
}

// A second thread keeps putting a link to a file outside in place of the first page while the
// export runs, round after round: the file outside is never written.
TEST_F(ReferenceTest, ARacingLinkInPlaceOfAPageIsNeverFollowed) {
  const vyntest::TempDir out;
  const fs::path target = out.Path() / "outside.txt";
  std::ofstream(target) << "kept";
  const fs::path folder = out.Path() / "ref";
  fs::create_directories(folder);
  // Both values are shared between the two threads, so they are atomic: running ends the loop,
  // links counts the links really placed.
  std::atomic<bool> running{true};
  std::atomic<long> links{0};
  std::thread attacker([&] {
    const std::string link = (folder / "index.html").string();
    while (running) {
      ::unlink(link.c_str());
      // This fails when the export has put its page back since the unlink, and such a try is not
      // counted.
      if (::symlink(target.c_str(), link.c_str()) == 0) ++links;
    }
  });
  for (int round = 0; round < 40; ++round) {
    const std::string failure = VYNLQReferenceExport(Index(), folder, VYNLQReferenceFormat::Html, true);
    // EXPECT rather than ASSERT matters here: returning from the test with the thread still
    // joinable would end the whole program in the thread's destructor.
    EXPECT_EQ(failure, "") << round;
  }
  running = false;
  attacker.join();
  // Shows that the race took place: without a single link in place the next check would prove
  // nothing.
  EXPECT_GT(links.load(), 0);
  EXPECT_EQ(ReadFile(target), "kept");
}

// Killed in the middle, an export leaves whole files and its marker; the next one names it,
// refuses the folder without --force, and with it writes the folder again and clears both the
// marker and the temporary files.
TEST_F(ReferenceTest, AnExportKilledMidwayIsRecognisedByTheNext) {
  const vyntest::TempDir out;
  const fs::path folder = out.Path() / "ref";
  // The export runs in a child process, since SIGKILL ends a process with no chance to clean up.
  // The child inherits the index already built by the fixture.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    VYNLQReferenceExportOptions options;
    options.pageItems = 2;
    // Raised from the progress call after the fourth file, so exactly four files are complete at
    // that point. The count of pages below also relies on pages being written before the scripts
    // and the style sheet.
    options.progress = [](std::size_t done, std::size_t) {
      if (done == 4) ::raise(SIGKILL);
    };
    // Reached to its end only if the signal never came. The child then leaves through _exit,
    // without running the parent's fixtures or test report, and the WIFSIGNALED check fails.
    VYNLQReferenceExport(Index(), folder, options);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(fs::exists(folder / VYNLQReferenceIncompleteMarker));
  std::size_t pages = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".html")) continue;
    ++pages;
    // The closing tag at the very end shows that a page is whole: a file gets its final name only
    // once it is complete.
    EXPECT_TRUE(ReadFile(entry.path()).ends_with("</html>\n")) << name;
  }
  EXPECT_EQ(pages, 4u);
  // A temporary file that a writer killed in the middle of a file leaves behind.
  std::string failure;
  const std::unique_ptr<VYNLQFolderWriter> writer = VYNLQFolderWriter::Open(folder, false, failure);
  ASSERT_NE(writer, nullptr) << failure;
  std::unique_ptr<VYNLQFolderWriter::File> cut = writer->Create("cut.html", failure);
  // The file is dropped after a partial write and never finished, so cut.html must not appear
  // under its own name.
  cut->Write("<!DOCTYPE");
  // Ending normally, this process leaves no temporary file behind, so one is put there by hand
  // under the name pattern the writer uses. The next forced export has to remove it.
  const fs::path leftover = folder / ".vynlq-tmp-0-0";
  std::ofstream(leftover) << "<!DOCTYPE";
  cut.reset();
  EXPECT_FALSE(fs::exists(folder / "cut.html"));

  // The marker changes the refusal: the message speaks of an unfinished export instead of a folder
  // that is not empty.
  EXPECT_NE(VYNLQReferenceExport(Index(), folder, VYNLQReferenceFormat::Html, false)
                .find("holds an export that did not finish (--force writes it again)"),
            std::string::npos);
  VYNLQReferenceExportOptions options;
  options.force = true;
  const VYNLQReferenceExportReport report = VYNLQReferenceExport(Index(), folder, options);
  EXPECT_EQ(report.failure, "");
  // The note is given once, by the run that found the marker. The last export of this test finds a
  // finished folder and has nothing to note.
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_NE(report.notes[0].find("an earlier export did not finish; it is written again"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / VYNLQReferenceIncompleteMarker));
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(VYNLQReferenceExport(Index(), folder, options).notes.empty());
}

bool HasChromium() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

// Runs the browser once and returns what it printed, or an empty string if it could not be
// started. Each call has a fresh profile, so no state passes between runs. The path and the
// fragment stand in single quotes in a shell command and must not contain one.
std::string DumpDomOnce(const fs::path& page, const std::string& fragment) {
  const vyntest::TempDir profile;
  std::string command = "timeout 120 chromium --headless --disable-gpu --no-first-run --user-data-dir='" +
                        profile.Path().string() + "'";
  if (geteuid() == 0) command += " --no-sandbox";  // Chromium refuses to run as root inside its sandbox
  // The virtual time budget, in milliseconds, lets the page's timers run before the DOM is
  // printed; the test of the keyboard depends on that.
  command += " --virtual-time-budget=10000 --dump-dom 'file://" + page.string() +
             (fragment.empty() ? "" : "#" + fragment) + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // Reads until fread returns 0. The exit status is not used, as the caller judges a run by
    // whether the output holds a whole page.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The page after its scripts ran, as headless Chromium prints it; "" when Chromium is missing.
// A browser that dies or times out before it prints a whole page (it happens on a machine short
// of memory or processors) is started again, twice at most: a page it did print is never retried.
std::string DumpDom(const fs::path& page, const std::string& fragment) {
  if (!HasChromium()) return "";
  std::string out;
  // The output starts empty, so the first run always takes place; three runs are the limit.
  for (int attempt = 0; attempt < 3 && out.find("</html>") == std::string::npos; ++attempt) {
    out = DumpDomOnce(page, fragment);
  }
  return out;
}

TEST_F(ReferenceTest, ThePageSearchFindsEntriesInARealBrowser) {
  if (!HasChromium()) GTEST_SKIP() << "chromium is not installed";
  const vyntest::TempDir out;
  ASSERT_EQ(VYNLQReferenceExport(Index(), out.Path(), VYNLQReferenceFormat::Html, false), "");
  struct Case {
    const char* fragment;
    const char* found;
  };
  // The fragment "search=" fills the page's search field on loading. "%C3%89PAIS" is ÉPAIS in
  // percent-encoded UTF-8 and must match Épaisseur as a prefix despite its case.
  const Case cases[] = {
      {"search=FiCo", R"(<a href="mecanique.html#fixconstraint">FixConstraint</a><span class="kind"> type</span>)"},
      {"search=epaisseur", R"(<a href="mecanique.html#shape--epaisseur">Épaisseur</a>)"},
      {"search=%C3%89PAIS", R"(<span class="why"> name prefix</span>)"},
      {"search=vol", R"(<a href="mecanique.html#solid--volume">Volume</a><span class="kind"> method</span>)"},
      {"search=qqqq", R"(<p id="no-results" role="status">No results for qqqq</p>)"},
  };
  for (const Case& c : cases) {
    const std::string dom = DumpDom(out.Path() / "index.html", c.fragment);
    // Searching from the header on keeps the head of the document out of the match. An empty dump,
    // from a browser that failed each time, is caught by the assertion.
    const std::size_t results = dom.find("<header>");
    ASSERT_NE(results, std::string::npos) << c.fragment << ": " << dom.substr(0, 300);
    EXPECT_NE(dom.find(c.found, results), std::string::npos) << c.fragment << ": " << dom.substr(results, 900);
  }
  // A query without a letter or digit counts as no query: the list stays empty and the message
  // stays hidden, unlike "qqqq", which reports that nothing was found.
  const std::string none = DumpDom(out.Path() / "index.html", "search=...");
  EXPECT_NE(none.find(R"(<ol id="results" role="listbox" aria-label="Search results"></ol>)"), std::string::npos);
  EXPECT_NE(none.find(R"(<p id="no-results" role="status" hidden=""></p>)"), std::string::npos);
  // The keyboard: the arrows move through the results, Escape empties the field and the list.
  std::string page = ReadFile(out.Path() / "index.html");
  // The script waits for the first results, then sends five keys and notes after each arrow which
  // result is active. For Escape it notes the field's text followed by the length of the list,
  // which is "0" when both are empty.
  page.insert(page.rfind("</body>"), R"(<script>(function wait() {
  var list = document.getElementById("results"), input = document.getElementById("search");
  if (!list.children.length) { setTimeout(wait, 50); return; }
  var seen = [String(list.children.length)];
  function key(name) {
    input.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
    seen.push(name === "Escape" ? input.value + list.children.length : input.getAttribute("aria-activedescendant"));
  }
  ["ArrowDown", "ArrowDown", "ArrowUp", "ArrowUp", "Escape"].forEach(key);
  var report = document.createElement("pre");
  report.id = "keys";
  report.textContent = seen.join(",");
  document.body.appendChild(report);
})();</script>
)");
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // browser opens it.
  std::ofstream(out.Path() / "keys.html") << page;
  const std::string keys = DumpDom(out.Path() / "keys.html", "search=s");
  const std::size_t report = keys.find("<pre id=\"keys\">");
  ASSERT_NE(report, std::string::npos) << keys.substr(0, 600);
  // 15 is the length of the opening pre tag; atoi reads the number of results and stops at the
  // comma.
  const int count = std::atoi(keys.c_str() + report + 15);
  // With more than two results, the last one differs from both results the arrows visit first, so
  // the wrap is recognisable.
  ASSERT_GT(count, 2);
  // With 5 results the report reads "5,result-0,result-1,result-0,result-4,0": the second ArrowUp
  // wraps from the first result to the last.
  EXPECT_EQ(keys.substr(report + 15, keys.find("</pre>", report) - report - 15),
            std::to_string(count) + ",result-0,result-1,result-0,result-" + std::to_string(count - 1) + ",0")
      << keys.substr(keys.find("<pre id=\"keys\">"), 200);
  // The sidebar lists every dictionary, the page's own marked.
  const std::string mech = DumpDom(out.Path() / "mecanique.html", "");
  EXPECT_NE(mech.find(R"(<a href="mecanique.html" aria-current="page">Mécanique</a>)"), std::string::npos) << mech;
  EXPECT_NE(mech.find(R"(<a href="units.html">Units</a>)"), std::string::npos);
}

// Names and queries where folding, word parts and the limits of the part walk matter: the
// page's script answers every query with the items and the matches of the index, in its order.
TEST(ReferenceExport, ThePageSearchRanksAsTheIndexDoes) {
  if (!HasChromium()) GTEST_SKIP() << "chromium is not installed";
  // The long name consists of 65 parts of one letter each. Of the long queries, one has 65 letters
  // and the other 78, so they fall on both sides of what that name can match.
  const std::vector<std::string> names = {
      "FixConstraint", "Épaisseur", "EPAISSEUR", "XMLParser", "g_cm3", "Straße", "STRASSE", "ΣΊΣΥΦΟΣ", "σίσυφος",
      "İstanbul", "istanbul", "ﬁle", "한국어", "하나", "Ǆemal", "a\u00A0b", "x2Y3z", "café", "CAFE\u0301", "naïve",
      "😀smile", "Ⅻ roman", "٣ digits", "漢字", "Привет", "e\u0301t\u0301e\u0301", "getHTTPResponseCode",
      "a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_p_q_r_s_t_u_v_w_x_y_z_a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_p_q_r_s_t_u_v_w_x_y_z_a_b_c_d_e_f_g_h_i_j_k_l_m",
      "Volume", "volume()", "DressUp", "dressUpFeature", "ǅ", "ßig", "ǰ", "Å", "Ω", "K", "ﬀ", "\xff\xfe bad", "ab\u0000c"};
  std::vector<VYNLQReferenceItem> items;
  for (std::size_t i = 0; i < names.size(); ++i) {
    VYNLQReferenceItem item;
    // Neighbouring names fall into different dictionaries, so the order of the results cannot
    // simply follow this list.
    item.dictionary = item.dictionaryInternal = i % 2 ? "Odd" : "Even";
    item.entry = item.name = names[i];
    items.push_back(item);
  }
  const std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::FromItems(std::move(items));
  const std::vector<std::string> queries = {
      "fico", "FiCo", "fix con", "epais", "ÉPAIS", "xmlp", "xp", "gcm3", "g cm", "strasse", "straß", "σισυφος", "ΣΊΣ",
      "i̇stanbul", "istanbul", "İST", "한", "하", "ㅎ", "ǆ", "\u00A0caf", " cafe ", "\tcafé\n", "ef", "3", "😀", "漢",
      "приВ", "ab", "a b", "getHTTP", "ghrc", "httpres", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklm",
      "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", "volume", "vol()", "du", "duf",
      "...", "", "ss", "SS", "k", "ω", "å", "ff", "file", "xii", "٣", "e", "ete", "bad", "\xff", "c", "Ǆ", "ǅemal"};
  const vyntest::TempDir out;
  ASSERT_EQ(VYNLQReferenceExport(*index, out.Path(), VYNLQReferenceFormat::Html, false), "");
  // Writes ASCII only, and replaces invalid UTF-8 instead of throwing, as nlohmann does by
  // default.
  std::string queryList = nlohmann::json(queries).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  // Keeps a "<" in a query from being read as markup inside the script element; JavaScript turns
  // the escape back into the same character.
  queryList = std::regex_replace(queryList, std::regex("<"), "\\u003c");
  // A bare page with the exported scripts, the data before the code that searches it. It runs all
  // queries in one browser start and prints the answers as JSON; 0 asks for results without a
  // limit.
  std::ofstream(out.Path() / "agree.html")
      << "<!DOCTYPE html><meta charset=\"utf-8\"><script src=\"search-data.js\"></script>"
         "<script src=\"search.js\"></script><pre id=\"out\"></pre><script>document.getElementById(\"out\").textContent = "
         "JSON.stringify(" << queryList << ".map(function (q) { return window.VYNReferenceSearch(q, 0); }));</script>";
  const std::string dom = DumpDom(out.Path() / "agree.html", "");
  const std::size_t start = dom.find("<pre id=\"out\">");
  ASSERT_NE(start, std::string::npos) << dom.substr(0, 500);
  const std::size_t end = dom.find("</pre>", start);
  // 14 is the length of the opening pre tag. The answers consist of numbers only, so the escaping
  // of the printed DOM cannot alter them.
  const nlohmann::json answers = nlohmann::json::parse(dom.substr(start + 14, end - start - 14));
  ASSERT_EQ(answers.size(), queries.size());
  // A query that nlohmann had to repair is not the one the index saw: compare valid ones only.
  for (std::size_t q = 0; q < queries.size(); ++q) {
    // Writes the query as JSON and reads it back: "\xff" returns as the replacement character,
    // differs from the original and is skipped.
    if (nlohmann::json::parse(nlohmann::json(queries[q]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
            .get<std::string>() != queries[q])
      continue;
    std::vector<std::pair<int, int>> expected, found;
    // Weaker matches than a subsequence of the name are left out, as the page does not answer with
    // them. An item is identified by its position in Items(), taken from the pointer, which is the
    // number the page's script returns.
    for (const VYNLQReferenceHit& hit : index->Search(queries[q]))
      if (hit.match <= VYNLQReferenceMatch::NameSubsequence)
        expected.emplace_back(static_cast<int>(hit.match), static_cast<int>(hit.item - index->Items().data()));
    for (const nlohmann::json& hit : answers[q]) found.emplace_back(hit[0].get<int>(), hit[1].get<int>());
    // Comparing the vectors whole checks the order of the hits as well as their kind and number.
    EXPECT_EQ(found, expected) << "query " << q << ": \"" << queries[q] << "\"";
  }
}

}  // namespace
