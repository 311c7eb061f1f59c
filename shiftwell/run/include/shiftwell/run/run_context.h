// What a phase of the upgrade run sees of Shiftwell: the installation being
// worked on (m_InstPath), the progress channel with its upgrade log, the
// change report, the file system and Shiftwell's own folder.
//
// Phases are made with a RunContext and keep no other link to the window:
// the main window is one (FrmMain derives from it), and a test can make one
// over a sandbox without any window state at all.
//
// To *report* a text is to add it to the processing list, show it on the
// status line and write it to the upgrade log, in that order.
#pragma once

#include <atomic>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/list_box.h"
#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "shiftwell/run/run_record.h"
#include "shiftwell/run/run_view.h"
#include "shiftwell/run/upgrade_log.h"

namespace shiftwell {

// Title of message boxes that name none.
inline constexpr char kProgramTitle[] = "QuorvantaUpgrade";

// Thrown from a safe point of a phase once the run was asked to stop (where
// returning is not enough to unwind it). The phase that throws it has closed
// what it opened; the run ends without a message.
class RunStopped : public std::runtime_error {
public:
    RunStopped() : std::runtime_error("The run was asked to stop") {}
};

class RunContext {
public:
    // programFolder: Shiftwell's folder as a Windows path, no trailing "\".
    RunContext(platform::FileSystem& fs, const platform::SpecialFolders& special,
               std::string programFolder, RunView& view, UpgradeLog::Clock clock = {});
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;
    virtual ~RunContext() = default;

    // --- state the phases share ----------------------------------------------
    // Folder of the installation being worked on; its installation log and
    // its databases are there. A phase that moves it elsewhere closes the
    // installation log first (CloseInstLog), so the next line opens the new one.
    std::string m_InstPath;
    std::string m_AppPath;         // Shiftwell's folder with a trailing "\"
    bool m_CancelAutoFl = false;   // "Cancel Auto" was pressed: the auto search stops
    bool m_GblFoundFl = false;     // *.GBL files were found in a selected installation
    std::vector<std::string> ChangeList;  // the change report, index 0 first
    common::ListBox lstProcessing;

    // What the run did and every problem it met (run_record.h). A message
    // box shown while a run is under way is one of its problems.
    RunRecord& record() { return record_; }
    const RunRecord& record() const { return record_; }

    platform::FileSystem& fs() { return fs_; }
    const platform::FileSystem& fs() const { return fs_; }
    const std::string& programFolder() const { return programFolder_; }
    // The public keys a new program file must be signed with ([download]
    // signing_key): it is checked again wherever it is taken or deployed.
    void setSigningKeys(std::string keys) { signingKeys_ = std::move(keys); }
    const std::string& signingKeys() const { return signingKeys_; }

    // --- progress channel ----------------------------------------------------
    void AddProcessingItem(std::string text);
    void Status(std::string text);
    void WriteLog(std::string_view text);
    // AddProcessingItem, Status and WriteLog with the same text.
    void Report(const std::string& text);
    // AddProcessingItem and Status only.
    void ListAndStatus(const std::string& text);
    // A routine's failure: reported, shown in a message box, normal pointer.
    void ReportFailure(const std::string& text);
    void AddChangeItem(std::string text);
    void CloseInstLog() { log_.closeInstallationLog(); }
    bool instLogOpen() const { return log_.installationOpen(); }
    const std::string& lblStatus() const { return lblStatus_; }
    // The local time now, "yyyy-mm-ddThh:mm:ss", from the log's clock.
    std::string nowText() const;

    // --- window facilities ---------------------------------------------------
    void MsgBox(const std::string& text, const std::string& title = kProgramTitle);
    void BusyPointer(bool busy);
    void DoEvents();
    void SetLabel(LabelId label, std::string text);
    const std::string& lblCurrentlySelected() const { return lblCurrentlySelected_; }
    const std::string& lblAutoFind() const { return lblAutoFind_; }

    // --- stop request ----------------------------------------------------------
    // Exit, or the window closed, while a run is under way: the run stops at
    // its next safe point (between two files of a walker, two records of the
    // transfer, two phases), never inside a copy or a database write. Apart
    // from the search's m_CancelAutoFl, which never reaches a run. A second
    // request changes nothing.
    void RequestStop() { stopRequested_ = true; }
    bool stopRequested() const { return stopRequested_ || (stopSignal_ != nullptr && stopSignal_->load()); }
    // A flag set from outside the run (a stop signal) that asks the same.
    void setStopSignal(const std::atomic<bool>* flag) { stopSignal_ = flag; }

    // --- file routines -------------------------------------------------------
    // Whether a visible file (or folder) matches; an error goes to the
    // status line and answers false.
    bool fileExist(std::string_view path);
    bool DirectoryExist(std::string_view path);
    // Makes Shiftwell's folder the current directory again.
    void RestoreAppDir();

    // --- folders -------------------------------------------------------------
    std::string GetSpecialFolder(int csidl) const;
    std::string GetExeName(std::string_view path) const;

protected:
    RunView& view() { return view_; }
    UpgradeLog& log() { return log_; }
    const platform::SpecialFolders& special() const { return special_; }

private:
    platform::FileSystem& fs_;
    const platform::SpecialFolders& special_;
    std::string programFolder_;
    std::string signingKeys_;
    RunView& view_;
    UpgradeLog::Clock clock_;
    UpgradeLog log_;
    RunRecord record_;
    std::string lblStatus_ = "Status...";
    std::string lblCurrentlySelected_;
    std::string lblAutoFind_;
    bool stopRequested_ = false;
    const std::atomic<bool>* stopSignal_ = nullptr;
};

}  // namespace shiftwell
