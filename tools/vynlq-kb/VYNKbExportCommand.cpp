// vynlq-kb export DIR OUT: a static reference of a knowledge base, in HTML or Markdown.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include "VYNKbReference.h"
#include "VYNLQReferenceExport.h"
#include "VYNLQReferenceIndex.h"
#include "VYNTextEscape.h"
#include "VYNToolSupport.h"

namespace {

struct ExportOptions {
  std::string folder;
  std::string output;
  std::string formatName = "html";
  bool force = false;
};

// Counts a megabyte as a million bytes and keeps one decimal: 1234567 gives "1.2 MB". The largest
// 64-bit count takes 19 characters, which the buffer holds.
std::string megabytes(std::uintmax_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

// On a terminal, once the command has run a second: "export: reading the knowledge base"
// while the index is built, then "export: 120 of 305 files written", redrawn at most ten
// times a second.
class Progress {
 public:
  // When standard error is not a terminal no thread is started and nothing is drawn, so logs and
  // pipes get no control characters.
  Progress() : _shown(isatty(STDERR_FILENO) != 0) {
    if (!_shown) return;
    _reading = std::thread([this] {
      std::unique_lock<std::mutex> lock(_mutex);
      // Ends without drawing when Read() sets _read within the second. The predicate is also
      // tested before the wait, so a Read() that comes before it is not missed.
      if (_wake.wait_for(lock, std::chrono::seconds(1), [this] { return _read; })) return;
      _drawing = true;
      std::cerr << "\rexport: reading the knowledge base" << std::flush;
    });
  }
  // Joins the thread also when opening the knowledge base throws: destroying a std::thread that is
  // still joinable would end the program.
  ~Progress() { Read(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  /// The index is built: the reading line is done.
  void Read() {
    // Not joinable means that no thread was started or that it was joined before, so Clear() and
    // the destructor may call this again.
    if (!_reading.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      _read = true;
    }
    _wake.notify_all();
    // After the join the thread touches neither _drawing nor the terminal, so operator() and
    // Clear() use both without the mutex. Read() must therefore come before the first call of
    // operator().
    _reading.join();
  }
  void operator()(std::size_t done, std::size_t total) {
    if (!_shown) return;
    const auto now = std::chrono::steady_clock::now();
    // The last count skips the 100 ms rule, so the line does not stop short: 305 of 305 is drawn
    // even 20 ms after 304, provided the first second has passed.
    if (now - _start < std::chrono::seconds(1) || (now - _drawn < std::chrono::milliseconds(100) && done < total)) return;
    _drawn = now;
    _drawing = true;
    std::cerr << "\r\033[Kexport: " << done << " of " << total << " files written" << std::flush;
  }
  void Clear() {
    Read();
    if (_drawing) std::cerr << "\r\033[K" << std::flush;
    _drawing = false;
  }

 private:
  bool _shown;
  bool _drawing = false;
  bool _read = false;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::thread _reading;
  std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point _drawn{};
};

int runExport(const ExportOptions& options) {
  // Made before the knowledge base is opened, so that the second of silence covers the reading
  // too.
  Progress progress;
  const std::unique_ptr<VYNLQReferenceIndex> index = OpenReference(options.folder);
  progress.Read();
  if (index == nullptr) {
    progress.Clear();
    return VYNToolFailed;
  }
  VYNLQReferenceExportOptions exportOptions;
  // Every name but "markdown" means HTML here; the check on --format lets only the two names
  // through.
  exportOptions.format = options.formatName == "markdown" ? VYNLQReferenceFormat::Markdown : VYNLQReferenceFormat::Html;
  exportOptions.force = options.force;
  exportOptions.progress = [&progress](std::size_t done, std::size_t total) { progress(done, total); };
  const VYNLQReferenceExportReport report = VYNLQReferenceExport(*index, options.output, exportOptions);
  // The progress line is erased before the notes and the failure are written, or they would run on
  // from it.
  progress.Clear();
  for (const std::string& note : report.notes) std::cerr << "export: " << VYNEscapeText(note) << '\n';
  if (!report.failure.empty()) {
    std::cerr << "export: " << VYNEscapeText(report.failure) << '\n';
    return VYNToolFailed;
  }
  std::cout << "wrote " << report.pages << (report.pages == 1 ? " page" : " pages") << " (" << report.files
            << " files, " << megabytes(report.bytes) << ") into " << VYNEscapeText(options.output) << '\n';
  return VYNToolSucceeded;
}

}  // namespace

VYNKbCommand AddExportCommand(CLI::App& app) {
  // Shared with the returned closure: CLI11 writes into these fields during the parse, after this
  // function has returned.
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command = app.add_subcommand("export", "Write a static reference of a knowledge base into a folder");
  command->add_option("DIR", options->folder, "the knowledge-base folder")->required();
  command->add_option("OUT", options->output, "the folder to write; made when missing, refused when not empty")->required();
  command->add_option("--format", options->formatName, "html (with a search that runs from disk) or markdown")
      ->check(VYNToolOneOf({"html", "markdown"}))
      ->capture_default_str();
  command->add_flag("--force", options->force, "write into a folder that is not empty, or that an export did not finish");
  return {command, [options] { return runExport(*options); }};
}
