/*
 * Gives the tests their shared tools: it turns fatal errors into exceptions, makes scratch
 * folders, reads types and lists as plain strings, runs built programs and checks text against
 * golden files. Running a program builds on the rest: its input and captured output are files in a
 * scratch folder, read back before the folder goes away. The trap swaps the one fatal-error
 * handler of the process and later puts the former one back, so nested traps must end in reverse
 * order of their start.
 */
#include "VYNTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "VYNDialog.h"
#include "VYNFatalError.h"
#include "VYNITypeDictionary.h"

namespace vyntest {

namespace {
// Leaves by exception, so the code that raised the error never resumes. Null texts become empty
// ones, because a std::string cannot be built from a null pointer.
[[noreturn]] void throwingHandler(const char* message, const char* sourceFile, int line) {
  throw FatalErrorRaised(message ? message : "", sourceFile ? sourceFile : "", line);
}

// Holds no help value of its own: each query makes a new adapter, and what one sets the next one
// reads, because both work on the command's record. That record must outlive the adapter.
class HelpAdapter : public VYNAdapter<VYNICCHelp> {
 public:
  HelpAdapter(VYNBaseUnknown* implementation, HelpRecord* record)
      : VYNAdapter<VYNICCHelp>(implementation), _record(record) {}
  VYNUnicodeString GetHelpId() override { return _record->id; }
  void SetHelpId(VYNUnicodeString id) override {
    // Setting "a" and then "b" leaves `id` at "b" and `set` at {"a", "b"}, so a test can check the
    // order of the calls too.
    _record->id = id;
    _record->set.push_back(id.ConvertToChar());
  }

 private:
  HelpRecord* _record;
};

// The line where two texts first differ, for a readable failure of a long comparison.
std::string firstDifference(const std::string& actual, const std::string& expected) {
  std::istringstream a(actual), e(expected);
  std::string actualLine, expectedLine;
  for (int line = 1;; ++line) {
    const bool moreActual = static_cast<bool>(std::getline(a, actualLine));
    const bool moreExpected = static_cast<bool>(std::getline(e, expectedLine));
    // getline drops the line feed, so "a" and "a\n" read as equal lines. The texts are known to
    // differ when this is called, which leaves only the final line feed.
    if (!moreActual && !moreExpected) return "they differ only in their last line feed";
    if (!moreActual || !moreExpected || actualLine != expectedLine)
      return "line " + std::to_string(line) + ": got \"" + (moreActual ? actualLine : "(end)") + "\", expected \"" +
             (moreExpected ? expectedLine : "(end)") + "\"";
  }
}
}  // namespace

ScopedFatalErrorTrap::ScopedFatalErrorTrap() : _previous(VYNSetFatalErrorHandler(throwingHandler)) {}
ScopedFatalErrorTrap::~ScopedFatalErrorTrap() { VYNSetFatalErrorHandler(_previous); }

TempDir::TempDir() {
  // The counter keeps names apart within the process, the random number between processes.
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    _path = base / ("vynlq-test-" + std::to_string(seed()) + "-" + std::to_string(counter++));
    // create_directory answers false when the name is taken, which leads to another try; any other
    // failure throws and ends the loop.
    if (std::filesystem::create_directory(_path)) break;
  }
}

TempDir::~TempDir() {
  // A destructor must not throw, so the overload that reports through an error code is used.
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

std::filesystem::path TempDir::Write(const std::filesystem::path& relative, const std::string& text) const {
  const auto file = _path / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
  return file;
}

std::filesystem::path SourceDir() { return VYN_SOURCE_DIR; }
std::filesystem::path BinaryDir() { return VYN_BINARY_DIR; }

VYNIType_var KnowledgeType(const std::string& name) {
  VYNIType_var type;
  if (VYNITypeDictionary_var dictionary = VYNGlobalFunctions::GetTypeDictionary(); !dictionary.IsNull())
    dictionary->FindType(VYNUnicodeString(name), type);
  return type;
}

std::vector<std::filesystem::path> DriveScripts() {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() / "tests" / "data" / "drive"))
    if (entry.path().extension() == ".script") found.push_back(entry.path());
  // A directory is listed in no fixed order; sorting gives the tests the same order on every run.
  std::sort(found.begin(), found.end());
  return found;
}

