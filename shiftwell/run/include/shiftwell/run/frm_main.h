// Shiftwell's main window as its routines see it, without any widgets: the
// window's state from start-up to shut-down, the progress channel, the file
// tests, the installation path table and the upgrade run.
//
// The members carry the names the upgrade's routines use for them. Every
// outlet that a person sees (lists, labels, message boxes, pointer) goes
// through the RunView given at construction; the lists themselves live here
// as common::ListBox models that the view mirrors.
//
// All of it runs on one thread, the window's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/list_box.h"
#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "shiftwell/run/path_table.h"
#include "shiftwell/run/phases.h"
#include "shiftwell/run/run_view.h"
#include "shiftwell/run/upgrade_log.h"

namespace shiftwell {

// Title of message boxes that name none.
inline constexpr char kProgramTitle[] = "QuorvantaUpgrade";
inline constexpr char kProgramFileName[] = "Quorvanta.Exe";

// How a click on cmdContinueInstall ended.
enum class RunEnd {
    NoMode,            // neither mode chosen: nothing happened
    NoSelection,       // no current entry or nothing ticked
    OperatorExit,      // Exit chosen in the *.GBL warning; the window closed
    PathFailed,        // the path table could not be built
    RelocationFailed,  // CreateNewAndMove failed
    PhaseFailed,       // a phase is not built or raised an error
    Planned,           // a planning run stopped after the path phase
    Completed,         // the run reached its end; the window closed
    AlreadyRunning,    // a run was under way; this click started nothing
};

struct RunOutcome {
    explicit RunOutcome(RunEnd how = RunEnd::NoMode) : end(how) {}

    RunEnd end;
    int skipped = 0;         // installations whose validation failed
    bool leftEarly = false;  // ReNameMDB or DeleteAtbLayout ended the per-installation phase
    std::string failure;     // what ended a PhaseFailed run

    // The run reached its end and every ticked installation was upgraded.
    bool fullyDone() const { return end == RunEnd::Completed && skipped == 0 && !leftEarly; }
};

struct RunOptions {
    // Stop after the path phase (table built, removal lists sorted): a dry
    // run, which then describes the plan (run_plan.h).
    bool planOnly = false;
};

// Result of a folder chosen in manual mode.
enum class ChosenFolder { Added, AlreadyListed, MissingFiles };

class FrmMain {
public:
    // programFolder: Shiftwell's folder as a Windows path, no trailing "\".
    FrmMain(platform::FileSystem& fs, const platform::SpecialFolders& special,
            std::string programFolder, RunView& view, UpgradeLog::Clock clock = {});
    FrmMain(const FrmMain&) = delete;
    FrmMain& operator=(const FrmMain&) = delete;

    // Plugs in built phases; parts left null keep the unbuilt ones.
    void setPhases(const RunPhases& phases);
    // A dry run changes nothing on disk: no log, no deletions at start-up
    // or shut-down.
    void setDryRun(bool dryRun);
    bool dryRun() const { return dryRun_; }

    // --- window state ------------------------------------------------------
    std::string sfrmMsg;
    bool m_ForceExitFl = false;
    std::int32_t OldNewPathCnt = 0;
    bool m_AutoModeFl = false;
    bool m_ManualModeFl = false;
    bool m_CancelAutoFl = false;
    bool m_DbOpenFl = false;
    bool m_DbNewOpenFl = false;
    bool m_LoadingFl = false;
    bool m_GblFoundFl = false;
    std::string m_InstPath;  // its installation log follows it: CloseInstLog() on change
    std::vector<OldNewPath> OldNewPathTbl;
    std::string m_AppPath;  // Shiftwell's folder with a trailing "\"
    std::vector<std::string> ChangeList;
    std::vector<std::string> DbTables;

    common::ListBox lstProcessing;
    common::ListBox lstAutoPaths;
    common::ListBox lstDestination;
    const std::string& lblStatus() const { return lblStatus_; }
    const std::string& lblCurrentlySelected() const { return lblCurrentlySelected_; }
    const std::string& lblAutoFind() const { return lblAutoFind_; }
    bool continueInstallEnabled() const { return continueInstallEnabled_; }
    bool mainWindowClosed() const { return closed_; }

