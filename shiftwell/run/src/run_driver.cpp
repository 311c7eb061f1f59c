// The upgrade run: the Click handler of cmdContinueInstall. It calls the
// phases in their fixed order and decides, from each phase's result, whether
// the run goes on, skips an installation or stops.
#include <string>

#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/run/frm_main.h"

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

}  // namespace

RunOutcome FrmMain::cmdContinueInstall_Click(const RunOptions& options) {
    // Pending window events run during long steps; a second click arriving
    // through them must not start a run inside the run.
    if (running_) {
        return RunOutcome{RunEnd::AlreadyRunning};
    }
    RunningGuard guard(running_);
    try {
        return runUpgrade(options);
    } catch (const RunStopped&) {
        return stopped();
    } catch (const platform::VbError& error) {
        return endedBy("cmdContinueInstall_Click error: " + std::to_string(error.number()) + " " +
                       error.what());
    } catch (const std::exception& error) {
        return endedBy(std::string("cmdContinueInstall_Click error: ") + error.what());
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
    if (!buildPathTable(ticked)) {
        return RunOutcome{RunEnd::PathFailed};
    }
    sortRemovalLists();
    if (options.planOnly) {
        BusyPointer(false);
        return RunOutcome{RunEnd::Planned};
    }
    if (!phasesPluggedIn()) {
        return endedBy(kNoPhases);
    }
    if (!relocateInstallations()) {
        return stopRequested() ? stopped() : RunOutcome{RunEnd::RelocationFailed};
    }
    // Nothing is removed unless every copy of the relocation was made.
    removeCopiedAway();
    if (stopRequested()) {
        return stopped();
    }
    phases_.relocation->SharedDataFolders();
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
        if (phases_.relocation->CreateNewAndMove(row.NeedsMove, row.OldPath, row.DataPath,
                                                 row.NewPath)) {
            if (stopRequested()) {
                return false;
            }
            ReportFailure("Error in function CreateNewAndMove...");
            return false;
        }
    }
    return !stopRequested();
}

// The old folder of a relocated installation goes entirely; its new program
// folder and every in-place folder keep only their program files.
void FrmMain::removeCopiedAway() {
    for (std::size_t k = 1; k < RelocOldDirs.size() && !stopRequested(); ++k) {
        phases_.deployment->RemoveFolderTree(RelocOldDirs[k], true);
        phases_.deployment->RemoveFolderTree(RelocNewDirs[k], false);
    }
    for (std::size_t k = 1; k < InPlaceDirs.size() && !stopRequested(); ++k) {
        phases_.deployment->RemoveFolderTree(InPlaceDirs[k], false);
    }
}

// The ticked entries in the order the run took them, one row each; a stop
// request is honoured before an installation and after its long steps.
void FrmMain::upgradeEachInstallation(std::size_t tickedCount, RunOutcome& outcome) {
    for (std::size_t rowIndex = 0; rowIndex < tickedCount && rowIndex < OldNewPathTbl.size();
         ++rowIndex) {
        if (stopRequested() || !upgradeInstallation(OldNewPathTbl[rowIndex], outcome)) {
            return;
        }
    }
}

// One installation; false when the per-installation phase ends here.
bool FrmMain::upgradeInstallation(const OldNewPath& row, RunOutcome& outcome) {
    m_InstPath = row.DataPath;
    if (instLogOpen()) {
        CloseInstLog();
        WriteLog("Searching for Help file.");
    }
    Status("Validating MDB file...");
    RestoreAppDir();
    const bool invalid = phases_.migration->validateMDB();
    RestoreAppDir();
    if (invalid) {
        ++outcome.skipped;
        return true;
    }
    if (stopRequested()) {
        return false;
    }
    Status("Transfering records...");
    RestoreAppDir();
    const bool transferFailed = phases_.migration->TransferRecords();
    RestoreAppDir();
    if (transferFailed) {
        ++outcome.skipped;
        return true;
    }
    if (stopRequested()) {
        return false;
    }
    // From here the installation is finished as one piece: its old database
    // is set aside only together with the new program files.
    Status("Saving old MDB file...");
    if (phases_.migration->ReNameMDB()) {
        outcome.leftEarly = true;
        return false;
    }
    RestoreAppDir();
    Status("Deleting old Atb file...");
    if (phases_.migration->DeleteAtbLayout()) {
        outcome.leftEarly = true;
        return false;
    }
    RestoreAppDir();
    Status("Removing EOD files...");
    phases_.migration->DeleteEODFiles();
    RestoreAppDir();
    Status("Copying new Quorvanta.Exe to folder...");
    const std::string programFolder(platform::trimBlanks(row.OldPath));
    phases_.deployment->CopyQuorvantaToFolder(programFolder);
    RestoreAppDir();
    phases_.deployment->AddNewSigSizFiles();
    RestoreAppDir();
    phases_.deployment->CopyDirscoutToFolder(programFolder);
    RestoreAppDir();
    phases_.deployment->UnZipCHM_Help();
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
