// Window load, Begin Upgrade with the download dialog, and Timer1 waiting
// for the new program file.
#include "window_core_fixture.h"

#include "download_test_support.h"

namespace discoverytest {
namespace {

using shiftwell::Control;
using shiftwell::ControlState;

// The text the download dialog is opened with.
constexpr char kPrompt[] =
    "Click the download button to start.\r\nThis process could take several minutes. A message "
    "will be displayed if a problem is encountered.";
// The message box shown once the program file is found, steering the operator to auto find.
constexpr char kAutoFindBox[] =
    "QuorvantaUpgrade: The default installation uses the auto find option. If you prefer you may "
    "select the manual installation option. Please click OK, make your selection and continue.";

class StartUp : public WindowCoreTest {};

TEST_F(StartUp, DeletesAnOldProgramFileAndEnablesOnlyBeginUpgradeAndExit) {
    // An older program file already in the folder must be gone after Form_Load.
    box.writeFile("C:\\Upgrade\\Quorvanta.Exe", "MZ left from an earlier start");
    load();
    EXPECT_FALSE(box.exists("C:\\Upgrade\\Quorvanta.Exe"));
    EXPECT_EQ(window->dir1().path(), "C:\\Upgrade");
    EXPECT_EQ(windowView.caption, "Shiftwell  1.1.04");
    // Checks every control index from 0 up to kControlCount. Only Begin Upgrade, Exit and the
    // labels may be enabled.
    for (std::size_t i = 0; i < shiftwell::kControlCount; ++i) {
        const auto c = static_cast<Control>(i);
        const bool on = c == Control::cmdUpdate || c == Control::cmdExit ||
                        c == Control::Label1 || c == Control::Label2 || c == Control::Label3 ||
                        c == Control::Label4 || c == Control::lblAutoFind ||
                        c == Control::lblAutoCheckPaths || c == Control::lblCurrentlySelected ||
                        c == Control::lblInstructions || c == Control::lblStatus;
        EXPECT_EQ(window->state(c).enabled, on) << i;
    }
    // Auto mode, with the manual controls and the cancel button hidden.
    EXPECT_TRUE(main->m_AutoModeFl);
    EXPECT_TRUE(window->autoChosen());
    for (Control c : {Control::Dir1, Control::lstDestination, Control::Label1, Control::Label2,
                      Control::Label3, Control::cmdCancelAuto}) {
        EXPECT_FALSE(window->state(c).visible) << static_cast<int>(c);
    }
    // The start-up assignment of the folder list is no choice of the operator.
    EXPECT_TRUE(main->lstDestination.empty());
    EXPECT_TRUE(view.processing.empty());
}

TEST_F(StartUp, InstructionsText) {
    load();
    EXPECT_EQ(windowView.instructions,
              "Once this process starts you will need to select the path(s) to the installation(s) "
              "you wish to upgrade. If you have only one copy of Quorvanta installed on your "
              "computer then you can select Manual then use Browse to navigate to that location."
              "\r\n If you have more than one installation then choose Auto Search and all "
              "installations will be presented in a list. From this list you can select which "
              "installations you wish to upgraded. Then the installations you have selected will "
              "be upgraded sequentially. It can take a while to search large drives.");
}

TEST_F(StartUp, TimerFindsTheProgramFileAndClosesTheDialog) {
    load();
    int ticks = 0;
    // The callback runs while cmdUpdate_Click has the dialog open. The first tick sees no file;
    // the second sees a signed one and takes it.
    windowView.whileDialogOpen = [&](std::string&) {
        window->Timer1_Tick();  // nothing there yet
        ++ticks;
        EXPECT_EQ(main->lblCurrentlySelected(), "Waiting for Quorvanta.Exe in C:\\Upgrade");
        EXPECT_FALSE(windowView.dialogUnloaded);
        downloadtest::placeSignedProgram(box, "C:\\Upgrade\\Quorvanta.Exe", downloadtest::programBytes(500));
        window->Timer1_Tick();
        ++ticks;
    };
    window->cmdUpdate_Click();

    // Exactly two ticks ran, both inside the dialog.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(windowView.dialogText, kPrompt);
    EXPECT_TRUE(windowView.dialogUnloaded);
    EXPECT_FALSE(windowView.timer);
    EXPECT_FALSE(window->timer1Enabled());
    EXPECT_EQ(main->lblCurrentlySelected(), "Found: C:\\Upgrade\\Quorvanta.Exe");
    // The auto-find notice is the only message box, and focus then goes to Start Auto Find.
    EXPECT_EQ(view.boxes, (std::vector<std::string>{kAutoFindBox}));
    EXPECT_EQ(windowView.focused.back(), Control::cmdStartAuto);
    EXPECT_EQ(window->state(Control::cmdStartAuto), (ControlState{true, true}));
    EXPECT_FALSE(window->state(Control::cmdUpdate).enabled);  // stays off after Begin Upgrade
    EXPECT_FALSE(window->state(Control::cmdContinueInstall).enabled);
    EXPECT_FALSE(view.closed);
}

TEST_F(StartUp, LeavingTheDialogWithExitEndsTheProgram) {
    load();
    // Clearing sfrmMsg is how leaving the dialog with Exit is shown; the program then closes with
    // the timer off.
    windowView.whileDialogOpen = [&](std::string& sfrmMsg) { sfrmMsg.clear(); };
    window->cmdUpdate_Click();
    EXPECT_TRUE(view.closed);
    EXPECT_FALSE(windowView.timer);
    // A later tick finds nothing to do.
    box.writeFile("C:\\Upgrade\\Quorvanta.Exe", "MZ new");
    window->Timer1_Tick();
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(StartUp, BeginUpgradeDoesNothingWhenTheFileIsThere) {
    load();
    // With the file already present, Begin Upgrade opens no dialog, so dialogText stays empty and
    // the button remains enabled.
    box.writeFile("C:\\Upgrade\\Quorvanta.Exe", "MZ new");
    window->cmdUpdate_Click();
    EXPECT_EQ(windowView.dialogText, "");
    EXPECT_TRUE(window->state(Control::cmdUpdate).enabled);
}

TEST_F(StartUp, ClosingWritesTheLogsClosingLineOnlyWhenTheLogWasOpened) {
    load();
    // Nothing was written to the log in this run, so unloading creates no log file.
    main->UnloadMainWindow();
    EXPECT_FALSE(box.exists("C:\\Upgrade\\QuorvantaUpgrade.Log"));

    load();
    // Once the log has been written to, unloading adds the closing line at its end.
    main->WriteLog("something");
    main->UnloadMainWindow();
    EXPECT_EQ(lines("C:\\Upgrade\\QuorvantaUpgrade.Log").back(), "Finished ************************");
}

}  // namespace
}  // namespace discoverytest
