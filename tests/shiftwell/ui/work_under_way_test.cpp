// The real window while work goes on, with real clicks: Exit at several
// moments of a run and of a search, the controls a run locks, Continue and
// Cancel Auto during a search and a run, Escape on frmWarning and on the
// download dialog.
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "shiftwell/download/frm_msg.h"
#include "window_fixture.h"

namespace uitest {
namespace {

using shiftwell::Control;
using Lines = std::vector<std::string>;

constexpr char kClosingLine[] = "Finished ************************";

class WorkUnderWay : public WindowTest {
protected:
    // Start-up, Begin Upgrade and an auto search of D:, both installations
    // found ticked; frmWarning is answered with Continue, frmInfo with Exit.
    void ticked() {
        open();
        beginUpgrade();
        chooseDrive('D');
        realClick(Control::cmdStartAuto);
        ASSERT_EQ(rows(Control::lstAutoPaths).size(), 2u);
        tick(Control::lstAutoPaths, 0);
        tick(Control::lstAutoPaths, 1);
        answer("cmdContinue", "cmdExit");
    }
    void answer(const char* warning, const char* info) {
        window->dialogs().whenShown = [this, warning, info](QDialog& dialog) {
            shownDialogs.push_back(dialog.objectName().toStdString());
            if (dialogAction) {
                dialogAction(dialog);
                return;
            }
            press(dialog, dialog.objectName() == QStringLiteral("frmWarning") ? warning : info);
        };
    }
    void realClick(Control c) { QTest::mouseClick(widget(c), Qt::LeftButton); }
    // Runs `action` once, as soon as the processing list's last line
    // begins with `prefix` (pending events run after every entry of a walk
    // and every record of the transfer).
    void atLine(const std::string& prefix, std::function<void()> action) {
        QObject::connect(&watch, &QTimer::timeout, [this, prefix, action] {
            const common::ListBox& list = window->core().lstProcessing;
            if (fired || list.empty() || !list.text(list.count() - 1).starts_with(prefix)) return;
            fired = true;
            action();
        });
        watch.start(0);
    }
    long closingLines() const {
        const Lines log = logLines();
        return std::count(log.begin(), log.end(), kClosingLine);
    }
    // Files (not folders) of the sandbox without the logs and the *.GBL
    // files the operator agreed to lose.
    Lines files() const {
        Lines out;
        for (const std::string& e : box.listing()) {
            if (e.back() == '\\' || e.ends_with("QuorvantaUpgrade.Log") || e.ends_with(".GBL") ||
                e.ends_with(".001")) {
                continue;
            }
            out.push_back(e);
        }
        return out;
    }
    Lines leftovers() const {
        Lines out;
        for (const std::string& e : box.listing()) {
            if (e.find(".~qvcopy") != std::string::npos || e.ends_with(".transfer")) out.push_back(e);
        }
        return out;
    }
    void expectProgramEnded() {
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(window->core().mainWindowClosed());
        EXPECT_EQ(closingLines(), 1);
        EXPECT_EQ(logLines().back(), kClosingLine);
        EXPECT_EQ(leftovers(), Lines{});
    }

