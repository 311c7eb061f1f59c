// Shiftwell's main window as its routines see it, without any widgets: the
// window's state from start-up to shut-down, the selection lists, the
// installation path table and the upgrade run. What the phases share with it
// (m_InstPath, the progress channel, the file routines) is its RunContext.
//
// The members carry the names the upgrade's routines use for them. Every
// outlet that a person sees (lists, labels, message boxes, pointer) goes
// through the RunView given at construction; the lists themselves live here
// as common::ListBox models that the view mirrors.
//
// All of it runs on one thread, the window's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/list_box.h"
#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "shiftwell/run/path_table.h"
#include "shiftwell/run/phases.h"
#include "shiftwell/run/run_context.h"
#include "shiftwell/run/run_journal.h"
#include "shiftwell/run/run_view.h"
#include "shiftwell/run/space_check.h"
#include "shiftwell/run/upgrade_log.h"

namespace shiftwell {

inline constexpr char kProgramFileName[] = "Quorvanta.Exe";

// How a click on cmdContinueInstall ended.
enum class RunEnd {
    NoMode,            // neither mode chosen: nothing happened
    NoSelection,       // no current entry or nothing ticked
    OperatorExit,      // Exit chosen in the *.GBL warning; the window closed
    PathFailed,        // the path table could not be built
    RelocationFailed,  // CreateNewAndMove failed
    PhaseFailed,       // a phase is not built or raised an error
    NoSpace,           // the copies would not fit on a destination drive: nothing changed
    Planned,           // a planning run stopped after the path phase
    Completed,         // the run reached its end; the window closed
    AlreadyRunning,    // a run was under way; this click started nothing
    Stopped,           // Exit during the run: it stopped at a safe point; the window closed
};

struct RunOutcome {
    explicit RunOutcome(RunEnd how = RunEnd::NoMode) : end(how) {}

    RunEnd end;
    int skipped = 0;         // installations whose validation or transfer failed
    bool leftEarly = false;  // ReNameMDB or DeleteAtbLayout ended the per-installation phase
    bool leftUnfinished = false;  // stopped with installations the next start finishes
    std::string failure;     // what ended a PhaseFailed run

    // The run reached its end and every ticked installation was upgraded.
    bool fullyDone() const { return end == RunEnd::Completed && skipped == 0 && !leftEarly; }
};

struct RunOptions {
    // Stop after the path phase (table built, removal lists sorted): a dry
    // run, which then describes the plan (run_plan.h).
    bool planOnly = false;
};

// A folder as the run's record names it: trimmed, without a trailing "\"
// (a drive root keeps its own).
std::string RecordedFolder(std::string_view folder);

class FrmMain : public RunContext {
public:
    // programFolder: Shiftwell's folder as a Windows path, no trailing "\".
    FrmMain(platform::FileSystem& fs, const platform::SpecialFolders& special,
            std::string programFolder, RunView& view, UpgradeLog::Clock clock = {});

    // Plugs in the phases (the run's assembly does). A run goes past its
    // path phase only with all of them (a planning run may do without).
    void setPhases(const RunPhases& phases) { phases_ = phases; }
    const RunPhases& phases() const { return phases_; }
    // A dry run changes nothing on disk: no log, no deletions at start-up
    // or shut-down.
    void setDryRun(bool dryRun);
    bool dryRun() const { return dryRun_; }
    // After every run that began, the report for tools (run_report.h) goes
    // beside the upgrade log in Shiftwell's folder: the window's runs.
    void setReportBesideLog(bool on) { reportBesideLog_ = on; }
    // Where the space check learns the free space of a drive (statvfs
    // unless replaced, for tests).
    void setFreeSpaceSource(FreeSpaceSource source) { freeSpace_ = std::move(source); }
    const FreeSpaceSource& freeSpaceSource() const { return freeSpace_; }
    // And how a drive's file system stores files: its allocation unit and
    // whether it makes hard links (the host's answers unless replaced).
    void setStorageSource(StorageSource source) { storage_ = std::move(source); }
    const StorageSource& storageSource() const { return storage_; }

    // --- window state ------------------------------------------------------
    // (m_InstPath, m_AppPath, m_CancelAutoFl, m_GblFoundFl, ChangeList and
    // lstProcessing are the phases' part: RunContext.)
    std::string sfrmMsg;
    bool m_ForceExitFl = false;
    std::int32_t OldNewPathCnt = 0;
    bool m_AutoModeFl = false;
    bool m_ManualModeFl = false;
    bool m_LoadingFl = false;
    std::vector<OldNewPath> OldNewPathTbl;

    common::ListBox lstAutoPaths;
    common::ListBox lstDestination;
    bool continueInstallEnabled() const { return continueInstallEnabled_; }
    bool mainWindowClosed() const { return closed_; }

    // Run lists of the last run, entries from index 1 (index 0 stays empty).
    std::vector<std::string> RelocOldDirs;
    std::vector<std::string> RelocNewDirs;
    std::vector<std::string> InPlaceDirs;

