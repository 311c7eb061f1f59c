// frmMsg on its own, offscreen: its look, a download through its button,
// a failed attempt, leaving it, its unloading by the main window's timer
// (also in the middle of a transfer) and the server's text shown as text.
#include "shiftwell/download/frm_msg.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

#include "download_test_support.h"
#include "world/sandbox.h"

namespace shiftwell::download {
namespace {

using releaseserver::Answer;
using releaseserver::Release;
using releaseserver::ReleaseServer;

// Where a download into C:\Upgrade places the program file.
constexpr char kDestination[] = "C:\\Upgrade\\Quorvanta.Exe";
// Preset in main.sfrmMsg, so tests can tell whether leaving the dialog emptied it or kept it.
const std::string kMessage =
    "Click the download button to start.\r\nThis process could take several minutes. A message "
    "will be displayed if a problem is encountered.";

class FrmMsgTest : public ::testing::Test {
protected:
    FrmMsgTest() {
        box.makeFolder("C:\\Upgrade");
        main.sfrmMsg = kMessage;
    }

    // Unlike LoopbackDownload::settingsFor, no connection limits are set here, so the settings'
    // own defaults apply.
    platform::DownloadSettings settingsFor(const ReleaseServer& server) const {
        platform::DownloadSettings settings;
        settings.baseAddress = server.baseAddress();
        settings.signingKey = downloadtest::testKeyText();
        return settings;
    }

    // The dialog shown (not modal), its boxes recorded.
    std::unique_ptr<FrmMsg> open(const platform::DownloadSettings& settings) {
        auto dialog = std::make_unique<FrmMsg>(main.sfrmMsg, *fs, "C:\\Upgrade", settings);
        // The icon is folded into the record, " (i): " for Information and " (!): " for any other,
        // so one string checks title, icon and text.
        dialog->setBoxHook([this](const std::string& text, const std::string& title, BoxIcon icon) {
            boxes.push_back(title + (icon == BoxIcon::Information ? " (i): " : " (!): ") + text);
        });
        dialog->show();
        return dialog;
    }

    world::Sandbox box = world::Sandbox::create("frmmsg", {'C'});
    std::unique_ptr<platform::FileSystem> fs = box.fileSystem();
    // All the dialog takes of the main window: its message, sfrmMsg.
    struct {
        // Outlives each dialog, so tests can see afterwards whether the dialog emptied it.
        std::string sfrmMsg;
    } main;
    std::vector<std::string> boxes;
};

TEST_F(FrmMsgTest, ControlsCaptionsAndPlaces) {
    auto dialog = open(platform::DownloadSettings{});
    EXPECT_EQ(dialog->windowTitle(), "Instructions");
    // Sizes are twips divided by 15 with integer division, so 8436 by 2844 twips becomes 562 by
    // 189 pixels.
    EXPECT_EQ(dialog->size(), QSize(8436 / 15, 2844 / 15));
    EXPECT_EQ(dialog->lblMain->text().toStdString(), kMessage);
    EXPECT_EQ(dialog->lblMain->geometry(), QRect(0, 0, 8520 / 15, 1155 / 15));
    EXPECT_EQ(dialog->lblMain->palette().color(QPalette::Window), QColor(255, 255, 128));
    EXPECT_TRUE(dialog->lblMain->font().bold());
    EXPECT_EQ(dialog->lblMain->frameShape(), QFrame::Box);
    EXPECT_EQ(dialog->cmdDownload->text(), "Download Quorvanta.Exe");
    EXPECT_EQ(dialog->cmdExit->text(), "Exit Upgrade Program");
    // Resize keeps both buttons 80 twips above the bottom edge.
    const int top = dialog->height() - 375 / 15 - 80 / 15;
    EXPECT_EQ(dialog->cmdDownload->geometry(), QRect(120 / 15, top, 2520 / 15, 375 / 15));
    EXPECT_EQ(dialog->cmdExit->geometry(), QRect(5400 / 15, top, 2520 / 15, 375 / 15));
    EXPECT_FALSE(dialog->progress->isVisible());
    // No close button: the dialog is left through Exit, Escape or an unload.
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    dialog->FillLbl("another text");
    EXPECT_EQ(dialog->lblMain->text(), "another text");
}

// The dialog stays open after a download: the main window's timer closes it.
TEST_F(FrmMsgTest, DownloadCompleteLeavesTheDialogOpen) {
    const std::string file = downloadtest::programBytes(3000);
    ReleaseServer server(downloadtest::signedRelease(file));
    auto dialog = open(settingsFor(server));
    // The checks right after click rely on it returning only once the download has ended.
    dialog->cmdDownload->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Done (i): Download Complete"});
    EXPECT_EQ(box.readFile(kDestination), file);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->cmdDownload->isEnabled());
    EXPECT_TRUE(dialog->cmdExit->isEnabled());
    EXPECT_EQ(main.sfrmMsg, kMessage);
    // current() still points at this dialog, since it was not unloaded.
    EXPECT_EQ(FrmMsg::current(), dialog.get());
}

TEST_F(FrmMsgTest, AFailedDownloadLeavesTheDialogIdle) {
    Release release;
    release.answer = Answer::Message;
    release.message = "Try again tomorrow.";
    ReleaseServer server(release);
    auto dialog = open(settingsFor(server));
    const auto before = box.listing();
    dialog->cmdDownload->click();
    // The server's text with CR LF appended, under the Download Error title.
    EXPECT_EQ(boxes, std::vector<std::string>{"Download Error (!): Try again tomorrow.\r\n"});
    // The unchanged listing shows that the failed attempt left nothing in the folder.
    EXPECT_EQ(box.listing(), before);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->cmdDownload->isEnabled());
    EXPECT_EQ(main.sfrmMsg, kMessage);
}

