// mkworld's command line: help on request, a usage error otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/program_run.h"

namespace {

using testsupport::ProgramResult;

// Runs the built mkworld, whose path the build supplies as MKWORLD_PROGRAM, and passes the system
// temporary folder to runProgram; the result holds the exit status, standard output and standard
// error.
ProgramResult runMkworld(const std::vector<std::string>& arguments) {
    return testsupport::runProgram(MKWORLD_PROGRAM, arguments, std::filesystem::temp_directory_path());
}

// The whole expected text is compared byte for byte, both for help and after each error line, so
// it must equal the program's own kUsage exactly.
const char* const kUsage =
    "usage: mkworld [--dist DIR] FOLDER\n"
    "  --dist DIR   copy DIR (the build's dist folder) to C:\\Upgrade as Shiftwell's folder\n"
    "  --help       print this and end\n";

TEST(Mkworld, HelpIsPrintedOnStandardOutputAndEndsWell) {
    // Both spellings must give the same result; each expectation is tagged with the argument so a
    // failure shows which one.
    for (const char* asked : {"--help", "-h"}) {
        const ProgramResult run = runMkworld({asked});
        EXPECT_EQ(run.status, 0) << asked;
        EXPECT_EQ(run.out, kUsage) << asked;
        EXPECT_EQ(run.err, "") << asked;
    }
}

// Each case pairs arguments with the exact standard error, which is the cause line and then the
// full usage: an unknown option fails even with a folder after it, and a second folder fails even
// though either alone would do.
TEST(Mkworld, ABadCommandLineSaysWhyOnStandardErrorWithStatus2) {
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--keep-existing", "/tmp/x"}, std::string("mkworld: unknown option --keep-existing\n") + kUsage},
        {{}, std::string("mkworld: no folder given\n") + kUsage},
        {{"/tmp/a", "/tmp/b"}, std::string("mkworld: one folder only\n") + kUsage},
    };
    for (const auto& c : cases) {
        const ProgramResult run = runMkworld(c.arguments);
        EXPECT_EQ(run.status, 2) << c.err;
        // An error writes nothing to standard output.
        EXPECT_EQ(run.out, "") << c.err;
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