    QTimer watch;
    bool fired = false;
    Lines shownDialogs;
    std::function<void(QDialog&)> dialogAction;
};

TEST_F(WorkUnderWay, ExitInTheCopyWalkersKeepsEveryOldFile) {
    ticked();
    const Lines before = files();
    atLine("Copying: ", [this] {
        realClick(Control::cmdExit);
        realClick(Control::cmdExit);  // a second Exit changes nothing
    });
    realClick(Control::cmdContinueInstall);
    ASSERT_TRUE(fired);
    expectProgramEnded();
    EXPECT_EQ(shownDialogs, Lines{"frmWarning"});
    // Nothing was removed: every old file is where it was.
    const Lines after = files();
    for (const std::string& file : before) {
        EXPECT_TRUE(std::binary_search(after.begin(), after.end(), file)) << file;
    }
    // The stop line, then each installation the next start finishes.
    const auto& processing = window->core().lstProcessing;
    std::size_t stop = processing.count();
    for (std::size_t i = 0; i < processing.count(); ++i) {
        if (processing.text(i) == "Upgrade stopped by Exit before it was complete.") stop = i;
    }
    ASSERT_LT(stop + 1, processing.count());
    for (std::size_t i = stop + 1; i < processing.count(); ++i) {
        EXPECT_EQ(processing.text(i).rfind("Left unfinished: ", 0), 0u) << processing.text(i);
    }
}

TEST_F(WorkUnderWay, ExitInTheTransferDropsTheNewDatabasesWork) {
    ticked();
    const std::string data = world::defaultDocumentsFolder() + "\\Quorvanta-01-Quorvanta";
    std::string templateBytes;
    atLine("Transferring orders for date: ", [&] {
        templateBytes = box.readFile(data + "\\QuorvantaNew.mdb");
        realClick(Control::cmdExit);
    });
    realClick(Control::cmdContinueInstall);
    ASSERT_TRUE(fired);
    expectProgramEnded();
    // The old database keeps its name, the new one stays the template.
    EXPECT_TRUE(box.exists(data + "\\Quorvanta.mdb"));
    EXPECT_EQ(box.readFile(data + "\\QuorvantaNew.mdb"), templateBytes);
    EXPECT_FALSE(box.exists(env.special.programFiles() + "\\Quorvanta-01-Quorvanta\\Dirscout.Exe"));
}

TEST_F(WorkUnderWay, ExitWhileTheReportIsShownEndsTheProgramOnce) {
    ticked();
    dialogAction = [this](QDialog& dialog) {
        if (dialog.objectName() == QStringLiteral("frmWarning")) {
            press(dialog, "cmdContinue");
        } else {
            window->close();  // the main window's title-bar close
        }
    };
    realClick(Control::cmdContinueInstall);
    EXPECT_EQ(shownDialogs, (Lines{"frmWarning", "frmInfo"}));
    expectProgramEnded();
    EXPECT_TRUE(box.exists(env.special.programFiles() + "\\Quorvanta-02-Stocks\\Dirscout.Exe"));
}

TEST_F(WorkUnderWay, EscapeOrExitOnTheWarningTouchesNoFolder) {
    const struct {
        const char* what;
        std::function<void(QWidget& mainWindow, QDialog&)> leave;
    } cases[] = {
        {"Escape", [](QWidget&, QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"the main window closed", [](QWidget& w, QDialog&) { w.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        ticked();
        const Lines before = box.listing();
        dialogAction = [this, &c](QDialog& dialog) { c.leave(*window, dialog); };
        realClick(Control::cmdContinueInstall);
        EXPECT_EQ(shownDialogs.back(), "frmWarning");
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(box.exists("D:\\Trading\\Stocks\\Rules.GBL"));
        Lines after = box.listing();
        EXPECT_EQ(after, before);
        dialogAction = nullptr;
    }
}

TEST_F(WorkUnderWay, NoClickOnTheSelectionChangesARun) {
    ticked();
    std::vector<bool> enabled;
    atLine("Copying: ", [&] {
        for (Control c : {Control::Drive1, Control::optManual, Control::optAuto,
                          Control::lstAutoPaths, Control::cmdContinueInstall}) {
            enabled.push_back(widget(c)->isEnabled());
        }
        realClick(Control::optManual);
        realClick(Control::cmdContinueInstall);
        auto* list = static_cast<QListWidget*>(widget(Control::lstAutoPaths));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).topLeft() + QPoint(8, 8));
        // Past the controls: a drive chosen, an entry unticked, Cancel Auto.
        chooseDrive('C');
        list->item(0)->setCheckState(Qt::Unchecked);
        click(Control::cmdCancelAuto);
    });
    realClick(Control::cmdContinueInstall);
    ASSERT_TRUE(fired);
    EXPECT_EQ(enabled, std::vector<bool>(5, false));
    EXPECT_EQ(shownDialogs, (Lines{"frmWarning", "frmInfo"}));
    expectProgramEnded();
    for (const std::string name : {"01-Quorvanta", "02-Stocks"}) {
        const std::string program = env.special.programFiles() + "\\Quorvanta-" + name;
        EXPECT_EQ(box.readFile(program + "\\Quorvanta.Exe"), newProgram) << name;
        EXPECT_TRUE(box.exists(program + "\\Dirscout.Exe")) << name;
    }
    EXPECT_FALSE(box.exists("D:\\Trading\\Stocks\\Quorvanta.MDB"));
}

TEST_F(WorkUnderWay, ContinueCannotStartARunDuringASearch) {
    open();
    beginUpgrade();
    chooseDrive('D');
    answer("cmdContinue", "cmdExit");
    bool continueWasOn = true;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* list = static_cast<QListWidget*>(widget(Control::lstAutoPaths));
        if (fired || list->count() == 0) return;
        fired = true;
        tick(Control::lstAutoPaths, 0);
        continueWasOn = widget(Control::cmdContinueInstall)->isEnabled();
        realClick(Control::cmdContinueInstall);
    });
    watch.start(0);
    realClick(Control::cmdStartAuto);
    ASSERT_TRUE(fired);
    EXPECT_FALSE(continueWasOn);
    EXPECT_EQ(shownDialogs, Lines{});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(box.exists("D:\\Trading\\Stocks\\Quorvanta.Exe"));
    EXPECT_TRUE(widget(Control::cmdContinueInstall)->isEnabled()) << "the tick counts once the search ends";
}

TEST_F(WorkUnderWay, ExitDuringASearchStopsItAndEndsTheProgram) {
    open();
    beginUpgrade();
    chooseDrive('D');
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (fired || !widget(Control::cmdCancelAuto)->isVisible()) return;
        fired = true;
        realClick(Control::cmdExit);
    });
    watch.start(0);
    realClick(Control::cmdStartAuto);
    ASSERT_TRUE(fired);
    EXPECT_LT(rows(Control::lstAutoPaths).size(), 2u);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closingLines(), 1);
}

TEST_F(WorkUnderWay, EscapeOnTheDownloadDialogGivesBeginUpgradeBack) {
    open();
    QTimer::singleShot(0, [] {
        if (QDialog* dialog = shiftwell::download::FrmMsg::current()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    realClick(Control::cmdUpdate);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(widget(Control::cmdUpdate)->isEnabled());
    EXPECT_FALSE(window->window().timer1Enabled());
    EXPECT_EQ(text(Control::lblCurrentlySelected), "");
    // Begin Upgrade goes the whole way after that.
    beginUpgrade();
    EXPECT_TRUE(widget(Control::cmdStartAuto)->isEnabled());
}

}  // namespace
}  // namespace uitest
