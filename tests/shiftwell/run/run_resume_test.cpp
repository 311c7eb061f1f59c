// A run stopped at any step boundary (Exit, a kill, a phase that raises an
// error) and Shiftwell started again: the journal lets the second start
// finish every installation, no step that ended is done twice, and the
// operator is told what was left and what was finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/vb_error.h"
#include "run_test_support.h"
#include "shiftwell/run/run_journal.h"
#include "shiftwell/run/run_report.h"
#include "shiftwell/run/run_status.h"

namespace runtest {
namespace {

using Lines = std::vector<std::string>;
using shiftwell::RunEnd;

// The process ends here: nothing of the run's own code runs after it.
struct Killed {};

enum class Stop { Exit, Kill, Fault };

const char* stopName(Stop stop) {
    switch (stop) {
        case Stop::Exit: return "Exit";
        case Stop::Kill: return "kill";
        case Stop::Fault: return "fault";
    }
    return "";
}

// The calls of the phases that do the upgrade's work (not dialogs, not shut-down).
Lines workCalls(const Lines& calls) {
    Lines work;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(work), [](const std::string& call) {
        return call != "frmInfo" && call != "CloseConnections" && call != "frmWarning" &&
               call != "VerifyProgramFile";
    });
    return work;
}

class RunResume : public PhasedRunSandbox {
protected:
    // A journal on disk with installations left unfinished.
    bool journalThere() const {
        if (!box.exists("C:\\Upgrade\\QuorvantaUpgrade.Journal")) return false;
        std::string problem;
        const auto journal = shiftwell::ParseJournal(box.readFile("C:\\Upgrade\\QuorvantaUpgrade.Journal"), problem);
        EXPECT_TRUE(journal) << problem;
        return journal && !journal->finished();
    }
    void clearRun() {
        std::filesystem::remove(box.host("C:\\Upgrade\\QuorvantaUpgrade.Journal"));
        std::filesystem::remove_all(box.host(programFiles() + "\\Quorvanta-01-Stocks"));
        view = RecordingView();
    }
    // The whole run's work, uninterrupted.
    Lines referenceRun() {
        auto& m = startWithPhases();
        twoInstallations();
        EXPECT_TRUE(m.cmdContinueInstall_Click().fullyDone());
        EXPECT_FALSE(journalThere()) << "a finished run leaves its journal marked finished";
        EXPECT_TRUE(box.exists("C:\\Upgrade\\QuorvantaUpgrade.Journal"));
        const Lines work = workCalls(phases->calls);
        clearRun();
        return work;
    }
};

// Where the step of call `index` began: the removal of a relocated
// installation is one step of two calls.
std::size_t stepStart(const Lines& calls, std::size_t index) {
    if (index > 0 && calls[index].rfind("RemoveFolderTree(", 0) == 0 &&
        calls[index].find(", data)") != std::string::npos &&
        calls[index - 1].find(", all)") != std::string::npos) {
        return index - 1;
    }
    return index;
}

TEST_F(RunResume, AStopAtEveryStepIsFinishedByTheNextStartWithoutDoingAStepTwice) {
    const Lines reference = referenceRun();
    ASSERT_EQ(reference.size(), 24u);
    for (const Stop stop : {Stop::Exit, Stop::Kill, Stop::Fault}) {
        for (std::size_t at = 0; at < reference.size(); ++at) {
            SCOPED_TRACE(std::string(stopName(stop)) + " in " + reference[at]);
            clearRun();
            auto& first = startWithPhases();
            twoInstallations();
            std::size_t calls = 0;
            phases->afterCall = [&](const std::string& call) {
                if (workCalls({call}).empty() || ++calls != at + 1) return;
                switch (stop) {
                    case Stop::Exit: first.StopRun(); break;
                    case Stop::Kill: throw Killed{};
                    case Stop::Fault: throw platform::VbError(70, "Permission denied");
                }
            };
            RunEnd end = RunEnd::NoMode;
            try {
                end = first.cmdContinueInstall_Click().end;
            } catch (const Killed&) {
                end = RunEnd::Stopped;
            }
            const Lines before = workCalls(phases->calls);
            if (end == RunEnd::Completed) {
                // Exit after the old database was set aside: that
                // installation is finished whole, and it was the last.
                EXPECT_EQ(before, reference);
                EXPECT_FALSE(journalThere());
                continue;
            }
            ASSERT_TRUE(journalThere());

            view = RecordingView();
            auto& second = startWithPhases();
            ASSERT_TRUE(second.stoppedRunPending());
            second.TellOfStoppedRun();
            ASSERT_FALSE(view.boxes.empty());
            EXPECT_EQ(view.boxes.front().rfind("QuorvantaUpgrade: An earlier upgrade run stopped before it "
                                               "was complete. Shiftwell finishes these installations first:",
                                               0),
                      0u)
                << view.boxes.front();
            const auto finishing = second.FinishStoppedRun();
            EXPECT_TRUE(finishing.fullyDone()) << finishing.failure;
            EXPECT_FALSE(second.stoppedRunPending());
            EXPECT_FALSE(journalThere());
            EXPECT_FALSE(view.closed) << "the window stays for a new selection";
            EXPECT_NE(std::find(view.processing.begin(), view.processing.end(),
                                "Finished the installations an earlier run left unfinished."),
                      view.processing.end());

            // Every step ran; the only one that may run again is the one
            // under way when a kill or a fault ended the first run (or a
            // copy or removal that Exit cut short). Before a removal still
            // to come, the copies it removes are checked again (the
            // relocation of those installations runs over their placed
            // files first).
            Lines after;
            bool removalSeen = false;
            for (const std::string& call : workCalls(phases->calls)) {
                removalSeen = removalSeen || call.rfind("RemoveFolderTree", 0) == 0;
                const bool recheck = !removalSeen && call.rfind("CreateNewAndMove", 0) == 0 &&
                                     std::find(before.begin(), before.end(), call) != before.end() &&
                                     call != before.back() &&
                                     std::find(before.begin(), before.end(), "SharedDataFolders") == before.end();
                if (!recheck) after.push_back(call);
            }
            ASSERT_LE(after.size(), reference.size());
            const std::size_t from = reference.size() - after.size();
            EXPECT_TRUE(std::equal(after.begin(), after.end(), reference.begin() + static_cast<long>(from)));
            EXPECT_TRUE(std::equal(before.begin(), before.end(), reference.begin()));
            const std::size_t lastBefore = before.size() - 1;
            const bool cutShort = reference[lastBefore].rfind("CreateNewAndMove", 0) == 0 ||
                                  reference[lastBefore].rfind("RemoveFolderTree", 0) == 0 ||
                                  reference[lastBefore] == "SharedDataFolders";
            if (stop == Stop::Exit && !cutShort) {
                EXPECT_EQ(from, before.size()) << "a step that ended is not done again";
            } else {
                EXPECT_EQ(from, stepStart(reference, lastBefore)) << "the step under way is taken up again";
            }
        }
    }
}

TEST_F(RunResume, ExitNamesEachInstallationLeftAndTheExitStatusSaysRunAgain) {
    auto& m = startWithPhases();
    twoInstallations();
    phases->afterCall = [&](const std::string& call) {
        if (call == "SharedDataFolders") m.StopRun();
    };
    const auto outcome = m.cmdContinueInstall_Click();
    ASSERT_EQ(outcome.end, RunEnd::Stopped);
    EXPECT_EQ(shiftwell::RunStatusOf(outcome, m.record()), shiftwell::RunStatus::Unfinished);
    const std::string stocks = "Left unfinished: D:\\Trading\\Stocks. Starting Shiftwell again finishes its upgrade.";
    const std::string inPlace =
        "Left unfinished: C:\\Program Files\\Quorvanta. Starting Shiftwell again finishes its upgrade.";
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: Upgrade stopped by Exit before it was complete.\r\n" +
                                stocks + "\r\n" + inPlace});
    EXPECT_EQ(Lines(view.processing.end() - 3, view.processing.end()),
              (Lines{"Upgrade stopped by Exit before it was complete.", stocks, inPlace}));
    // The report agrees: both were relocated to their new folders and not reached.
    ASSERT_EQ(m.record().installations().size(), 2u);
    for (const auto& inst : m.record().installations()) {
        EXPECT_TRUE(inst.notReached) << inst.source;
        EXPECT_FALSE(inst.programFolder.empty()) << inst.source;
    }
    EXPECT_EQ(m.record().startedAt(), "2008-03-14T17:05:09");
    EXPECT_EQ(m.record().endedAt(), "2008-03-14T17:05:09");
}

