// mkworld's command line: help on request, a usage error otherwise.
#include <stdio.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readAll(std::FILE* f) {
    std::string text;
    char buf[512];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    return text;
}

// Runs mkworld with `arguments` (already quoted for the shell).
Outcome runMkworld(const std::string& arguments) {
    std::FILE* err = std::tmpfile();
    const std::string command = std::string("'") + MKWORLD_PROGRAM + "' " + arguments + " 2>/dev/fd/" +
                                std::to_string(::fileno(err));
    Outcome outcome;
    std::FILE* out = ::popen(command.c_str(), "r");
    if (!out) return outcome;
    outcome.out = readAll(out);
    const int status = ::pclose(out);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::rewind(err);
    outcome.err = readAll(err);
    std::fclose(err);
    return outcome;
}

const char* const kUsage =
    "usage: mkworld [--dist DIR] FOLDER\n"
    "  --dist DIR   copy DIR (the build's dist folder) to C:\\Upgrade as Shiftwell's folder\n"
    "  --help       print this and end\n";

TEST(Mkworld, HelpIsPrintedOnStandardOutputAndEndsWell) {
    for (const char* asked : {"--help", "-h"}) {
        const Outcome run = runMkworld(asked);
        EXPECT_EQ(run.status, 0) << asked;
        EXPECT_EQ(run.out, kUsage) << asked;
        EXPECT_EQ(run.err, "") << asked;
    }
}

TEST(Mkworld, ABadCommandLineSaysWhyOnStandardErrorWithStatus2) {
    const struct {
        const char* arguments;
        std::string err;
    } cases[] = {
        {"--keep-existing /tmp/x", std::string("mkworld: unknown option --keep-existing\n") + kUsage},
        {"", std::string("mkworld: no folder given\n") + kUsage},
        {"/tmp/a /tmp/b", std::string("mkworld: one folder only\n") + kUsage},
    };
    for (const auto& c : cases) {
        const Outcome run = runMkworld(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.arguments;
    }
}

}  // namespace
