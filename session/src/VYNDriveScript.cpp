/*
 * Opens a script file, refusing an unusable one with a single readable line, and splits a stream
 * into lines of bounded length.
 */
#include "VYNDriveScript.h"

#include <filesystem>
#include <system_error>

#include "VYNTextEscape.h"

VYNScriptLine VYNReadScriptLine(std::istream& in, std::string& line, std::size_t maxBytes) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  bool readAny = false;
  bool tooLong = false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      break;
    }
    readAny = true;
    if (c == '\n') break;
    if (tooLong) continue;
    // Tested before the append, so a line of exactly `maxBytes` is kept: with a limit of 3, "abc"
    // is Read, while "abcd" turns TooLong at the "d" and the rest is dropped unread into memory.
    if (line.size() == maxBytes) {
      tooLong = true;
      line.clear();
      line.shrink_to_fit();
      continue;
    }
    line += static_cast<char>(c);
  }
  // Any byte makes a line, so a last line without a line feed still counts and an empty line is
  // Read.
  if (!readAny) return VYNScriptLine::End;
  return tooLong ? VYNScriptLine::TooLong : VYNScriptLine::Read;
}

bool VYNOpenScript(const std::string& path, std::ifstream& file, std::ostream& err) {
  const std::string shown = VYNEscapeText(path);
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  const char* problem = nullptr;
  if (error && error != std::errc::no_such_file_or_directory)
    problem = "cannot be read";  // a folder on the way that the process may not enter
  else if (!std::filesystem::exists(status))
    problem = "does not exist";
  else if (std::filesystem::is_directory(status))
    problem = "is a folder";  // which a stream opens, and then reads nothing from
  if (problem == nullptr) {
    file.open(path, std::ios::binary);
    if (!file) problem = "cannot be read";
  }
  if (problem == nullptr) return true;
  err << "error: the script " << shown << ' ' << problem << '\n';
  return false;
}