// A stop inside a copy: the report names the folder where the files are,
// the old one, not the program folder they were on their way to.
TEST_F(RunResume, AStopInsideTheRelocationLeavesTheOldFolderAsWhereTheFilesAre) {
    auto& m = startWithPhases();
    twoInstallations();
    phases->duringRelocation = [&] { m.StopRun(); };
    ASSERT_EQ(m.cmdContinueInstall_Click().end, RunEnd::Stopped);
    const auto& inst = m.record().installations().front();
    EXPECT_TRUE(inst.programFolder.empty()) << inst.programFolder;
    EXPECT_TRUE(inst.notReached);
}

TEST_F(RunResume, AnInstallationWhoseFoldersAreGoneIsReportedAndLeftAlone) {
    auto& m = startWithPhases();
    twoInstallations();
    phases->afterCall = [&](const std::string& call) {
        if (call == "SharedDataFolders") throw Killed{};
    };
    EXPECT_THROW(m.cmdContinueInstall_Click(), Killed);
    std::filesystem::remove_all(box.host(programFiles() + "\\Quorvanta-01-Stocks"));

    view = RecordingView();
    auto& second = startWithPhases();
    const auto outcome = second.FinishStoppedRun();
    EXPECT_EQ(outcome.end, RunEnd::Completed);
    const std::string leftAlone = "Left alone: D:\\Trading\\Stocks: its folder " + programFiles() +
                                  "\\Quorvanta-01-Stocks is gone; its folders no longer match the "
                                  "journal of the stopped run.";
    EXPECT_NE(std::find(view.processing.begin(), view.processing.end(), leftAlone), view.processing.end());
    // The other one is finished; nothing of the gone one is touched.
    EXPECT_EQ(std::count(phases->calls.begin(), phases->calls.end(), "UnZipCHM_Help"), 1);
    EXPECT_FALSE(journalThere());
    EXPECT_EQ(second.record().problems().size(), 1u);
}