    // Run lists of the last run, entries from index 1 (index 0 stays empty).
    std::vector<std::string> RelocOldDirs;
    std::vector<std::string> RelocNewDirs;
    std::vector<std::string> InPlaceDirs;

    platform::FileSystem& fs() { return fs_; }
    const platform::FileSystem& fs() const { return fs_; }
    const std::string& programFolder() const { return programFolder_; }

    // --- progress channel ----------------------------------------------------
    void AddProcessingItem(std::string text);
    void AddAutoPathItem(std::string text);
    void Status(std::string text);
    void WriteLog(std::string_view text);
    // AddProcessingItem, Status and WriteLog with the same text.
    void Report(const std::string& text);
    // AddProcessingItem and Status only.
    void ListAndStatus(const std::string& text);
    void AddChangeItem(std::string text);
    void CloseInstLog() { log_.closeInstallationLog(); }
    bool instLogOpen() const { return log_.installationOpen(); }
    bool mainLogOpen() const { return log_.mainOpen(); }

    // --- window facilities ---------------------------------------------------
    void MsgBox(const std::string& text, const std::string& title = kProgramTitle);
    void BusyPointer(bool busy);
    void DoEvents();
    void SetLabel(LabelId label, std::string text);
    void SetSelectedLblError();
    void SetSelectedLblNormal();
    void EnableContinueInstall(bool enabled);

    // --- file routines -------------------------------------------------------
    bool fileExist(std::string_view path);
    bool DirectoryExist(std::string_view path);
    void RestoreAppDir();

    // --- folders and the path table -----------------------------------------
    std::string GetSpecialFolder(int csidl) const;
    std::string GetExeName(std::string_view path) const;
    bool GetDestinationPath(const std::string& oldPath, std::string& dataPath, std::int32_t row);
    // The first free destination number not below `number` (stored back into
    // it); nothing when all kDestinationNames names are taken.
    std::optional<std::int32_t> GetNextDestNumber(std::int32_t& number,
                                                  const std::string& programFiles,
                                                  const std::string& name);
    void ProbeGblFiles(std::string_view path);

    // --- selection lists (manual mode) -------------------------------------
    // A folder opened in the folder list while manual mode is on.
    ChosenFolder ChooseManualFolder(const std::string& path);
    // A click (or tick) on a selection list.
    void SelectionListClick(common::ListBox& list);

    // --- program run ---------------------------------------------------------
    // Start-up up to the first change list: current directory, tables,
    // m_AppPath, removal of an old program file. False (with a message box)
    // when that file cannot be removed.
    bool StartUp();
    // The Click handler of cmdContinueInstall: the upgrade run.
    RunOutcome cmdContinueInstall_Click(const RunOptions& options = {});
    // Unloading the main window: shut-down, after which the program ends.
    void UnloadMainWindow();

private:
    RunOutcome runUpgrade(const RunOptions& options);
    common::ListBox* selectionList();
    bool warnedOfGblFiles(const common::ListBox& list);
    bool buildPathTable(const common::ListBox& list);
    bool nameDestinations(const std::string& programFiles);
    bool dataFoldersApart();
    void sortRemovalLists();
    bool relocateInstallations();
    void removeCopiedAway();
    void upgradeEachInstallation(const common::ListBox& list, RunOutcome& outcome);
    void removeTickedEntries(common::ListBox& list);
    RunOutcome endedBy(const std::string& message);
    void DeleteTempFiles();

    platform::FileSystem& fs_;
    const platform::SpecialFolders& special_;
    std::string programFolder_;
    RunView& view_;
    UpgradeLog log_;
    RunPhases phases_;
    bool dryRun_ = false;
    bool running_ = false;
    bool closed_ = false;
    bool continueInstallEnabled_ = false;
    std::string lblStatus_ = "Status...";
    std::string lblCurrentlySelected_;
    std::string lblAutoFind_;
};

}  // namespace shiftwell