// The transfer does not freeze the dialog: it paints its progress. Both
// buttons are off meanwhile; the main window's timer unloading the dialog
// stops the transfer, and nothing is written.
TEST_F(FrmMsgTest, DuringAStalledTransferExitIsOffAndAnUnloadStopsIt) {
    Release release = downloadtest::signedRelease(downloadtest::programBytes(2000));
    // Stall keeps the transfer open, so the click cannot return until the timer's Unload stops it.
    release.answer = Answer::Stall;
    ReleaseServer server(release);
    auto dialog = open(settingsFor(server));
    const auto before = box.listing();
    bool sawProgress = false;
    QTimer unloadSoon;
    QObject::connect(&unloadSoon, &QTimer::timeout, [&] {
        // After Unload hides the dialog its progress bar is no longer visible, so this body runs
        // once even though the timer keeps firing.
        if (dialog->progress->isVisible() && dialog->progress->value() == 5) {  // 100 of 2000 bytes
            sawProgress = true;
            EXPECT_FALSE(dialog->cmdDownload->isEnabled());
            EXPECT_FALSE(dialog->cmdExit->isEnabled());
            dialog->cmdExit->click();  // off: nothing happens
            dialog->reject();          // Escape: ignored during a transfer
            EXPECT_EQ(FrmMsg::current(), dialog.get());
            dialog->Unload();
        }
    });
    // The timer can only fire while click is running, so the check below needs the transfer to
    // keep the event loop turning.
    unloadSoon.start(20);
    dialog->cmdDownload->click();
    EXPECT_TRUE(sawProgress);
    // An unload stops the transfer quietly: no box at all.
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(box.listing(), before);
    EXPECT_EQ(main.sfrmMsg, kMessage);
    EXPECT_FALSE(dialog->isVisible());
}

// The stop asked for when the last bytes are in is honoured as well.
TEST_F(FrmMsgTest, AnUnloadAtTheLastProgressPlacesNothing) {
    ReleaseServer server(downloadtest::signedRelease(downloadtest::programBytes(3000)));
    auto dialog = open(settingsFor(server));
    QObject::connect(dialog->progress, &QProgressBar::valueChanged, [&](int value) {
        // The current() check keeps a later value of 100 from unloading a dialog that is already
        // gone.
        if (value == 100 && FrmMsg::current() != nullptr) dialog->Unload();
    });
    dialog->cmdDownload->click();
    // Though every byte arrived, the stop still prevents the file being placed.
    EXPECT_FALSE(box.exists(kDestination));
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

// A server's reply is shown as it came: "<b>" is text, not markup.
TEST_F(FrmMsgTest, AServersReplyIsShownAsPlainText) {
    Release release;
    release.answer = Answer::Message;
    release.message = "<b>Refused</b> for now.";
    ReleaseServer server(release);
    FrmMsg dialog(main.sfrmMsg, *fs, "C:\\Upgrade", settingsFor(server));
    dialog.show();
    // AutoText is the starting value, so the check fails if no message box was ever seen.
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer look;
    // The message box blocks inside click, so a timer finds the visible one, records its format
    // and text, and accepts it.
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* msg = qobject_cast<QMessageBox*>(w); msg != nullptr && msg->isVisible()) {
                format = msg->textFormat();
                shown = msg->text();
                msg->accept();
            }
        }
    });
    look.start(10);
    dialog.cmdDownload->click();
    EXPECT_EQ(format, Qt::PlainText);
    // The markup arrives unchanged, followed by a newline.
    EXPECT_EQ(shown.toStdString(), "<b>Refused</b> for now.\n");
    // The dialog's label shows text as plain text too.
    EXPECT_EQ(dialog.lblMain->textFormat(), Qt::PlainText);
}

TEST_F(FrmMsgTest, ShownModallyUntilLeftOrUnloaded) {
    struct Case {
        const char* what;
        std::function<void(FrmMsg&)> leave;
        std::string sfrmMsgAfter;
    };
    // Only Exit Upgrade Program empties sfrmMsg; an unload or Escape leaves it as it was.
    const Case cases[] = {
        {"Exit Upgrade Program", [](FrmMsg& d) { d.cmdExit->click(); }, ""},
        {"the main window's timer", [](FrmMsg& d) { d.Unload(); }, kMessage},
        {"Escape", [](FrmMsg& d) { d.reject(); }, kMessage},
    };
    for (const Case& c : cases) {
        // Reset on each pass, because the Exit case empties it.
        main.sfrmMsg = kMessage;
        bool wasOpen = false;
        // Queued before ShowFrmMsg, it runs inside the modal dialog's event loop, checks the
        // dialog is shown modally and then leaves it.
        QTimer::singleShot(0, [&] {
            if (FrmMsg* dialog = FrmMsg::current()) {
                wasOpen = dialog->isModal() && dialog->isVisible();
                c.leave(*dialog);
            }
        });
        // ShowFrmMsg blocks until the dialog is left, so the checks below see the final state.
        ShowFrmMsg(main.sfrmMsg, *fs, "C:\\Upgrade", platform::DownloadSettings{}, nullptr);
        EXPECT_TRUE(wasOpen) << c.what;
        EXPECT_EQ(main.sfrmMsg, c.sfrmMsgAfter) << c.what;
        // Every way out clears current().
        EXPECT_EQ(FrmMsg::current(), nullptr) << c.what;
    }
}

}  // namespace
}  // namespace shiftwell::download
