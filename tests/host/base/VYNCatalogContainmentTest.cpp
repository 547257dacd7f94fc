// Catalog roots hold their catalogs: links that lead out of a root are never followed, an
// invalid catalog is reported and passed over, relative roots do not follow the working
// folder, and every entry point takes the whole name.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "VYNMsgCatalog.h"
#include "VYNTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Kind = VYNCatalogRoots::Kind;

// Every test starts and ends with the start-up roots and the default warning handler, and
// collects the warnings it causes.
class CatalogContainmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VYNCatalogRoots::Reset();
    // The handler captures this fixture, so TearDown has to replace it before the fixture is
    // destroyed.
    VYNCatalogRoots::SetWarningHandler([this](const std::string& line) { warnings.push_back(line); });
    root = temp.Path() / "root";
    outside = temp.Path() / "outside";
    // Both kinds get the same layout. The files outside are valid catalogs, so a link that was
    // followed would show up as "secret" and not as some other failure. The root is not registered
    // here: each test arranges its files first and then calls Prepend.
    for (const char* folder : {"msg", "rsc"}) {
      fs::create_directories(root / folder);
      fs::create_directories(outside / folder);
      Write(outside / folder / "Secret.json", R"({"k": "secret"})");
    }
  }
  void TearDown() override {
    VYNCatalogRoots::SetWarningHandler(nullptr);
    VYNCatalogRoots::Reset();
  }

  static void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  // Keeps three results apart: no catalog found, a catalog without the key "k", and the value of
  // that key.
  static std::string Text(Kind kind, const std::string& name) {
    const auto texts = VYNCatalogRoots::Find(kind, name);
    if (texts == nullptr) return "<none>";
    const auto found = texts->find("k");
    return found == texts->end() ? "<no k>" : found->second;
  }

  vyntest::TempDir temp;
  fs::path root;
  fs::path outside;
  // In order of arrival. Tests compare the whole list, so the order of their lookups is part of
  // what they expect.
  std::vector<std::string> warnings;
};

TEST_F(CatalogContainmentTest, LinksThatLeaveTheRootAreNeverFollowed) {
  struct Case {
    const char* name;
    // FOLDER stands for msg or rsc and is filled in below, so one row serves both kinds.
    fs::path target;  // what root/msg/NAME.json and root/rsc/NAME.json link to
    std::string text;
  };
  // A relative target counts from the folder of the link: from root/msg, two steps up reach the
  // temporary folder, and from there outside/msg.
  const std::vector<Case> cases = {
      {"Absolute", outside / "FOLDER" / "Secret.json", "<none>"},
      {"Relative", fs::path("..") / ".." / "outside" / "FOLDER" / "Secret.json", "<none>"},
      {"Dangling", outside / "FOLDER" / "Missing.json", "<none>"},  // nothing to read, nothing to say
      {"Inside", "Real.json", "real"},  // a link within the root is a catalog like any
      {"Loop", "Loop.json", "<none>"},
  };
  for (const char* folder : {"msg", "rsc"}) {
    Write(root / folder / "Real.json", R"({"k": "real"})");
    for (const Case& c : cases) {
      std::string target = c.target.string();
      // 6 is the length of FOLDER. Targets without that marker, such as Real.json, stay as they
      // are.
      if (const auto at = target.find("FOLDER"); at != std::string::npos) target.replace(at, 6, folder);
      // Creating a link does not require its target to exist, which makes the dangling link and
      // the one that points to itself possible.
      fs::create_symlink(target, root / folder / (std::string(c.name) + ".json"));
    }
  }
  VYNCatalogRoots::Prepend(root);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(Kind::Message, c.name), c.text);
    EXPECT_EQ(Text(Kind::Resource, c.name), c.text);
  }
  // Follows the lookups above: case by case, message before resource. Three cases warn once for
  // each kind, which gives six lines; the dangling link and the link inside the root give none.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          (root / "msg" / "Absolute.json").string() + ": (root): leads outside its catalog root",
                          (root / "rsc" / "Absolute.json").string() + ": (root): leads outside its catalog root",
                          (root / "msg" / "Relative.json").string() + ": (root): leads outside its catalog root",
                          (root / "rsc" / "Relative.json").string() + ": (root): leads outside its catalog root",
                          (root / "msg" / "Loop.json").string() + ": (root): is a link loop",
                          (root / "rsc" / "Loop.json").string() + ": (root): is a link loop",
                      }));
}

