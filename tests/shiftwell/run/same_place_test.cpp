// Whether two Windows paths name one folder, on every build: spellings of
// one path, folders that exist and are one on disk, and what is not one.
#include "shiftwell/run/same_place.h"

#include <gtest/gtest.h>

#include "test_support/scratch_drive.h"

namespace {

TEST(SamePlace, SpellingsAndFoldersOnDisk) {
    const testsupport::ScratchDrive scratch('D');
    platform::FileSystem& fs = scratch.fs();
    fs.mkDir(scratch.at("Stocks"));
    fs.mkDir(scratch.at("Stocks\\Data"));
    fs.mkDir(scratch.at("Other"));
    const std::string stocks = scratch.at("Stocks");
    const struct {
        const char* what;
        std::string a, b;
        bool same;
    } cases[] = {
        {"one folder", stocks, stocks, true},
        {"another letter case and a trailing backslash", stocks, scratch.at("STOCKS\\"), true},
        {"blanks around and several trailing backslashes", "  " + stocks + "\\\\ ", stocks, true},
        {"a path through its child and back", scratch.at("Stocks\\Data\\.."), stocks, true},
        {"two folders", stocks, scratch.at("Other"), false},
        {"a folder and its child", stocks, scratch.at("Stocks\\Data"), false},
        {"one missing folder in two spellings", scratch.at("New"), scratch.at("NEW\\"), true},
        {"two missing folders", scratch.at("New"), scratch.at("Newer"), false},
        {"a missing folder and one that exists", scratch.at("New"), stocks, false},
        {"an empty path", "", stocks, false},
        {"blanks only", "  ", "  ", false},
        {"a name the system refuses", scratch.at("a<b"), scratch.at("a<b"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shiftwell::SamePlace(fs, c.a, c.b), c.same) << c.what << ": '" << c.a << "', '" << c.b << "'";
        EXPECT_EQ(shiftwell::SamePlace(fs, c.b, c.a), c.same) << c.what << " (the other way)";
    }
#ifndef _WIN32
    // Two drives mapped onto one folder: told apart by their text alone,
    // one folder on disk.
    EXPECT_TRUE(shiftwell::SamePlace(fs, "C:\\Stocks", "D:\\stocks\\"));
    EXPECT_FALSE(shiftwell::SamePlace(fs, "C:\\Stocks", "D:\\Other"));
#endif
}

}  // namespace
