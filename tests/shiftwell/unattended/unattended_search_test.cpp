// `shiftwell --unattended --search L:`: the auto search of the window, every
// installation found ticked, then the run (here a dry run).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shiftwell/unattended/unattended_main.h"
#include "test_support/program_name.h"
#include "test_support/program_run.h"
#include "world/standard_world.h"

namespace {

using Result = testsupport::ProgramResult;
using Words = std::vector<std::string>;

// Each test gets a new sandbox machine built from the standard world under QV_DIST_DIR.
class SearchOption : public ::testing::Test {
protected:
    SearchOption() : box(world::Sandbox::create("shiftwell-search")) {
        world::buildWorld(box, world::standardWorldSpec(std::filesystem::path(QV_DIST_DIR)));
    }

    // Started from Shiftwell's folder, as an operator starts it.
    Result run(const Words& args) {
        // The sandbox's own options come first. --unattended is added here, so the tests pass only
        // the words they test.
        Words all = box.optionArgs();
        all.push_back("--unattended");
        all.insert(all.end(), args.begin(), args.end());
        // The program is started from C:\Upgrade as the host names it, with that folder as the
        // working folder.
        return testsupport::runProgram(box.host("C:\\Upgrade\\" + testsupport::programName("shiftwell")), all,
                                       box.host("C:\\Upgrade"));
    }

    world::Sandbox box;
};

TEST_F(SearchOption, FindsTicksAndPlansEveryInstallationOfTheDrive) {
    const Result r = run({"--search", "D:", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The three processing lines must appear together and in this order.
    EXPECT_NE(r.out.find("Starting Auto Find Installation...\nBegin searching Paths/Subdirectories...\n"
                         "Finish searching Paths/Subdirectories...\n"),
              std::string::npos)
        << r.out;
    // Found folders are reported with a lower-case drive letter and their folder names as spelled
    // on disk.
    EXPECT_NE(r.out.find("d:\\Trading\\Quorvanta"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("d:\\Trading\\Stocks"), std::string::npos) << r.out;
    // The installation under C:\Program Files is not listed, because only the named drive is
    // searched.
    EXPECT_EQ(r.out.find("Program Files\\Quorvanta\n"), std::string::npos) << r.out;  // on C:
}

// Both spellings pass parsing, yet they fail differently. "Q:" ends in the window's message box
// (error 68), while the bare "q" is named Q: and reported as a drive that cannot be opened.
TEST_F(SearchOption, ADriveWithoutInstallationsOrThatCannotBeOpenedFails) {
    const struct {
        Words args;
        const char* said;
    } cases[] = {
        {{"--search", "Q:", "--dry-run"}, "QuorvantaUpgrade: Error=  68 Desc: Device unavailable"},
        {{"--search", "q", "--dry-run"}, "shiftwell: --search Q: the drive cannot be opened"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, shiftwell::kExitFailed) << c.args[1];
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args[1] << "\n" << r.err;
    }
    // With D:\Trading gone, drive D: holds no installation. An empty result is a failure, not a
    // run with an empty plan.
    std::filesystem::remove_all(box.host("D:\\Trading"));
    const Result none = run({"--search", "D:", "--dry-run"});
    EXPECT_EQ(none.status, shiftwell::kExitFailed);
    EXPECT_NE(none.err.find("shiftwell: --search D: no Quorvanta installation found"),
              std::string::npos)
        << none.err;
}

// This test only parses. It uses no --unattended, so the parser reads --search without it.
TEST(SearchOptionLine, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--search", "12"}, "--search needs a drive such as D:, not 12"},
        {{"--search", "D:\\"}, "--search needs a drive such as D:, not D:\\"},
        {{"--search", "D:", "--path", "D:\\x"}, "--search and --path do not go together"},
    };
    for (const auto& c : cases) {
        try {
            shiftwell::parseUnattendedOptions(c.args);
            // Reaching this line means the parser accepted a case it should refuse.
            ADD_FAILURE() << c.message;
        } catch (const shiftwell::UsageError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // The = form is read too, and the letter is raised to upper case.
    EXPECT_EQ(shiftwell::parseUnattendedOptions({"--search=d:"}).searchDrive, 'D');
}

}  // namespace
