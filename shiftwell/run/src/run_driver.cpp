// The upgrade run: the Click handler of cmdContinueInstall. It calls the
// phases in their fixed order and decides, from each phase's result, whether
// the run goes on, skips an installation or stops.
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/run_report.h"
#include "shiftwell/run/run_status.h"
#include "shiftwell/run/same_place.h"

namespace shiftwell {
namespace {

// A folder as the run's record names it: trimmed, without a trailing "\"
// (a drive root keeps its own).
std::string recordedFolder(std::string_view folder) {
    std::string text(platform::trimBlanks(folder));
    if (text.size() > 3 && text.back() == '\\') {
        text.pop_back();
    }
    return text;
}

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

}  // namespace

RunOutcome FrmMain::cmdContinueInstall_Click(const RunOptions& options) {
    // Pending window events run during long steps; a second click arriving
    // through them must not start a run inside the run.
    if (running_) {
        return RunOutcome{RunEnd::AlreadyRunning};
    }
    RunningGuard guard(running_);
    RunOutcome outcome;
    try {
        outcome = runUpgrade(options);
    } catch (const RunStopped&) {
        outcome = stopped();
    } catch (const platform::VbError& error) {
        outcome = endedBy("cmdContinueInstall_Click error: " + std::to_string(error.number()) + " " +
                          error.what());
    } catch (const std::exception& error) {
        outcome = endedBy(std::string("cmdContinueInstall_Click error: ") + error.what());
    }
    record().finish();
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
// program ends.
RunOutcome FrmMain::stopped() {
    BusyPointer(false);
    RestoreAppDir();
    const std::string line = "Upgrade stopped by Exit before it was complete.";
    AddProcessingItem(line);
    WriteLog(line);
    UnloadMainWindow();
    return RunOutcome{RunEnd::Stopped};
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

namespace {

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
    record().start();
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
    if (!copiesFit()) {
        return RunOutcome{RunEnd::NoSpace};
    }
    if (!relocateInstallations()) {
        return stopRequested() ? stopped() : RunOutcome{RunEnd::RelocationFailed};
    }
    // Nothing is removed unless every copy of the relocation was made.
    removeCopiedAway();
    if (stopRequested()) {
        return stopped();
    }
    record().enterSharedData();
    record().beginPhase("SharedDataFolders");
    phases_.relocation->SharedDataFolders();
    record().endPhase(false);
    if (stopRequested()) {
        return stopped();
    }

    RunOutcome outcome{RunEnd::Completed};
    upgradeEachInstallation(ticked.size(), outcome);
    if (stopRequested()) {
        return stopped();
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

// False when a copy failed (reported) or the run was asked to stop.
bool FrmMain::relocateInstallations() {
    for (std::int32_t r = 0; r <= OldNewPathCnt; ++r) {
        OldNewPath& row = OldNewPathTbl[static_cast<std::size_t>(r)];
        if (row.DataPath.empty() || row.OldPath.empty()) {
            continue;
        }
        if (stopRequested()) {
            return false;
        }
        record().enterInstallation(static_cast<std::size_t>(r));
        record().beginPhase("CreateNewAndMove");
        const bool failed = phases_.relocation->CreateNewAndMove(row.NeedsMove, row.OldPath,
                                                                 row.DataPath, row.NewPath);
        if (InstallationRecord* inst = record().installation(static_cast<std::size_t>(r))) {
            inst->programFolder = recordedFolder(row.OldPath);
            inst->dataFolder = recordedFolder(row.DataPath);
        }
        if (failed) {
            if (stopRequested()) {
                record().endPhase(true);
                return false;
            }
            ReportFailure("Error in function CreateNewAndMove...");
            record().endPhase(true);
            return false;
        }
        record().endPhase(false);
    }
    record().enterRun();
    return !stopRequested();
}

// One record per row of the path table, in row order.
void FrmMain::recordInstallations() {
    for (std::int32_t r = 0; r <= OldNewPathCnt; ++r) {
        const OldNewPath& row = OldNewPathTbl[static_cast<std::size_t>(r)];
        record().addInstallation(recordedFolder(row.OldPath), row.NeedsMove);
    }
}

// Removal's problems (files kept back) belong to the installation whose
// folder is removed.
void FrmMain::removeTree(const std::string& folder, bool removeAll) {
    record().enterRun();
    for (std::size_t i = 0; i < record().installations().size(); ++i) {
        const InstallationRecord& inst = record().installations()[i];
        if (platform::equalsNoCase(inst.source, folder) ||
            platform::equalsNoCase(inst.programFolder, folder)) {
            record().enterInstallation(i);
            break;
        }
    }
    record().beginPhase("RemoveFolderTree");
    phases_.deployment->RemoveFolderTree(folder, removeAll);
    record().endPhase(false);
    record().enterRun();
}

// The old folder of a relocated installation goes entirely; its new program
// folder and every in-place folder keep only their program files.
// A folder that is some installation's data folder keeps its data files:
// they were never copied away from it.
void FrmMain::removeCopiedAway() {
    for (std::size_t k = 1; k < RelocOldDirs.size() && !stopRequested(); ++k) {
        removeTree(RelocOldDirs[k], true);
        if (!isDataFolder(RelocNewDirs[k])) {
            removeTree(RelocNewDirs[k], false);
        }
    }
    for (std::size_t k = 1; k < InPlaceDirs.size() && !stopRequested(); ++k) {
        if (!isDataFolder(InPlaceDirs[k])) {
            removeTree(InPlaceDirs[k], false);
        }
    }
}

bool FrmMain::isDataFolder(const std::string& folder) const {
    for (std::int32_t r = 0; r <= OldNewPathCnt; ++r) {
        const std::string& data = OldNewPathTbl[static_cast<std::size_t>(r)].DataPath;
        if (SamePlace(fs(), folder, data)) {
            return true;
        }
    }
    return false;
}

// The ticked entries in the order the run took them, one row each; a stop
// request is honoured before an installation and after its long steps.
void FrmMain::upgradeEachInstallation(std::size_t tickedCount, RunOutcome& outcome) {
    for (std::size_t rowIndex = 0; rowIndex < tickedCount && rowIndex < OldNewPathTbl.size();
         ++rowIndex) {
        if (stopRequested()) {
            markNotReached(rowIndex);
            return;
        }
        if (!upgradeInstallation(rowIndex, outcome)) {
            markNotReached(rowIndex + 1);
            return;
        }
    }
    record().enterRun();
}

// The installations from row `firstRow` on were never worked on.
void FrmMain::markNotReached(std::size_t firstRow) {
    for (std::size_t later = firstRow; later < record().installations().size(); ++later) {
        record().notReached(later);
    }
    record().enterRun();
}

// One installation; false when the per-installation phase ends here. Each
// phase's outcome goes into the run's record under its routine's name.
bool FrmMain::upgradeInstallation(std::size_t rowIndex, RunOutcome& outcome) {
    const OldNewPath row = OldNewPathTbl[rowIndex];
    const auto phase = [this](const char* name, const auto& call) {
        record().beginPhase(name);
        const bool failed = call();
        record().endPhase(failed);
        return failed;
    };
    record().enterInstallation(rowIndex);
    m_InstPath = row.DataPath;
    if (instLogOpen()) {
        CloseInstLog();
        WriteLog("Searching for Help file.");
    }
    Status("Validating MDB file...");
    RestoreAppDir();
    const bool invalid = phase("validateMDB", [this] { return phases_.migration->validateMDB(); });
    RestoreAppDir();
    if (invalid) {
        record().skipped();
        ++outcome.skipped;
        return true;
    }
    if (stopRequested()) {
        return false;
    }
    Status("Transfering records...");
    RestoreAppDir();
    const bool transferFailed =
        phase("TransferRecords", [this] { return phases_.migration->TransferRecords(); });
    RestoreAppDir();
    if (transferFailed) {
        if (InstallationRecord* inst = record().installation(rowIndex)) {
            inst->recordsTransferred.reset();
        }
        if (stopRequested()) {
            return false;
        }
        record().skipped();
        ++outcome.skipped;
        return true;
    }
    if (stopRequested()) {
        return false;
    }
    // From here the installation is finished as one piece: its old database
    // is set aside only together with the new program files.
    Status("Saving old MDB file...");
    if (phase("ReNameMDB", [this] { return phases_.migration->ReNameMDB(); })) {
        outcome.leftEarly = true;
        return false;
    }
    RestoreAppDir();
    Status("Deleting old Atb file...");
    if (phase("DeleteAtbLayout", [this] { return phases_.migration->DeleteAtbLayout(); })) {
        outcome.leftEarly = true;
        return false;
    }
    RestoreAppDir();
    Status("Removing EOD files...");
    phase("DeleteEODFiles", [this] { return phases_.migration->DeleteEODFiles(); });
    RestoreAppDir();
    Status("Copying new Quorvanta.Exe to folder...");
    const std::string programFolder(platform::trimBlanks(row.OldPath));
    phase("CopyQuorvantaToFolder", [&] {
        phases_.deployment->CopyQuorvantaToFolder(programFolder);
        return false;
    });
    RestoreAppDir();
    phase("AddNewSigSizFiles", [this] {
        phases_.deployment->AddNewSigSizFiles();
        return false;
    });
    RestoreAppDir();
    phase("CopyDirscoutToFolder", [&] {
        phases_.deployment->CopyDirscoutToFolder(programFolder);
        return false;
    });
    RestoreAppDir();
    // Its flag is not used by the run; its failures are problems all the same.
    phase("UnZipCHM_Help", [this] {
        phases_.deployment->UnZipCHM_Help();
        return false;
    });
    RestoreAppDir();
    return true;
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
