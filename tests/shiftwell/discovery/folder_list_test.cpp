// The folder list's paths: drives, ancestors, visible subfolders, failures.
#include <gtest/gtest.h>

#include "platform/vb_error.h"
#include "shiftwell/discovery/folder_list.h"
#include "world/sandbox.h"

namespace {

using Lines = std::vector<std::string>;

// A sandbox whose D:\Trading holds two visible subfolders with differing case, a hidden one and a
// plain file, so the list can be checked against each kind.
class FolderListTest : public ::testing::Test {
protected:
    // The members are built in declaration order: box first, fs from it, then dir1 on *fs.
    // Reordering the fields would hand dir1 an unbuilt file system.
    FolderListTest() : box(world::Sandbox::create("folder-list")), fs(box.fileSystem()), dir1(*fs) {
        box.makeFolder("D:\\Trading\\Stocks");
        box.makeFolder("D:\\Trading\\bonds");
        box.makeFolder("D:\\Trading\\.hidden");
        box.writeFile("D:\\Trading\\file.txt", "x");
    }
    world::Sandbox box;
    std::unique_ptr<platform::FileSystem> fs;
    shiftwell::FolderList dir1;
};

TEST_F(FolderListTest, AFolderShowsItsWayUpAndItsVisibleSubfolders) {
    // setPath returns true when the path changes. The drive letter comes back upper case, while
    // the rest keeps the case it was given.
    EXPECT_TRUE(dir1.setPath("d:\\trading"));
    EXPECT_EQ(dir1.path(), "D:\\trading");
    EXPECT_EQ(dir1.ancestors(), (Lines{"D:\\", "D:\\trading"}));
    // Only visible folders are listed: .hidden and file.txt are left out. The order ignores case,
    // so "bonds" comes before "Stocks".
    EXPECT_EQ(dir1.subfolders(), (Lines{"bonds", "Stocks"}));
    EXPECT_EQ(dir1.childPath("Stocks"), "D:\\trading\\Stocks");
    EXPECT_FALSE(dir1.setPath("D:\\trading"));  // no change, no event
}

TEST_F(FolderListTest, ADriveGoesToItsCurrentFolder) {
    // A bare drive goes to its current folder, here the root, and the root is its own only
    // ancestor.
    EXPECT_TRUE(dir1.setPath("d:"));
    EXPECT_EQ(dir1.path(), "D:\\");
    EXPECT_EQ(dir1.ancestors(), (Lines{"D:\\"}));
    EXPECT_EQ(dir1.childPath("Trading"), "D:\\Trading");
}

TEST_F(FolderListTest, APathThatCannotBeOpenedLeavesTheListWhereItWas) {
    dir1.setPath("D:\\Trading");
    // Each path that cannot be opened, paired with the error number its exception must carry.
    const struct {
        const char* path;
        int error;
    } cases[] = {
        {"D:\\Missing", 76},
        {"D:\\Trading\\file.txt", 76},
        {"Q:", 68},
    };
    for (const auto& c : cases) {
        try {
            dir1.setPath(c.path);
            // Reached only if setPath did not throw, which counts as a failure for that path.
            ADD_FAILURE() << c.path;
        } catch (const platform::VbError& error) {
            EXPECT_EQ(error.number(), c.error) << c.path;
        }
        // After each refusal the list still shows the folder it had before.
        EXPECT_EQ(dir1.path(), "D:\\Trading");
    }
}

}  // namespace
