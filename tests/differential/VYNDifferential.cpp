// vynlq-differential: random sessions through both programs, compared line by line.
//
// Each session is one seed: a knowledge base (every third one from `vynlq-kb generate`, the
// others of a random shape), a random script over its words, run with `vynlq-drive KB SCRIPT`
// and with `vynlq-app --replay SCRIPT KB` offscreen. Both must print the same standard output,
// the same standard error and end with the same status. A session that differs is shrunk to
// the fewest lines that still differ, and kept (knowledge base, script, both outputs) under
// --keep. A difference that goes away when the application runs without its reference
// features (--no-reference) is counted as theirs ("reference": they read the knowledge model
// beside the browser), any other as the windows' own.
//
// Kept cases (--cases) run first: each difference that a run found, shrunk.
//
//   vynlq-differential --cases tests/data/differential --first 1 --count 30 --jobs 4
#include <CLI/CLI.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VYNRandomKnowledge.h"
#include "VYNScriptGenerator.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Options {
  std::uint64_t first = 1;
  int count = 30;
  int jobs = 4;
  int lines = 40;
  int timeout = 120;
  std::string bin;
  std::string keep;
  bool verbose = false;
  bool shrink = true;
  std::string cases;
};

struct Outcome {
  int status = -1;  // exit status; 128 + signal; -2 when it was stopped for taking too long
  std::string out;
  std::string err;
};

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Runs `arguments` with its output in files of `folder`; stops it after `timeout` seconds.
Outcome run(const std::vector<std::string>& arguments, const fs::path& folder, const std::string& tag, int timeout) {
  const fs::path outFile = folder / (tag + ".out");
  const fs::path errFile = folder / (tag + ".err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  Outcome outcome;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    outcome.err = "cannot start " + arguments[0];
    return outcome;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      outcome.status = -2;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (outcome.status != -2) outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.out = readFile(outFile);
  outcome.err = readFile(errFile);
  return outcome;
}

// The first line where two texts differ, as "N: A | B"; "" when they are equal.
std::string firstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::istringstream left(a), right(b);
  std::string l, r;
  for (int line = 1;; ++line) {
    const bool moreLeft = static_cast<bool>(std::getline(left, l));
    const bool moreRight = static_cast<bool>(std::getline(right, r));
    if (!moreLeft && !moreRight) return "the last line feed";
    if (!moreLeft || !moreRight || l != r)
      return "line " + std::to_string(line) + ": " + (moreLeft ? l : "(end)") + "  |  " + (moreRight ? r : "(end)");
  }
}

struct Session {
  const Options& options;
  fs::path folder;  // the session's scratch folder
  fs::path knowledgeBase;

  fs::path program(const char* name) const { return fs::path(options.bin) / name; }

  // What differs between the two programs on `script`: "" when nothing does.
  std::string differs(const std::vector<std::string>& script, Outcome* drive = nullptr, Outcome* app = nullptr,
                      bool withoutReference = false) const {
    std::string text;
    for (const std::string& line : script) text += line + '\n';
    const fs::path file = folder / "session.script";
    writeFile(file, text);
    const Outcome headless = run({program("vynlq-drive").string(), knowledgeBase.string(), file.string()}, folder,
                                 "drive", options.timeout);
    std::vector<std::string> replay = {program("vynlq-app").string(), "--replay", file.string(), knowledgeBase.string()};
    if (withoutReference) replay.push_back("--no-reference");
    const Outcome windows = run(replay, folder, "app", options.timeout);
    if (drive != nullptr) *drive = headless;
    if (app != nullptr) *app = windows;
    if (const std::string out = firstDifference(headless.out, windows.out); !out.empty()) return "out " + out;
    if (const std::string err = firstDifference(headless.err, windows.err); !err.empty()) return "err " + err;
    if (headless.status != windows.status)
      return "status " + std::to_string(headless.status) + "  |  " + std::to_string(windows.status);
    return "";
  }

  // Drops lines, the largest runs first, for as long as the difference stays.
  std::vector<std::string> shrink(std::vector<std::string> script) const {
    for (std::size_t run = script.size() / 2; run >= 1; run /= 2) {
      for (std::size_t at = 0; at + run <= script.size();) {
        std::vector<std::string> fewer(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(at));
        fewer.insert(fewer.end(), script.begin() + static_cast<std::ptrdiff_t>(at + run), script.end());
        if (!differs(fewer).empty()) {
          script.swap(fewer);
        } else {
          at += run;
        }
      }
      if (run == 1) break;
    }
    return script;
  }
};

