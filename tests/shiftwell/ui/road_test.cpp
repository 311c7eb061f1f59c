// The operator's road through the real window: start-up, Begin Upgrade, the
// timer finding the program file, the auto search, the ticks, Continue, the
// *.GBL warning, the run, frmInfo, the window closing and the log's last line.
#include <QApplication>

#include "frm_info.h"
#include "frm_msg_stand_in.h"
#include "window_fixture.h"

namespace uitest {
namespace {

using shiftwell::Control;
using Lines = std::vector<std::string>;

constexpr char kAutoFindBox[] =
    "The default installation uses the auto find option. If you prefer you may select the "
    "manual installation option. Please click OK, make your selection and continue.";

// Phases that do their part of the run's bookkeeping and nothing on disk, to
// follow the road to its end while the real phases are plugged in elsewhere.
class ChangeReportingPhases : public shiftwell::RelocationPhases,
                              public shiftwell::MigrationPhases,
                              public shiftwell::DeploymentPhases {
public:
    explicit ChangeReportingPhases(shiftwell::RunContext& context) : context_(context) {}
    bool CreateNewAndMove(bool, std::string& oldPath, std::string& dataPath,
                          const std::string& newPath) override {
        context_.AddChangeItem("Moved " + oldPath + " to " + newPath);
        dataPath = oldPath;
        return false;
    }
    void SharedDataFolders() override {}
    bool validateMDB() override { return false; }
    bool TransferRecords() override { return false; }
    bool ReNameMDB() override { return false; }
    bool DeleteAtbLayout() override { return false; }
    bool DeleteEODFiles() override { return false; }
    void CloseConnections() override {}
    void RemoveFolderTree(const std::string&, bool) override {}
    void CopyQuorvantaToFolder(const std::string& folder) override {
        context_.AddChangeItem("New Quorvanta.Exe in " + folder);
    }
    void AddNewSigSizFiles() override {}
    void CopyDirscoutToFolder(const std::string&) override {}
    bool UnZipCHM_Help() override { return false; }

private:
    shiftwell::RunContext& context_;
};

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

        boxes.whileShown = [this] {
            // The timer's box comes once the dialog is unloaded.
            EXPECT_TRUE(window->downloadDialog() == nullptr || !window->downloadDialog()->isVisible());
        };
        beginUpgrade();  // returns once Timer1 has found the file and closed the dialog
        boxes.whileShown = nullptr;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].title, "QuorvantaUpgrade");
        EXPECT_EQ(boxes.shown[0].text, kAutoFindBox);
        EXPECT_EQ(box.readFile("C:\\Upgrade\\Quorvanta.Exe"), "MZ new Quorvanta program");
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

TEST_F(Road, StopsLoudlyAtTheFirstPhaseNotBuilt) {
    toTickedInstallations();
    answerDialogs();
    click(Control::cmdContinueInstall);

    EXPECT_EQ(shownDialogs, (Lines{"frmWarning"}));
    const std::string stop =
        "CreateNewAndMove is not built into this Shiftwell yet; the run stops here.";
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, stop);
    EXPECT_EQ(rows(Control::lstProcessing).back(), stop);
    EXPECT_EQ(text(Control::lblStatus), stop);
    EXPECT_TRUE(window->isVisible());

    click(Control::cmdExit);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(logLines().back(), "Finished ************************");
}

TEST_F(Road, RunsToTheChangeReportWithPhasesPluggedIn) {
    toTickedInstallations();
    ChangeReportingPhases phases(window->core());
    window->core().setPhases({&phases, &phases, &phases, nullptr});
    answerDialogs();
    click(Control::cmdContinueInstall);

    EXPECT_EQ(shownDialogs, (Lines{"frmWarning", "frmInfo"}));
    const std::string programFiles = env.special.programFiles();
    const std::string first =
        "Moved d:\\Trading\\Quorvanta\\ to " + programFiles + "\\Quorvanta-01-Quorvanta";
    EXPECT_EQ(reportText.substr(0, first.size() + 2), first + "\r\n");
    EXPECT_EQ(reportText.substr(reportText.size() - 2), "\r\n");
    // The label shows the last entry once the dialog is on the screen.
    const std::string lastLine = reportText.substr(0, reportText.size() - 2);
    EXPECT_EQ(reportLabel, lastLine.substr(lastLine.rfind("\r\n") + 2));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->core().mainWindowClosed());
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
