// Message and resource catalogs: the roots, their search order, the file format and the
// names that must never leave the roots.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "VYNMsgCatalog.h"
#include "VYNTestSupport.h"
#include "VYNUnicodeString.h"

namespace {

namespace fs = std::filesystem;
using Kind = VYNCatalogRoots::Kind;

constexpr const char* kText = "Per\xC3\xA7" "age \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80";  // "Perçage 漢字 😀"

// Every test starts and ends with the start-up roots, so that none sees another's roots.
class HostCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VYNCatalogRoots::Reset();
    root = temp.Path() / "root";
    fs::create_directories(root / "msg");
    fs::create_directories(root / "rsc");
  }
  void TearDown() override { VYNCatalogRoots::Reset(); }

  // Writes a catalog file of that kind below `under`.
  void WriteCatalog(const fs::path& under, Kind kind, const std::string& name, const std::string& json) {
    const fs::path file = under / (kind == Kind::Message ? "msg" : "rsc") / (name + ".json");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << json;
  }

  static std::string Message(const VYNMsgCatalog& catalog, const char* key) {
    return catalog.GetCatalogMsg(key).BuildMessage().ConvertToChar();
  }

  vyntest::TempDir temp;
  fs::path root;
};

TEST_F(HostCatalogTest, MessageCatalogAnswersItsTexts) {
  WriteCatalog(root, Kind::Message, "PartDesign",
               std::string(R"({"PackageName": "Part design", "Hole.Comment": ")") + kText + R"(", "Empty": ""})");
  VYNCatalogRoots::Prepend(root);
  VYNMsgCatalog catalog;
  ASSERT_EQ(catalog.LoadMsgCatalog("PartDesign"), 1);
  EXPECT_EQ(Message(catalog, "PackageName"), "Part design");
  EXPECT_EQ(Message(catalog, "Hole.Comment"), kText);
  EXPECT_EQ(catalog.GetCatalogMsg("Hole.Comment").BuildMessage().GetLengthInChar(), 12);
  EXPECT_EQ(Message(catalog, "Empty"), "");
  // A key that the catalog does not hold answers an empty message.
  EXPECT_TRUE(catalog.GetCatalogMsg("NoSuchKey").BuildMessage().IsEmpty());
  EXPECT_TRUE(catalog.GetCatalogMsg("packagename").BuildMessage().IsEmpty());  // keys are exact
  EXPECT_TRUE(catalog.GetCatalogMsg("").BuildMessage().IsEmpty());
  // The message catalog is not a resource catalog.
  VYNRscCatalog resources;
  EXPECT_EQ(resources.LoadRscCatalog("PartDesign"), 0);
}

TEST_F(HostCatalogTest, ResourceCatalogAnswersItsTexts) {
  WriteCatalog(root, Kind::Resource, "VYNPackage", std::string(R"({"Title": ")") + kText + R"(", "Help": "h1"})");
  VYNCatalogRoots::Prepend(root);
  VYNRscCatalog catalog;
  ASSERT_EQ(catalog.LoadRscCatalog("VYNPackage"), 1);
  VYNUnicodeString text("before");
  EXPECT_EQ(catalog.BuildResource("Title", text), 1);
  EXPECT_EQ(text, kText);
  EXPECT_EQ(catalog.BuildResource("Help", text), 1);
  EXPECT_EQ(text, "h1");
  // A missing key answers 0 and leaves the text alone.
  EXPECT_EQ(catalog.BuildResource("Missing", text), 0);
  EXPECT_EQ(text, "h1");
  // In one call.
  VYNUnicodeString title;
  EXPECT_EQ(VYNRscCatalog::BuildResource("VYNPackage", "Title", title), 1);
  EXPECT_EQ(title, kText);
  EXPECT_EQ(VYNRscCatalog::BuildResource("VYNPackage", "Missing", title), 0);
  EXPECT_EQ(VYNRscCatalog::BuildResource("NoCatalog", "Title", title), 0);
  EXPECT_EQ(VYNRscCatalog::BuildResource(nullptr, "Title", title), 0);
  EXPECT_EQ(title, kText);
  VYNMsgCatalog messages;
  EXPECT_EQ(messages.LoadMsgCatalog("VYNPackage"), 0);
}

// A folder that has stood still is listed once, and a name it lacks is missing without a
// look at the file: a catalog written there afterwards is still found, and so is one beside a
// folder that is a link, or a root without a catalog folder at all.
TEST_F(HostCatalogTest, CatalogsWrittenAfterAMissAreFound) {
  const auto settle = [](const fs::path& folder) {
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  WriteCatalog(root, Kind::Message, "First", R"({"k": "first"})");
  settle(root / "msg");
  const fs::path linked = temp.Path() / "linked";
  fs::create_directories(linked / "real" / "msg");
  fs::create_directory_symlink("real/msg", linked / "msg");
  settle(linked / "real" / "msg");
  const fs::path bare = temp.Path() / "bare";
  fs::create_directories(bare);
  VYNCatalogRoots::Prepend(bare);
  VYNCatalogRoots::Prepend(linked);
  VYNCatalogRoots::Prepend(root);
  EXPECT_EQ(VYNCatalogRoots::Find(Kind::Message, "Second"), nullptr);
  ASSERT_NE(VYNCatalogRoots::Find(Kind::Message, "First"), nullptr);
  WriteCatalog(root, Kind::Message, "Third", R"({"k": "third"})");
  const auto third = VYNCatalogRoots::Find(Kind::Message, "Third");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->at("k"), "third");
  // Settled again after the write: listed anew, since its time of change moved.
  WriteCatalog(root, Kind::Message, "Fourth", R"({"k": "fourth"})");
  settle(root / "msg");
  ASSERT_NE(VYNCatalogRoots::Find(Kind::Message, "Fourth"), nullptr);
  WriteCatalog(linked / "real", Kind::Message, "Linked", R"({"k": "linked"})");
  settle(linked / "real" / "msg");
  ASSERT_NE(VYNCatalogRoots::Find(Kind::Message, "Linked"), nullptr);
  WriteCatalog(bare, Kind::Message, "Bare", R"({"k": "bare"})");
  ASSERT_NE(VYNCatalogRoots::Find(Kind::Message, "Bare"), nullptr);
}

TEST_F(HostCatalogTest, AbsentCatalogAnswersZeroAndEmptyMessages) {
  VYNCatalogRoots::Prepend(root);
  VYNMsgCatalog catalog;
  EXPECT_EQ(catalog.LoadMsgCatalog("Absent"), 0);
  EXPECT_TRUE(catalog.GetCatalogMsg("Anything").BuildMessage().IsEmpty());
  EXPECT_EQ(catalog.LoadMsgCatalog(nullptr), 0);
  EXPECT_EQ(VYNCatalogRoots::Find(Kind::Message, "Absent"), nullptr);
  // A catalog never loaded answers empty messages and no resources.
  EXPECT_TRUE(VYNMsgCatalog().GetCatalogMsg("x").BuildMessage().IsEmpty());
  VYNUnicodeString text("kept");
  EXPECT_EQ(VYNRscCatalog().BuildResource("x", text), 0);
  EXPECT_EQ(text, "kept");
  // Loading an absent catalog into a loaded one leaves it empty.
  WriteCatalog(root, Kind::Message, "Present", R"({"k": "v"})");
  VYNCatalogRoots::Reset();
  VYNCatalogRoots::Prepend(root);
  ASSERT_EQ(catalog.LoadMsgCatalog("Present"), 1);
  EXPECT_EQ(Message(catalog, "k"), "v");
  EXPECT_EQ(catalog.LoadMsgCatalog("Absent"), 0);
  EXPECT_TRUE(catalog.GetCatalogMsg("k").BuildMessage().IsEmpty());
}

TEST_F(HostCatalogTest, FirstRootThatHoldsTheCatalogWins) {
  const fs::path first = temp.Path() / "first";
  const fs::path second = temp.Path() / "second";
  WriteCatalog(first, Kind::Message, "Shared", R"({"who": "first"})");
  WriteCatalog(second, Kind::Message, "Shared", R"({"who": "second"})");
  WriteCatalog(second, Kind::Message, "OnlySecond", R"({"who": "second only"})");
  WriteCatalog(first, Kind::Resource, "Shared", R"({"who": "first rsc"})");

  VYNCatalogRoots::Prepend(second);
  VYNCatalogRoots::Prepend(first);  // first is searched first now
  const std::vector<fs::path> roots = VYNCatalogRoots::Roots();
  ASSERT_GE(roots.size(), 2u);
  EXPECT_EQ(roots[0], first);
  EXPECT_EQ(roots[1], second);

  VYNMsgCatalog catalog;
  ASSERT_EQ(catalog.LoadMsgCatalog("Shared"), 1);
  EXPECT_EQ(Message(catalog, "who"), "first");
  ASSERT_EQ(catalog.LoadMsgCatalog("OnlySecond"), 1);  // a root without it is passed over
  EXPECT_EQ(Message(catalog, "who"), "second only");
  VYNUnicodeString text;
  EXPECT_EQ(VYNRscCatalog::BuildResource("Shared", "who", text), 1);
  EXPECT_EQ(text, "first rsc");

  // Taking the first root out lets the second answer.
  EXPECT_TRUE(VYNCatalogRoots::Remove(first));
  EXPECT_FALSE(VYNCatalogRoots::Remove(first));
  ASSERT_EQ(catalog.LoadMsgCatalog("Shared"), 1);
  EXPECT_EQ(Message(catalog, "who"), "second");
  EXPECT_EQ(VYNRscCatalog::BuildResource("Shared", "who", text), 0);

  // Putting it back first (a root already cached as empty of "Shared" changes the answer).
  VYNCatalogRoots::Prepend(first);
  ASSERT_EQ(catalog.LoadMsgCatalog("Shared"), 1);
  EXPECT_EQ(Message(catalog, "who"), "first");

  // Back to the start-up roots: neither is searched.
  VYNCatalogRoots::Reset();
  for (const fs::path& kept : VYNCatalogRoots::Roots()) {
    EXPECT_NE(kept, first);
    EXPECT_NE(kept, second);
  }
  EXPECT_EQ(catalog.LoadMsgCatalog("Shared"), 0);
  EXPECT_FALSE(VYNCatalogRoots::Remove(second));
}

TEST_F(HostCatalogTest, PrependMakesANewRootWinOverACachedCatalog) {
  const fs::path later = temp.Path() / "later";
  WriteCatalog(root, Kind::Message, "Cat", R"({"k": "old"})");
  WriteCatalog(later, Kind::Message, "Cat", R"({"k": "new"})");
  VYNCatalogRoots::Prepend(root);
  const auto cached = VYNCatalogRoots::Find(Kind::Message, "Cat");
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(VYNCatalogRoots::Find(Kind::Message, "Cat"), cached);  // read once
  VYNCatalogRoots::Prepend(later);
  const auto fresh = VYNCatalogRoots::Find(Kind::Message, "Cat");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->at("k"), "new");
  EXPECT_EQ(cached->at("k"), "old");
}

TEST_F(HostCatalogTest, CatalogKeptAcrossAChangeOfRootsStaysUsable) {
  const fs::path other = temp.Path() / "other";
  WriteCatalog(root, Kind::Message, "Kept", std::string(R"({"k": ")") + kText + R"("})");
  WriteCatalog(other, Kind::Message, "Kept", R"({"k": "other"})");
  WriteCatalog(root, Kind::Resource, "Kept", R"({"r": "resource"})");
  VYNCatalogRoots::Prepend(root);
  VYNMsgCatalog kept;
  ASSERT_EQ(kept.LoadMsgCatalog("Kept"), 1);
  VYNRscCatalog keptResources;
  ASSERT_EQ(keptResources.LoadRscCatalog("Kept"), 1);

  VYNCatalogRoots::Prepend(other);
  EXPECT_EQ(Message(kept, "k"), kText);
  VYNMsgCatalog fresh;
  ASSERT_EQ(fresh.LoadMsgCatalog("Kept"), 1);
  EXPECT_EQ(Message(fresh, "k"), "other");

  // Even with its root gone from the search and from the disk.
  VYNCatalogRoots::Remove(root);
  fs::remove_all(root);
  VYNCatalogRoots::Reset();
  EXPECT_EQ(Message(kept, "k"), kText);
  VYNUnicodeString text;
  EXPECT_EQ(keptResources.BuildResource("r", text), 1);
  EXPECT_EQ(text, "resource");
  EXPECT_EQ(Message(fresh, "k"), "other");
}

TEST_F(HostCatalogTest, MalformedOrNonStringCatalogIsNotFound) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"NotJson", "{not json"},
      {"Truncated", R"({"k": "v")"},
      {"EmptyFile", ""},
      {"Array", R"(["k", "v"])"},
      {"String", R"("text")"},
      {"Number", "42"},
      {"Null", "null"},
      {"NumberValue", R"({"k": "v", "n": 1})"},
      {"NullValue", R"({"k": null})"},
      {"ObjectValue", R"({"k": {"inner": "v"}})"},
      {"ArrayValue", R"({"k": ["v"]})"},
      {"BoolValue", R"({"k": true})"},
      {"BadUtf8", "{\"k\": \"\xFF\"}"},
      {"Trailing", R"({"k": "v"} {"k": "w"})"},
  };
  for (const auto& [name, json] : files) {
    WriteCatalog(root, Kind::Message, name, json);
    WriteCatalog(root, Kind::Resource, name, json);
  }
  fs::create_directories(root / "msg" / "Folder.json");  // not a file
  WriteCatalog(root, Kind::Message, "Fine", R"({})");  // an empty object is a catalog
  VYNCatalogRoots::Prepend(root);
  for (const auto& [name, json] : files) {
    SCOPED_TRACE(name);
    VYNMsgCatalog catalog;
    EXPECT_EQ(catalog.LoadMsgCatalog(name.c_str()), 0);
    EXPECT_TRUE(catalog.GetCatalogMsg("k").BuildMessage().IsEmpty());
    VYNRscCatalog resources;
    EXPECT_EQ(resources.LoadRscCatalog(name.c_str()), 0);
    EXPECT_EQ(VYNCatalogRoots::Find(Kind::Message, name), nullptr);
  }
  VYNMsgCatalog catalog;
  EXPECT_EQ(catalog.LoadMsgCatalog("Folder"), 0);
  EXPECT_EQ(catalog.LoadMsgCatalog("Fine"), 1);
  EXPECT_TRUE(catalog.GetCatalogMsg("k").BuildMessage().IsEmpty());
}