TEST_F(CatalogContainmentTest, ACatalogFolderThatIsALinkElsewhereIsNotRead) {
  // The real folder has to go first, because a link cannot be created over an existing entry.
  fs::remove_all(root / "msg");
  fs::create_directory_symlink(outside / "msg", root / "msg");
  fs::create_directory_symlink(outside, root / "rsc" / "away");  // a folder link below rsc
  // The text of this link has no ".." and looks as if it stayed below rsc. Only resolving "away"
  // shows that it ends at outside/rsc/Secret.json, so a check of the link text alone would miss
  // it.
  fs::create_symlink("away/rsc/Secret.json", root / "rsc" / "Secret.json");
  VYNCatalogRoots::Prepend(root);
  EXPECT_EQ(Text(Kind::Message, "Secret"), "<none>");
  EXPECT_EQ(Text(Kind::Resource, "Secret"), "<none>");
  // One warning for each of the two lookups.
  EXPECT_EQ(warnings.size(), 2u);

  // A root that is itself a link is resolved first: what lies within its target is inside.
  fs::create_directory_symlink(outside, temp.Path() / "linked-root");
  // The same name was refused a moment ago, so this also shows that a newly prepended root counts
  // for later lookups.
  VYNCatalogRoots::Prepend(temp.Path() / "linked-root");
  EXPECT_EQ(Text(Kind::Message, "Secret"), "secret");
}

TEST_F(CatalogContainmentTest, AnInvalidCatalogIsReportedAndDoesNotHideAValidOneInALaterRoot) {
  const fs::path later = temp.Path() / "later";
  // One file for each way to be invalid: text that does not parse, JSON that is not an object, and
  // an object with a value that is not a string.
  const std::vector<std::pair<std::string, std::string>> broken = {
      {"NotJson", "{not json"}, {"Array", "[1]"}, {"NumberValue", R"({"k": 1})"}};
  for (const auto& [name, text] : broken) {
    Write(root / "msg" / (name + ".json"), text);
    Write(later / "msg" / (name + ".json"), R"({"k": "valid"})");
  }
  // Prepend puts a root in front, so the one added last is searched first. Swapping these two
  // calls would put the valid files ahead of the broken ones and the test would no longer show
  // that a search goes on.
  VYNCatalogRoots::Prepend(later);
  VYNCatalogRoots::Prepend(root);
  for (const auto& [name, text] : broken) EXPECT_EQ(Text(Kind::Message, name), "valid") << name;
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          (root / "msg" / "NotJson.json").string() + ": (root): invalid JSON, passed over",
                          (root / "msg" / "Array.json").string() + ": (root): must be an object, passed over",
                          (root / "msg" / "NumberValue.json").string() +
                              ": (root): the value of \"k\" must be a string, passed over",
                      }));
}

TEST_F(CatalogContainmentTest, WarningLinesStayOneLine) {
  // The hex escape ends at "[", which is no hex digit, so the name holds a line feed and one
  // escape character followed by plain text.
  const std::string name = "line\nfeed\x1B[2J";
  // An array is not a valid catalog, so looking it up causes a warning.
  Write(root / "msg" / "fine.json", "[]");
  fs::create_symlink(outside / "msg" / "Secret.json", root / "msg" / "Evil.json");
  VYNCatalogRoots::Prepend(root);
  EXPECT_EQ(Text(Kind::Message, "fine"), "<none>");
  // The root's own name is escaped where it is shown.
  const fs::path odd = temp.Path() / name;
  Write(odd / "msg" / "Odd.json", "[]");
  VYNCatalogRoots::Prepend(odd);
  EXPECT_EQ(Text(Kind::Message, "Odd"), "<none>");
  ASSERT_EQ(warnings.size(), 2u);
  // The line feed and the escape character of the folder name are expected as the visible pairs \n
  // and \e.
  EXPECT_EQ(warnings[1], (temp.Path() / "line\\nfeed\\e[2J" / "msg" / "Odd.json").string() +
                             ": (root): must be an object, passed over");
  for (const std::string& line : warnings) EXPECT_EQ(line.find_first_of("\n\r\x1B"), std::string::npos) << line;
}

