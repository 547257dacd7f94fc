/*
 * Runs programs in child processes for tests and gathers their output and exit status in a
 * ProgramRun. One way sends output to scratch files and reads them once the child has ended. The
 * other holds a dialogue over a pseudo-terminal, where a deadline bounds each wait for output.
 * Both build their argument vector before forking, and the child leaves through exec or _exit.
 */
#include "VYNToolRun.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "VYNTestSupport.h"

namespace vyntest {

namespace {

// The pointers borrow from `path` and `arguments`, so both must outlive the exec call; the closing
// null is what exec needs to find the end.
std::vector<char*> argumentVector(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// A child ended by a signal has no exit code and gives -1.
int statusOf(int waited) { return WIFEXITED(waited) ? WEXITSTATUS(waited) : -1; }

}  // namespace

ProgramRun RunCommand(const std::string& command, const std::vector<std::string>& arguments) {
  const TempDir scratch;
  const std::filesystem::path out = scratch.Path() / "out";
  const std::filesystem::path err = scratch.Path() / "err";
  std::vector<char*> argv = argumentVector(command, arguments);
  const pid_t child = fork();
  if (child == 0) {
    // _exit skips the destructors and stdio buffers copied from the parent, so a failed child
    // cannot remove the scratch folder.
    if (freopen("/dev/null", "rb", stdin) == nullptr || freopen(out.c_str(), "wb", stdout) == nullptr ||
        freopen(err.c_str(), "wb", stderr) == nullptr)
      _exit(127);
    execvp(command.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  int waited = 0;
  if (child > 0 && waitpid(child, &waited, 0) == child) run.exitCode = statusOf(waited);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

ProgramRun RunProgramAtTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                const std::vector<std::string>& lines, const std::string& prompt,
                                int timeoutSeconds) {
  const std::string path = (BinaryDir() / "bin" / program).string();
  std::vector<char*> argv = argumentVector(path, arguments);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    unsetenv("PYM_TYPE_DEBUG");
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  if (child < 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool ended = false;
  std::size_t answered = 0;  // where the output after the last typed line starts
  // Reads what the terminal shows until a new prompt ends it (or, with `toEnd`, until the
  // program closes its side).
  auto readUntilPrompt = [&](bool toEnd) {
    char buffer[4096];
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      // Counting from `answered` keeps one prompt from matching twice: with "> " shown first,
      // `answered` becomes 2, and the next match needs at least 4 characters.
      if (!toEnd && run.out.size() >= answered + prompt.size() && run.out.ends_with(prompt)) {
        answered = run.out.size();
        return;
      }
      pollfd ready{terminal, POLLIN, 0};
      // Short waits of 100 ms let the loop check the deadline even when the program stays silent.
      if (poll(&ready, 1, 100) <= 0) continue;
      const ssize_t count = read(terminal, buffer, sizeof buffer);
      // On Linux, reading a terminal whose other side has closed fails rather than giving 0, so
      // both count as the end.
      if (count <= 0) {
        ended = true;
        return;
      }
      for (ssize_t i = 0; i < count; ++i)
        if (buffer[i] != '\r') run.out += buffer[i];
    }
  };
  for (const std::string& line : lines) {
    readUntilPrompt(false);
    const std::string typed = line + "\n";
    if (write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) break;
  }
  readUntilPrompt(false);
  // Canonical mode: ^D at the start of a line ends the program's input.
  if (write(terminal, "\x04", 1) != 1) run.err = "cannot end the input";
  readUntilPrompt(true);
  const bool timedOut = std::chrono::steady_clock::now() >= deadline;
  // Killing comes before waitpid, which would otherwise block on a program that is still running.
  if (timedOut) kill(child, SIGKILL);
  int waited = 0;
  if (waitpid(child, &waited, 0) == child && !timedOut) run.exitCode = statusOf(waited);
  close(terminal);
  return run;
}

}  // namespace vyntest
