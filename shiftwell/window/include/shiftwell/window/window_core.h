// Shiftwell's main window without widgets: start-up up to the window on the
// screen, Begin Upgrade and Timer1, the control sets, and the discovery of
// installations (the auto search with its cancel button, manual mode, the
// mode switches, the list clicks). The run itself is FrmMain's; this class
// drives it, so the Qt window and the headless front end share every rule.
//
// Everything runs on the window's thread. Pending window events run through
// RunView::doEvents during a search, at most once per kEventPacing so that a
// large drive is not slowed by the window, yet often enough that "Cancel
// Auto" is seen at once and the window repaints.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "shiftwell/window/controls.h"
#include "shiftwell/discovery/folder_list.h"
#include "shiftwell/window/window_view.h"
#include "shiftwell/run/frm_main.h"

namespace shiftwell {

inline constexpr int kTimer1Milliseconds = 5000;
inline constexpr std::chrono::milliseconds kEventPacing{20};
inline constexpr char kVersionText[] = QV_VERSION_TEXT;  // the project()'s VERSION

// The standard instructions text of lblInstructions.
std::string InstructionsText();
// The window caption: the program's name, two blanks and the version.
std::string WindowCaption(const std::string& programName);

class WindowCore {
public:
    // `main`, `view` and `dir1` must outlive the core.
    WindowCore(FrmMain& main, WindowView& view, FolderList& dir1);

    FrmMain& main() { return main_; }
    // How often a search lets pending window events run (tests: every entry).
    void setEventPacing(std::chrono::nanoseconds pacing) { pacing_ = pacing; }
    const FolderList& dir1() const { return dir1_; }

    // --- start-up, Begin Upgrade, Timer1 -----------------------------------
    // Window load: the run core's start-up, the folder list at the current
    // folder, the controls of "waiting to begin", the caption. False when the
    // program ends at once (the window has been unloaded).
    bool Form_Load(const std::string& programName);
    void cmdUpdate_Click();
    void Timer1_Tick();
    bool timer1Enabled() const { return timer1_; }
    bool MainExeMissing();
    // Whether the Quorvanta.Exe in the current folder verifies with its
    // signature beside it; when not, the status line says why.
    bool ProgramFileVerified();

    // --- control sets and layout switches -----------------------------------
    void DisableControls();
    void EnableControls();
    void HideManualControls();
    void ShowManualControls();
    void HideAutoControls();
    void ShowAutoControls();
    ControlState state(Control control) const;

    // --- the run and the end of the program -----------------------------------
    // Continue: the run, with the selection controls (drive and folder lists,
    // mode options, both lists, Start Auto Find Path, Continue) disabled
    // while it lasts and given back as they were when it ends without
    // closing the window. Nothing while a search or a run goes on.
    RunOutcome cmdContinueInstall_Click();
    // Exit or the window closed. True when the main window is unloaded now;
    // during a run the run is asked to stop, during an auto search the
    // search, and the window is unloaded once it has.
    bool QueryUnload();
    bool searching() const { return searching_; }

    // --- discovery -----------------------------------------------------------
    void optAuto_Click();
    void optManual_Click();
    bool autoChosen() const { return autoChosen_; }
    void cmdStartAuto_Click();
    void cmdCancelAuto_Click();
    // The drive list: the drive map's letters, and the chosen one.
    std::vector<char> drives() const;
    std::optional<char> selectedDrive() const { return drive_; }
    void Drive1_Change(std::optional<char> drive);
    // The folder list's path set by the operator (a double-click) or by the
    // window; raises Dir1_Change when the path changed. Errors propagate.
    void setDir1Path(const std::string& path);
    void Dir1_Change();
    void lstAutoPaths_Click();
    void lstDestination_Click();
    void lstProcessing_Click();

private:
    void set(Control control, std::optional<bool> visible, std::optional<bool> enabled);
    void selectionListClick(common::ListBox& list);
    void paceEvents();
    void chooseOption(bool autoMode);
    // True while a run goes on: the operator's choices then change nothing.
    bool runUnderWay() const { return main_.runUnderWay(); }
    void giveBackBeginUpgrade();

    FrmMain& main_;
    WindowView& view_;
    FolderList& dir1_;
    std::array<ControlState, kControlCount> states_{};
    bool autoChosen_ = true;
    bool timer1_ = false;
    bool searching_ = false;
    bool exitAfterSearch_ = false;
    std::optional<char> drive_;
    std::chrono::nanoseconds pacing_ = kEventPacing;
    std::chrono::steady_clock::time_point lastEvents_{};
};

}  // namespace shiftwell