// Makes the knowledge base of a seed; false (with the reason in `why`) when it cannot.
bool makeKnowledgeBase(const Options& options, std::uint64_t seed, const fs::path& folder, std::string& why) {
  if (seed % 3 == 0) {
    std::mt19937_64 random(seed);
    auto below = [&](int bound) { return std::to_string(1 + static_cast<int>(random() % static_cast<unsigned>(bound))); };
    const Outcome made = run({(fs::path(options.bin) / "vynlq-kb").string(), "generate", folder.string(), "--packages",
                              below(4), "--types", below(6), "--attributes", below(4), "--signatures", below(4),
                              "--shared-every", std::to_string(random() % 3), "--seed", std::to_string(seed)},
                             folder.parent_path(), "generate", options.timeout);
    why = made.err;
    return made.status == 0;
  }
  const std::vector<std::uint8_t> bytes = vynrandom::SeededBytes(seed, 600);
  vynrandom::Choices choices(bytes.data(), bytes.size());
  vynrandom::WriteKnowledgeBase(vynrandom::MakeKnowledgeGraph(choices), folder);
  return true;
}

std::mutex printing;

// Set by SIGINT or SIGTERM: no session starts after it, and the counts of those that ran are printed.
volatile std::sig_atomic_t stopping = 0;
extern "C" void stop(int) { stopping = 1; }

enum class Verdict { Same, Reference, Windows, NoKnowledgeBase };

// A kept case (CASE/session.script over CASE/kb), compared as it is, without shrinking.
Verdict runCase(const Options& options, const fs::path& kept, const fs::path& scratch) {
  const fs::path folder = scratch / ("case-" + kept.filename().string());
  fs::create_directories(folder);
  Session session{options, folder, kept / "kb"};
  std::vector<std::string> script;
  std::istringstream lines(readFile(kept / "session.script"));
  for (std::string line; std::getline(lines, line);) script.push_back(line);
  const std::string difference = session.differs(script);
  Verdict verdict = Verdict::Same;
  if (!difference.empty())
    verdict = session.differs(script, nullptr, nullptr, true).empty() ? Verdict::Reference : Verdict::Windows;
  fs::remove_all(folder);
  if (verdict != Verdict::Same || options.verbose) {
    std::lock_guard<std::mutex> lock(printing);
    std::cout << "case " << kept.filename().string() << ": "
              << (verdict == Verdict::Same ? std::string("same")
                                           : std::string("DIFFERENT [") +
                                                 (verdict == Verdict::Reference ? "reference" : "windows") + "]: " +
                                                 difference)
              << std::endl;
  }
  return verdict;
}

