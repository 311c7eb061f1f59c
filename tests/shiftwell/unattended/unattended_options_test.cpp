// The command line of the unattended front end, read alike on every system:
// each usage error with its words, and the files of --program-file and
// --report made absolute with their names unchanged, names beyond every
// ANSI code page included (Windows' narrow paths would lose them).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_path_text.h"
#include "shiftwell/unattended/unattended_main.h"

namespace {

using Args = std::vector<std::string>;

// Turns a parse into text: the UsageError's message, or "accepted" when the parser returns
// normally; any other exception escapes and fails the test.
std::string usageErrorOf(const Args& args) {
    try {
        shiftwell::parseUnattendedOptions(args);
    } catch (const shiftwell::UsageError& error) {
        return error.what();
    }
    return "accepted";
}

TEST(UnattendedOptions, EachUsageErrorSaysWhatIsWrong) {
    struct Case {
        Args args;
        const char* message;
    };
    // Each case starts with --unattended and expects the bare message. The "shiftwell: " prefix
    // appears only when the program itself prints it. "--path" with nothing after it and "--path="
    // with an empty value give different messages. An empty argument after --report counts as no
    // file.
    const Case cases[] = {
        {{"--unattended", "--bogus"}, "unknown option --bogus"},
        {{"--unattended", "stray"}, "unexpected argument stray"},
        {{"--unattended", "--path"}, "--path needs a value"},
        {{"--unattended", "--path="}, "--path needs a folder"},
        {{"--unattended", "--search", "D:\\"}, "--search needs a drive such as D:, not D:\\"},
        {{"--unattended", "--search", "1:"}, "--search needs a drive such as D:, not 1:"},
        {{"--unattended", "--program-file="}, "--program-file needs a file"},
        {{"--unattended", "--report", ""}, "--report needs a file"},
        {{"--unattended", "--search", "d:", "--path", "D:\\Trading"}, "--search and --path do not go together"},
    };
    for (const Case& c : cases) {
        // Streaming the case's last argument names the failing case in the output.
        EXPECT_EQ(usageErrorOf(c.args), c.message) << c.args.back();
    }
}

TEST(UnattendedOptions, TheRunsChoicesAreRead) {
    // --path is given once as a separate word and once in the = form. Both are kept, in the order
    // given.
    const auto options = shiftwell::parseUnattendedOptions(
        {"--unattended", "--dry-run", "--accept-gbl-deletion", "--path", "D:\\Trading\\Stocks",
         "--path=C:\\Program Files\\Quorvanta"});
    EXPECT_TRUE(options.dryRun);
    EXPECT_TRUE(options.acceptGblDeletion);
    EXPECT_EQ(options.paths, (Args{"D:\\Trading\\Stocks", "C:\\Program Files\\Quorvanta"}));
    // With no --search, searchDrive holds no drive.
    EXPECT_FALSE(options.searchDrive);
    // A lower-case drive letter is read as the upper-case letter, so "e:" gives 'E'.
    EXPECT_EQ(shiftwell::parseUnattendedOptions({"--unattended", "--search", "e:"}).searchDrive, 'E');
}

TEST(UnattendedOptions, FilesAreMadeAbsoluteWithTheirNamesUnchanged) {
    // The name mixes Latin, Greek and CJK letters, so no single narrow code page holds all of it.
    const std::string name = "Ber\u00edcht \u03a9\u6587.json";
    const auto options =
        shiftwell::parseUnattendedOptions({"--unattended", "--program-file", name, "--report=" + name});
    // A relative name is expected to be joined to the current folder. It goes through hostPath so
    // the join is made on the host's own path type.
    const std::filesystem::path expected = std::filesystem::current_path() / platform::hostPath(name);
    ASSERT_TRUE(options.programFile);
    ASSERT_TRUE(options.reportFile);
    EXPECT_EQ(*options.programFile, platform::hostText(expected));
    EXPECT_EQ(*options.reportFile, platform::hostText(expected));
    // Comparing as paths checks that the last part, the file's own name, survives the round trip
    // through text.
    EXPECT_EQ(platform::hostPath(*options.reportFile).filename(), platform::hostPath(name));
}

}  // namespace
