// The static reference: links that resolve inside the folder, escaped texts, a folder that is
// refused or written into without leaving it, and the page's search run by a real browser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "VYNLQReferenceExport.h"
#include "VYNLQReferenceTestBase.h"

namespace {

namespace fs = std::filesystem;
using vyntest::ReferenceTest;

using vyntest::ReadFile;

std::vector<std::string> Captures(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern); match != std::sregex_iterator(); ++match)
    found.push_back((*match)[1].str());
  return found;
}

// Every link of every page names a file of the folder and, after "#", an anchor of that file.
void ExpectLinksResolve(const fs::path& folder, const std::string& extension) {
  const std::regex link = extension == ".html" ? std::regex(R"(href="([^"]*)\")") : std::regex(R"(\]\(([^)]*)\))");
  const std::regex anchor = std::regex(R"(id="([^"]*)\")");
  std::map<std::string, std::set<std::string>> anchors;
  std::map<std::string, std::string> pages;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    pages[name] = ReadFile(entry.path());
    for (const std::string& id : Captures(pages[name], anchor)) EXPECT_TRUE(anchors[name].insert(id).second) << name << "#" << id;
  }
  ASSERT_TRUE(pages.count("index" + extension));
  std::size_t links = 0;
  for (const auto& [name, text] : pages) {
    if (!name.ends_with(extension)) continue;
    for (const std::string& href : Captures(text, link)) {
      ++links;
      const std::size_t hash = href.find('#');
      const std::string file = href.substr(0, hash);
      EXPECT_EQ(file.find('/'), std::string::npos) << name << ": " << href;
      EXPECT_TRUE(pages.count(file)) << name << ": " << href;
      if (hash != std::string::npos) {
        EXPECT_TRUE(anchors[file].count(href.substr(hash + 1))) << name << ": " << href;
      }
    }
  }
  EXPECT_GT(links, pages.size());
}

TEST_F(ReferenceTest, ExportedLinksResolveInBothFormats) {
  for (const auto& [format, extension] : {std::pair{VYNLQReferenceFormat::Html, ".html"}, std::pair{VYNLQReferenceFormat::Markdown, ".md"}}) {
    const vyntest::TempDir out;
    ASSERT_EQ(VYNLQReferenceExport(Index(), out.Path() / "ref", format, false), "");
    ExpectLinksResolve(out.Path() / "ref", extension);
  }
}

// The bundled sample knowledge base.
class SampleExportTest : public ReferenceTest {
 protected:
  void WriteKnowledgeBase(const vyntest::TempDir& folder) override {
    fs::copy(vyntest::SourceDir() / "kb", folder.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
};

TEST_F(SampleExportTest, ExportedLinksResolve) {
  const vyntest::TempDir out;
  ASSERT_EQ(VYNLQReferenceExport(Index(), out.Path(), VYNLQReferenceFormat::Html, false), "");
  ExpectLinksResolve(out.Path(), ".html");
  // Every dictionary of the browser has its page, the empty ones too.
  for (const char* page : {"index.html", "materiaux.html", "tolerances.html", "standard-parts.html", "units.html"})
    EXPECT_TRUE(fs::exists(out.Path() / page)) << page;
}

TEST_F(ReferenceTest, ExportShowsChainsUsesUnitsAndEmptyDictionaries) {
  const vyntest::TempDir out;
  ASSERT_EQ(VYNLQReferenceExport(Index(), out.Path(), VYNLQReferenceFormat::Html, false), "");
  const std::string mech = ReadFile(out.Path() / "mecanique.html");
  EXPECT_NE(mech.find(R"(Base chain: <a href="mecanique.html#fillet">Fillet</a> › <a href="mecanique.html#solid">Solid</a>)"),
            std::string::npos);
  EXPECT_NE(mech.find(R"(<td><a href="mat.html#material">Material</a></td>)"), std::string::npos);
  EXPECT_NE(mech.find(R"(Direct subtypes: <a href="mecanique.html#fillet">Fillet</a>)"), std::string::npos);
  EXPECT_NE(mech.find("<code>Solid-&gt;Volume(): Real</code>"), std::string::npos);
  const std::string units = ReadFile(out.Path() / "units.html");
  EXPECT_NE(units.find(R"(<h3 id="length">LENGTH</h3>)"), std::string::npos);
  EXPECT_NE(units.find(R"(<tr id="length--mm">)"), std::string::npos);
  // The dictionary of the looping types has entries of its own; a cycle only ends a chain.
  EXPECT_TRUE(fs::exists(out.Path() / "boucles.html"));
}

// Names, display names and comments holding markup characters.
class EscapingTest : public ReferenceTest {
 protected:
  void WriteKnowledgeBase(const vyntest::TempDir& folder) override {
    folder.Write("knowledge.json", R"({"format": 1, "packages": [{"name": "Esc", "types": [
      {"name": "Tag<&\"'>", "super": "Feature", "attributes": [{"name": "A<b>", "type": "Tag<&\"'>"}]},
      {"name": "Search", "super": "Feature"}, {"name": "search", "super": "Feature"}]}]})");
    folder.Write("msg/Esc.json", R"({"PackageName": "Fonts & <Tags> \"q\""})");
    folder.Write("msg/VYNPackageEsc.json", R"({"Tag<&\"'>.Comment": "<script>alert('&')</script>"})");
  }
};

TEST_F(EscapingTest, EveryTextComesOutEscaped) {
  const vyntest::TempDir out;
  ASSERT_EQ(VYNLQReferenceExport(Index(), out.Path() / "html", VYNLQReferenceFormat::Html, false), "");
  ASSERT_EQ(VYNLQReferenceExport(Index(), out.Path() / "md", VYNLQReferenceFormat::Markdown, false), "");
  const std::string page = ReadFile(out.Path() / "html" / "fonts-tags-q.html");
  EXPECT_NE(page.find("<h3 id=\"tag\">Tag&lt;&amp;&quot;&#39;&gt;</h3>"), std::string::npos);
  EXPECT_NE(page.find("<title>Fonts &amp; &lt;Tags&gt; &quot;q&quot;</title>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(&#39;&amp;&#39;)&lt;/script&gt;"), std::string::npos);
  // Entries never take the ids of the page's search field and results, nor each other's.
  EXPECT_NE(page.find(R"(<h3 id="search-2">Search</h3>)"), std::string::npos);
  EXPECT_NE(page.find(R"(<h3 id="search-3">search</h3>)"), std::string::npos);
  ExpectLinksResolve(out.Path() / "html", ".html");
  for (const char* raw : {"Tag<&", "<script>alert", "A<b>", "<Tags>"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out.Path()))
      if (entry.is_regular_file()) {
        EXPECT_EQ(ReadFile(entry.path()).find(raw), std::string::npos) << entry.path() << ": " << raw;
      }
  }
  EXPECT_EQ(ReadFile(out.Path() / "html" / "search-data.js").find_first_of("<>&"), std::string::npos);
  const std::string markdown = ReadFile(out.Path() / "md" / "fonts-tags-q.md");
  EXPECT_NE(markdown.find("Tag&lt;&amp;\"'&gt;"), std::string::npos);
}

TEST_F(ReferenceTest, ExportRefusesAFolderThatIsNotEmptyAndNeverLeavesIt) {
  const vyntest::TempDir out;
  const fs::path target = out.Path() / "outside.txt";
  std::ofstream(target) << "kept";
  const fs::path folder = out.Path() / "ref";
  fs::create_directories(folder);
  fs::create_symlink(target, folder / "index.html");
  EXPECT_NE(VYNLQReferenceExport(Index(), folder, VYNLQReferenceFormat::Html, false).find("is not empty"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / "mecanique.html"));
  EXPECT_EQ(VYNLQReferenceExport(Index(), folder, VYNLQReferenceFormat::Html, true), "");
  EXPECT_EQ(ReadFile(target), "kept");
  EXPECT_FALSE(fs::is_symlink(folder / "index.html"));
  EXPECT_NE(ReadFile(folder / "index.html").find("Dictionaries"), std::string::npos);
  EXPECT_NE(VYNLQReferenceExport(Index(), target, VYNLQReferenceFormat::Html, true).find("is not a folder"), std::string::npos);
  EXPECT_EQ(ReadFile(target), "kept");
  EXPECT_NE(VYNLQReferenceExport(Index(), "", VYNLQReferenceFormat::Html, true), "");
}

// The page after its scripts ran, as headless Chromium prints it; "" when Chromium is missing.
std::string DumpDom(const fs::path& page, const std::string& fragment) {
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) return "";
  const vyntest::TempDir profile;
  std::string command = "timeout 120 chromium --headless --disable-gpu --no-first-run --user-data-dir='" +
                        profile.Path().string() + "'";
  if (geteuid() == 0) command += " --no-sandbox";  // Chromium refuses to run as root inside its sandbox
  command += " --dump-dom 'file://" + page.string() + "#" + fragment + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TEST_F(ReferenceTest, ThePageSearchFindsEntriesInARealBrowser) {
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
  const vyntest::TempDir out;
  ASSERT_EQ(VYNLQReferenceExport(Index(), out.Path(), VYNLQReferenceFormat::Html, false), "");
  struct Case {
    const char* fragment;
    const char* found;
  };
  const Case cases[] = {
      {"search=FiCo", R"(<a href="mecanique.html#fixconstraint">FixConstraint</a><span class="kind"> type</span>)"},
      {"search=epaisseur", R"(<a href="mecanique.html#shape--epaisseur">Épaisseur</a>)"},
      {"search=%C3%89PAIS", R"(<span class="why"> name prefix</span>)"},
      {"search=vol", R"(<a href="mecanique.html#solid--volume">Volume</a><span class="kind"> method</span>)"},
  };
  for (const Case& c : cases) {
    const std::string dom = DumpDom(out.Path() / "index.html", c.fragment);
    const std::size_t results = dom.find("<ol id=\"results\">");
    ASSERT_NE(results, std::string::npos) << c.fragment << ": " << dom.substr(0, 300);
    EXPECT_NE(dom.find(c.found, results), std::string::npos) << c.fragment << ": " << dom.substr(results, 600);
  }
  const std::string none = DumpDom(out.Path() / "index.html", "search=...");
  EXPECT_NE(none.find("<ol id=\"results\"></ol>"), std::string::npos);
}

}  // namespace