std::string DriveScriptTestName(const ::testing::TestParamInfo<std::filesystem::path>& script) {
  std::string name = script.param.stem().string();
  // googletest allows only letters, digits and underscores here: "open-list 2" becomes
  // "open_list_2". The cast is needed because isalnum is undefined for negative values.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

std::string KnowledgeTypeName(const VYNIType_var& type) {
  VYNUnicodeString name;
  if (!type.IsNull()) type->GetName(name);
  return Utf8(name);
}

std::vector<std::string> Lines(const VYNDlgSelectorList* list) {
  std::vector<std::string> lines;
  VYNUnicodeString line;
  for (int row = 0; list != nullptr && row < list->GetLineCount(); ++row) {
    list->GetLine(line, row);
    lines.push_back(Utf8(line));
  }
  return lines;
}

std::string SelectedLine(const VYNDlgSelectorList* list) {
  VYNUnicodeString text;
  if (list == nullptr || list->GetSelect(&text, 1) == 0) return "";
  return Utf8(text);
}

HRESULT HelpCommand::QueryInterface(const IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  // The cast to the exact interface matters: `out` carries no type, so the caller reads the
  // address as a VYNICCHelp.
  if (iid == VYNICCHelp::ClassId()) {
    *out = static_cast<VYNICCHelp*>(new HelpAdapter(this, &record));
    return S_OK;
  }
  return VYNCommand::QueryInterface(iid, out);
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A single-quoted shell text cannot hold a quote, so each one closes the text, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ProgramRun RunProgram(const std::string& name, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, const char*>>& environment) {
  return RunProgramWithInput(name, arguments, "", environment);
}

ProgramRun RunProgramWithInput(const std::string& name, const std::vector<std::string>& arguments,
                               const std::string& input,
                               const std::vector<std::pair<std::string, const char*>>& environment) {
  // No shell between the test and the program: the arguments reach it as they are.
  const TempDir scratch;
  // Even an empty input becomes a file, so the program meets the end of its input at once instead
  // of reading the test's own.
  const std::filesystem::path in = scratch.Write("in", input);
  const std::filesystem::path out = scratch.Path() / "out";
  const std::filesystem::path err = scratch.Path() / "err";
  const std::string path = (BinaryDir() / "bin" / name).string();
  // These pointers lead into `path` and `arguments`, which must stay unchanged until execv; the
  // closing null marks the end of the list.
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // Changed in the child only, so the environment of the test process stays as it was.
    for (const auto& [variable, value] : environment) {
      if (value == nullptr) {
        unsetenv(variable.c_str());
      } else {
        setenv(variable.c_str(), value, 1);
      }
    }
    if (freopen(in.c_str(), "rb", stdin) == nullptr || freopen(out.c_str(), "wb", stdout) == nullptr ||
        freopen(err.c_str(), "wb", stderr) == nullptr)
      _exit(127);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  int waited = 0;
  // A failed fork or a program ended by a signal leaves the exit code at -1.
  if (child > 0 && waitpid(child, &waited, 0) == child && WIFEXITED(waited)) run.exitCode = WEXITSTATUS(waited);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

bool UpdatingGolden() {
  const char* update = std::getenv("VYN_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) != "" && std::string(update) != "0";
}

void ExpectGolden(const std::string& actual, const std::filesystem::path& golden, bool optional) {
  if (UpdatingGolden()) {
    if (optional && actual.empty()) {
      std::filesystem::remove(golden);
    } else {
      std::ofstream(golden, std::ios::binary) << actual;
    }
    return;
  }
  const bool present = std::filesystem::exists(golden);
  if (!present && !optional) {
    ADD_FAILURE() << "no golden file " << golden;
    return;
  }
  const std::string expected = present ? ReadFile(golden) : "";
  // Compared as a bool, so that a failure shows the first differing line and not both whole texts.
  EXPECT_TRUE(actual == expected) << "the output differs from " << golden << ", " << firstDifference(actual, expected)
                                  << "; rewrite it with VYN_UPDATE_GOLDEN=1 after checking the change";
}

std::string AnswerAsUnprivileged(const std::function<std::string()>& work) {
  int channel[2];
  if (pipe(channel) != 0) return "<no pipe>";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    // The group changes first: once setuid has given up root, setgid would be refused.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const std::string answer = work();
    if (write(channel[1], answer.data(), answer.size()) < 0) _exit(4);
    // _exit skips the exit handlers and stream buffers copied from the test process, which would
    // otherwise take effect twice.
    _exit(0);
  }
  // The read below ends only when no write end is open, so the parent must close its own. It also
  // reads before it waits, since a child with an answer larger than the pipe holds would block in
  // write.
  close(channel[1]);
  std::string answer;
  char buffer[256];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "<child failed>";
}

}  // namespace vyntest
