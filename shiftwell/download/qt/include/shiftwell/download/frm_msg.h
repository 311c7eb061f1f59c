// frmMsg, the download dialog: shows the message of frmMain.sfrmMsg, fetches
// the new Quorvanta.Exe into Shiftwell's folder with "Download Quorvanta.Exe",
// and ends the program through "Exit Upgrade Program", which empties
// sfrmMsg. It never closes itself after a download: the main window's
// Timer1 finds the file and unloads it.
//
// While a transfer runs the dialog keeps painting and a progress bar shows
// the bytes received of those expected; both buttons are off. Should the
// dialog be unloaded meanwhile (the main window's timer), the transfer stops
// and nothing is written. Texts from the server are shown as plain text.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "platform/settings.h"
#include "shiftwell/download/download_outlet.h"
#include "platform/file_system.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace shiftwell::download {

class FrmMsg final : public QDialog, private DownloadOutlet {
public:
    // sfrmMsg: the main window's message, shown at load and emptied when the
    // operator leaves with Exit; the file goes into programFolder (a
    // Windows path) through fs. sfrmMsg and fs must outlive the dialog.
    FrmMsg(std::string& sfrmMsg, platform::FileSystem& fs, std::string programFolder,
           platform::DownloadSettings settings, QWidget* owner = nullptr);
    ~FrmMsg() override;

    // Sets lblMain to `text`.
    void FillLbl(const std::string& text);
    // Closes the dialog (the main window's timer, or cmdExit); a running
    // transfer stops.
    void Unload();
    // The dialog that is open, if any, for the main window's timer.
    static FrmMsg* current();

    // Message boxes go here instead of on the screen (tests).
    using BoxHook = std::function<void(const std::string& text, const std::string& title, BoxIcon icon)>;
    void setBoxHook(BoxHook hook) { boxHook_ = std::move(hook); }

    QLabel* lblMain;
    QPushButton* cmdDownload;
    QPushButton* cmdExit;
    QProgressBar* progress;

    // Escape or the window manager: closes the dialog, leaving sfrmMsg as it
    // is; ignored while a transfer runs.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void cmdDownload_Click();
    void cmdExit_Click();
    void messageBox(const std::string& text, const std::string& title, BoxIcon icon) override;
    bool transferGoesOn(std::uint64_t received, std::uint64_t expected) override;

    std::string& sfrmMsg_;
    platform::FileSystem& fs_;
    std::string programFolder_;
    platform::DownloadSettings settings_;
    BoxHook boxHook_;
    bool downloading_ = false;
    bool unloaded_ = false;
};

// Shows frmMsg modally over the main window; returns when the dialog has
// been unloaded. The caller then reads sfrmMsg: empty means the operator
// left, and the program ends. `boxes`, when given, takes the dialog's
// message boxes.
void ShowFrmMsg(std::string& sfrmMsg, platform::FileSystem& fs, const std::string& programFolder,
                const platform::DownloadSettings& settings, QWidget* owner,
                FrmMsg::BoxHook boxes = {});

}  // namespace shiftwell::download
