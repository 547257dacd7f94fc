#ifndef VYNTestSupport_H
#define VYNTestSupport_H

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "VYNBaseUnknown.h"

namespace vyntest {

/// What the trapping fatal-error handler throws in place of stopping the process.
struct FatalErrorRaised : std::runtime_error {
  FatalErrorRaised(std::string iMessage, std::string iSourceFile, int iLine)
      : std::runtime_error(iMessage), message(std::move(iMessage)), sourceFile(std::move(iSourceFile)), line(iLine) {}
  std::string message;
  std::string sourceFile;
  int line;
};

/// While it lives, a fatal error throws `FatalErrorRaised` instead of stopping the process.
class ScopedFatalErrorTrap {
 public:
  ScopedFatalErrorTrap();
  ~ScopedFatalErrorTrap();
  ScopedFatalErrorTrap(const ScopedFatalErrorTrap&) = delete;
  ScopedFatalErrorTrap& operator=(const ScopedFatalErrorTrap&) = delete;

 private:
  void (*_previous)(const char*, const char*, int);
};

/// Runs `action` under a trap and answers the fatal error it raised; fails the test when it
/// raised none.
template <class Action>
FatalErrorRaised ExpectFatalError(Action&& action) {
  ScopedFatalErrorTrap trap;
  try {
    action();
  } catch (const FatalErrorRaised& raised) {
    return raised;
  }
  ADD_FAILURE() << "no fatal error was raised";
  return FatalErrorRaised("", "", 0);
}

/// Fixture base: every object of the host's base class made during the test is gone at its end.
class LiveObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { _liveAtStart = VYNBaseUnknown::LiveObjectCount(); }
  void TearDown() override {
    EXPECT_EQ(VYNBaseUnknown::LiveObjectCount(), _liveAtStart) << "objects of the base class outlived the test";
  }

 private:
  long _liveAtStart = 0;
};

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return _path; }
  /// Writes `text` to the file at `relative` below the folder, making folders on the way.
  std::filesystem::path Write(const std::filesystem::path& relative, const std::string& text) const;

 private:
  std::filesystem::path _path;
};

std::filesystem::path SourceDir();
std::filesystem::path BinaryDir();

}  // namespace vyntest

#endif
