#include "accruon/check_input_path.h"

#include <gtest/gtest.h>

#include "world/sandbox.h"

namespace accruon {
namespace {

class CheckInputPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox_.writeFile("C:\\Data\\Rates\\Mm0.txt", "01/04/10 5\r\n");
        sandbox_.writeFile("C:\\Data\\Rates\\Hidden.txt", "01/04/10 5\r\n");
        sandbox_.setHidden("C:\\Data\\Rates\\Hidden.txt");
        sandbox_.writeFile("C:\\Data\\Rates\\System.txt", "01/04/10 5\r\n");
        sandbox_.setSystem("C:\\Data\\Rates\\System.txt");
        sandbox_.writeFile("C:\\Data\\Rates\\.dotted", "01/04/10 5\r\n");
        fs_->setCurrentDirectory("C:\\Data");
    }

    world::Sandbox sandbox_ = world::Sandbox::create("accruon-check", {'C'});
    std::unique_ptr<platform::FileSystem> fs_ = sandbox_.fileSystem();
};

TEST_F(CheckInputPathTest, AcceptsAnExistingVisibleFile) {
    const char* accepted[] = {
        "C:\\Data\\Rates\\Mm0.txt",
        "c:\\data\\rates\\MM0.TXT",  // names ignore letter case
        "C:/Data/Rates/Mm0.txt",     // "/" separates like "\"
        "Rates\\Mm0.txt",            // relative to the current folder
    };
    for (const char* path : accepted) {
        const InputPathCheck check = CheckInputPath(*fs_, "C:\\Data", path);
        EXPECT_TRUE(check.accepted) << path;
        EXPECT_EQ(check.path, path);
        EXPECT_EQ(check.hostFile, sandbox_.host("C:\\Data\\Rates\\Mm0.txt")) << path;
    }
}

TEST_F(CheckInputPathTest, TakesDotDotAsTheProgramsOwnFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"..\\Rates\\Mm0.txt", "C:\\Data\\Rates\\Mm0.txt"},
        {"../Rates/Mm0.txt", "C:\\Data\\Rates/Mm0.txt"},
    };
    for (const auto& [path, joined] : cases) {
        const InputPathCheck check = CheckInputPath(*fs_, "C:\\Data", path);
        EXPECT_TRUE(check.accepted) << path;
        EXPECT_EQ(check.path, joined);
    }
    // a program at a drive's root
    const InputPathCheck atRoot = CheckInputPath(*fs_, "C:\\", "..\\Data\\Rates\\Mm0.txt");
    EXPECT_TRUE(atRoot.accepted);
    EXPECT_EQ(atRoot.path, "C:\\Data\\Rates\\Mm0.txt");
}

TEST_F(CheckInputPathTest, RefusesAndShowsThePathAsItWasLeft) {
    const std::pair<const char*, const char*> cases[] = {
        // a separator directly followed by a dot, although the file exists
        {"C:\\Data\\.\\Rates\\Mm0.txt", "C:\\Data\\.\\Rates\\Mm0.txt"},
        {"C:/Data/./Rates/Mm0.txt", "C:/Data/./Rates/Mm0.txt"},
        {"C:\\Data\\Rates\\..\\Rates\\Mm0.txt", "C:\\Data\\Rates\\..\\Rates\\Mm0.txt"},
        {"..\\.\\Rates\\Mm0.txt", "C:\\Data\\.\\Rates\\Mm0.txt"},
        {"C:\\Data\\Rates\\.dotted", "C:\\Data\\Rates\\.dotted"},
        // no visible file
        {"C:\\Data\\Rates\\Hidden.txt", "C:\\Data\\Rates\\Hidden.txt"},
        {"C:\\Data\\Rates\\System.txt", "C:\\Data\\Rates\\System.txt"},
        {"C:\\Data\\Rates", "C:\\Data\\Rates"},
        {"..", "C:\\Data\\"},
        {"C:\\Data\\Rates\\Missing.txt", "C:\\Data\\Rates\\Missing.txt"},
        {"C:\\Data\\Rates\\*.txt", "C:\\Data\\Rates\\*.txt"},
        {"C:\\No\\Mm0.txt", "C:\\No\\Mm0.txt"},
        {"Q:\\Mm0.txt", "Q:\\Mm0.txt"},  // a drive that is not mapped
        {"C:\\Data\\Rates\\Mm0.txt|", "C:\\Data\\Rates\\Mm0.txt|"},
        {"", ""},
    };
    for (const auto& [path, left] : cases) {
        const InputPathCheck check = CheckInputPath(*fs_, "C:\\Data", path);
        EXPECT_FALSE(check.accepted) << path;
        EXPECT_EQ(check.path, left);
    }
}

}  // namespace
}  // namespace accruon