// One seed's session.
Verdict runSeed(const Options& options, std::uint64_t seed, const fs::path& scratch) {
  const fs::path folder = scratch / ("seed-" + std::to_string(seed));
  fs::create_directories(folder);
  Session session{options, folder, folder / "kb"};
  std::string why;
  if (!makeKnowledgeBase(options, seed, session.knowledgeBase, why)) {
    std::lock_guard<std::mutex> lock(printing);
    std::cout << "seed " << seed << ": no knowledge base: " << why << std::endl;
    return Verdict::NoKnowledgeBase;
  }
  const std::vector<std::string> script =
      vyndiff::RandomScript(seed, vyndiff::KnowledgeWords(session.knowledgeBase), options.lines);
  const std::string difference = session.differs(script);
  if (difference.empty()) {
    if (options.verbose) {
      std::lock_guard<std::mutex> lock(printing);
      std::cout << "seed " << seed << ": same" << std::endl;
    }
    fs::remove_all(folder);
    return Verdict::Same;
  }
  const std::vector<std::string> shrunk = options.shrink ? session.shrink(script) : script;
  Outcome drive, app;
  const std::string shrunkDifference = session.differs(shrunk, &drive, &app);
  // The reference features read the knowledge model as well as the browser: a difference
  // that goes without them is theirs.
  const bool theReference = session.differs(shrunk, nullptr, nullptr, true).empty();
  const char* cause = theReference ? "reference" : "windows";
  std::string shown;
  for (const std::string& line : shrunk) shown += "    " + line + '\n';
  if (!options.keep.empty()) {
    const fs::path kept = fs::path(options.keep) / ("seed-" + std::to_string(seed));
    fs::remove_all(kept);
    fs::create_directories(kept);
    fs::copy(session.knowledgeBase, kept / "kb", fs::copy_options::recursive);
    std::string original;
    for (const std::string& line : script) original += line + '\n';
    writeFile(kept / "original.script", original);
    std::string minimal;
    for (const std::string& line : shrunk) minimal += line + '\n';
    writeFile(kept / "session.script", minimal);
    writeFile(kept / "drive.out", drive.out);
    writeFile(kept / "drive.err", drive.err);
    writeFile(kept / "app.out", app.out);
    writeFile(kept / "app.err", app.err);
    writeFile(kept / "cause", std::string(cause) + '\n');
  }
  {
    std::lock_guard<std::mutex> lock(printing);
    std::cout << "seed " << seed << ": DIFFERENT [" << cause << "] (" << script.size() << " lines, " << shrunk.size()
              << " after shrinking): " << (shrunkDifference.empty() ? difference : shrunkDifference) << '\n'
              << shown << std::flush;
  }
  fs::remove_all(folder);
  return theReference ? Verdict::Reference : Verdict::Windows;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{"Random sessions through vynlq-drive and through vynlq-app --replay, compared line by line."};
  app.name("vynlq-differential");
  app.add_option("--first", options.first, "the first seed");
  app.add_option("--count", options.count, "how many sessions (seeds first, first + 1, ...)")->check(CLI::Range(0, 10000000));
  app.add_option("--jobs,-j", options.jobs, "how many sessions run at the same time")->check(CLI::Range(1, 64));
  app.add_option("--lines", options.lines, "how many lines a script has")->check(CLI::Range(1, 10000));
  app.add_option("--timeout", options.timeout, "seconds a program may take")->check(CLI::Range(1, 3600));
  app.add_option("--bin", options.bin, "the folder of vynlq-drive, vynlq-app and vynlq-kb (this program's own by default)");
  app.add_option("--keep", options.keep, "where each session that differs is kept: DIR/seed-N/");
  app.add_flag("!--no-shrink", options.shrink, "keeps a session that differs whole (faster; --first SEED --count 1 shrinks it later)");
  app.add_option("--cases", options.cases, "a folder of kept cases (CASE/session.script, CASE/kb/) run before the seeds");
  app.add_flag("--verbose,-v", options.verbose, "prints every session, not only those that differ");
  CLI11_PARSE(app, argc, argv);
  if (options.bin.empty()) options.bin = fs::canonical("/proc/self/exe").parent_path().string();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);

  const fs::path scratch = fs::temp_directory_path() / ("vynlq-differential-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  std::signal(SIGINT, stop);
  std::signal(SIGTERM, stop);
  std::atomic<int> next{0};
  std::atomic<int> ran{0};
  std::atomic<int> reference{0};
  std::atomic<int> windows{0};
  std::atomic<int> broken{0};
  auto count = [&](Verdict verdict) {
    switch (verdict) {
      case Verdict::Same: break;
      case Verdict::Reference: ++reference; break;
      case Verdict::Windows: ++windows; break;
      case Verdict::NoKnowledgeBase: ++broken; break;
    }
  };
  if (!options.cases.empty()) {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(options.cases))
      if (fs::is_regular_file(entry.path() / "session.script")) kept.push_back(entry.path());
    std::sort(kept.begin(), kept.end());
    for (const fs::path& one : kept) {
      count(runCase(options, one, scratch));
      ++ran;
    }
  }
  std::vector<std::thread> workers;
  for (int job = 0; job < options.jobs; ++job) {
    workers.emplace_back([&] {
      for (int index = next++; index < options.count && stopping == 0; index = next++) {
        count(runSeed(options, options.first + static_cast<std::uint64_t>(index), scratch));
        if (++ran % 500 == 0) {
          std::lock_guard<std::mutex> lock(printing);
          std::cout << "... " << ran << " sessions, " << reference + windows << " different" << std::endl;
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  std::cout << "sessions " << ran << ", different " << reference + windows << " (reference " << reference
            << ", windows " << windows << ")";
  if (broken > 0) std::cout << ", without a knowledge base " << broken;
  std::cout << std::endl;
  return reference + windows + broken == 0 ? 0 : 1;
}
