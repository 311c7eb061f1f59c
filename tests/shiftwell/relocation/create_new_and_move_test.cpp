// CreateNewAndMove over the standard world's installations.
#include "relocation_test_support.h"
#include "world/btr_record.h"
#include "world/standard_world.h"

namespace {

using Lines = std::vector<std::string>;

// Each test starts from the standard world built into the sandbox, which holds the
// D:\Trading\Stocks and C:\Program Files\Quorvanta installations that the tests below relocate.
class CreateNewAndMove : public reltest::PhaseSandbox {
protected:
    CreateNewAndMove() { world::buildWorld(box, world::standardWorldSpec()); }

    std::string program() const { return programFiles() + "\\Quorvanta-01-Stocks"; }
    std::string data() const { return documents() + "\\Quorvanta-01-Stocks"; }

    // CreateNewAndMove rewrites oldPath and dataPath through their references, so the tests read
    // them back afterwards. It returns false on success and true on failure, as the error 76 test
    // shows.
    bool relocate(bool needsMove, std::string& oldPath, std::string& dataPath,
                  const std::string& newPath) {
        return relocation->CreateNewAndMove(needsMove, oldPath, dataPath, newPath);
    }
};

TEST_F(CreateNewAndMove, ARelocatedInstallationLandsInItsProgramAndDataFolders) {
    // dataPath starts as "x" only to show that the call overwrites it. Afterwards it must be the
    // data folder with a trailing backslash.
    std::string oldPath = "D:\\Trading\\Stocks\\", dataPath = "x";
    // With needsMove true the work runs in two portions: from D:\Trading\Stocks to the program
    // folder, then from the program folder to the data folder. The two ChangeList lines below
    // record them in that order.
    ASSERT_FALSE(relocate(true, oldPath, dataPath, program()));
    EXPECT_EQ(oldPath, program());
    EXPECT_EQ(dataPath, data() + "\\");
    // Entries that end in a backslash are folders, as tree lists them. The list is sorted to match
    // tree's order.
    Lines common{"DataTables\\", "DataTables\\Q_DAT1.BTR", "DataTables\\Q_IDX1.BTR",
                       "Layout.001", "Layout.gbl", "Notes.txt", "Quorvanta.MDB",
                       "QuorAtbLayout.atb", "Rules.001", "Rules.GBL", "Rules\\",
                       "Rules\\MyRule.sig", "Rules\\Old.GBL", "Rules\\Sizing\\",
                       "Rules\\Sizing\\Half.siz"};
    std::sort(common.begin(), common.end());
    // The program folder also gets the executables and DLLs, which the data copy leaves out.
    Lines withPrograms = common;
    for (const char* p : {"Quorvanta.Exe", "Setup.EXE", "im32.dll", "vbis5032.dll"}) withPrograms.push_back(p);
    std::sort(withPrograms.begin(), withPrograms.end());
    Lines programTree = tree(program());
    // The run writes its own upgrade log into both folders, so the log is taken out before
    // comparing the trees.
    programTree.erase(std::remove(programTree.begin(), programTree.end(), "QuorvantaUpgrade.Log"), programTree.end());
    EXPECT_EQ(programTree, withPrograms);
    Lines dataTree = tree(data());
    dataTree.erase(std::remove(dataTree.begin(), dataTree.end(), "QuorvantaUpgrade.Log"), dataTree.end());
    EXPECT_EQ(dataTree, common);
    EXPECT_EQ(context->ChangeList,
              (Lines{"Moving D:\\Trading\\Stocks folder(s) to: " + program() + " folder.",
                     "Relocating " + program() + " folder(s) and file(s) to: " + data() + " folder(s)."}));
    EXPECT_EQ(context->m_InstPath, data());
    // The source keeps its content after the move.
    EXPECT_EQ(box.readFile("D:\\Trading\\Stocks\\Notes.txt"), "operator notes of D:\\Trading\\Stocks\r\n");
}

TEST_F(CreateNewAndMove, TheCopiedIndexNamesTheNewSharedFolder) {
    std::string oldPath = "D:\\Trading\\Stocks\\", dataPath;
    ASSERT_FALSE(relocate(true, oldPath, dataPath, program()));
    const std::string index = box.readFile(data() + "\\DataTables\\Q_IDX1.BTR");
    ASSERT_EQ(index.size(), 3 * 341u);
    const std::string shared = documents() + "\\Data\\CLCDATA\\";
    EXPECT_EQ(world::btrRecordPath(index.substr(0, 341)), shared);
    EXPECT_EQ(world::btrRecordPath(index.substr(341, 341)), "D:\\Quotes\\");
    EXPECT_EQ(world::btrRecordPath(index.substr(682, 341)), shared);
    // The program folder's copy keeps the old paths.
    EXPECT_EQ(world::btrRecordPath(box.readFile(program() + "\\DataTables\\Q_IDX1.BTR").substr(0, 341)),
              "C:\\DATA\\CLCDATA\\");
}

TEST_F(CreateNewAndMove, TheProgressLinesTellTheWayOfARelocation) {
    std::string oldPath = "D:\\Trading\\Stocks\\", dataPath;
    ASSERT_FALSE(relocate(true, oldPath, dataPath, program()));
    Lines shown;
    // Per-file "Copying:" lines and "Creating:" lines for subfolders (those with a trailing
    // backslash after the folder) are dropped. "Creating: " + program() itself stays, leaving only
    // the phase steps.
    for (const std::string& line : view.processing) {
        if (line.rfind("Copying: ", 0) != 0 && line.rfind("Creating: " + program() + "\\", 0) != 0 &&
            line.rfind("Creating: " + data() + "\\", 0) != 0) {
            shown.push_back(line);
        }
    }
    EXPECT_EQ(shown, (Lines{"Requires moving folder to Program Files.",
                            "Creating: " + program(),
                            "Validating/Creating: " + program(),
                            "Duplicating folder structure: D:\\Trading\\Stocks in new folder: " + program(),
                            "Moving files from: D:\\Trading\\Stocks to: " + program(),
                            "Finished this portion.",
                            "Validating/Creating: " + data(),
                            "Duplicating folder structure: " + program() + " in new folder: " + data(),
                            "Moving files from: " + program() + " to: " + data(),
                            "Finished this portion."}));
}

TEST_F(CreateNewAndMove, AnInPlaceInstallationCopiesOnlyItsDataFiles) {
    std::string oldPath = "C:\\Program Files\\Quorvanta\\";
    std::string dataPath = documents() + "\\Quorvanta\\";
    // needsMove false with an empty newPath runs only the data copy from the installation in
    // place. oldPath stays as given, and no "Requires moving" line appears.
    ASSERT_FALSE(relocate(false, oldPath, dataPath, ""));
    EXPECT_EQ(oldPath, "C:\\Program Files\\Quorvanta\\");
    Lines dataTree = tree(documents() + "\\Quorvanta");
    for (const char* program : {"Quorvanta.Exe", "Setup.EXE", "im32.dll", "vbis5032.dll"}) {
        EXPECT_EQ(std::count(dataTree.begin(), dataTree.end(), program), 0) << program;
    }
    EXPECT_EQ(std::count(dataTree.begin(), dataTree.end(), "Quorvanta.MDB"), 1);
    EXPECT_EQ(processingStarting("Duplicating").front(),
              "Duplicating folder structure: C:\\Program Files\\Quorvanta\\ in new folder: " + documents() +
                  "\\Quorvanta");
    EXPECT_TRUE(processingStarting("Requires").empty());
}

TEST_F(CreateNewAndMove, AnExistingProgramFolderIsUsedAndItsFilesReplaced) {
    box.writeFile(program() + "\\Notes.txt", "stale");
    box.writeFile(program() + "\\Extra.txt", "stays");
    std::string oldPath = "D:\\Trading\\Stocks\\", dataPath;
    ASSERT_FALSE(relocate(true, oldPath, dataPath, program()));
    EXPECT_EQ(view.processing[1], "Already exist. " + program());
    EXPECT_EQ(view.statuses[1], "Already exist. " + program());
    // Files of the same name are overwritten, while files found only in the existing folder are
    // kept.
    EXPECT_EQ(box.readFile(program() + "\\Notes.txt"), "operator notes of D:\\Trading\\Stocks\r\n");
    EXPECT_EQ(box.readFile(program() + "\\Extra.txt"), "stays");
}

// A hidden folder is skipped along with its contents, and no desktop.ini is carried into either
// new folder.
TEST_F(CreateNewAndMove, HiddenEntriesAreNotCopied) {
    box.writeFile("D:\\Trading\\Stocks\\HiddenDir\\x.txt", "x");
    box.setHidden("D:\\Trading\\Stocks\\HiddenDir");
    std::string oldPath = "D:\\Trading\\Stocks\\", dataPath;
    ASSERT_FALSE(relocate(true, oldPath, dataPath, program()));
    EXPECT_FALSE(box.exists(program() + "\\desktop.ini"));
    EXPECT_FALSE(box.exists(program() + "\\HiddenDir"));
    EXPECT_FALSE(box.exists(data() + "\\desktop.ini"));
}

TEST_F(CreateNewAndMove, WithTheGblWarningAcceptedGblFilesGoBeforeTheCopy) {
    context->m_GblFoundFl = true;
    std::string oldPath = "D:\\Trading\\Stocks\\", dataPath;
    ASSERT_FALSE(relocate(true, oldPath, dataPath, program()));
    for (const char* gone : {"Rules.GBL", "Rules.001", "Layout.gbl"}) {
        EXPECT_FALSE(box.exists(std::string("D:\\Trading\\Stocks\\") + gone)) << gone;
        EXPECT_FALSE(box.exists(program() + "\\" + gone)) << gone;
    }
    EXPECT_TRUE(box.exists("D:\\Trading\\Stocks\\Layout.001"));
    EXPECT_TRUE(box.exists(data() + "\\Layout.001"));
    EXPECT_TRUE(box.exists(data() + "\\Rules\\Old.GBL"));
}

// Without DataTables the in-place copy fails with error 76, reported both in a message box and as
// the log's last line. Quorvanta.MDB had already been copied by then and stays in the data folder.
TEST_F(CreateNewAndMove, AMissingDataTablesFolderFailsWithError76) {
    std::filesystem::remove_all(box.host("C:\\Program Files\\Quorvanta\\DataTables"));
    std::string oldPath = "C:\\Program Files\\Quorvanta\\";
    std::string dataPath = documents() + "\\Quorvanta\\";
    EXPECT_TRUE(relocate(false, oldPath, dataPath, ""));
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: Error = 76 in CreateNewAndMove sub"});
    EXPECT_EQ(lines(documents() + "\\Quorvanta\\QuorvantaUpgrade.Log").back(),
              "Error = 76 in CreateNewAndMove sub");
    EXPECT_TRUE(box.exists(documents() + "\\Quorvanta\\Quorvanta.MDB"));
}

TEST_F(CreateNewAndMove, AnEmptyDataPathCopiesNothing) {
    // Both paths are trimmed of spaces. A dataPath of only spaces becomes empty, and the call then
    // copies and reports nothing, yet still returns false.
    std::string oldPath = " C:\\Program Files\\Quorvanta\\ ", dataPath = "  ";
    EXPECT_FALSE(relocate(false, oldPath, dataPath, ""));
    EXPECT_EQ(oldPath, "C:\\Program Files\\Quorvanta\\");
    EXPECT_EQ(dataPath, "");
    EXPECT_TRUE(view.processing.empty());
}

}  // namespace
