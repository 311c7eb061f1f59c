// The upgrade run: its path phase, the order of its phases, and every way it ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_test_support.h"

namespace runtest {
namespace {

using Lines = std::vector<std::string>;
using shiftwell::RunEnd;
using shiftwell::RunOptions;

using RunDriver = PhasedRunSandbox;

// One expected row of the plan table per ticked entry: whether the entry moves, its destination
// number, the new program folder name and the data folder name.
struct RowCase {
    const char* entry;
    bool needsMove;
    int destNo;
    const char* newPathName;  // under Program Files; "" for none
    const char* dataName;     // under the documents folder
};

TEST_F(RunDriver, PathPhaseBuildsOneRowPerTickedEntryWithNumbersAndRemovalLists) {
    const std::string p = programFiles();
    // Number 3 is taken on disk for Stocks, so the two Stocks entries below expect 4 and 5, and
    // the x86 entry after them expects 6.
    box.makeFolder(p + "\\Quorvanta-03-Stocks");  // taken on disk
    // Rows are listed in ticked order, and the table read back below must keep that order. Entries
    // on D: move. Entries under Program Files or Program Files (x86) stay in place. The rows with
    // number 0 and no new path also match case-insensitively, as the upper-case entry shows.
    const RowCase rows[] = {
        {"C:\\Program Files\\Quorvanta", false, 0, "", "Quorvanta"},
        {"D:\\Trading\\Quorvanta", true, 1, "Quorvanta-01-Quorvanta", "Quorvanta"},
        {"C:\\Program Files\\Trading", false, 2, "Quorvanta-02-Trading", "Trading"},
        {"D:\\A\\Stocks", true, 4, "Quorvanta-04-Stocks", "Stocks"},
        {"D:\\B\\Stocks", true, 5, "Quorvanta-05-Stocks", "Stocks"},
        {"c:\\PROGRAM FILES\\QUORVANTA Pro", false, 0, "", "QUORVANTA Pro"},
        {"C:\\Program Files (x86)\\Old", false, 6, "Quorvanta-06-Old", "Old"},
    };
    auto& m = startWithPhases();
    std::vector<std::string> entries;
    std::set<std::size_t> ticked;
    // Each row is ticked at an even index and followed by an unticked D:\Not\Ticked, so 14 entries
    // hold 7 ticked ones at 0, 2, ..., 12. No unticked entry may reach the table.
    for (const RowCase& row : rows) {
        ticked.insert(entries.size());
        entries.push_back(row.entry);
        entries.push_back("D:\\Not\\Ticked");
    }
    listAuto(entries, ticked);
    // The run needs a current entry; the early-end cases below show that index -1 ends it with
    // NoSelection.
    m.lstAutoPaths.setCurrentIndex(0);
    // The listing is taken after the folder is made, so only changes made by planning show up in
    // the comparison at the end.
    const auto before = box.listing();

    // RunOptions{true} asks for the path phase only; the run ends as Planned without calling any
    // phase.
    const auto outcome = m.cmdContinueInstall_Click(RunOptions{true});

    ASSERT_EQ(outcome.end, RunEnd::Planned);
    ASSERT_EQ(m.OldNewPathCnt, 6);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = m.OldNewPathTbl[i];
        SCOPED_TRACE(rows[i].entry);
        // OldPath is the entry with a trailing backslash added.
        EXPECT_EQ(row.OldPath, std::string(rows[i].entry) + "\\");
        EXPECT_EQ(row.NeedsMove, rows[i].needsMove);
        EXPECT_EQ(row.DestNo, rows[i].destNo);
        // An empty newPathName in the case table means NewPath must be the empty string.
        EXPECT_EQ(row.NewPath, *rows[i].newPathName ? p + "\\" + rows[i].newPathName : "");
        // DataPath is the documents folder plus the entry's last folder name, with the case kept
        // as typed, for example "QUORVANTA Pro".
        EXPECT_EQ(row.DataPath, documents() + "\\" + rows[i].dataName + "\\");
    }
    // Both relocation lists keep an empty first slot. After it come only the moving rows, in
    // order, and RelocOldDirs[i] pairs with RelocNewDirs[i].
    EXPECT_EQ(m.RelocOldDirs, (Lines{"", "D:\\Trading\\Quorvanta", "D:\\A\\Stocks", "D:\\B\\Stocks"}));
    EXPECT_EQ(m.RelocNewDirs, (Lines{"", p + "\\Quorvanta-01-Quorvanta", p + "\\Quorvanta-04-Stocks",
                                     p + "\\Quorvanta-05-Stocks"}));
    // In-place rows are listed without a trailing backslash, after the same empty first slot;
    // moving rows never appear here.
    EXPECT_EQ(m.InPlaceDirs, (Lines{"", "C:\\Program Files\\Quorvanta", "C:\\Program Files\\Trading",
                                    "c:\\PROGRAM FILES\\QUORVANTA Pro",
                                    "C:\\Program Files (x86)\\Old"}));
    EXPECT_EQ(view.processing,
              (Lines{"Locating Paths for Source and Destination.", "Creating New Paths."}));
    // A planning run calls no phase and leaves the busy pointer off.
    EXPECT_TRUE(phases->calls.empty());
    EXPECT_FALSE(view.pointerBusy);
    EXPECT_EQ(box.listing(), before) << "planning changes nothing on disk";
}

// Verification runs once, then every relocation, then the removals, then the shared data folders,
// and only then each installation's own steps in ticked order.
TEST_F(RunDriver, FullRunCallsThePhasesInOrderAndCloses) {
    auto& m = startWithPhases();
    twoInstallations();
    const std::string p = programFiles();
    // The installation from D:\Trading\Stocks is the moved one, and with no numbered folder on
    // disk it gets number 01.
    const std::string newFolder = p + "\\Quorvanta-01-Stocks";

    const auto outcome = m.cmdContinueInstall_Click();

    EXPECT_TRUE(outcome.fullyDone());
    const Lines perInstallation = {"TransferRecords", "ReNameMDB", "DeleteAtbLayout",
                                   "DeleteEODFiles"};
    Lines expected = {"VerifyProgramFile",
                      "CreateNewAndMove(D:\\Trading\\Stocks\\)",
                      "CreateNewAndMove(C:\\Program Files\\Quorvanta\\)",
                      "RemoveFolderTree(D:\\Trading\\Stocks, all)",
                      "RemoveFolderTree(" + newFolder + ", data)",
                      "RemoveFolderTree(C:\\Program Files\\Quorvanta, data)",
                      "SharedDataFolders",
                      "validateMDB[" + documents() + "\\Quorvanta-01-Stocks\\]"};
    expected.insert(expected.end(), perInstallation.begin(), perInstallation.end());
    expected.insert(expected.end(),
                    {"CopyQuorvantaToFolder(" + newFolder + ")", "AddNewSigSizFiles",
                     "CopyDirscoutToFolder(" + newFolder + ")", "UnZipCHM_Help",
                     "validateMDB[" + documents() + "\\Quorvanta\\]"});
    expected.insert(expected.end(), perInstallation.begin(), perInstallation.end());
    expected.insert(expected.end(), {"CopyQuorvantaToFolder(C:\\Program Files\\Quorvanta\\)",
                                     "AddNewSigSizFiles",
                                     "CopyDirscoutToFolder(C:\\Program Files\\Quorvanta\\)",
                                     "UnZipCHM_Help", "frmInfo",
                                     // shut-down: the migration closes what it opened
                                     "CloseConnections"});
    EXPECT_EQ(phases->calls, expected);

    // The report gets one Moving line per moved installation, then one Relocating line per
    // installation.
    EXPECT_EQ(phases->shownReport,
              (Lines{"Moving " + newFolder, "Relocating to " + documents() + "\\Quorvanta-01-Stocks\\",
                     "Relocating to " + documents() + "\\Quorvanta\\"}));
    // At the end the ticked entries are gone from the list, the button is disabled and the window
    // is closed.
    EXPECT_EQ(m.lstAutoPaths.count(), 0u);
    EXPECT_EQ(m.lblStatus(), "Finished...");
    EXPECT_EQ(view.processing.back(), "Finished...");
    EXPECT_FALSE(m.continueInstallEnabled());
    EXPECT_TRUE(view.closed);
    // The run's own log ends with the closing line.
    EXPECT_EQ(lines("C:\\Upgrade\\QuorvantaUpgrade.Log").back(), "Finished ************************");
    // The per-installation phase reopened the data folder's log with a fresh header.
    const Lines dataLog = lines(documents() + "\\Quorvanta\\QuorvantaUpgrade.Log");
    EXPECT_EQ(dataLog.back(), "Searching for Help file.");
}

TEST_F(RunDriver, AnInstallationThatFailsValidationIsSkippedAndTheNextUsesItsOwnRow) {
    auto& m = startWithPhases();
    // The three entries get numbers 01, 02 and 03. Marking B's data folder invalid makes only B
    // fail validation.
    listAuto({"D:\\One\\A", "D:\\Two\\B", "D:\\Three\\C"}, {0, 1, 2});
    m.lstAutoPaths.setCurrentIndex(0);
    phases->invalidData = {documents() + "\\Quorvanta-02-B\\"};

    const auto outcome = m.cmdContinueInstall_Click();

    EXPECT_EQ(outcome.end, RunEnd::Completed);
    EXPECT_EQ(outcome.skipped, 1);
    Lines copies;
    // rfind with position 0 is a prefix test, used to keep only the program-copy calls.
    for (const auto& call : phases->calls) {
        if (call.rfind("CopyQuorvantaToFolder", 0) == 0) copies.push_back(call);
    }
    // C copies into its own -03 folder, which shows that skipping B does not shift the rows.
    EXPECT_EQ(copies, (Lines{"CopyQuorvantaToFolder(" + programFiles() + "\\Quorvanta-01-A)",
                             "CopyQuorvantaToFolder(" + programFiles() + "\\Quorvanta-03-C)"}));
    EXPECT_TRUE(view.closed);
}

TEST_F(RunDriver, AFailedTransferSkipsTheRestOfItsInstallationAndTheRunGoesOn) {
    auto& m = startWithPhases();
    listAuto({"D:\\One\\A", "D:\\Two\\B"}, {0, 1});
    m.lstAutoPaths.setCurrentIndex(0);
    // The transfer fails in A's data folder, so A stops after TransferRecords and nothing else of
    // A follows.
    phases->transferFailsIn = documents() + "\\Quorvanta-01-A\\";

    const auto outcome = m.cmdContinueInstall_Click();

    EXPECT_EQ(outcome.end, RunEnd::Completed);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_FALSE(outcome.fullyDone());
    Lines afterValidation;
    for (const auto& call : phases->calls) {
        // The call list is collected from the first validation onward: once afterValidation holds
        // a call, every later call is kept.
        if (call.rfind("validateMDB", 0) == 0 || !afterValidation.empty()) {
            afterValidation.push_back(call);
        }
    }
    const std::string b = programFiles() + "\\Quorvanta-02-B";
    // B goes through every step and the run closes normally, so skipped is 1 and fullyDone is
    // false.
    EXPECT_EQ(afterValidation,
              (Lines{"validateMDB[" + documents() + "\\Quorvanta-01-A\\]", "TransferRecords",
                     "validateMDB[" + documents() + "\\Quorvanta-02-B\\]", "TransferRecords",
                     "ReNameMDB", "DeleteAtbLayout", "DeleteEODFiles",
                     "CopyQuorvantaToFolder(" + b + ")", "AddNewSigSizFiles",
                     "CopyDirscoutToFolder(" + b + ")", "UnZipCHM_Help", "frmInfo",
                     "CloseConnections"}));
}

TEST_F(RunDriver, ReNameFailureEndsTheInstallationsButTheListIsClearedAndTheWindowCloses) {
    auto& m = startWithPhases();
    // Index 1 (D:\Keep) is left unticked; the ticked entries A, B and C get numbers 01, 02 and 03.
    listAuto({"D:\\One\\A", "D:\\Keep", "D:\\Two\\B", "D:\\Three\\C"}, {0, 2, 3});
    m.lstAutoPaths.setCurrentIndex(0);
    // The rename failure in B ends the per-installation loop. A finished whole, B stopped after
    // its rename and C never starts.
    phases->reNameFailsIn = documents() + "\\Quorvanta-02-B\\";

    const auto outcome = m.cmdContinueInstall_Click();

    EXPECT_EQ(outcome.end, RunEnd::Completed);
    EXPECT_TRUE(outcome.leftEarly);
    // end()[-2] is the second-to-last call; the report is still shown before the connections
    // close.
    EXPECT_EQ(phases->calls.end()[-2], "frmInfo");
    EXPECT_EQ(phases->calls.back(), "CloseConnections");
    // ReNameMDB runs for A and B, and DeleteAtbLayout only for A.
    EXPECT_EQ(std::count(phases->calls.begin(), phases->calls.end(), "ReNameMDB"), 2);
    EXPECT_EQ(std::count(phases->calls.begin(), phases->calls.end(), "DeleteAtbLayout"), 1);
    // Only the unticked entry stays in the list, even though C was never processed.
    ASSERT_EQ(m.lstAutoPaths.count(), 1u);
    EXPECT_EQ(m.lstAutoPaths.text(0), "D:\\Keep");
    EXPECT_TRUE(view.closed);
}

TEST_F(RunDriver, AnEmptyChangeReportClosesWithoutShowingIt) {
    auto& m = startWithPhases();
    twoInstallations();
    // With no entries added to the change report, the report dialog is not shown, yet the window
    // still closes.
    phases->addChangeEntries = false;
    EXPECT_TRUE(m.cmdContinueInstall_Click().fullyDone());
    EXPECT_EQ(std::count(phases->calls.begin(), phases->calls.end(), "frmInfo"), 0);
    EXPECT_TRUE(view.closed);
}

// The early ends: nothing on disk changes and, but for the declined warning,
// the window stays open.
TEST_F(RunDriver, EarlyEndsChangeNothingOnDisk) {
    // A .GBL file in the entry folder is what makes the run show the warning first, as the
    // accepted-warning test shows.
    box.writeFile("D:\\Trading\\Stocks\\Quorvanta.Exe", "MZ");
    box.writeFile("D:\\Trading\\Stocks\\Rules.GBL", "old");
    const auto before = box.listing();
    const std::string noSelection =
        "QuorvantaUpgrade: You must designate a destination path for installation.";
    struct Case {
        const char* name;
        std::function<void(shiftwell::FrmMain&)> arrange;
        RunEnd end;
        Lines boxes;
        bool closed;
    };
    // Only the declined warning closes the window, and only the two no-selection cases show a
    // message box.
    const Case cases[] = {
        {"no mode", [](shiftwell::FrmMain& m) { m.m_AutoModeFl = false; }, RunEnd::NoMode, {}, false},
        {"no current entry", [](shiftwell::FrmMain& m) { m.lstAutoPaths.setCurrentIndex(-1); },
         RunEnd::NoSelection, {noSelection}, false},
        {"nothing ticked", [](shiftwell::FrmMain& m) { m.lstAutoPaths.setTicked(0, false); },
         RunEnd::NoSelection, {noSelection}, false},
        {"warning declined", [this](shiftwell::FrmMain&) { phases->warningExit = true; },
         RunEnd::OperatorExit, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view is reset and the form restarted per case, so each case's boxes and calls stand
        // alone.
        view = RecordingView();
        auto& m = startWithPhases();
        listAuto({"D:\\Trading\\Stocks"}, {0});
        m.lstAutoPaths.setCurrentIndex(0);
        c.arrange(m);
        const auto outcome = m.cmdContinueInstall_Click();
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_EQ(view.boxes, c.boxes);
        EXPECT_EQ(view.closed, c.closed);
        // Only the declined warning reaches any phase: the warning dialog, then the connections
        // closed while the window unloads.
        const Lines calls = c.end == RunEnd::OperatorExit
                                ? Lines{"frmWarning", "CloseConnections"}
                                : Lines{};
        EXPECT_EQ(phases->calls, calls);
        EXPECT_EQ(box.listing(), before);
    }
}

TEST_F(RunDriver, AcceptedWarningKeepsTheFlagForTheWholeRun) {
    box.writeFile("D:\\Trading\\Stocks\\Rules.GBL", "old");
    auto& m = startWithPhases();
    // The first entry has no .GBL file and the second has one, so the warning appears once, before
    // any other phase.
    listAuto({"D:\\Clean", "D:\\Trading\\Stocks"}, {0, 1});
    m.lstAutoPaths.setCurrentIndex(0);
    EXPECT_TRUE(m.cmdContinueInstall_Click().fullyDone());
    EXPECT_EQ(phases->calls.front(), "frmWarning");
    // Accepting the warning sets the flag, and it is still set when the run ends.
    EXPECT_TRUE(m.m_GblFoundFl);
}

TEST_F(RunDriver, PathFailuresEndTheRunBeforeAnythingIsCopied) {
    // Every number from 1 to 100 is taken for Stocks, so D:\Trading\Stocks finds no free number.
    // The drive root fails earlier, in GetDestinationPath.
    for (int n = 1; n <= 100; ++n) {
        box.makeFolder(shiftwell::DestinationFolder(programFiles(), n, "Stocks"));
    }
    // Logs are left out of the comparison because the error is written to the log.
    const auto before = listingWithoutLogs();
    struct Case {
        const char* entry;
        const char* message;
    };
    const Case cases[] = {{"D:\\", "Error in function GetDestinationPath..."},
                          {"D:\\Trading\\Stocks", "Error in function GetNextDestNumber..."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        view = RecordingView();
        auto& m = startWithPhases();
        listAuto({c.entry}, {0});
        m.lstAutoPaths.setCurrentIndex(0);
        EXPECT_EQ(m.cmdContinueInstall_Click().end, RunEnd::PathFailed);
        // The same message goes to a box (with the prefix), to the processing view and as the
        // log's last line.
        EXPECT_EQ(view.boxes, Lines{std::string("QuorvantaUpgrade: ") + c.message});
        EXPECT_EQ(view.processing.back(), c.message);
        EXPECT_EQ(lines("C:\\Upgrade\\QuorvantaUpgrade.Log").back(), c.message);
        EXPECT_FALSE(view.pointerBusy);
        EXPECT_FALSE(view.closed);
    }
    EXPECT_TRUE(phases->calls.empty());
    EXPECT_EQ(listingWithoutLogs(), before);
}

TEST_F(RunDriver, TwoInstallationsSharingOneDataFolderEndTheRunBeforeAnyCopy) {
    auto& m = startWithPhases();
    // The first and last entries differ only in case, so both would get the documents data folder
    // named after their last folder.
    listAuto({"C:\\Program Files\\Quorvanta", "D:\\Trading\\Stocks",
              "C:\\Program Files (x86)\\QUORVANTA"},
             {0, 1, 2});
    m.lstAutoPaths.setCurrentIndex(0);
    EXPECT_EQ(m.cmdContinueInstall_Click().end, RunEnd::PathFailed);
    // The detailed line comes just before the last processing line. It names both sources and the
    // shared folder, spelled as in the later entry.
    EXPECT_EQ(view.processing.end()[-2],
              "GetDestinationPath error: C:\\Program Files\\Quorvanta\\ and C:\\Program Files "
              "(x86)\\QUORVANTA\\ would share the data folder " +
                  documents() + "\\QUORVANTA\\");
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: Error in function GetDestinationPath..."});
    EXPECT_TRUE(phases->calls.empty());
}

TEST_F(RunDriver, RelocationFailureStopsBeforeAnyRemoval) {
    auto& m = startWithPhases();
    twoInstallations();
    // The failure is set on the first relocation, so no removal, shared data or installation step
    // follows it.
    phases->relocationFails = true;
    EXPECT_EQ(m.cmdContinueInstall_Click().end, RunEnd::RelocationFailed);
    EXPECT_EQ(phases->calls, (Lines{"VerifyProgramFile", "CreateNewAndMove(D:\\Trading\\Stocks\\)"}));
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: Error in function CreateNewAndMove..."});
    EXPECT_FALSE(view.closed);
}

// The new program file is verified once, before the first change; refused,
// it ends the run there: no copy, no removal, no installation touched, and
// the window stays open as after any run that ended early.
TEST_F(RunDriver, ARefusedProgramFileEndsTheRunBeforeAnyChange) {
    auto& m = startWithPhases();
    twoInstallations();
    phases->programFileRefused = true;
    const auto before = listingWithoutLogs();

    const auto outcome = m.cmdContinueInstall_Click();

    EXPECT_EQ(outcome.end, RunEnd::PhaseFailed);
    // The failure text comes back in the outcome unchanged.
    EXPECT_EQ(outcome.failure, "VerifyProgramFile error: refused by the test.");
    EXPECT_EQ(phases->calls, Lines{"VerifyProgramFile"});
    EXPECT_EQ(listingWithoutLogs(), before);
    EXPECT_FALSE(view.closed);
    EXPECT_FALSE(view.pointerBusy);
    // The record holds exactly one problem, filed under the run rather than under an installation.
    ASSERT_EQ(m.record().problems().size(), 1u);
    EXPECT_EQ(m.record().problemLines(), Lines{"Run: VerifyProgramFile: VerifyProgramFile error: refused by the test."});
    // No installation has any phase recorded, because the run stopped before the first one.
    for (const auto& inst : m.record().installations()) {
        EXPECT_TRUE(inst.phases.empty()) << inst.source;
    }
}

// A core whose phases were never plugged in refuses to go past the path
// phase, saying so, and touches nothing; a planning run needs none.
TEST_F(RunDriver, WithoutItsPhasesTheRunRefusesToStart) {
    const char* message = "cmdContinueInstall_Click error: the upgrade's phases are not plugged in";
    // Two setups: no phases set at all, or only the fourth slot set and the first three null. Both
    // must refuse the same way.
    for (bool dialogsOnly : {false, true}) {
        view = RecordingView();
        auto& m = start();
        phases = std::make_unique<RecordingPhases>(m);
        if (dialogsOnly) m.setPhases({nullptr, nullptr, nullptr, phases.get()});
        twoInstallations();
        const auto before = listingWithoutLogs();
        const auto outcome = m.cmdContinueInstall_Click();
        EXPECT_EQ(outcome.end, RunEnd::PhaseFailed);
        EXPECT_EQ(outcome.failure, message);
        EXPECT_EQ(view.boxes, Lines{std::string("QuorvantaUpgrade: ") + message});
        EXPECT_EQ(listingWithoutLogs(), before);
        EXPECT_FALSE(view.closed);
        // Planning still works on the same form, because a planning run needs no phases.
        EXPECT_EQ(m.cmdContinueInstall_Click(RunOptions{true}).end, RunEnd::Planned);
    }
}

// Exit asked for during a phase: the phase finishes (the real ones stop at
// their own safe points), nothing after it runs, the window closes with the
// log's closing line written once.
TEST_F(RunDriver, AStopRequestEndsTheRunAfterThePhaseUnderWay) {
    struct Case {
        std::string stopIn;
        Lines callsAfter;  // the calls from the stop on
    };
    const std::string p = programFiles();
    const Case cases[] = {
        {"CreateNewAndMove(D:\\Trading\\Stocks\\)", {}},
        {"RemoveFolderTree(D:\\Trading\\Stocks, all)",
         {"RemoveFolderTree(" + p + "\\Quorvanta-01-Stocks, data)"}},
        {"SharedDataFolders", {}},
        {"validateMDB[" + documents() + "\\Quorvanta-01-Stocks\\]", {}},
        {"TransferRecords", {}},
        // From the set-aside name on, the installation is finished whole.
        {"ReNameMDB",
         {"DeleteAtbLayout", "DeleteEODFiles", "CopyQuorvantaToFolder(" + p + "\\Quorvanta-01-Stocks)",
          "AddNewSigSizFiles", "CopyDirscoutToFolder(" + p + "\\Quorvanta-01-Stocks)", "UnZipCHM_Help"}},
        {"frmInfo", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopIn);
        // The log and journal are deleted so each case starts with no earlier lines; otherwise the
        // one-closing-line check would count earlier cases' closing lines.
        std::filesystem::remove(box.host("C:\\Upgrade\\QuorvantaUpgrade.Log"));
        std::filesystem::remove(box.host("C:\\Upgrade\\QuorvantaUpgrade.Journal"));
        // The numbered folder is removed so the moved installation gets number 01 again; if it
        // were left on disk, the next case would get 02.
        std::filesystem::remove_all(box.host(p + "\\Quorvanta-01-Stocks"));
        view = RecordingView();
        auto& m = startWithPhases();
        twoInstallations();
        // stoppedAt records how many calls there were up to and including the stopping one;
        // staying at 0 would mean the stop never fired.
        std::size_t stoppedAt = 0;
        phases->afterCall = [&](const std::string& call) {
            if (stoppedAt == 0 && call == c.stopIn) {
                stoppedAt = phases->calls.size();
                m.StopRun();
                m.StopRun();  // a second Exit changes nothing
            }
        };
        const auto outcome = m.cmdContinueInstall_Click();
        ASSERT_NE(stoppedAt, 0u);
        Lines expected = c.callsAfter;
        expected.push_back("CloseConnections");  // the window's unloading
        // The slice starts just after the stopping call.
        EXPECT_EQ(Lines(phases->calls.begin() + static_cast<long>(stoppedAt), phases->calls.end()),
                  expected);
        EXPECT_EQ(outcome.end, c.stopIn == "frmInfo" ? RunEnd::Completed : RunEnd::Stopped);
        EXPECT_TRUE(view.closed);
        // The closing message names what the next start finishes.
        if (outcome.end == RunEnd::Stopped) {
            ASSERT_EQ(view.boxes.size(), 1u);
            EXPECT_EQ(view.boxes[0].rfind("QuorvantaUpgrade: Upgrade stopped by Exit before it was "
                                          "complete.\r\nLeft unfinished: ",
                                          0),
                      0u)
                << view.boxes[0];
        } else {
            // With the run completed, no box is shown.
            EXPECT_TRUE(view.boxes.empty()) << view.boxes.front();
        }
        const Lines log = lines("C:\\Upgrade\\QuorvantaUpgrade.Log");
        // The closing line appears once and last, even with two StopRun calls and the unloading.
        EXPECT_EQ(std::count(log.begin(), log.end(), "Finished ************************"), 1);
        EXPECT_EQ(log.back(), "Finished ************************");
    }
}

TEST_F(RunDriver, TheRunTakesItsOwnCopyOfTheTickedEntries) {
    auto& m = startWithPhases();
    twoInstallations();
    // The hook runs on each relocation, twice here, as the next test's two nested outcomes show.
    // It unticks and clears the list during the run.
    phases->duringRelocation = [&] {
        // On the second relocation the list is already empty, and setTicked(0) would have no entry
        // to change.
        if (m.lstAutoPaths.empty()) return;
        m.lstAutoPaths.setTicked(0, false);
        m.lstAutoPaths.clear();
    };
    const auto outcome = m.cmdContinueInstall_Click();
    EXPECT_TRUE(outcome.fullyDone()) << outcome.failure;
    // Both installations still reach the help step, so the run used the ticked entries it had
    // copied at the start.
    EXPECT_EQ(std::count(phases->calls.begin(), phases->calls.end(), "UnZipCHM_Help"), 2);
}

TEST_F(RunDriver, ASecondClickDuringTheRunStartsNothing) {
    auto& m = startWithPhases();
    twoInstallations();
    std::vector<RunEnd> nested;
    // Each relocation tries a nested click, giving two AlreadyRunning ends, and the shared data
    // phase still runs only once.
    phases->duringRelocation = [&] { nested.push_back(m.cmdContinueInstall_Click().end); };
    EXPECT_TRUE(m.cmdContinueInstall_Click().fullyDone());
    EXPECT_EQ(nested, (std::vector<RunEnd>{RunEnd::AlreadyRunning, RunEnd::AlreadyRunning}));
    EXPECT_EQ(std::count(phases->calls.begin(), phases->calls.end(), "SharedDataFolders"), 1);
}

TEST_F(RunDriver, ALogFolderThatCannotBeWrittenDoesNotStopTheRun) {
    // A folder sits where the log file should be, so every write to that log fails.
    box.makeFolder("C:\\Upgrade\\QuorvantaUpgrade.Log");
    auto& m = startWithPhases();
    twoInstallations();
    EXPECT_TRUE(m.cmdContinueInstall_Click().fullyDone());
    const auto problems = std::count_if(view.processing.begin(), view.processing.end(),
                                        [](const std::string& line) {
                                            return line.rfind("WriteLog error: ", 0) == 0;
                                        });
    // The write failure is reported once in the processing view, not once per log line, and the
    // run still completes.
    EXPECT_EQ(problems, 1);
    EXPECT_TRUE(view.closed);
}

}  // namespace
}  // namespace runtest
