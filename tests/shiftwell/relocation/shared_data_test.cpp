// The shared data phase: C:\Data\CLCDATA moved under the documents folder,
// the Data tree there filled from Shiftwell's folder.
#include <cerrno>

#include "relocation_test_support.h"

namespace {

using Lines = std::vector<std::string>;

class SharedData : public reltest::PhaseSandbox {
protected:
    // Shiftwell's own folder holds the source trees. Rates\Old is a subfolder the phase is
    // expected not to copy.
    SharedData() {
        box.writeFile("C:\\Upgrade\\Selects-CSI\\90TB.txt", "selects");
        box.writeFile("C:\\Upgrade\\Rates\\Mm0.txt", "01/02/2008,4.25\r\n");
        box.writeFile("C:\\Upgrade\\Rates\\Old\\NotCopied.txt", "subfolders stay");
        box.writeFile("C:\\Upgrade\\Data\\ReadMe.txt", "data");
        box.writeFile("C:\\Upgrade\\Data\\ClcData\\Sample_Index.dat", "index");
    }
    // The old shared folder, with one file at the top and two in Stocks, exists only in tests that
    // call this.
    void withOldSharedFolder() {
        box.writeFile("C:\\Data\\CLCDATA\\Master.dat", "master");
        box.writeFile("C:\\Data\\CLCDATA\\Stocks\\IBM.dat", "ibm");
        box.writeFile("C:\\Data\\CLCDATA\\Stocks\\MSFT.dat", "msft");
    }
    std::string data() const { return documents() + "\\Data"; }
};

TEST_F(SharedData, WithoutTheOldFolderTheNewFoldersAreStillMadeAndFilled) {
    relocation->SharedDataFolders();
    // Rates\Old is absent, yet Data\ClcData is present because it is delivered as a step of its
    // own, as the processing lines below show.
    EXPECT_EQ(tree(data()), (Lines{"ClcData\\", "ClcData\\Sample_Index.dat",
                                   "Rates\\", "Rates\\Mm0.txt", "ReadMe.txt", "Selects-CSI\\",
                                   "Selects-CSI\\90TB.txt"}));
    // With no old folder nothing is relocated, and ChangeList holds one empty entry rather than
    // none.
    EXPECT_EQ(context->ChangeList, Lines{""});
    EXPECT_EQ(view.processing, (Lines{"Adding Selects-CSI data files.", "Adding Rates data files.",
                                      "Adding Data data files.", "Adding Data\\ClcData data files."}));
    EXPECT_EQ(lines("C:\\Upgrade\\QuorvantaUpgrade.Log").back(), "Adding Data\\ClcData data files.");
    // Status lines read "Copying file :", with the space before the colon.
    EXPECT_NE(std::find(view.statuses.begin(), view.statuses.end(), "Copying file :C:\\Upgrade\\Rates\\Mm0.txt"),
              view.statuses.end());
    EXPECT_EQ(view.statuses.back(), "Finished Creating new folder(s) and moving files.");
    // The phase ends on the finished status with the busy pointer released.
    EXPECT_FALSE(view.pointerBusy);
}

TEST_F(SharedData, TheOldSharedFolderMovesAndIsRemoved) {
    withOldSharedFolder();
    relocation->SharedDataFolders();
    const std::string n = data() + "\\CLCDATA";
    EXPECT_EQ(box.readFile(n + "\\Stocks\\IBM.dat"), "ibm");
    EXPECT_EQ(box.readFile(n + "\\Stocks\\MSFT.dat"), "msft");
    EXPECT_EQ(box.readFile(n + "\\Master.dat"), "master");
    // Shiftwell's Sample_Index.dat lands in the same CLCDATA folder as the moved files.
    EXPECT_EQ(box.readFile(n + "\\Sample_Index.dat"), "index");
    EXPECT_FALSE(box.exists("C:\\Data\\CLCDATA"));
    EXPECT_EQ(context->ChangeList,
              (Lines{"Created New folder: " + n,
                     "Relocating file(s) from C:\\Data\\CLCDATA to: " + n + " folder(s)."}));
    // Exactly one move is reported, for the top folder. The Stocks subfolder gets no line of its
    // own.
    EXPECT_EQ(processingStarting("Moving files from: "),
              Lines{"Moving files from: C:\\Data\\CLCDATA to: " + n});
}

TEST_F(SharedData, ASecondRunRefreshesDeliveredFilesAndKeepsTheOthers) {
    relocation->SharedDataFolders();
    box.writeFile(data() + "\\Rates\\Mm0.txt", "edited by the operator");
    box.writeFile(data() + "\\Rates\\Mine.txt", "only here");
    relocation->SharedDataFolders();
    // Delivered files are overwritten on each run, operator edits included, while files only the
    // operator added stay.
    EXPECT_EQ(box.readFile(data() + "\\Rates\\Mm0.txt"), "01/02/2008,4.25\r\n");
    EXPECT_EQ(box.readFile(data() + "\\Rates\\Mine.txt"), "only here");
}

TEST_F(SharedData, AFileThatCannotBeCopiedIsReportedAndThePhaseGoesOn) {
    box.writeFile(data() + "\\Rates\\Mm0.txt", "read-only target");
    fs->setAttr(data() + "\\Rates\\Mm0.txt", platform::attr::kReadOnly);
    relocation->SharedDataFolders();
    EXPECT_EQ(processingStarting("SharedDataFolders error: "),
              Lines{"SharedDataFolders error: 75 (C:\\Upgrade\\Rates\\Mm0.txt)"});
    EXPECT_EQ(box.readFile(data() + "\\ReadMe.txt"), "data");
}

TEST_F(SharedData, AnOldFileWhoseCopyFailedStaysInTheOldFolder) {
    withOldSharedFolder();
    copier->setFault([](std::string_view source) {
        return source == "C:\\Data\\CLCDATA\\Stocks\\IBM.dat" ? EIO : 0;
    });
    relocation->SharedDataFolders();
    EXPECT_EQ(box.readFile("C:\\Data\\CLCDATA\\Stocks\\IBM.dat"), "ibm");
    // Files that copied were removed from the old folder. Only the failed one remains, and it is
    // also the last ChangeList entry.
    EXPECT_FALSE(box.exists("C:\\Data\\CLCDATA\\Master.dat"));
    EXPECT_FALSE(box.exists(data() + "\\CLCDATA\\Stocks\\IBM.dat"));
    EXPECT_EQ(processingStarting("Kept"), Lines{"Kept (not copied): C:\\Data\\CLCDATA\\Stocks\\IBM.dat"});
    EXPECT_EQ(context->ChangeList.back(), "Kept (not copied): C:\\Data\\CLCDATA\\Stocks\\IBM.dat");
}

}  // namespace
