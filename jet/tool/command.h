// jettool's subcommands. Each lives in its own cmd_<name>.cpp and registers
// itself with JETTOOL_COMMAND; main() dispatches on the first argument.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace jettool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Io {
    std::ostream& out;
    std::ostream& err;
};

struct Command {
    const char* name;
    const char* arguments;  // for the usage line, e.g. "FILE TABLE"
    int argumentCount;      // exact number of arguments after the command name
    int (*run)(const std::vector<std::string>& arguments, Io io);
};

const std::vector<Command>& commands();

struct Registrar {
    explicit Registrar(Command command);
};

// A path given on the command line (UTF-8 on every system) for the
// standard library's files.
inline std::filesystem::path filePath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Reports an error as one line on stderr and returns kExitFailure.
int fail(Io io, const std::string& message);

}  // namespace jettool

#define JETTOOL_COMMAND(identifier, name, arguments, count, function) \
    static const ::jettool::Registrar identifier##Registrar({name, arguments, count, function})
