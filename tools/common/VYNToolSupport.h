#ifndef VYNToolSupport_H
#define VYNToolSupport_H

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

/// Exit statuses, the same in every tool of the project.
enum VYNToolExit : int {
  VYNToolSucceeded = 0,
  /// A knowledge base did not open or check, or a script line failed.
  VYNToolFailed = 1,
  /// Wrong usage (an unknown subcommand or option, a bad option value, a script that cannot be
  /// read) or an internal error.
  VYNToolUsageError = 2,
};

/// Runs `run` as a program's main: a broken invariant of the host (a call through a null
/// handle, any other exception) ends the run with "internal error: ..." and VYNToolUsageError.
int VYNToolMain(int argc, char** argv, int (*run)(int, char**));

/// The project's version, as the build gave it ("unversioned" when it gave none).
const char* VYNToolVersion();

/// The lines that every tool's --help ends with.
std::string VYNToolExitStatusHelp();

/// Adds --version, which prints "NAME VERSION".
void VYNToolAddVersion(CLI::App& app);

/// Parses the command line. Answers an exit status when the run ends here: 0 after --help or
/// --version, VYNToolUsageError after a message on `err` (an unknown subcommand is named with
/// the subcommands there are). Answers nothing when the tool should go on.
std::optional<int> VYNToolParse(CLI::App& app, int argc, char** argv, std::ostream& out, std::ostream& err);
/// The same for the arguments after the program's name, in order.
std::optional<int> VYNToolParse(CLI::App& app, std::vector<std::string> arguments, std::ostream& out, std::ostream& err);

/// A check for an option that takes one of `values`; a value outside them is refused with a
/// message that lists them.
CLI::Validator VYNToolOneOf(std::initializer_list<const char*> values);

/// A check for an option that takes an integer from `min` to `max`: anything else (a negative
/// value included) is refused with a message that gives the range.
CLI::Validator VYNToolRange(std::uint64_t min, std::uint64_t max);

/// Whether `folder` is a folder; otherwise says "FOLDER: no such folder" or "FOLDER: not a
/// folder" on `err`.
bool VYNToolCheckFolder(const std::filesystem::path& folder, std::ostream& err);

#endif
