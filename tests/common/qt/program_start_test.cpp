#include "common/qt/program_start.h"

#include <sstream>

#include <gtest/gtest.h>

#include "world/sandbox.h"

namespace common::qt {
namespace {

class ProgramStartTest : public ::testing::Test {
protected:
    world::Sandbox sandbox = world::Sandbox::create("program-start", {'C'});
    std::ostringstream err;

    ProgramStart start(const std::vector<std::string>& args) {
        return startFromCommandLine(args, "Dirscout", sandbox.host("C:\\Tools"), err);
    }
};

TEST_F(ProgramStartTest, DriveOptionGivesTheProgramFolderAsAWindowsPath) {
    sandbox.makeFolder("C:\\Tools");
    const ProgramStart started =
        start({"--drive", "C=" + sandbox.driveFolder('C').string(), "--prefix",
               sandbox.prefix().string()});
    ASSERT_TRUE(started.environment) << err.str();
    EXPECT_EQ(started.environment->programFolder, "C:\\Tools");
    EXPECT_EQ(err.str(), "");
}

TEST_F(ProgramStartTest, SettingsBesideTheProgramNameTheDocumentsFolder) {
    sandbox.writeFile("C:\\Tools\\shiftwell.ini", "[paths]\ndocuments=C:\\Users\\Jo\\Documents\n");
    const ProgramStart started = start(sandbox.optionArgs());
    ASSERT_TRUE(started.environment) << err.str();
    EXPECT_EQ(started.environment->special.lookup(5), "C:\\Users\\Jo\\Documents");
}

TEST_F(ProgramStartTest, EndsAtOnceOnABadCommandLine) {
    sandbox.makeFolder("C:\\Tools");
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"--verbose"}, "Dirscout: unknown argument: --verbose\n"},
        {{"--drive", "CC"}, "Dirscout: --drive wants L=DIR"},
        {{"--config", "/nonexistent/shiftwell.ini"},
         "Dirscout: settings file /nonexistent/shiftwell.ini: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        err.str("");
        const ProgramStart started = start(c.args);
        EXPECT_FALSE(started.environment) << c.args.front();
        EXPECT_EQ(started.exitCode, 2) << c.args.front();
        EXPECT_EQ(err.str().substr(0, std::string(c.err).size()), c.err) << c.args.front();
    }
}

TEST(ProgramUsage, PrintedOnlyWhenAskedFor) {
    std::ostringstream out;
    EXPECT_FALSE(printUsageIfAsked({"--drive", "C=/x"}, "Tallyscript", out));
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(printUsageIfAsked({"--drive", "C=/x", "--help"}, "Tallyscript", out));
    EXPECT_EQ(out.str().rfind("Usage: Tallyscript [options]\n  --drive L=DIR", 0), 0U) << out.str();
}

}  // namespace
}  // namespace common::qt
