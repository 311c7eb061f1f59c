/*
 * A fixed-size dialog built in code, with design places in twips turned into pixels, that shows
 * the main window's message as plain text. A click on the download button turns both buttons off,
 * marks a transfer as running and hands the request address, destination and limits to
 * DownloadFile, with the dialog itself as the outlet. Its transferGoesOn moves the progress bar
 * and pumps events, and its messageBox shows boxes or diverts them to a hook. Unload, reached from
 * the exit button, Escape or the main window's timer, sets unloaded_, so the next progress call
 * stops the transfer.
 */
#include "shiftwell/download/frm_msg.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "shiftwell/download/download_file.h"
#include "shiftwell/download/request_address.h"

namespace shiftwell::download {
namespace {

// The dialog current() reports; set by the constructor and cleared by Unload or the destructor,
// whichever comes first.
FrmMsg* openDialog = nullptr;

// Design places are in twips; the screen has 15 twips to a pixel.
int px(int twips) { return twips / 15; }

// Integer division truncates each value: a left of 5400 twips becomes 360 pixels, and a height of
// 2844 becomes 189, not 190.
QRect place(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

// Message boxes show line breaks as the box on Windows does.
QString boxText(const std::string& text) {
    return QString::fromStdString(text).replace("\r\n", "\n");
}

}  // namespace

FrmMsg::FrmMsg(std::string& sfrmMsg, platform::FileSystem& fs, std::string programFolder,
               platform::DownloadSettings settings, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      sfrmMsg_(sfrmMsg),
      fs_(fs),
      programFolder_(std::move(programFolder)),
      settings_(std::move(settings)) {
    setWindowTitle("Instructions");
    // 8436 by 2844 twips gives 562 by 189 pixels.
    setFixedSize(px(8436), px(2844));

    lblMain = new QLabel(this);
    lblMain->setObjectName("lblMain");
    lblMain->setGeometry(place(0, 0, 8520, 1155));
    lblMain->setFrameShape(QFrame::Box);
    lblMain->setWordWrap(true);
    // Plain text, so a message from the server is never read as markup.
    lblMain->setTextFormat(Qt::PlainText);
    lblMain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without auto-fill the light yellow Window colour set below would not be painted behind the
    // text.
    lblMain->setAutoFillBackground(true);
    QPalette look = lblMain->palette();
    look.setColor(QPalette::Window, QColor(255, 255, 128));
    look.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    lblMain->setPalette(look);
    QFont bold = lblMain->font();
    bold.setBold(true);
    lblMain->setFont(bold);

    progress = new QProgressBar(this);
    progress->setObjectName("progress");
    progress->setGeometry(place(120, 1560, 7800, 300));
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setVisible(false);

    cmdDownload = new QPushButton("Download Quorvanta.Exe", this);
    cmdDownload->setObjectName("cmdDownload");
    cmdDownload->setGeometry(place(120, 2400, 2520, 375));
    // With auto-default off, neither button becomes the default when it has focus.
    cmdDownload->setAutoDefault(false);
    cmdExit = new QPushButton("Exit Upgrade Program", this);
    cmdExit->setObjectName("cmdExit");
    cmdExit->setGeometry(place(5400, 2400, 2520, 375));
    cmdExit->setAutoDefault(false);
    connect(cmdDownload, &QPushButton::clicked, this, [this] { cmdDownload_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // Load.
    FillLbl(sfrmMsg_);
    // Registered only after the widgets exist, so current() never hands out a half-built dialog.
    openDialog = this;
}

FrmMsg::~FrmMsg() {
    // Cleared only while it still names this dialog, so another dialog's registration is not
    // erased.
    if (openDialog == this) {
        openDialog = nullptr;
    }
}

FrmMsg* FrmMsg::current() { return openDialog; }

void FrmMsg::FillLbl(const std::string& text) { lblMain->setText(QString::fromStdString(text)); }

void FrmMsg::Unload() {
    // Set before done(), so transferGoesOn returns false at its next progress report and
    // cmdDownload_Click skips its closing steps after DownloadFile returns.
    unloaded_ = true;
    if (openDialog == this) {
        openDialog = nullptr;
    }
    done(QDialog::Rejected);
}

void FrmMsg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isMinimized()) {
        return;
    }
    // Keeps each button 80 twips above the bottom edge: with a height of 189 and buttons 25 high,
    // y is 189 - 25 - 5 = 159.
    cmdDownload->move(cmdDownload->x(), height() - cmdDownload->height() - px(80));
    cmdExit->move(cmdExit->x(), height() - cmdExit->height() - px(80));
}

void FrmMsg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void FrmMsg::reject() {
    // Escape or a close request that arrives through the transfer's event processing leaves the
    // dialog open.
    if (downloading_) {
        return;
    }
    Unload();
}

void FrmMsg::cmdDownload_Click() {
    // Buttons go off and downloading_ is set before any events are processed, so a second click or
    // an Escape during the transfer finds nothing to act on.
    cmdDownload->setEnabled(false);
    cmdExit->setEnabled(false);
    downloading_ = true;
    const std::string address = requestAddress(settings_);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress->setValue(0);
    progress->setVisible(true);
    // Paints the cursor and the progress bar before DownloadFile holds the thread.
    QCoreApplication::processEvents();
    const std::string destination = destinationPath(programFolder_);
    // DownloadFile reports progress and failures back through this dialog's transferGoesOn and
    // messageBox.
    const bool done = DownloadFile(address, destination, fs_,
                                   DownloadSetup{TransferLimits::from(settings_), settings_.signingKey},
                                   *this);
    downloading_ = false;
    QApplication::restoreOverrideCursor();
    // Once unloaded, no success box is shown and the buttons stay off.
    if (unloaded_) {
        return;
    }
    progress->setVisible(false);
    // Failure boxes have already come through messageBox, so only success is reported here.
    if (done) {
        messageBox("Download Complete", "Done", BoxIcon::Information);
    }
    cmdDownload->setEnabled(true);
    cmdExit->setEnabled(true);
}

void FrmMsg::cmdExit_Click() {
    // An empty sfrmMsg is how ShowFrmMsg's caller learns that the operator left; reject() does not
    // empty it.
    sfrmMsg_.clear();
    Unload();
}

void FrmMsg::messageBox(const std::string& text, const std::string& title, BoxIcon icon) {
    if (boxHook_) {
        boxHook_(text, title, icon);
        return;
    }
    // Every icon other than Information is shown as a warning.
    QMessageBox box(icon == BoxIcon::Information ? QMessageBox::Information : QMessageBox::Warning,
                    QString::fromStdString(title), boxText(text), QMessageBox::Ok, this);
    // A reply of the server is shown as it came, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool FrmMsg::transferGoesOn(std::uint64_t received, std::uint64_t expected) {
    if (expected > 0) {
        // The range is set again because an earlier report with no size may have left it at 0 to
        // 0.
        progress->setRange(0, 100);
        // For example, 30000 of 120000 bytes gives 25; the cap holds the bar at 100 when more
        // bytes arrive than were announced.
        progress->setValue(static_cast<int>(std::min<std::uint64_t>(100, received * 100 / expected)));
    } else {
        progress->setRange(0, 0);  // busy indicator while the size is unknown
    }
    // Lets the dialog paint and lets Unload run, which is how the transfer learns that it must
    // stop.
    QCoreApplication::processEvents();
    return !unloaded_;
}

void ShowFrmMsg(std::string& sfrmMsg, platform::FileSystem& fs, const std::string& programFolder,
                const platform::DownloadSettings& settings, QWidget* owner, FrmMsg::BoxHook boxes) {
    // On the stack: exec() returns after Unload, and the destructor then clears openDialog if it
    // is still set.
    FrmMsg dialog(sfrmMsg, fs, programFolder, settings, owner);
    if (boxes) {
        dialog.setBoxHook(std::move(boxes));
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

}  // namespace shiftwell::download
