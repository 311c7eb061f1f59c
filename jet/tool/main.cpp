// jettool: reads (and writes) Access .mdb files from the command line.
#include <algorithm>
#include <iostream>

#include "command.h"

namespace jettool {

namespace {
std::vector<Command>& registry() {
    static std::vector<Command> list;
    return list;
}

int usage(Io io) {
    io.err << "usage: jettool COMMAND ARGUMENTS...\n";
    for (const auto& command : commands()) {
        io.err << "       jettool " << command.name << ' ' << command.arguments << '\n';
    }
    return kExitUsage;
}
}  // namespace

const std::vector<Command>& commands() { return registry(); }

Registrar::Registrar(Command command) {
    auto& list = registry();
    list.push_back(command);
    std::sort(list.begin(), list.end(), [](const Command& a, const Command& b) {
        return std::string(a.name) < std::string(b.name);
    });
}

int fail(Io io, const std::string& message) {
    // One line, whatever names from a damaged file hold.
    std::string line = message;
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    io.err << "jettool: " << line << '\n';
    return kExitFailure;
}

}  // namespace jettool

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    jettool::Io io{std::cout, std::cerr};
    if (argc < 2) {
        return jettool::usage(io);
    }
    std::string name = argv[1];
    for (const auto& command : jettool::commands()) {
        if (name != command.name) {
            continue;
        }
        std::vector<std::string> arguments(argv + 2, argv + argc);
        if (static_cast<int>(arguments.size()) != command.argumentCount) {
            io.err << "usage: jettool " << command.name << ' ' << command.arguments << '\n';
            return jettool::kExitUsage;
        }
        int status = command.run(arguments, io);
        io.out.flush();
        if (!io.out) {
            return jettool::fail(io, "cannot write the output");
        }
        return status;
    }
    io.err << "jettool: unknown command '" << name << "'\n";
    return jettool::usage(io);
}
