// The steps of an upgrade run after its path phase, each recorded in the
// run's journal before it begins and after it ends: the relocation of every
// installation, the removal of what was copied away, the shared data, and
// the per-installation phase. A fresh run and the finishing of a stopped
// one go through the same steps; a step the journal holds as done is never
// done again.
#include <string>

#include "platform/win_path.h"
#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/journal_file.h"
#include "shiftwell/run/same_place.h"

namespace shiftwell {

// A folder as the run's record names it: trimmed, without a trailing "\"
// (a drive root keeps its own).
std::string RecordedFolder(std::string_view folder) {
    std::string text(platform::trimBlanks(folder));
    if (text.size() > 3 && text.back() == '\\') {
        text.pop_back();
    }
    return text;
}

// --- the journal --------------------------------------------------------------

void FrmMain::beginJournal() {
    RunJournal journal;
    journal.started = nowText();
    for (std::int32_t r = 0; r <= OldNewPathCnt; ++r) {
        const OldNewPath& row = OldNewPathTbl[static_cast<std::size_t>(r)];
        JournalInstallation& inst = journal.installations.emplace_back();
        inst.source = RecordedFolder(row.OldPath);
        inst.row = row;
    }
    journal_ = std::move(journal);
    saveJournal();
}

void FrmMain::saveJournal() {
    if (!journal_) return;
    JournalFile(fs(), m_AppPath).write(*journal_);
}

void FrmMain::beginStep(std::size_t index) {
    JournalInstallation& inst = journal_->installations[index];
    inst.begun = true;
    saveJournal();
}

void FrmMain::endStep(std::size_t index) {
    JournalInstallation& inst = journal_->installations[index];
    inst.begun = false;
    inst.lastProblem.clear();
    ++inst.stepsDone;
    saveJournal();
}

void FrmMain::stepFailed(std::size_t index, const std::string& why) {
    JournalInstallation& inst = journal_->installations[index];
    inst.begun = false;
    inst.lastProblem = why;
    saveJournal();
}

bool FrmMain::stoppedRunPending() const { return journal_ && !journal_->finished(); }

std::vector<std::string> FrmMain::LeftUnfinishedLines() const {
    std::vector<std::string> lines;
    if (!journal_) return lines;
    for (const JournalInstallation* inst : journal_->unfinished()) {
        lines.push_back("Left unfinished: " + inst->source +
                        ". Starting Shiftwell again finishes its upgrade.");
    }
    return lines;
}

// Installations whose per-installation phase never began in this run, and
// that are not finished, were not reached: said alike on every way a run
// ends once it has begun to change files (one that stopped before says why
// nothing changed, and that is all).
void FrmMain::markUnreached() {
    if (!journal_) return;
    for (std::size_t i = 0; i < record().installations().size(); ++i) {
        const InstallationRecord& inst = record().installations()[i];
        if (inst.notReached || inst.skipped) continue;
        bool reached = false;
        for (const PhaseRecord& phase : inst.phases) {
            const std::optional<std::size_t> step = StepIndex(phase.name);
            reached = reached || (step && *step >= *StepIndex("validateMDB"));
        }
        const bool finished = journal_ && i < journal_->installations.size() &&
                              journal_->installations[i].finished();
        if (!reached && !finished) record().notReached(i);
    }
    record().enterRun();
}

// --- the steps ----------------------------------------------------------------

RunOutcome FrmMain::carryOut() {
    if (!relocateInstallations()) {
        return stopRequested() ? stopped() : RunOutcome{RunEnd::RelocationFailed};
    }
    // Nothing is removed unless every copy of the relocation was made.
    removeCopiedAway();
    if (stopRequested()) {
        return stopped();
    }
    if (!journal_->sharedDataDone) {
        journal_->sharedDataBegun = true;
        saveJournal();
        record().enterSharedData();
        record().beginPhase("SharedDataFolders");
        phases_.relocation->SharedDataFolders();
        record().endPhase(false);
        if (stopRequested()) {
            return stopped();
        }
        journal_->sharedDataDone = true;
        saveJournal();
    }
    RunOutcome outcome{RunEnd::Completed};
    upgradeEachInstallation(outcome);
    // A stop that came while the last installation was finished whole
    // leaves nothing to finish: the run ends as a complete one.
    if (stopRequested() && stoppedRunPending()) {
        return stopped();
    }
    return outcome;
}

// False when a copy failed (reported) or the run was asked to stop.
bool FrmMain::relocateInstallations() {
    for (std::size_t r = 0; r < journal_->installations.size(); ++r) {
        if (journal_->installations[r].stepsDone > 0) {
            continue;
        }
        OldNewPath& row = OldNewPathTbl[r];
        if (row.DataPath.empty() || row.OldPath.empty()) {
            endStep(r);
            continue;
        }
        if (stopRequested()) {
            return false;
        }
        beginStep(r);
        record().enterInstallation(r);
        record().beginPhase("CreateNewAndMove");
        const bool failed = phases_.relocation->CreateNewAndMove(row.NeedsMove, row.OldPath,
                                                                 row.DataPath, row.NewPath);
        if (failed || stopRequested()) {
            // The files are where they were: the row names the old folder still.
            record().endPhase(true);
            if (stopRequested()) {
                return false;
            }
            stepFailed(r, "CreateNewAndMove failed");
            ReportFailure("Error in function CreateNewAndMove...");
            return false;
        }
        relocated(r, row);
        record().endPhase(false);
        endStep(r);
    }
    record().enterRun();
    return !stopRequested();
}

// Where an installation's files are now, in the journal and the record.
void FrmMain::relocated(std::size_t index, const OldNewPath& row) {
    JournalInstallation& inst = journal_->installations[index];
    inst.programFolder = row.OldPath;
    inst.dataFolder = row.DataPath;
    if (InstallationRecord* rec = record().installation(index)) {
        rec->programFolder = RecordedFolder(row.OldPath);
        rec->dataFolder = RecordedFolder(row.DataPath);
    }
}

// Removal's problems (files kept back) belong to the installation whose
// folder is removed.
void FrmMain::removeTree(std::size_t index, const std::string& folder, bool removeAll) {
    record().enterInstallation(index);
    record().beginPhase("RemoveFolderTree");
    phases_.deployment->RemoveFolderTree(folder, removeAll);
    record().endPhase(false);
    record().enterRun();
}

// The old folder of a relocated installation goes entirely; its new program
// folder and every in-place folder keep only their program files.
// A folder that is some installation's data folder keeps its data files:
// they were never copied away from it. Relocated installations first, then
// those upgraded in place, each in row order.
void FrmMain::removeCopiedAway() {
    for (const bool moved : {true, false}) {
        for (std::size_t r = 0; r < journal_->installations.size() && !stopRequested(); ++r) {
            JournalInstallation& inst = journal_->installations[r];
            if (inst.row.NeedsMove != moved || inst.nextStep() != "RemoveFolderTree") {
                continue;
            }
            beginStep(r);
            if (moved) {
                const std::string newFolder = RecordedFolder(inst.row.NewPath);
                removeTree(r, RecordedFolder(inst.row.OldPath), true);
                if (!isDataFolder(newFolder)) {
                    removeTree(r, newFolder, false);
                }
            } else if (!isDataFolder(RecordedFolder(inst.row.OldPath))) {
                removeTree(r, RecordedFolder(inst.row.OldPath), false);
            }
            if (stopRequested()) {
                return;
            }
            endStep(r);
        }
    }
}

bool FrmMain::isDataFolder(const std::string& folder) const {
    for (const OldNewPath& row : OldNewPathTbl) {
        if (!row.DataPath.empty() && SamePlace(fs(), folder, row.DataPath)) {
            return true;
        }
    }
    return false;
}

// The installations in row order; a stop request is honoured before an
// installation and after its long steps.
void FrmMain::upgradeEachInstallation(RunOutcome& outcome) {
    for (std::size_t r = 0; r < journal_->installations.size(); ++r) {
        if (journal_->installations[r].finished()) {
            continue;
        }
        if (stopRequested() || !upgradeInstallation(r, outcome)) {
            return;
        }
    }
    record().enterRun();
}

// One installation from its next step on; false when the per-installation
// phase ends here. Each phase's outcome goes into the run's record under its
// routine's name, and into the journal.
bool FrmMain::upgradeInstallation(std::size_t r, RunOutcome& outcome) {
    const OldNewPath row = OldNewPathTbl[r];
    record().enterInstallation(r);
    m_InstPath = row.DataPath;
    if (instLogOpen()) {
        CloseInstLog();
        WriteLog("Searching for Help file.");
    }
    const std::string programFolder(platform::trimBlanks(row.OldPath));
    // From the set-aside name of the old database on, the installation is
    // finished as one piece: its old database goes only together with the
    // new program files coming.
    const std::size_t wholeFrom = *StepIndex("ReNameMDB") + 1;
    while (!journal_->installations[r].finished()) {
        if (stopRequested() && journal_->installations[r].stepsDone < wholeFrom) {
            return false;
        }
        const std::string step(journal_->installations[r].nextStep());
        beginStep(r);
        record().enterInstallation(r);
        record().beginPhase(step);
        const StepEnd end = runStep(step, programFolder);
        record().endPhase(end != StepEnd::Done);
        RestoreAppDir();
        switch (end) {
            case StepEnd::Done:
                endStep(r);
                break;
            case StepEnd::Skip:
                stepFailed(r, step + " failed");
                if (InstallationRecord* inst = record().installation(r); inst && step == "TransferRecords") {
                    inst->recordsTransferred.reset();
                }
                if (stopRequested()) {
                    return false;
                }
                record().skipped();
                ++outcome.skipped;
                return true;
            case StepEnd::EndPhase:
                stepFailed(r, step + " failed");
                outcome.leftEarly = true;
                return false;
        }
    }
    return true;
}

// One step of the per-installation phase with its status line.
FrmMain::StepEnd FrmMain::runStep(const std::string& step, const std::string& programFolder) {
    MigrationPhases& migration = *phases_.migration;
    DeploymentPhases& deployment = *phases_.deployment;
    if (step == "validateMDB") {
        Status("Validating MDB file...");
        RestoreAppDir();
        return migration.validateMDB() ? StepEnd::Skip : StepEnd::Done;
    }
    if (step == "TransferRecords") {
        Status("Transfering records...");
        RestoreAppDir();
        return migration.TransferRecords() ? StepEnd::Skip : StepEnd::Done;
    }
    if (step == "ReNameMDB") {
        Status("Saving old MDB file...");
        return migration.ReNameMDB() ? StepEnd::EndPhase : StepEnd::Done;
    }
    if (step == "DeleteAtbLayout") {
        Status("Deleting old Atb file...");
        return migration.DeleteAtbLayout() ? StepEnd::EndPhase : StepEnd::Done;
    }
    if (step == "DeleteEODFiles") {
        Status("Removing EOD files...");
        migration.DeleteEODFiles();  // its result is not used
        return StepEnd::Done;
    }
    if (step == "CopyQuorvantaToFolder") {
        Status("Copying new Quorvanta.Exe to folder...");
        // Without its new program file the installation is not upgraded: it
        // stays unfinished here, and the next run copies the file again.
        const std::size_t problemsBefore = record().problems().size();
        deployment.CopyQuorvantaToFolder(programFolder);
        return record().problems().size() > problemsBefore ? StepEnd::Skip : StepEnd::Done;
    }
    if (step == "AddNewSigSizFiles") {
        deployment.AddNewSigSizFiles();
        return StepEnd::Done;
    }
    if (step == "CopyDirscoutToFolder") {
        deployment.CopyDirscoutToFolder(programFolder);
        return StepEnd::Done;
    }
    // UnZipCHM_Help: its flag is not used by the run; its failures are
    // problems all the same.
    deployment.UnZipCHM_Help();
    return StepEnd::Done;
}

}  // namespace shiftwell
