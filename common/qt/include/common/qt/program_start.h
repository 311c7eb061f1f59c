// The start of a windowed program of the suite: the shared options on its
// command line (what Qt left of it) and the environment built from them.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace common::qt {

struct ProgramStart {
    // Absent when the program ends at once with `exitCode` (after a message
    // on the error stream).
    std::optional<platform::Environment> environment;
    int exitCode = 0;
};

// Prints the usage when `args` ask for it (--help, -h) and says so; asked
// before the window system starts, so it works without a display.
bool printUsageIfAsked(const std::vector<std::string>& args, std::string_view programName,
                       std::ostream& out);

// `args` are the arguments after the program's name. The program's folder is
// `programHostFolder` (normally platform::ownExecutableFolder()).
ProgramStart startFromCommandLine(const std::vector<std::string>& args,
                                  std::string_view programName,
                                  const std::filesystem::path& programHostFolder,
                                  std::ostream& err);

// The arguments Qt left in argc/argv, without the program's name.
std::vector<std::string> argumentsAfterName(int argc, char** argv);

}  // namespace common::qt
