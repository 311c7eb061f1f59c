#include "common/qt/program_start.h"

#include <sstream>

#include <gtest/gtest.h>

#include "common/qt/testing/window_testing.h"
#include "platform/special_folders.h"
#include "world/sandbox.h"

namespace common::qt {
namespace {

using testing::RecordingMessageBox;
using testing::ShownMessage;

class ProgramStartTest : public ::testing::Test {
protected:
    world::Sandbox sandbox = world::Sandbox::create("program-start", {'C'});
    std::ostringstream err;
    RecordingMessageBox box;

    ProgramStart start(const std::vector<std::string>& args, const std::vector<int>& folders = {}) {
        return startFromCommandLine(args, sandbox.host("C:\\Tools"), folders,
                                    StartMessages("Dirscout", err, &box));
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
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(ProgramStartTest, SettingsBesideTheProgramNameTheDocumentsFolder) {
    sandbox.writeFile("C:\\Tools\\shiftwell.ini", "[paths]\ndocuments=C:\\Users\\Jo\\Documents\n");
    const ProgramStart started = start(sandbox.optionArgs(), {platform::csidl::kPersonal});
    ASSERT_TRUE(started.environment) << err.str();
    EXPECT_EQ(started.environment->special.lookup(5), "C:\\Users\\Jo\\Documents");
    EXPECT_EQ(err.str(), "");
}

TEST_F(ProgramStartTest, EndsAtOnceOnABadCommandLineAndSaysSoInABoxToo) {
    sandbox.makeFolder("C:\\Tools");
    sandbox.makeFolder("C:\\Folder.ini");
    const struct {
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {{"--verbose"}, "unknown argument: --verbose"},
        {{"--drive", "CC"}, "--drive wants L=DIR, for example --drive C=/srv/winroot; got \"CC\""},
        {{"--config", "/nonexistent/shiftwell.ini"},
         "settings file /nonexistent/shiftwell.ini: No such file or directory"},
        {{"--config", sandbox.host("C:\\Folder.ini").string()},
         "settings file " + sandbox.host("C:\\Folder.ini").string() + ": a folder, not a file"},
    };
    for (const auto& c : cases) {
        err.str("");
        box.shown.clear();
        const ProgramStart started = start(c.args);
        EXPECT_FALSE(started.environment) << c.args.front();
        EXPECT_EQ(started.exitCode, 2) << c.args.front();
        EXPECT_EQ(err.str(), "Dirscout: " + c.text + "\n");
        EXPECT_EQ(box.shown, (std::vector<ShownMessage>{{"Dirscout", c.text}}));
    }
}

TEST_F(ProgramStartTest, AFolderOnADriveThatIsNotMappedIsToldAndTheProgramGoesOn) {
    sandbox.writeFile("C:\\Tools\\shiftwell.ini", "[paths]\ndocuments=E:\\Users\\Jo\n");
    const ProgramStart started = start(sandbox.optionArgs(), {platform::csidl::kPersonal});
    ASSERT_TRUE(started.environment);
    const std::string text =
        "the documents folder E:\\Users\\Jo lies on drive E:, which is not mapped: map it with --drive "
        "E=DIR or [drives] E=DIR, or name another folder with [paths] documents";
    EXPECT_EQ(err.str(), "Dirscout: " + text + "\n");
    EXPECT_EQ(box.shown, (std::vector<ShownMessage>{{"Dirscout", text}}));
}

TEST_F(ProgramStartTest, WithoutADisplayTheLineAloneRemains) {
    EXPECT_FALSE(displayIsThere()) << "the tests run on the offscreen platform";
    const ProgramStart started =
        startFromCommandLine({"--verbose"}, sandbox.host("C:\\Tools"), {}, StartMessages("Dirscout", err, nullptr));
    EXPECT_EQ(started.exitCode, 2);
    EXPECT_EQ(err.str(), "Dirscout: unknown argument: --verbose\n");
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
