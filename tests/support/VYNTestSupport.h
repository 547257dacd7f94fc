#ifndef VYNTestSupport_H
#define VYNTestSupport_H

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "VYNBaseUnknown.h"
#include "VYNCommand.h"
#include "VYNCommandSelector.h"
#include "VYNIType.h"
#include "VYNUnicodeString.h"

class VYNDlgSelectorList;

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
/// The recorded driver sessions (tests/data/drive/*.script), in name order.
std::vector<std::filesystem::path> DriveScripts();
/// The name of a test over one of them: the script's name, with "_" for what is no letter or digit.
std::string DriveScriptTestName(const ::testing::TestParamInfo<std::filesystem::path>& script);
std::filesystem::path BinaryDir();

inline std::string Utf8(const VYNUnicodeString& text) { return text.ConvertToChar(); }

// --- Knowledge types ---------------------------------------------------------------------

/// The type of that name in the open knowledge base; null when there is none (or no base).
VYNIType_var KnowledgeType(const std::string& name);
/// The name of a knowledge type; "" for null.
std::string KnowledgeTypeName(const VYNIType_var& type);

// --- Controls ------------------------------------------------------------------------------

/// Every line of a selector list, in order; none for a null list.
std::vector<std::string> Lines(const VYNDlgSelectorList* list);
/// The selected line of a selector list; "" when none is selected or for a null list.
std::string SelectedLine(const VYNDlgSelectorList* list);

// --- Context help --------------------------------------------------------------------------

/// The help identifier of a `HelpCommand` and every value it was given.
struct HelpRecord {
  VYNUnicodeString id = "formula";
  std::vector<std::string> set;
};

/// A command that offers context help (`VYNICCHelp`, through an adapter made on each query),
/// as the embedding dialog of a formula does.
class HelpCommand : public VYNCommand {
 public:
  explicit HelpCommand(const char* name = "formula") : VYNCommand(nullptr, name) {}
  HRESULT QueryInterface(const IID& iid, void** out) override;
  HelpRecord record;
};

// --- Programs of the build and golden files ------------------------------------------------

/// What a program wrote and how it ended (-1 when it did not exit normally).
struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

/// The text quoted for the shell, single quotes inside it included.
std::string ShellQuoted(const std::string& text);
/// The whole content of a file; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
/// Runs the program `bin/NAME` of the build with each argument quoted. Each environment entry
/// sets a variable to its value or, with a null value, unsets it.
ProgramRun RunProgram(const std::string& name, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, const char*>>& environment = {});
/// Runs build/bin/`name` like `RunProgram`, with `input` as its standard input.
ProgramRun RunProgramWithInput(const std::string& name, const std::vector<std::string>& arguments,
                               const std::string& input,
                               const std::vector<std::pair<std::string, const char*>>& environment = {});

/// What `work` answers when run in a child process as an unprivileged user (nobody) when the
/// test runs as root, who reads and writes every file; "<child failed>" when the child could
/// not become that user or did not end well.
std::string AnswerAsUnprivileged(const std::function<std::string()>& work);

/// Whether this run rewrites the golden files instead of comparing with them: the variable
/// VYN_UPDATE_GOLDEN holds a value other than "" and "0".
bool UpdatingGolden();
/// Expects `actual` to be the golden file's text, or rewrites the file when `UpdatingGolden`.
/// A missing optional golden file stands for an empty text (and rewriting an empty text
/// removes it); a required one must exist.
void ExpectGolden(const std::string& actual, const std::filesystem::path& golden, bool optional = false);

}  // namespace vyntest

#endif
