#ifndef VYNToolRun_H
#define VYNToolRun_H

#include <string>
#include <vector>

#include "VYNTestSupport.h"

namespace vyntest {

/// Runs `command` (a path, or a name looked up in PATH) with `arguments`, no shell between
/// them, with an empty standard input.
ProgramRun RunCommand(const std::string& command, const std::vector<std::string>& arguments);

/// Runs build/bin/`program` on a pseudo-terminal as a person would: waits for `prompt`, types
/// the next of `lines`, and so on, then end-of-file; answers in `out` all that the terminal
/// showed (its echo of the typed lines included, line ends as "\n"). Stops the program after
/// `timeoutSeconds`, with status -1.
ProgramRun RunProgramAtTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                const std::vector<std::string>& lines, const std::string& prompt,
                                int timeoutSeconds = 30);

}  // namespace vyntest

#endif
