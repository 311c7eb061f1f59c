// Manual mode and the mode switches: the folder list's path changes, the
// markers it checks, duplicates, drive roots, the drive list's error box,
// and the list clicks that turn Continue on and off.
#include "window_core_fixture.h"

namespace discoverytest {
namespace {

using shiftwell::Control;
using shiftwell::ControlState;
using Lines = std::vector<std::string>;

// The label text setDir1Path leaves in lblCurrentlySelected when the chosen folder lacks the
// program or the database. A drive root without them gets the same text.
constexpr char kMissing[] = "Selected Path does not contain correct files. Select another path.";

class ManualMode : public WindowCoreTest {
protected:
    // load() starts in auto mode, so EnableControls and then optManual_Click put the window into
    // manual mode. Clearing processing afterwards means each test sees only the lines its own
    // steps add.
    ManualMode() {
        load();
        window->EnableControls();
        window->optManual_Click();
        view.processing.clear();
    }
};

TEST_F(ManualMode, SwitchShowsTheManualControlsAndSetsTheFlags) {
    for (Control c : {Control::Dir1, Control::lstDestination, Control::Label1, Control::Label2,
                      Control::Label3}) {
        // Streaming the enum's int value names the failing control in the test output.
        EXPECT_TRUE(window->state(c).visible) << static_cast<int>(c);
    }
    for (Control c : {Control::lstAutoPaths, Control::cmdStartAuto, Control::cmdCancelAuto,
                      Control::lblAutoFind, Control::lblAutoCheckPaths}) {
        EXPECT_FALSE(window->state(c).visible) << static_cast<int>(c);
    }
    EXPECT_TRUE(main->m_ManualModeFl);
    EXPECT_FALSE(main->m_AutoModeFl);
    EXPECT_FALSE(window->autoChosen());
}

TEST_F(ManualMode, AFolderNeedsTheProgramAndTheDatabase) {
    struct Case {
        const char* what;
        std::vector<const char*> files;
        bool added;
    };
    // Every case writes into its own folder D:\CaseN, so files from a refused case never reach a
    // later one. The first two cases show that the marker match ignores letter case and that a
    // DataTables folder is not required.
    const Case cases[] = {
        {"both, no DataTables", {"Quorvanta.Exe", "Quorvanta.MDB"}, true},
        {"names in other case", {"QUORVANTA.EXE", "quorvanta.mdb"}, true},
        {"program only", {"Quorvanta.Exe"}, false},
        {"database only", {"Quorvanta.mdb"}, false},
        {"neither", {"Readme.txt"}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = "D:\\Case" + std::to_string(n++);
        for (const char* file : c.files) box.writeFile(folder + "\\" + file, "x");
        // The counts are taken before the call, so each case checks only its own change and not
        // the rows added by earlier cases.
        const std::size_t listed = main->lstDestination.count();
        const std::size_t reported = view.processing.size();
        window->setDir1Path(folder);
        EXPECT_EQ(main->lblCurrentlySelected(), c.added ? folder : kMissing) << c.what;
        if (c.added) {
            EXPECT_EQ(main->lstDestination.count(), listed + 1) << c.what;
            EXPECT_EQ(view.processing.back(), "Adding Path: " + folder) << c.what;
        } else {
            EXPECT_EQ(main->lstDestination.count(), listed) << c.what;
            // A refused folder adds no line at all to the processing list, not even an error line.
            EXPECT_EQ(view.processing.size(), reported) << c.what;
        }
    }
    // Only Case0 and Case1 pass, and they are listed in the order they were chosen.
    EXPECT_EQ(destinations(), (Lines{"D:\\Case0", "D:\\Case1"}));
}

TEST_F(ManualMode, AFolderChosenTwiceIsListedOnce) {
    box.writeFile("D:\\Inst\\Quorvanta.Exe", "x");
    box.writeFile("D:\\Inst\\Quorvanta.mdb", "x");
    window->setDir1Path("D:\\Inst");
    // Dir1 moves elsewhere between the two choices, so the second D:\Inst arrives as a fresh path
    // change rather than a repeat of the current path.
    window->setDir1Path("D:\\");
    window->setDir1Path("D:\\Inst");
    EXPECT_EQ(destinations(), (Lines{"D:\\Inst"}));
    // The duplicate is reported both on the processing list and as the last line of the upgrade
    // log.
    EXPECT_EQ(view.processing.back(), "This path has already been added to list: D:\\Inst");
    EXPECT_EQ(lines("C:\\Upgrade\\QuorvantaUpgrade.Log").back(),
              "This path has already been added to list: D:\\Inst");
}

TEST_F(ManualMode, ADriveRootIsTestedDirectlyUnderTheRoot) {
    box.writeFile("D:\\Quorvanta.Exe", "x");
    box.writeFile("D:\\Quorvanta.mdb", "x");
    // Choosing drive D sets Dir1 to its root. The markers are looked for directly under D:\, and
    // the listed path keeps its single trailing backslash.
    window->Drive1_Change('D');
    EXPECT_EQ(destinations(), (Lines{"D:\\"}));
    EXPECT_EQ(view.processing.back(), "Adding Path: D:\\");
}

TEST_F(ManualMode, ARefusedFolderTakesTheErrorLookAndTheNextPathClearsIt) {
    box.makeFolder("D:\\Empty");
    window->setDir1Path("D:\\Empty");
    EXPECT_EQ(main->lblCurrentlySelected(), kMissing);
    window->setDir1Path("D:\\");
    // The Empty folder does not count here, because the markers are looked for only directly in
    // the chosen folder.
    EXPECT_EQ(main->lblCurrentlySelected(), kMissing);  // D:\ is refused as well
    box.writeFile("D:\\Inst\\Quorvanta.Exe", "x");
    box.writeFile("D:\\Inst\\Quorvanta.mdb", "x");
    window->setDir1Path("D:\\Inst");
    EXPECT_EQ(main->lblCurrentlySelected(), "D:\\Inst");
}

TEST_F(ManualMode, ADriveThatCannotBeOpenedShowsTheErrorAndGoesBack) {
    const std::string before = window->dir1().path();
    // Removing the host folder behind D: makes the drive impossible to open.
    std::filesystem::remove_all(box.driveFolder('D'));
    window->Drive1_Change('D');
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0], "QuorvantaUpgrade: Error=  71 Desc: Disk not ready");
    // Dir1 is put back on the path it had before the failed change.
    EXPECT_EQ(window->dir1().path(), before);
    EXPECT_EQ(window->selectedDrive(), 'D');  // the drive list keeps the chosen drive
}

TEST_F(ManualMode, ContinueIsOnExactlyWhileAnEntryOfTheClickedListIsTicked) {
    for (const char* folder : {"D:\\One", "D:\\Two"}) {
        box.writeFile(std::string(folder) + "\\Quorvanta.Exe", "x");
        box.writeFile(std::string(folder) + "\\Quorvanta.mdb", "x");
        window->setDir1Path(folder);
    }
    common::ListBox& list = main->lstDestination;
    // The helper makes the row current, sets its tick, then clicks, and returns whether Continue
    // is on. Trace: tick 1 turns it on; tick 0 keeps it on; untick 1 keeps it on while row 0 is
    // still ticked; untick 0 turns it off.
    const auto click = [&](int row, bool tick) {
        list.setCurrentIndex(row);
        list.setTicked(static_cast<std::size_t>(row), tick);
        window->lstDestination_Click();
        return main->continueInstallEnabled();
    };
    EXPECT_TRUE(click(1, true));
    EXPECT_EQ(windowView.focused.back(), Control::cmdContinueInstall);
    EXPECT_TRUE(click(0, true));
    EXPECT_TRUE(click(1, false));
    EXPECT_FALSE(click(0, false));
    // The label shows the text of the current row, which is row 0 after the last click.
    EXPECT_EQ(main->lblCurrentlySelected(), "D:\\One");
    // Without a current entry the click changes nothing but the label.
    list.setTicked(0, true);
    list.setCurrentIndex(-1);
    window->lstDestination_Click();
    // Row 0 is ticked at this point, yet Continue stays off.
    EXPECT_FALSE(main->continueInstallEnabled());
    EXPECT_EQ(main->lblCurrentlySelected(), "");
}

TEST_F(ManualMode, SwitchingModesKeepsBothListsAndSetsBeginUpgradeByTheCurrentEntry) {
    box.writeFile("D:\\Inst\\Quorvanta.Exe", "x");
    box.writeFile("D:\\Inst\\Quorvanta.mdb", "x");
    window->setDir1Path("D:\\Inst");
    main->lstDestination.setCurrentIndex(0);
    main->lstDestination.setTicked(0, true);

    // Switching modes leaves lstDestination's rows and ticks alone.
    window->optAuto_Click();
    EXPECT_FALSE(window->state(Control::cmdUpdate).enabled);  // lstAutoPaths has no current entry
    EXPECT_TRUE(main->m_AutoModeFl);
    EXPECT_EQ(windowView.focused.back(), Control::cmdStartAuto);

    window->optManual_Click();
    // Back in manual mode, Begin Upgrade follows lstDestination again, which still has current
    // entry 0.
    EXPECT_TRUE(window->state(Control::cmdUpdate).enabled);
    EXPECT_EQ(destinations(), (Lines{"D:\\Inst"}));
    EXPECT_TRUE(main->lstDestination.ticked(0));
}

TEST_F(ManualMode, AClickOnTheProcessingListShowsTheWholeLine) {
    window->lstProcessing_Click();  // empty list: nothing
    EXPECT_EQ(main->lblCurrentlySelected(), "");
    // Whatever SetSelectedLblError left in the label, the click replaces it with the full text of
    // the clicked line.
    main->SetSelectedLblError();
    main->AddProcessingItem("a long line that the list cuts off at its right edge");
    window->lstProcessing_Click();
    EXPECT_EQ(main->lblCurrentlySelected(), "a long line that the list cuts off at its right edge");
}

}  // namespace
}  // namespace discoverytest
