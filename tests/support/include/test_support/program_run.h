// Runs a program as a child process and collects its exit status and its
// standard output and error. The child never sees DISPLAY or
// WAYLAND_DISPLAY unless a test sets them, so no dialog can wait for a user.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramResult {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

ProgramResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingFolder,
                         const std::map<std::string, std::string>& environment = {});

// Runs a command line through /bin/sh (for tools found on PATH and for
// pipelines), capturing both streams.
ProgramResult runShell(const std::string& commandLine);

// A text as one single-quoted shell word.
std::string shellQuoted(const std::string& text);

}  // namespace testsupport