TEST_F(RunResume, AJournalThatCannotBeReadStopsStartUpAndIsKept) {
    box.writeFile("C:\\Upgrade\\QuorvantaUpgrade.Journal", "{\"journal\": ");
    special = std::make_unique<platform::SpecialFolders>(platform::Settings{});
    main = std::make_unique<shiftwell::FrmMain>(*fs, *special, "C:\\Upgrade", view, fixedTime);
    EXPECT_FALSE(main->StartUp());
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].rfind("QuorvantaUpgrade: RunJournal error: C:\\Upgrade\\QuorvantaUpgrade.Journal "
                                  "cannot be used: it is not a JSON document",
                                  0),
              0u)
        << view.boxes[0];
    EXPECT_TRUE(box.exists("C:\\Upgrade\\QuorvantaUpgrade.Journal"));
}

// A click on Continue while a stopped run is unfinished finishes that run
// first; the new selection waits for the next click.
TEST_F(RunResume, AClickWhileAStoppedRunIsUnfinishedFinishesItFirst) {
    auto& m = startWithPhases();
    twoInstallations();
    phases->afterCall = [&](const std::string& call) {
        if (call == "CreateNewAndMove(C:\\Program Files\\Quorvanta\\)") phases->relocationFails = true;
    };
    ASSERT_EQ(m.cmdContinueInstall_Click().end, RunEnd::RelocationFailed);
    EXPECT_FALSE(view.closed);
    phases->relocationFails = false;
    phases->afterCall = nullptr;
    phases->calls.clear();

    const auto outcome = m.cmdContinueInstall_Click();
    EXPECT_TRUE(outcome.fullyDone()) << outcome.failure;
    // The first installation's copies are checked again before its removal.
    EXPECT_EQ(workCalls(phases->calls).front(), "CreateNewAndMove(D:\\Trading\\Stocks\\)");
    EXPECT_EQ(std::count(phases->calls.begin(), phases->calls.end(), "CreateNewAndMove(C:\\Program Files\\Quorvanta\\)"), 1);
    EXPECT_EQ(std::count(phases->calls.begin(), phases->calls.end(), "UnZipCHM_Help"), 2);
    EXPECT_FALSE(journalThere());
    EXPECT_EQ(m.lstAutoPaths.count(), 2u) << "the selection waits for its own click";
}

}  // namespace
}  // namespace runtest
