// The application's settings file: whatever it is, the application starts on default
// settings with one warning, and never waits on it.
#include <gtest/gtest.h>

#include <QSettings>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "VYNAppSettings.h"
#include "VYNTestSupport.h"

namespace {

namespace fs = std::filesystem;

QString qt(const fs::path& path) { return QString::fromStdString(path.string()); }

// The table pairs each obstacle with the middle part of its warning. After the constructor has
// warned, the same object must still store a value and sync without error, so a bad file costs the
// stored settings and not the session.
TEST(AppSettings, AFileThatCannotServeGivesAWarningAndDefaults) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* says;
    // Permission bits do not hold back root, so these cases ask for the warning through
    // AnswerAsUnprivileged and skip the checks below it.
    bool unprivileged;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "is a FIFO", false},
      {"a folder", [](const fs::path& file) { fs::create_directories(file); }, "is a folder", false},
      {"a device", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, "is a device", false},
      {"garbage", [](const fs::path& file) { std::ofstream(file) << "[General\n\x01\x02=\xff\n[unclosed"; },
       "does not parse", false},
      {"too large", [](const fs::path& file) { std::ofstream(file) << std::string(VYNAppSettings::kMaxBytes + 1, 'x'); },
       "is larger than 1048576 bytes", false},
      {"unreadable",
       [](const fs::path& file) {
         std::ofstream(file) << "[General]\nx=1\n";
         // fs::permissions replaces the whole mode here, so no read bit is left for owner, group
         // or others.
         fs::permissions(file, fs::perms::owner_write | fs::perms::others_write);
       },
       "cannot be read", true},
      {"unwritable",
       [](const fs::path& file) {
         std::ofstream(file) << "[General]\nx=1\n";
         fs::permissions(file, fs::perms::owner_read | fs::perms::others_read);
       },
       "cannot be written", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vyntest::TempDir scratch;
    // The search bit for others lets another user reach the file by its path. Without it the
    // permission cases would fail at the folder and not at the file.
    fs::permissions(scratch.Path(), fs::perms::owner_all | fs::perms::others_exec);
    const fs::path file = scratch.Path() / "vynlq-app.conf";
    c.make(file);
    const std::string expected = "the settings file " + file.string() + " " + c.says + ": default settings are used";
    if (c.unprivileged) {
      EXPECT_EQ(vyntest::AnswerAsUnprivileged([&] { return VYNAppSettings(qt(file)).Warning().toStdString(); }), expected);
      continue;
    }
    VYNAppSettings settings(qt(file));
    EXPECT_EQ(settings.Warning().toStdString(), expected);
    EXPECT_FALSE(settings.Settings().contains("x"));
    settings.Settings().setValue("recent", "kept in the scratch file");
    settings.Settings().sync();
    EXPECT_EQ(settings.Settings().status(), QSettings::NoError);
  }
}

TEST(AppSettings, AGoodOrMissingFileServes) {
  vyntest::TempDir scratch;
  // The folder "sub" does not exist yet, so storing the value also has to create it. The inner
  // block destroys the first object before the second one opens the same path.
  const fs::path file = scratch.Path() / "sub" / "vynlq-app.conf";
  {
    VYNAppSettings settings(qt(file));
    EXPECT_EQ(settings.Warning(), "");
    settings.Settings().setValue("recent", "kb");
  }
  VYNAppSettings again(qt(file));
  EXPECT_EQ(again.Warning(), "");
  EXPECT_EQ(again.Settings().value("recent").toString(), "kb");
}

}  // namespace
