// A run that an earlier start of Shiftwell left unfinished: its journal is
// read at start-up, the operator is told which installations it left, and
// they are finished from where they stopped before any new selection.
#include <string>

#include "platform/win_path.h"
#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/journal_file.h"

namespace shiftwell {

namespace {

// An installation's folder as chosen and its program folder once relocated.
std::vector<std::string> foldersOf(const JournalInstallation& inst) {
    std::vector<std::string> folders{inst.source};
    if (!inst.programFolder.empty()) folders.push_back(RecordedFolder(inst.programFolder));
    return folders;
}

}  // namespace

bool FrmMain::ReadStoppedRun() {
    try {
        journal_ = JournalFile(fs(), m_AppPath).read();
        if (journal_) {
            journalFolders_ = journal_->earlierFolders;
            for (const JournalInstallation& inst : journal_->installations) {
                const std::vector<std::string> folders = foldersOf(inst);
                journalFolders_.insert(journalFolders_.end(), folders.begin(), folders.end());
            }
        }
    } catch (const JournalError& error) {
        MsgBox(std::string(error.what()) + "\r\nShiftwell cannot tell what an earlier run left "
               "unfinished. Look at the installations in " + m_AppPath + kLogFileName +
               " and remove the journal once they are in order.");
        return false;
    }
    return true;
}

void FrmMain::TellOfStoppedRun() {
    if (!stoppedRunPending()) {
        return;
    }
    std::string text = "An earlier upgrade run stopped before it was complete. Shiftwell finishes "
                       "these installations first:";
    for (const JournalInstallation* inst : journal_->unfinished()) {
        const std::string line = "Unfinished by an earlier run: " + inst->source;
        AddProcessingItem(line);
        WriteLog(line);
        text += "\r\n" + inst->source;
    }
    MsgBox(text);
}

std::vector<std::string> FrmMain::StoppedRunFolders() const { return journalFolders_; }

RunOutcome FrmMain::FinishStoppedRun() {
    if (!stoppedRunPending() || dryRun_) {
        return RunOutcome{RunEnd::NoSelection};
    }
    return guardedRun([this] { return resumeRun(); });
}

// Why an installation's folders no longer fit its journal; empty when they do.
std::string FrmMain::journalMismatch(const JournalInstallation& inst) {
    if (inst.stepsDone == 0) {
        return DirectoryExist(inst.source) ? std::string() : "its folder " + inst.source + " is gone";
    }
    for (const std::string& folder : {RecordedFolder(inst.programFolder), RecordedFolder(inst.dataFolder)}) {
        if (folder.empty() || !DirectoryExist(folder)) {
            return "its folder " + folder + " is gone";
        }
    }
    return std::string();
}

RunOutcome FrmMain::resumeRun() {
    ChangeList.assign(1, std::string());
    record().start(nowText());
    BusyPointer(true);
    ListAndStatus("Finishing the installations an earlier run left unfinished.");
    RunJournal& journal = *journal_;
    // Finished installations are done with; one whose folders are not what
    // the journal says is left alone: nothing could tell what to finish.
    std::vector<JournalInstallation> left;
    for (JournalInstallation& inst : journal.installations) {
        const std::string mismatch = inst.finished() ? std::string() : journalMismatch(inst);
        if (inst.finished() || !mismatch.empty()) {
            const std::vector<std::string> folders = foldersOf(inst);
            journal.earlierFolders.insert(journal.earlierFolders.end(), folders.begin(), folders.end());
        }
        if (inst.finished()) continue;
        if (!mismatch.empty()) {
            const std::string line = "Left alone: " + inst.source + ": " + mismatch +
                                     "; its folders no longer match the journal of the stopped run.";
            Report(line);
            record().problem(line);
            continue;
        }
        // Only files whose copies this run has checked are ever removed: a
        // removal still to come checks the copies of the stopped run again
        // (each placed file is found placed, nothing is copied twice).
        if (inst.nextStep() == "RemoveFolderTree") {
            inst.stepsDone = 0;
            inst.begun = false;
            Report("The copies of " + inst.source + " are checked again before its old files are removed.");
        }
        left.push_back(std::move(inst));
    }
    journal.installations = std::move(left);
    if (!phasesPluggedIn()) {
        return endedBy("cmdContinueInstall_Click error: the upgrade's phases are not plugged in");
    }
    // The installations are finished with the program file checked now,
    // once, as a new run's are; a refused one changes nothing more.
    if (std::optional<RunOutcome> refused = programFileRefused()) {
        UnloadMainWindow();
        return *refused;
    }
    OldNewPathTbl.clear();
    RelocOldDirs.assign(1, std::string());
    RelocNewDirs.assign(1, std::string());
    InPlaceDirs.assign(1, std::string());
    for (std::size_t r = 0; r < journal.installations.size(); ++r) {
        const JournalInstallation& inst = journal.installations[r];
        OldNewPath row = inst.row;
        record().addInstallation(inst.source, row.NeedsMove);
        if (inst.stepsDone > 0) {
            row.OldPath = inst.programFolder;
            row.DataPath = inst.dataFolder;
            relocated(r, row);
        }
        OldNewPathTbl.push_back(row);
        Report("Finishing: " + inst.source + (inst.nextStep().empty() ? std::string()
                                                                        : " from " + std::string(inst.nextStep())));
    }
    OldNewPathCnt = OldNewPathTbl.empty() ? 0 : static_cast<std::int32_t>(OldNewPathTbl.size()) - 1;
    if (OldNewPathTbl.empty()) {
        OldNewPathTbl.assign(1, OldNewPath{});
    }
    saveJournal();
    RunOutcome outcome = carryOut();
    if (outcome.end != RunEnd::Completed) {
        return outcome;
    }
    BusyPointer(false);
    if (outcome.fullyDone() && !stoppedRunPending()) {
        Report("Finished the installations an earlier run left unfinished.");
    }
    if (!ChangeList.empty() && !ChangeList[0].empty()) {
        phases_.dialogs->frmInfo(ChangeList);
    }
    // A stopped run that cannot be finished now ends the program as any run
    // does; a finished one leaves the window to a new selection.
    if (stoppedRunPending()) {
        UnloadMainWindow();
    }
    return outcome;
}

}  // namespace shiftwell
