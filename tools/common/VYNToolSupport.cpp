/*
 * Carries a tool from its command line to its exit status. The argc/argv form of VYNToolParse
 * drops the program's name and hands over to the vector form, which checks the first word against
 * the subcommands before CLI11 parses the rest. The validators run inside that parse, and a value
 * they refuse ends as VYNToolUsageError like other parse errors. VYNToolMain stands around the
 * whole run and turns an exception that escapes it into the same status.
 */
#include "VYNToolSupport.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>

#include <string_view>
#include <system_error>
#include <vector>

#include "VYNTextEscape.h"

namespace fs = std::filesystem;

const char* VYNToolVersion() {
#ifdef VYN_VERSION
  // A build may define VYN_VERSION as an empty string; that counts as no version, so --version
  // does not print a bare name.
  if (std::string_view(VYN_VERSION).empty()) return "unversioned";
  return VYN_VERSION;
#else
  return "unversioned";
#endif
}

std::string VYNToolExitStatusHelp() {
  return "Exit status: 0 success; 1 a knowledge base or a script line failed; 2 wrong usage\n"
         "(unknown subcommand or option, bad option value, unreadable script) or internal error.\n";
}

void VYNToolAddVersion(CLI::App& app) {
  app.set_version_flag("--version", app.get_name() + " " + VYNToolVersion(), "Print the version and exit");
}

namespace {

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined with "or", the ones before it with commas: a, b, c gives "a, b or
    // c", and a single name stands alone.
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

std::optional<int> VYNToolParse(CLI::App& app, int argc, char** argv, std::ostream& out, std::ostream& err) {
  return VYNToolParse(app, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), out, err);
}

std::optional<int> VYNToolParse(CLI::App& app, std::vector<std::string> arguments, std::ostream& out, std::ostream& err) {
  // CLI11 takes an unknown first word for a stray argument and says only that a subcommand is
  // required; a tool with subcommands names the word instead.
  std::vector<std::string> subcommands;
  // The filter that accepts everything asks for the registered subcommands; without a filter CLI11
  // gives the parsed ones, and nothing is parsed yet.
  for (const CLI::App* subcommand : app.get_subcommands([](const CLI::App*) { return true; }))
    subcommands.push_back(subcommand->get_name());
  if (!subcommands.empty() && !arguments.empty() && !arguments.front().starts_with('-')) {
    bool known = false;
    for (const std::string& name : subcommands) known = known || name == arguments.front();
    if (!known) {
      err << app.get_name() << ": unknown subcommand \"" << VYNEscapeText(arguments.front()) << "\": use "
          << listed(subcommands) << '\n';
      return VYNToolUsageError;
    }
  }
  std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them last first
  try {
    app.parse(arguments);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error, out, err);
    // --help and --version also arrive here as a ParseError, with status 0. CLI11's various
    // nonzero codes are folded into one, so that they cannot clash with the statuses the tools
    // promise.
    return status == 0 ? VYNToolSucceeded : VYNToolUsageError;
  }
  return std::nullopt;
}

CLI::Validator VYNToolOneOf(std::initializer_list<const char*> values) {
  // Copied into strings because the validator runs during the parse, when the initializer list is
  // gone.
  std::vector<std::string> allowed(values.begin(), values.end());
  const std::string description = listed(allowed);
  return CLI::Validator(
      [allowed, description](std::string& value) -> std::string {
        for (const std::string& candidate : allowed)
          if (value == candidate) return "";
        return "\"" + VYNEscapeText(value) + "\" is not allowed: use " + description;
      },
      description);
}

CLI::Validator VYNToolRange(std::uint64_t min, std::uint64_t max) {
  const std::string range = std::to_string(min) + " to " + std::to_string(max);
  const std::string description = "an integer from " + range;
  return CLI::Validator(
      [min, max, description](std::string& value) -> std::string {
        // Read here, before CLI11 converts it: its conversion to an unsigned type takes "-1" for
        // the largest value. Digits only: no sign, no blank.
        std::uint64_t number = 0;
        const char* end = value.data() + value.size();
        const auto [stop, error] = std::from_chars(value.data(), end, number);
        // from_chars stops at the first character that is no digit, so "12x" leaves stop short of
        // end. A number too large for 64 bits passes this test but sets error, which the next line
        // refuses.
        const bool digitsOnly = !value.empty() && value.front() != '-' && value.front() != '+' && stop == end;
        if (digitsOnly && error == std::errc() && number >= min && number <= max) return "";
        return "\"" + VYNEscapeText(value) + "\" is not allowed: use " + description;
      },
      range);
}

bool VYNToolCheckFolder(const fs::path& folder, std::ostream& err) {
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (fs::is_directory(status)) return true;
  err << VYNEscapeText(folder.string()) << (fs::exists(status) ? ": not a folder" : ": no such folder") << '\n';
  return false;
}

int VYNToolMain(int argc, char** argv, int (*run)(int, char**)) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "internal error: " << error.what() << '\n';
    return VYNToolUsageError;
  }
}
