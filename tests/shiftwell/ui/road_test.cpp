// The operator's road through the real window: start-up, Begin Upgrade, the
// download from the release server, the timer finding the program file, the
// auto search, the ticks, Continue, the *.GBL warning, the run of the built
// phases, frmInfo, the window closing and the log's last line.
#include <QApplication>

#include "frm_info.h"
#include "window_fixture.h"

namespace uitest {
namespace {

using shiftwell::Control;
using Lines = std::vector<std::string>;

constexpr char kAutoFindBox[] =
    "The default installation uses the auto find option. If you prefer you may select the "
    "manual installation option. Please click OK, make your selection and continue.";

class Road : public WindowTest {
protected:
    // Start-up to the ticked installations of D:, as the operator goes.
    void toTickedInstallations() {
        box.writeFile("C:\\Upgrade\\Quorvanta.Exe", "MZ left from an earlier start");
        open();
        EXPECT_FALSE(box.exists("C:\\Upgrade\\Quorvanta.Exe"));
        EXPECT_EQ(window->windowTitle().toStdString(), "Shiftwell  1.1.04");
        for (Control c : {Control::Drive1, Control::optAuto, Control::optManual,
                          Control::cmdStartAuto, Control::cmdContinueInstall,
                          Control::lstAutoPaths, Control::lstProcessing}) {
            EXPECT_FALSE(widget(c)->isEnabled()) << static_cast<int>(c);
        }
        EXPECT_TRUE(widget(Control::cmdUpdate)->isEnabled());
        EXPECT_TRUE(widget(Control::cmdExit)->isEnabled());

        std::vector<bool> dialogOpenAtBox;
        boxes.whileShown = [&] { dialogOpenAtBox.push_back(window->downloadDialog() != nullptr); };
        beginUpgrade();  // returns once Timer1 has found the file and closed the dialog
        boxes.whileShown = nullptr;
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].title, "Done");
        EXPECT_EQ(boxes.shown[0].text, "Download Complete");
        // The timer's box comes once the dialog is unloaded.
        EXPECT_EQ(boxes.shown[1].title, "QuorvantaUpgrade");
        EXPECT_EQ(boxes.shown[1].text, kAutoFindBox);
        EXPECT_EQ(dialogOpenAtBox, (std::vector<bool>{true, false}));
        EXPECT_EQ(server.requestCount(), 2) << "the file and its signature";
        EXPECT_EQ(box.readFile("C:\\Upgrade\\Quorvanta.Exe"), newProgram);
        EXPECT_EQ(text(Control::lblCurrentlySelected), "Found: C:\\Upgrade\\Quorvanta.Exe");
        EXPECT_TRUE(widget(Control::cmdStartAuto)->isEnabled());

        chooseDrive('D');
        click(Control::cmdStartAuto);
        EXPECT_EQ(rows(Control::lstAutoPaths), (Lines{"d:\\Trading\\Quorvanta", "d:\\Trading\\Stocks"}));
        EXPECT_EQ(text(Control::lblAutoFind), "Click all checkboxes you want to upgrade.");
        EXPECT_FALSE(widget(Control::cmdContinueInstall)->isEnabled());
        tick(Control::lstAutoPaths, 0);
        tick(Control::lstAutoPaths, 1);
        EXPECT_TRUE(widget(Control::cmdContinueInstall)->isEnabled());
    }

    std::vector<std::string> shownDialogs;
    std::string reportText;
    std::string reportLabel;

    void answerDialogs() {
        window->dialogs().whenShown = [this](QDialog& dialog) {
            shownDialogs.push_back(dialog.objectName().toStdString());
            if (dialog.objectName() == QStringLiteral("frmWarning")) {
                press(dialog, "cmdContinue");
            } else {
                reportText = static_cast<shiftwell::ui::frmInfo&>(dialog).txtInfoText();
                reportLabel = labelText(dialog, "lblMain");
                press(dialog, "cmdExit");
            }
        };
    }
};

TEST_F(Road, TheBuiltPhasesRunToTheChangeReport) {
    toTickedInstallations();
    answerDialogs();
    click(Control::cmdContinueInstall);

    EXPECT_EQ(shownDialogs, (Lines{"frmWarning", "frmInfo"}));
    EXPECT_EQ(boxes.shown.size(), 2u) << "no box during the run: " << boxes.shown.back().text;
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->core().mainWindowClosed());

    // Both installations are upgraded with the downloaded program file, their
    // orders migrated, and nothing left of them but what the run keeps.
    const std::string programFiles = env.special.programFiles();
    const std::string documents = world::defaultDocumentsFolder();
    for (const std::string name : {"01-Quorvanta", "02-Stocks"}) {
        const std::string program = programFiles + "\\Quorvanta-" + name;
        EXPECT_EQ(box.readFile(program + "\\Quorvanta.Exe"), newProgram) << name;
        EXPECT_TRUE(box.exists(program + "\\Dirscout.Exe")) << name;
        EXPECT_TRUE(box.exists(documents + "\\Quorvanta-" + name + "\\Quorvanta.mdb")) << name;
        EXPECT_NE(reportText.find("Quorvanta-" + name), std::string::npos) << reportText;
    }
    for (const char* old : {"D:\\Trading\\Quorvanta\\Rules.GBL", "D:\\Trading\\Stocks\\Rules.GBL"}) {
        EXPECT_FALSE(box.exists(old)) << old;
    }
    EXPECT_EQ(reportText.substr(reportText.size() - 2), "\r\n");
    // The label shows the last entry once the dialog is on the screen.
    const std::string lastLine = reportText.substr(0, reportText.size() - 2);
    EXPECT_EQ(reportLabel, lastLine.substr(lastLine.rfind("\r\n") + 2));
    bool transferred = false;
    for (const std::string& row : rows(Control::lstProcessing)) {
        transferred = transferred || row.starts_with("Transferring orders for date: ");
    }
    EXPECT_TRUE(transferred);
    EXPECT_EQ(logLines().back(), "Finished ************************");
}

TEST_F(Road, ExitInTheGblWarningEndsTheProgramWithoutAnUpgrade) {
    toTickedInstallations();
    const auto before = box.listing();
    window->dialogs().whenShown = [](QDialog& dialog) { press(dialog, "cmdExit"); };
    click(Control::cmdContinueInstall);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(box.listing(), before);
    EXPECT_EQ(logLines().back(), "Finished ************************");
}

TEST_F(Road, LeavingTheDownloadDialogEndsTheProgram) {
    open();
    // The operator leaves the dialog with Exit before any file arrives.
    QTimer::singleShot(0, [this] {
        if (auto* dialog = window->downloadDialog()) press(*dialog, "cmdExit");
    });
    click(Control::cmdUpdate);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->core().mainWindowClosed());
}

}  // namespace
}  // namespace uitest