TEST_F(HostCatalogTest, NonAsciiNamesAndKeys) {
  const std::string name = "Per\xC3\xA7" "age\xE6\xBC\xA2";
  WriteCatalog(root, Kind::Message, name, std::string(R"({"cl\u00e9": ")") + kText + R"("})");
  VYNCatalogRoots::Prepend(root);
  EXPECT_TRUE(VYNCatalogRoots::IsValidName(name));
  VYNMsgCatalog catalog;
  ASSERT_EQ(catalog.LoadMsgCatalog(name.c_str()), 1);
  EXPECT_EQ(Message(catalog, "cl\xC3\xA9"), kText);
}

// Each unsafe name, and the place it would resolve to below the root's msg or rsc folder.
struct UnsafeName {
  std::string name;
  std::optional<fs::path> resolvedBelowFolder;  // relative to root/msg; none when it cannot be made
};

TEST_F(HostCatalogTest, UnsafeNamesAreNeverFoundEvenWhenTheFileExists) {
  const fs::path outside = temp.Path();  // the folder that holds the root
  const std::string absoluteName = (outside / "absolute").string();
  const std::vector<UnsafeName> names = {
      {"../x", "../x.json"},                         // root/x.json: outside the catalog folder
      {"../../outside", "../../outside.json"},       // beside the root
      {"../../root/msg/Real", "../../root/msg/Real.json"},  // back in, the long way
      {"a/b", "a/b.json"},
      {"a\\b", "a\\b.json"},                         // a file name with a backslash on POSIX
      {"..\\x", "..\\x.json"},
      {absoluteName, std::nullopt},                  // absolute, into the temporary folder
      {"/etc/passwd", std::nullopt},
      {".", "..json"},
      {"..", "...json"},
      {".hidden", ".hidden.json"},
      {"", ".json"},
      {std::string("Real\0evil", 9), std::nullopt},  // cut at the NUL it would be "Real"
      {std::string("\0", 1), std::nullopt},
      {"line\nbreak", "line\nbreak.json"},
      {"tab\tname", "tab\tname.json"},
      {"bell\a", "bell\a.json"},
      {"esc\x1B[0m", "esc\x1B[0m.json"},
      {"del\x7F", "del\x7F.json"},
      {"\x01", "\x01.json"},
  };
  const std::string json = R"({"k": "leaked"})";
  for (const char* folder : {"msg", "rsc"}) {
    for (const UnsafeName& unsafe : names) {
      if (!unsafe.resolvedBelowFolder) continue;
      const fs::path file = root / folder / *unsafe.resolvedBelowFolder;
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << json;
      ASSERT_TRUE(fs::is_regular_file(root / folder / (unsafe.name + ".json"))) << file;
    }
  }
  std::ofstream(absoluteName + ".json", std::ios::binary) << json;
  ASSERT_TRUE(fs::is_regular_file(root / "msg" / (absoluteName + ".json")));
  // The plain name that a NUL would cut to, so that a NUL-cutting lookup would find it.
  WriteCatalog(root, Kind::Message, "Real", json);
  WriteCatalog(root, Kind::Resource, "Real", json);
  std::ofstream(root / "msg" / "Real", std::ios::binary) << json;
  VYNCatalogRoots::Prepend(root);

  VYNMsgCatalog control;
  ASSERT_EQ(control.LoadMsgCatalog("Real"), 1);  // the layout is right: a plain name is found

  for (const UnsafeName& unsafe : names) {
    SCOPED_TRACE(testing::PrintToString(unsafe.name));
    EXPECT_FALSE(VYNCatalogRoots::IsValidName(unsafe.name));
    EXPECT_EQ(VYNCatalogRoots::Find(Kind::Message, unsafe.name), nullptr);
    EXPECT_EQ(VYNCatalogRoots::Find(Kind::Resource, unsafe.name), nullptr);
    if (unsafe.name.find('\0') != std::string::npos) continue;  // a C string cannot carry it
    VYNMsgCatalog catalog;
    EXPECT_EQ(catalog.LoadMsgCatalog(unsafe.name.c_str()), 0);
    EXPECT_TRUE(catalog.GetCatalogMsg("k").BuildMessage().IsEmpty());
    VYNRscCatalog resources;
    EXPECT_EQ(resources.LoadRscCatalog(unsafe.name.c_str()), 0);
    VYNUnicodeString text;
    EXPECT_EQ(VYNRscCatalog::BuildResource(unsafe.name.c_str(), "k", text), 0);
    EXPECT_TRUE(text.IsEmpty());
  }
}

TEST_F(HostCatalogTest, ValidNames) {
  for (const char* name : {"PartDesign", "VYNPackage_Text-Functions", "a.b", "x..y", "name.", "Z", "1"})
    EXPECT_TRUE(VYNCatalogRoots::IsValidName(name)) << name;
}

TEST_F(HostCatalogTest, StartUpRootsComeFromTheEnvironmentFirst) {
  const char* saved = std::getenv("VYN_CATALOG_PATH");
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  const fs::path a = temp.Path() / "envA";
  const fs::path b = temp.Path() / "envB";
  WriteCatalog(b, Kind::Message, "FromEnv", R"({"k": "b"})");
  setenv("VYN_CATALOG_PATH", (a.string() + "::" + b.string() + ":").c_str(), 1);
  VYNCatalogRoots::Reset();
  const std::vector<fs::path> roots = VYNCatalogRoots::Roots();
  ASSERT_GE(roots.size(), 2u);
  EXPECT_EQ(roots[0], a);
  EXPECT_EQ(roots[1], b);
  EXPECT_LE(roots.size(), 3u);  // and at most the host's own folder after them
  VYNMsgCatalog catalog;
  EXPECT_EQ(catalog.LoadMsgCatalog("FromEnv"), 1);
  EXPECT_EQ(Message(catalog, "k"), "b");
  if (previous)
    setenv("VYN_CATALOG_PATH", previous->c_str(), 1);
  else
    unsetenv("VYN_CATALOG_PATH");
  VYNCatalogRoots::Reset();
  EXPECT_EQ(catalog.LoadMsgCatalog("FromEnv"), 0);
}

}  // namespace
