// The window while work goes on, without widgets: what the operator's clicks
// do during an auto search and during a run, Exit at those moments, and the
// download dialog closed some other way.
#include "download_test_support.h"
#include "window_core_fixture.h"

namespace discoverytest {
namespace {

using shiftwell::Control;
using shiftwell::RunEnd;
using Lines = std::vector<std::string>;

constexpr char kClosingLine[] = "Finished ************************";

class WorkUnderWay : public WindowCoreTest {
protected:
    WorkUnderWay() {
        load();
        phases = std::make_unique<runtest::RecordingPhases>(*main);
        main->setPhases(phases->phases());
        beginUpgrade();
        install("D:\\Trading\\Stocks");
        install("D:\\Trading\\Bonds");
    }
    // An auto search of D: with both entries ticked, ready for Continue.
    void ticked() {
        searchDrive('D');
        for (std::size_t i = 0; i < main->lstAutoPaths.count(); ++i) {
            main->lstAutoPaths.setTicked(i, true);
        }
        window->lstAutoPaths_Click();
        ASSERT_TRUE(main->continueInstallEnabled());
    }
    // Begin Upgrade: the program file arrives while the dialog is open.
    void beginUpgrade() {
        windowView.whileDialogOpen = [this](std::string&) {
            const std::string program = downloadtest::programBytes(600);
            box.writeFile("C:\\Upgrade\\Quorvanta.Exe", program);
            box.writeFile("C:\\Upgrade\\Quorvanta.Exe.sig", downloadtest::signatureOf(program));
            window->Timer1_Tick();
        };
        window->cmdUpdate_Click();
        windowView.whileDialogOpen = nullptr;
    }
    long closingLines() const {
        const Lines log = lines("C:\\Upgrade\\QuorvantaUpgrade.Log");
        return std::count(log.begin(), log.end(), kClosingLine);
    }
    std::unique_ptr<runtest::RecordingPhases> phases;
};

TEST_F(WorkUnderWay, ContinueCannotStartARunDuringASearch) {
    bool tickedDuringSearch = false;
    view.onDoEvents = [&] {
        if (tickedDuringSearch || main->lstAutoPaths.empty()) return;
        tickedDuringSearch = true;
        main->lstAutoPaths.setTicked(0, true);
        window->lstAutoPaths_Click();
        EXPECT_FALSE(window->state(Control::cmdContinueInstall).enabled);
        EXPECT_EQ(window->cmdContinueInstall_Click().end, RunEnd::AlreadyRunning);
    };
    searchDrive('D');
    ASSERT_TRUE(tickedDuringSearch);
    EXPECT_TRUE(phases->calls.empty());
    // The search's end looks at the ticks again.
    EXPECT_TRUE(window->state(Control::cmdContinueInstall).enabled);
}

TEST_F(WorkUnderWay, CancelAutoCannotReachARun) {
    ticked();
    phases->duringRelocation = [this] { window->cmdCancelAuto_Click(); };
    EXPECT_EQ(window->cmdContinueInstall_Click().end, RunEnd::Completed);
    EXPECT_FALSE(main->m_CancelAutoFl);
    EXPECT_FALSE(main->stopRequested());
}

TEST_F(WorkUnderWay, ExitDuringASearchStopsItAndEndsTheProgram) {
    for (int i = 0; i < 20; ++i) install("D:\\More\\N" + std::to_string(i));
    int exits = 0;
    view.onDoEvents = [&] {
        if (main->lstAutoPaths.count() == 1 && exits < 2) {
            ++exits;
            EXPECT_FALSE(window->QueryUnload());  // a second Exit changes nothing
        }
    };
    searchDrive('D');
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(autoPaths().size(), 1u);
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(closingLines(), 1);
    EXPECT_TRUE(window->QueryUnload());
}

TEST_F(WorkUnderWay, ExitDuringARunStopsItBeforeItsNextPhase) {
    ticked();
    std::vector<bool> answers;
    phases->duringRelocation = [&] {
        answers.push_back(window->QueryUnload());
        answers.push_back(window->QueryUnload());
    };
    EXPECT_EQ(window->cmdContinueInstall_Click().end, RunEnd::Stopped);
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    // The first installation's copies were made; nothing was removed and no
    // later phase ran.
    EXPECT_EQ(phases->calls,
              (Lines{"VerifyProgramFile", "CreateNewAndMove(d:\\Trading\\Bonds\\)", "CloseConnections"}));
    EXPECT_TRUE(view.closed);
    // The stop line, then each installation the next start finishes.
    EXPECT_EQ(Lines(view.processing.end() - 3, view.processing.end()),
              (Lines{"Upgrade stopped by Exit before it was complete.",
                     "Left unfinished: d:\\Trading\\Bonds. Starting Shiftwell again finishes its upgrade.",
                     "Left unfinished: d:\\Trading\\Stocks. Starting Shiftwell again finishes its upgrade."}));
    EXPECT_EQ(closingLines(), 1);
    EXPECT_EQ(lines("C:\\Upgrade\\QuorvantaUpgrade.Log").back(), kClosingLine);
}

// Exit during the second installation's relocation, then Shiftwell started
// again: the installations are named as it loads, and finished as soon as
// the new program file is there, before the operator may choose anything;
// then the window is the operator's for a new selection.
TEST_F(WorkUnderWay, AStoppedRunIsNamedAtLoadAndFinishedBeforeANewSelection) {
    ticked();
    int relocations = 0;
    phases->duringRelocation = [&] {
        if (++relocations == 2) window->QueryUnload();
    };
    ASSERT_EQ(window->cmdContinueInstall_Click().end, RunEnd::Stopped);

    view = runtest::RecordingView();
    load();
    ASSERT_FALSE(view.boxes.empty());
    EXPECT_EQ(view.boxes[0],
              "QuorvantaUpgrade: An earlier upgrade run stopped before it was complete. Shiftwell finishes "
              "these installations first:\r\nd:\\Trading\\Bonds\r\nd:\\Trading\\Stocks");
    phases = std::make_unique<runtest::RecordingPhases>(*main);
    main->setPhases(phases->phases());
    bool lockedWhileFinishing = true;
    phases->afterCall = [&](const std::string&) {
        lockedWhileFinishing = lockedWhileFinishing && !window->state(Control::cmdStartAuto).enabled &&
                               !window->state(Control::cmdContinueInstall).enabled;
    };
    beginUpgrade();

    EXPECT_TRUE(lockedWhileFinishing);
    EXPECT_EQ(std::count(phases->calls.begin(), phases->calls.end(), "UnZipCHM_Help"), 2);
    EXPECT_FALSE(main->stoppedRunPending());
    EXPECT_FALSE(view.closed);
    EXPECT_TRUE(window->state(Control::cmdStartAuto).enabled) << "the window is the operator's again";
    EXPECT_NE(std::find(view.processing.begin(), view.processing.end(),
                        "Finished the installations an earlier run left unfinished."),
              view.processing.end());
}

TEST_F(WorkUnderWay, TheRunLocksTheSelectionAndTakesItsOwnCopyOfTheTicks) {
    ticked();
    std::vector<bool> enabled;
    phases->duringRelocation = [&] {
        if (!enabled.empty()) return;
        for (Control c : {Control::Drive1, Control::Dir1, Control::optManual, Control::optAuto,
                          Control::lstDestination, Control::lstAutoPaths, Control::cmdStartAuto,
                          Control::cmdContinueInstall}) {
            enabled.push_back(window->state(c).enabled);
        }
        // The operator's choices change nothing now.
        window->Drive1_Change('C');
        window->optManual_Click();
        window->cmdStartAuto_Click();
        // Even a list changed under the run does not change the run.
        main->lstAutoPaths.setTicked(1, false);
        window->lstAutoPaths_Click();
    };
    EXPECT_EQ(window->cmdContinueInstall_Click().end, RunEnd::Completed);
    EXPECT_EQ(enabled, std::vector<bool>(8, false));
    EXPECT_EQ(window->selectedDrive(), 'D');
    EXPECT_TRUE(main->m_AutoModeFl);
    const Lines validated(std::count_if(phases->calls.begin(), phases->calls.end(),
                                        [](const std::string& c) { return c.starts_with("validateMDB"); }),
                          "");
    EXPECT_EQ(validated.size(), 2u);
}

TEST_F(WorkUnderWay, ARunThatEndsEarlyGivesTheSelectionBack) {
    ticked();
    phases->relocationFails = true;
    EXPECT_EQ(window->cmdContinueInstall_Click().end, RunEnd::RelocationFailed);
    for (Control c : {Control::Drive1, Control::Dir1, Control::optManual, Control::optAuto,
                      Control::lstDestination, Control::lstAutoPaths, Control::cmdContinueInstall}) {
        EXPECT_TRUE(window->state(c).enabled) << static_cast<int>(c);
    }
    // Start Auto Find Path was off after the search, and stays so.
    EXPECT_FALSE(window->state(Control::cmdStartAuto).enabled);
    EXPECT_FALSE(view.closed);
}

TEST_F(WorkUnderWay, TheDriveAlreadyChosenDoesNothing) {
    window->optManual_Click();
    window->Drive1_Change('D');
    window->setDir1Path("D:\\Trading\\Stocks");
    view.processing.clear();
    window->Drive1_Change('D');
    EXPECT_EQ(window->dir1().path(), "D:\\Trading\\Stocks");
    EXPECT_TRUE(view.processing.empty());
    EXPECT_EQ(destinations(), (Lines{"D:\\Trading\\Stocks"}));
}

class DownloadDialog : public WindowCoreTest {};

TEST_F(DownloadDialog, ClosedSomeOtherWayGivesBeginUpgradeBack) {
    load();
    window->cmdUpdate_Click();  // the dialog closes without a file, sfrmMsg kept
    EXPECT_FALSE(view.closed);
    EXPECT_FALSE(window->timer1Enabled());
    EXPECT_FALSE(windowView.timer);
    EXPECT_TRUE(window->state(Control::cmdUpdate).enabled);
    EXPECT_EQ(main->lblCurrentlySelected(), "");
    // And Begin Upgrade opens it again.
    windowView.dialogText.clear();
    window->cmdUpdate_Click();
    EXPECT_FALSE(windowView.dialogText.empty());
}

TEST_F(DownloadDialog, FoundInADriveRootAsTheFolderAndTheFileJoined) {
    special = std::make_unique<platform::SpecialFolders>(platform::Settings{});
    main = std::make_unique<shiftwell::FrmMain>(*fs, *special, "D:\\", view, runtest::fixedTime);
    main->setSigningKeys(downloadtest::testKeyText());
    dir1 = std::make_unique<shiftwell::FolderList>(*fs);
    window = std::make_unique<shiftwell::WindowCore>(*main, windowView, *dir1);
    ASSERT_TRUE(window->Form_Load("Shiftwell"));
    windowView.whileDialogOpen = [this](std::string&) {
        const std::string program = downloadtest::programBytes(600);
        box.writeFile("D:\\Quorvanta.Exe", program);
        box.writeFile("D:\\Quorvanta.Exe.sig", downloadtest::signatureOf(program));
        window->Timer1_Tick();
    };
    window->cmdUpdate_Click();
    EXPECT_EQ(main->lblCurrentlySelected(), "Found: D:\\\\Quorvanta.Exe");
}

}  // namespace
}  // namespace discoverytest
