// Window load, the Begin Upgrade sequence and Timer1, which waits for the new
// program file in Shiftwell's folder while the download dialog is open.
#include "platform/vb_error.h"
#include "shiftwell/download/download_facility.h"
#include "shiftwell/download/program_file_check.h"
#include "shiftwell/window/window_core.h"

namespace shiftwell {
namespace {

constexpr char kDownloadPrompt[] =
    "Click the download button to start.\r\nThis process could take several minutes. A message "
    "will be displayed if a problem is encountered.";
constexpr char kAutoFindDefault[] =
    "The default installation uses the auto find option. If you prefer you may select the "
    "manual installation option. Please click OK, make your selection and continue.";

}  // namespace

std::string InstructionsText() {
    return std::string(
               "Once this process starts you will need to select the path(s) to the "
               "installation(s) you wish to upgrade.") +
           " If you have only one copy of Quorvanta installed on your computer then you can "
           "select Manual" +
           " then use Browse to navigate to that location." + "\r\n" +
           " If you have more than one installation then choose Auto Search and all "
           "installations will be presented" +
           " in a list. From this list you can select which installations you wish to upgraded." +
           " Then the installations you have selected will be upgraded sequentially." +
           " It can take a while to search large drives.";
}

std::string WindowCaption(const std::string& programName) {
    return programName + "  " + "1." + "1" + ".04";
}

bool WindowCore::Form_Load(const std::string& programName) {
    if (!main_.StartUp()) {
        main_.UnloadMainWindow();
        return false;
    }
    // Installations an earlier run left unfinished are named now and
    // finished once the new program file is there.
    main_.TellOfStoppedRun();
    // The drive list starts at the current folder's drive.
    drive_ = main_.fs().curDir().front();
    main_.m_LoadingFl = true;
    try {
        setDir1Path(main_.fs().curDir());
    } catch (const platform::VbError& error) {
        main_.Status("Form_Load error: " + std::to_string(error.number()));
    }
    main_.m_LoadingFl = false;
    set(Control::cmdUpdate, std::nullopt, false);
    view_.instructionsChanged(InstructionsText());
    HideManualControls();
    set(Control::cmdCancelAuto, false, std::nullopt);
    DisableControls();
    set(Control::cmdUpdate, std::nullopt, true);
    // The download needs its web client with https; without it the program
    // ends with the message of the transfer component.
    if (download::InstallInetControl(main_)) {
        main_.UnloadMainWindow();
        return false;
    }
    view_.captionChanged(WindowCaption(programName));
    return true;
}

bool WindowCore::MainExeMissing() { return !main_.fileExist(kProgramFileName); }

bool WindowCore::ProgramFileVerified() {
    const std::string folder = main_.fs().curDir();
    const std::string file = folder + (folder.back() == '\\' ? "" : "\\") + kProgramFileName;
    std::optional<std::string> problem;
    try {
        problem = download::readCheckedProgramFile(main_.fs(), file, main_.signingKeys()).problem;
    } catch (const platform::VbError& error) {
        problem = error.what();
    }
    if (!problem) {
        return true;
    }
    // The file stays where it is; the timer goes on waiting for one that verifies.
    const std::string text = "The file " + file + " could not be verified: " + *problem +
                             ". Waiting for a verified Quorvanta.Exe.";
    if (main_.lblStatus() != text) {
        main_.Status(text);
    }
    return false;
}

void WindowCore::cmdUpdate_Click() {
    if (!MainExeMissing()) {
        return;
    }
    set(Control::cmdUpdate, std::nullopt, false);
    main_.SetLabel(LabelId::CurrentlySelected, "Waiting for Quorvanta.Exe in " + main_.fs().curDir());
    timer1_ = true;
    view_.timerEnabled(true);
    main_.sfrmMsg = kDownloadPrompt;
    view_.showDownloadDialog(main_.sfrmMsg);
    if (main_.sfrmMsg.empty()) {
        timer1_ = false;
        view_.timerEnabled(false);
        main_.UnloadMainWindow();
        return;
    }
    // Closed some other way (Escape) before a program file came: the window
    // is as it was before Begin Upgrade, and the operator may begin again.
    if (timer1_ && MainExeMissing()) {
        giveBackBeginUpgrade();
    }
}

void WindowCore::giveBackBeginUpgrade() {
    timer1_ = false;
    view_.timerEnabled(false);
    main_.SetLabel(LabelId::CurrentlySelected, "");
    set(Control::cmdUpdate, std::nullopt, true);
}

void WindowCore::Timer1_Tick() {
    if (!timer1_) {
        return;
    }
    const std::string folder = main_.fs().curDir();
    if (MainExeMissing() || !ProgramFileVerified()) {
        main_.SetLabel(LabelId::CurrentlySelected, "Waiting for Quorvanta.Exe in " + folder);
        return;
    }
    timer1_ = false;
    view_.timerEnabled(false);
    main_.SetLabel(LabelId::CurrentlySelected, "Found: " + folder + "\\" + kProgramFileName);
    view_.unloadDownloadDialog();
    // The installations of a stopped run come before any new selection.
    if (main_.stoppedRunPending()) {
        main_.FinishStoppedRun();
        if (main_.mainWindowClosed()) {
            return;
        }
    }
    EnableControls();
    main_.BusyPointer(false);
    main_.MsgBox(kAutoFindDefault);
    const ControlState start = state(Control::cmdStartAuto);
    if (start.enabled && start.visible) {
        view_.focus(Control::cmdStartAuto);
    }
}

}  // namespace shiftwell
