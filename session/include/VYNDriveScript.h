#ifndef VYNDriveScript_H
#define VYNDriveScript_H

#include <cstddef>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>

/// The longest script line that vynlq-drive reads, in bytes (its line feed not counted). A
/// longer line is refused before it is kept in memory.
inline constexpr std::size_t kMaxScriptLineBytes = 1024 * 1024;

/// What reading one line of a script gave.
enum class VYNScriptLine { Read, TooLong, End };

/// Reads the next line of `in` into `line` without its line feed, keeping at most `maxBytes`
/// bytes: a longer line is skipped to its end and answered TooLong, with `line` empty.
VYNScriptLine VYNReadScriptLine(std::istream& in, std::string& line, std::size_t maxBytes = kMaxScriptLineBytes);

/// Opens the script file `path` into `file`; answers false after writing one error line to
/// `err` when it is missing, a folder or cannot be read.
bool VYNOpenScript(const std::string& path, std::ifstream& file, std::ostream& err);

#endif
