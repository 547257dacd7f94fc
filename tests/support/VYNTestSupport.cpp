#include "VYNTestSupport.h"

#include <atomic>
#include <fstream>
#include <random>

#include "VYNFatalError.h"

namespace vyntest {

namespace {
[[noreturn]] void throwingHandler(const char* message, const char* sourceFile, int line) {
  throw FatalErrorRaised(message ? message : "", sourceFile ? sourceFile : "", line);
}
}  // namespace

ScopedFatalErrorTrap::ScopedFatalErrorTrap() : _previous(VYNSetFatalErrorHandler(throwingHandler)) {}
ScopedFatalErrorTrap::~ScopedFatalErrorTrap() { VYNSetFatalErrorHandler(_previous); }

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    _path = base / ("vynlq-test-" + std::to_string(seed()) + "-" + std::to_string(counter++));
    if (std::filesystem::create_directory(_path)) break;
  }
}

TempDir::~TempDir() {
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

}  // namespace vyntest