    // --- lists and labels of the window -----------------------------------
    void AddAutoPathItem(std::string text);
    void SetSelectedLblError();
    void SetSelectedLblNormal();
    void EnableContinueInstall(bool enabled);

    // --- folders and the path table -----------------------------------------
    bool GetDestinationPath(const std::string& oldPath, std::string& dataPath, std::int32_t row);
    // The first free destination number not below `number` (stored back into
    // it); nothing when all kDestinationNames names are taken.
    std::optional<std::int32_t> GetNextDestNumber(std::int32_t& number,
                                                  const std::string& programFiles,
                                                  const std::string& name);
    void ProbeGblFiles(std::string_view path);

    // --- program run ---------------------------------------------------------
    // Start-up up to the first change list: current directory, tables,
    // m_AppPath, removal of an old program file. False (with a message box)
    // when that file cannot be removed.
    bool StartUp();
    // The Click handler of cmdContinueInstall: the upgrade run. It works on
    // its own copy of the ticked entries, taken when it starts.
    RunOutcome cmdContinueInstall_Click(const RunOptions& options = {});
    bool runUnderWay() const { return running_; }
    // Exit during a run: the run is asked to stop (RequestStop) and a run
    // dialog on the screen is unloaded, so that the run reaches its next
    // safe point; it then ends and unloads the main window.
    void StopRun();
    // Unloading the main window: shut-down, after which the program ends.
    void UnloadMainWindow();

    // --- a run left unfinished ----------------------------------------------
    // Reads the journal of an earlier run (start-up does); false, with a
    // message box, when a journal is there that cannot be read.
    bool ReadStoppedRun();
    // An earlier run left installations unfinished, or this one did.
    bool stoppedRunPending() const;
    // Tells the operator which installations an earlier run left unfinished
    // (a message box, and a line each in the processing list and the log).
    void TellOfStoppedRun();
    // Finishes them from where they stopped. When every one is finished the
    // window stays for a new selection; otherwise the run ends as any run
    // does. NoSelection when nothing was left (or in a dry run).
    RunOutcome FinishStoppedRun();
    // The folders the journal names (each installation's folder as chosen,
    // and its program folder once relocated): a new selection of one of
    // them names an installation the stopped run took.
    std::vector<std::string> StoppedRunFolders() const;
    // "Left unfinished: FOLDER. Starting Shiftwell again finishes its
    // upgrade.", one per installation the journal holds unfinished.
    std::vector<std::string> LeftUnfinishedLines() const;

private:
    // How a step of the per-installation phase ended.
    enum class StepEnd { Done, Skip, EndPhase };

    RunOutcome guardedRun(const std::function<RunOutcome()>& run);
    RunOutcome runUpgrade(const RunOptions& options);
    RunOutcome resumeRun();
    RunOutcome carryOut();
    std::string journalMismatch(const JournalInstallation& inst);
    void beginJournal();
    void saveJournal();
    void beginStep(std::size_t index);
    void endStep(std::size_t index);
    void stepFailed(std::size_t index, const std::string& why);
    void relocated(std::size_t index, const OldNewPath& row);
    void markUnreached();
    StepEnd runStep(const std::string& step, const std::string& programFolder);
    common::ListBox* selectionList();
    bool warnedOfGblFiles(const std::vector<std::string>& ticked);
    bool buildPathTable(const std::vector<std::string>& ticked);
    bool nameDestinations(const std::string& programFiles);
    bool dataFoldersApart();
    void sortRemovalLists();
    bool relocateInstallations();
    void removeCopiedAway();
    void removeTree(std::size_t index, const std::string& folder, bool removeAll);
    void recordInstallations();
    bool isDataFolder(const std::string& folder) const;
    void upgradeEachInstallation(RunOutcome& outcome);
    bool upgradeInstallation(std::size_t index, RunOutcome& outcome);
    void removeTickedEntries(common::ListBox& list);
    RunOutcome endedBy(const std::string& message);
    // The new program file verified once, before anything changes; the
    // run's end when it is refused (program_file_gate.cpp).
    std::optional<RunOutcome> programFileRefused();
    RunOutcome stopped();
    bool phasesPluggedIn() const;
    void DeleteTempFiles();

    RunPhases phases_;
    void writeReportBesideLog(const RunOutcome& outcome);
    bool copiesFit();

    std::optional<RunJournal> journal_;  // of this run, or of a stopped one
    std::vector<std::string> journalFolders_;  // the folders the journal read at start-up names
    bool dryRun_ = false;
    bool reportBesideLog_ = false;
    FreeSpaceSource freeSpace_ = FreeSpaceOnHost;
    StorageSource storage_ = StorageOnHost;
    bool running_ = false;
    bool closed_ = false;
    bool continueInstallEnabled_ = false;
};

}  // namespace shiftwell
