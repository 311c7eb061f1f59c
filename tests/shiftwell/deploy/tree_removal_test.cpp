// RemoveFolderTree: files (all, or all but program files), then folders from
// the deepest level up; only what this run copied and checked is deleted.
#include "platform/attributes.h"
#include "relocation_test_support.h"
#include "shiftwell/deploy/tree_removal.h"

namespace {

using Lines = std::vector<std::string>;

// Only files recorded in the ledger as copied and checked this run may be deleted; the helpers
// below record every file they write.
class TreeRemoval : public reltest::PhaseSandbox {
protected:
    // Writes the files and marks them as copied and checked by this run.
    void copied(const Lines& files) {
        for (const std::string& f : files) {
            box.writeFile("D:\\T\\" + f, f);
            ledger.recordVerified("D:\\T\\" + f);
        }
    }
    void remove(bool deleteAll) { deployment->RemoveFolderTree("D:\\T", deleteAll); }
};

TEST_F(TreeRemoval, DeleteAllRemovesEveryFileAndFolder) {
    copied({"a.txt", "Sub\\b.txt", "Sub\\Deeper\\c.txt", "Quorvanta.Exe"});
    remove(true);
    EXPECT_FALSE(box.exists("D:\\T"));
    EXPECT_TRUE(view.processing.empty());
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(TreeRemoval, KeepingProgramsDeletesOnlyTheOtherFiles) {
    // Quorvanta.Exe, report.exe.bak and IM32.DLL stay when deleteAll is false. notes.txt and the
    // empty folder go.
    copied({"Quorvanta.Exe", "report.exe.bak", "notes.txt", "IM32.DLL"});
    box.makeFolder("D:\\T\\Empty");
    remove(false);
    EXPECT_EQ(tree("D:\\T"), (Lines{"IM32.DLL", "Quorvanta.Exe", "report.exe.bak"}));
}

TEST_F(TreeRemoval, AReadOnlyFileIsDeletedInEitherMode) {
    for (bool deleteAll : {true, false}) {
        // Each pass rewrites and records the file, because the previous pass deleted it.
        copied({"ro.txt"});
        fs->setAttr("D:\\T\\ro.txt", platform::attr::kReadOnly);
        remove(deleteAll);
        EXPECT_FALSE(box.exists("D:\\T\\ro.txt")) << deleteAll;
    }
}

TEST_F(TreeRemoval, AHiddenFileStaysWithEveryFolderAboveIt) {
    // The hidden file is never recorded, so it stays. B and A cannot be removed above it, while
    // A\other.txt is still deleted.
    copied({"A\\B\\visible.txt", "A\\other.txt"});
    box.writeFile("D:\\T\\A\\B\\hidden.txt", "h");
    box.setHidden("D:\\T\\A\\B\\hidden.txt");
    remove(true);
    EXPECT_EQ(tree("D:\\T"), (Lines{"A\\", "A\\B\\", "A\\B\\hidden.txt"}));
}

TEST_F(TreeRemoval, AFolderTreeThreeLevelsDeepIsRemovedFromTheBottomUp) {
    for (const char* f : {"D:\\T\\A\\A1\\A11", "D:\\T\\A\\A2", "D:\\T\\B\\B1\\B11", "D:\\T\\C"}) box.makeFolder(f);
    remove(true);
    EXPECT_FALSE(box.exists("D:\\T"));
    auto& removal = deployment->removal();
    // Eight folders, stored from index 1; index 0 is empty with depth 0. Each depth is the
    // separator count: "D:\\T\\A" has 2 and "D:\\T\\A\\A1\\A11" has 4. Removal goes from the
    // deepest level up.
    EXPECT_EQ(removal.SubFolderCnt, 8);
    EXPECT_EQ(removal.SubFolders, (Lines{"", "D:\\T\\A", "D:\\T\\B", "D:\\T\\C", "D:\\T\\A\\A1",
                                         "D:\\T\\A\\A2", "D:\\T\\A\\A1\\A11", "D:\\T\\B\\B1",
                                         "D:\\T\\B\\B1\\B11"}));
    EXPECT_EQ(removal.SubFolderDepth, (std::vector<std::int32_t>{0, 2, 2, 2, 3, 3, 4, 3, 4}));
}

TEST_F(TreeRemoval, AFileThisRunDidNotCopyStaysAndIsReportedOnce) {
    copied({"copied.txt"});
    box.writeFile("D:\\T\\Sub\\never.txt", "n");
    remove(true);
    // The second run finds the same unrecorded file, yet it is reported only once, in processing,
    // ChangeList and the log alike.
    remove(true);
    EXPECT_EQ(tree("D:\\T"), (Lines{"Sub\\", "Sub\\never.txt"}));
    EXPECT_EQ(view.processing, Lines{"Kept (not copied): D:\\T\\Sub\\never.txt"});
    EXPECT_EQ(context->ChangeList, Lines{"Kept (not copied): D:\\T\\Sub\\never.txt"});
    EXPECT_EQ(lines("C:\\Upgrade\\QuorvantaUpgrade.Log").back(), "Kept (not copied): D:\\T\\Sub\\never.txt");
}

TEST_F(TreeRemoval, UpgradeLogsGoWithoutACopy) {
    // The upgrade log is not recorded, yet it is removed and the folder goes with it.
    box.writeFile("D:\\T\\QuorvantaUpgrade.Log", "log");
    remove(true);
    EXPECT_FALSE(box.exists("D:\\T"));
}

TEST_F(TreeRemoval, ALinkToAFolderIsNeitherEnteredNorRemoved) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows build makes no links (std::filesystem has no symbolic links there)";
#endif
    copied({"a.txt"});
    box.writeFile("D:\\Elsewhere\\x.txt", "x");
    // A file recorded through the link still stays: the link is neither entered nor removed, so
    // its target is untouched.
    ledger.recordVerified("D:\\T\\Link\\x.txt");
    std::filesystem::create_directory_symlink(box.host("D:\\Elsewhere"), box.host("D:\\T\\Link"));
    remove(true);
    EXPECT_EQ(box.readFile("D:\\Elsewhere\\x.txt"), "x");
    EXPECT_TRUE(box.exists("D:\\T\\Link"));
}

TEST_F(TreeRemoval, AfterAStopRequestNothingGoes) {
    copied({"a.txt"});
    box.makeFolder("D:\\T\\Empty");
    // A stop requested before the call leaves the empty folder and the file in place.
    context->RequestStop();
    remove(true);
    EXPECT_EQ(tree("D:\\T"), (Lines{"Empty\\", "a.txt"}));
}

TEST_F(TreeRemoval, AStopRequestDuringTheWalkEndsIt) {
    copied({"a.txt", "b.txt", "c.txt", "Sub\\d.txt"});
    // Every event requests a stop, so the walk ends early: the subfolder's file remains, and at
    // least four names are left.
    view.onDoEvents = [this] { context->RequestStop(); };
    remove(true);
    EXPECT_TRUE(box.exists("D:\\T\\Sub\\d.txt"));
    EXPECT_GE(tree("D:\\T").size(), 4u);
}

TEST_F(TreeRemoval, CancelAutoNeverReachesTheRemoval) {
    copied({"a.txt"});
    // The flag does not keep RemoveFolderTree from removing the tree.
    context->m_CancelAutoFl = true;
    remove(true);
    EXPECT_FALSE(box.exists("D:\\T"));
}

TEST_F(TreeRemoval, AMissingFolderIsNoError) {
    remove(true);
    EXPECT_TRUE(view.processing.empty());
}

TEST(CountPathSeparators, CountsBothSeparatorsAfterTrimmingBlanks) {
    // Blanks at both ends are trimmed, and backslashes and slashes count alike: "C:/A/B\\C" has 3
    // separators, and a bare drive has 0.
    EXPECT_EQ(shiftwell::CountPathSeparators("  C:\\A\\B  "), 2);
    EXPECT_EQ(shiftwell::CountPathSeparators("C:/A/B\\C"), 3);
    EXPECT_EQ(shiftwell::CountPathSeparators("C:"), 0);
}

}  // namespace
