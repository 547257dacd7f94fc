/*
 * Opens a script and reads it line by line, with a bound on how much of a line is kept.
 * VYNOpenScript leaves the stream open or says on err why it could not. VYNReadScriptLine then
 * consumes one whole line per call, an overlong one included, so that the next call starts at the
 * next line.
 */
#include "VYNDriveScript.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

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
    // A line of exactly maxBytes is kept, since its line feed is seen before this test. With
    // maxBytes 4, "abcd" is read and "abcde" is too long.
    if (line.size() == maxBytes) {
      tooLong = true;
      line.clear();
      line.shrink_to_fit();
      continue;
    }
    line += static_cast<char>(c);
  }
  // A last line without a line feed still counts as a line; the call after it answers End.
  if (!readAny) return VYNScriptLine::End;
  return tooLong ? VYNScriptLine::TooLong : VYNScriptLine::Read;
}

bool VYNOpenScript(const std::string& path, std::ifstream& file, std::ostream& err) {
  const std::string shown = VYNEscapeText(path);
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) {
    err << "error: the script " << shown << " does not exist\n";
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    err << "error: the script " << shown << " is a folder\n";
    return false;
  }
  // The stream's own open succeeds on files it then cannot read; asking the system tells.
  const int descriptor = ::open(path.c_str(), O_RDONLY);
  if (descriptor < 0) {
    err << "error: the script " << shown << " cannot be read\n";
    return false;
  }
  ::close(descriptor);
  file.open(path, std::ios::binary);
  if (!file) {
    err << "error: the script " << shown << " cannot be read\n";
    return false;
  }
  return true;
}
