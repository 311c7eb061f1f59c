// The upgrade run: the Click handler of cmdContinueInstall. It builds the
// path table, checks the space, writes the run's journal and then works
// through the steps (run_steps.cpp), deciding from each phase's result
// whether the run goes on, skips an installation or stops.
#include <string>
#include <string_view>

#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/journal_file.h"
#include "shiftwell/run/run_report.h"
#include "shiftwell/run/run_status.h"

namespace shiftwell {
namespace {

constexpr char kNoPhases[] = "cmdContinueInstall_Click error: the upgrade's phases are not plugged in";

// Marks a run as under way for as long as it lasts.
class RunningGuard {
public:
    explicit RunningGuard(bool& running) : running_(running) { running_ = true; }
    ~RunningGuard() { running_ = false; }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    bool& running_;
};

// The texts of the ticked entries, in list order.
std::vector<std::string> tickedEntries(const common::ListBox& list) {
    std::vector<std::string> ticked;
    for (std::size_t i = 0; i < list.count(); ++i) {
        if (list.ticked(i)) {
            ticked.push_back(list.text(i));
        }
    }
    return ticked;
}

}  // namespace

RunOutcome FrmMain::cmdContinueInstall_Click(const RunOptions& options) {
    return guardedRun([&] { return runUpgrade(options); });
}

RunOutcome FrmMain::guardedRun(const std::function<RunOutcome()>& run) {
    // Pending window events run during long steps; a second click arriving
    // through them must not start a run inside the run.
    if (running_) {
        return RunOutcome{RunEnd::AlreadyRunning};
    }
    RunningGuard guard(running_);
    RunOutcome outcome;
    try {
        outcome = run();
    } catch (const RunStopped&) {
        outcome = stopped();
    } catch (const platform::VbError& error) {
        outcome = endedBy("cmdContinueInstall_Click error: " + std::to_string(error.number()) + " " +
                          error.what());
    } catch (const std::exception& error) {
        // A journal that cannot be written stops the run before its step.
        outcome = endedBy(error.what());
    }
    if (record().underWay()) {
        markUnreached();
        record().finish(nowText());
    }
    if (reportBesideLog_) {
        writeReportBesideLog(outcome);
    }
    return outcome;
}

void FrmMain::writeReportBesideLog(const RunOutcome& outcome) {
    switch (outcome.end) {
        case RunEnd::PathFailed:
        case RunEnd::RelocationFailed:
        case RunEnd::PhaseFailed:
        case RunEnd::NoSpace:
        case RunEnd::Stopped:
        case RunEnd::Completed:
        case RunEnd::OperatorExit:
        case RunEnd::NoSelection:
            break;
        default:
            return;  // nothing began
    }
    const std::string text = RunReportJson(*this, RunEndName(outcome.end), RunStatusOf(outcome, record()));
    const std::string path = m_AppPath + kRunReportName;
    try {
        platform::writeBinaryFile(fs(), path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    } catch (const platform::VbError& error) {
        AddProcessingItem("Error writing " + path + ": " + std::to_string(error.number()));
    }
}

void FrmMain::StopRun() {
    if (!running_ || stopRequested()) {
        return;
    }
    RequestStop();
    if (phases_.dialogs != nullptr) {
        phases_.dialogs->unloadAll();
    }
}

bool FrmMain::phasesPluggedIn() const {
    return phases_.relocation != nullptr && phases_.migration != nullptr &&
           phases_.deployment != nullptr && phases_.dialogs != nullptr;
}

RunOutcome FrmMain::endedBy(const std::string& message) {
    ReportFailure(message);
    RestoreAppDir();
    RunOutcome outcome{RunEnd::PhaseFailed};
    outcome.failure = message;
    return outcome;
}

// The run has stopped at a safe point: whatever it did so far stays, the
// program ends. Each installation it leaves unfinished is named: the
// journal lets the next start of Shiftwell finish it.
RunOutcome FrmMain::stopped() {
    BusyPointer(false);
    RestoreAppDir();
    const std::string line = "Upgrade stopped by Exit before it was complete.";
    AddProcessingItem(line);
    WriteLog(line);
    const std::vector<std::string> left = LeftUnfinishedLines();
    for (const std::string& text : left) {
        Report(text);
    }
    if (!left.empty()) {
        std::string box = line;
        for (const std::string& text : left) {
            box += "\r\n" + text;
        }
        MsgBox(box);
    }
    UnloadMainWindow();
    RunOutcome outcome{RunEnd::Stopped};
    outcome.leftUnfinished = !left.empty();
    return outcome;
}

common::ListBox* FrmMain::selectionList() {
    if (m_ManualModeFl) {
        return &lstDestination;
    }
    if (m_AutoModeFl) {
        return &lstAutoPaths;
    }
    return nullptr;
}

RunOutcome FrmMain::runUpgrade(const RunOptions& options) {
    common::ListBox* list = selectionList();
    if (list == nullptr) {
        return RunOutcome{RunEnd::NoMode};
    }
    RelocOldDirs.assign(1, std::string());
    RelocNewDirs.assign(1, std::string());
    InPlaceDirs.assign(1, std::string());
    ChangeList.assign(1, std::string());

    if (list->currentIndex() == -1 || !list->anyTicked()) {
        MsgBox("You must designate a destination path for installation.");
        return RunOutcome{RunEnd::NoSelection};
    }
    // The run's own copy: what happens to the list from now on does not
    // change which installations it upgrades.
    const std::vector<std::string> ticked = tickedEntries(*list);
    // The installations of a stopped run come first: a new run while one is
    // unfinished would number and fill the same folders again.
    if (!options.planOnly && stoppedRunPending()) {
        TellOfStoppedRun();
        return resumeRun();
    }
    if (warnedOfGblFiles(ticked)) {
        if (phases_.dialogs == nullptr) {
            return endedBy(kNoPhases);
        }
        m_ForceExitFl = phases_.dialogs->frmWarning() == WarningChoice::Exit;
        if (m_ForceExitFl) {
            UnloadMainWindow();
            return RunOutcome{RunEnd::OperatorExit};
        }
    }
    if (stopRequested()) {
        return stopped();
    }
    if (journal_ && journal_->finished()) {
        journal_.reset();
    }
    record().start(nowText());
    if (!buildPathTable(ticked)) {
        return RunOutcome{RunEnd::PathFailed};
    }
    recordInstallations();
    sortRemovalLists();
    if (options.planOnly) {
        BusyPointer(false);
        return RunOutcome{RunEnd::Planned};
    }
    if (!phasesPluggedIn()) {
        return endedBy(kNoPhases);
    }
    if (std::optional<RunOutcome> refused = programFileRefused()) return *refused;
    if (!copiesFit()) {
        return RunOutcome{RunEnd::NoSpace};
    }
    beginJournal();
    RunOutcome outcome = carryOut();
    if (outcome.end != RunEnd::Completed) {
        return outcome;
    }
    removeTickedEntries(*list);
    if (!ChangeList.empty() && !ChangeList[0].empty()) {
        BusyPointer(false);
        phases_.dialogs->frmInfo(ChangeList);
    }
    UnloadMainWindow();
    return outcome;
}

// Before anything moves: every drive must hold what the run writes there
// (space_check.h). Each one that cannot is named with its figures.
bool FrmMain::copiesFit() {
    const bool fit = ReportWhatDoesNotFit(*this, PlanSpace(*this));
    if (!fit) {
        BusyPointer(false);
    }
    return fit;
}

// True when the *.Gbl warning is due: found earlier, or in a ticked folder
// (probed in list order until the first find).
bool FrmMain::warnedOfGblFiles(const std::vector<std::string>& ticked) {
    for (std::size_t i = 0; i < ticked.size() && !m_GblFoundFl; ++i) {
        ProbeGblFiles(ticked[i]);
    }
    return m_GblFoundFl;
}

// One record per row of the path table, in row order.
void FrmMain::recordInstallations() {
    for (std::int32_t r = 0; r <= OldNewPathCnt; ++r) {
        const OldNewPath& row = OldNewPathTbl[static_cast<std::size_t>(r)];
        record().addInstallation(RecordedFolder(row.OldPath), row.NeedsMove);
    }
}

// Every ticked entry with text leaves the list, reached or not.
void FrmMain::removeTickedEntries(common::ListBox& list) {
    for (std::size_t i = list.count(); i-- > 0;) {
        if (list.ticked(i) && !list.text(i).empty()) {
            list.removeItem(i);
        }
    }
    BusyPointer(false);
    EnableContinueInstall(false);
    Status("Finished...");
    AddProcessingItem("Finished...");
}

}  // namespace shiftwell
