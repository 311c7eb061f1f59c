// jettool: reads (and writes) Access .mdb files from the command line.
#include <algorithm>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#endif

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

// The arguments as UTF-8 texts, on Windows from the UTF-16 command line
// (the char arguments there are in the ANSI code page).
std::vector<std::string> argumentsOf(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    std::vector<std::string> texts;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide != nullptr && i < count; ++i) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), n, nullptr, nullptr);
        texts.push_back(text);
    }
    LocalFree(wide);
    // Output is the same bytes on every system (LF line ends).
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return texts;
#else
    return std::vector<std::string>(argv, argv + argc);
#endif
}

}  // namespace jettool

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    jettool::Io io{std::cout, std::cerr};
    const std::vector<std::string> all = jettool::argumentsOf(argc, argv);
    if (all.size() < 2) {
        return jettool::usage(io);
    }
    std::string name = all[1];
    for (const auto& command : jettool::commands()) {
        if (name != command.name) {
            continue;
        }
        std::vector<std::string> arguments(all.begin() + 2, all.end());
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