TEST_F(CatalogContainmentTest, RelativeRootsAreTakenFromTheFolderTheProcessStartedIn) {
  const char* saved = std::getenv("VYN_CATALOG_PATH");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  const fs::path started = fs::current_path();
  // A catalog under the folder the process moves to: a lookup that followed the working folder
  // would find it.
  Write(temp.Path() / "relative-root" / "msg" / "Moved.json", R"({"k": "followed the working folder"})");
  setenv("VYN_CATALOG_PATH", "relative-root", 1);
  fs::current_path(temp.Path());
  // Reset comes after the move on purpose: if it resolved the relative root against the current
  // folder, it would arrive at the one that holds Moved.json.
  VYNCatalogRoots::Reset();
  const std::vector<fs::path> roots = VYNCatalogRoots::Roots();
  const std::string found = Text(Kind::Message, "Moved");
  // The folder and the variable are restored before the first check, because a failing ASSERT
  // leaves the test at once and later tests would inherit both.
  fs::current_path(started);
  if (previous)
    setenv("VYN_CATALOG_PATH", previous->c_str(), 1);
  else
    unsetenv("VYN_CATALOG_PATH");
  // Guards front(), which must not be called on an empty vector.
  ASSERT_FALSE(roots.empty());
  // Holds as long as no earlier test leaves the process in another working folder.
  EXPECT_EQ(roots.front(), started / "relative-root");
  EXPECT_EQ(found, "<none>");
}

// Each lookup entry point, given a name that the whole-name check refuses; the root holds
// catalogs under the names that a cut at the NUL, or a walk through the separators, reaches.
TEST_F(CatalogContainmentTest, EveryEntryPointRefusesNamesThatCouldNameAnotherCatalog) {
  for (const char* folder : {"msg", "rsc"}) {
    Write(root / folder / "Real.json", R"({"k": "real"})");
    // Sits beside the msg and rsc folders, not in them; the second pass writes the same text
    // again.
    Write(root / "Real.json", R"({"k": "real"})");
  }
  VYNCatalogRoots::Prepend(root);
  // The names with a NUL are built with an explicit length, because a string made from the bare
  // literal would stop at the NUL. "Real\0.json" has 4 + 1 + 5 = 10 characters.
  const std::vector<std::pair<const char*, std::string>> names = {
      {"NUL", std::string("Real\0.json", 10)},
      {"NUL at the end", std::string("Real\0", 5)},
      {"NUL first", std::string("\0Real", 5)},
      {"separator", "../msg/Real"},
      {"backslash", "..\\Real"},
      {"dot dot", ".."},
      {"up and back", "../rsc/Real"},
      {"colon", "Real:x"},
      {"line feed", "Real\n"},
      {"escape", "Real\x1B"},
      {"delete", "Real\x7F"},
      {"very long", std::string(VYNCatalogRoots::kMaxNameLength + 1, 'R')},
      {"far too long", std::string(100000, 'R')},
  };
  using Lookup = int (*)(const std::string&);
  const std::vector<std::pair<const char*, Lookup>> lookups = {
      {"message catalog", [](const std::string& name) { return VYNMsgCatalog().LoadMsgCatalog(name); }},
      {"resource catalog", [](const std::string& name) { return VYNRscCatalog().LoadRscCatalog(name); }},
      {"resource text", [](const std::string& name) {
         // Only the return value is checked; the text is needed for the call.
         VYNUnicodeString text;
         return VYNRscCatalog::BuildResource(name, "k", text);
       }},
      {"message find", [](const std::string& name) { return VYNCatalogRoots::Find(Kind::Message, name) ? 1 : 0; }},
      {"resource find", [](const std::string& name) { return VYNCatalogRoots::Find(Kind::Resource, name) ? 1 : 0; }},
  };
  for (const auto& [lookupName, lookup] : lookups) {
    // Without this success, the zeros below could come from a wrong layout as well as from a
    // refusal.
    EXPECT_EQ(lookup("Real"), 1) << lookupName;  // the layout is right
    // Five entry points with thirteen names each, 65 refusals in all.
    for (const auto& [label, name] : names) EXPECT_EQ(lookup(name), 0) << lookupName << ": " << label;
  }
  // The longest permitted name is accepted; the table above tries one character more.
  EXPECT_TRUE(VYNCatalogRoots::IsValidName(std::string(VYNCatalogRoots::kMaxNameLength, 'R')));
  // Refusing a name is silent, unlike passing over an invalid catalog.
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
