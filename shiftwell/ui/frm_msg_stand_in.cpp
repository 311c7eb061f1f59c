/*
 * Shows the message passed in sfrmMsg in a fixed-size dialog and, once it is on the screen, copies
 * the file given as programFile into the main window's m_AppPath under kProgramFileName. The copy
 * is deferred from the first showEvent by a zero-delay timer, so it runs after the dialog is
 * painted. Without a file, or when the copy throws VbError, the label is refilled with
 * instructions or with the error's number and text. Exit empties the caller's sfrmMsg string,
 * which the dialog holds by reference, and then accepts.
 */
#include "frm_msg_stand_in.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "common/qt/form_geometry.h"
#include "dialog_look.h"
#include "platform/vb_error.h"
#include "shiftwell/run/frm_main.h"

namespace shiftwell::ui {

frmMsg::frmMsg(FrmMain& main, std::string& sfrmMsg, std::optional<std::string> programFile,
               QWidget* parent)
    : QDialog(parent),
      main_(main),
      sfrmMsg_(sfrmMsg),
      programFile_(std::move(programFile)),
      lblMain(messageLabel(*this)),
      cmdExit(dialogButton(*this, "cmdExit", "Exit")) {
    setObjectName(QStringLiteral("frmMsg"));
    dialogFrame(*this, "Download", 8436, 2844);
    common::qt::placeTwips(*lblMain, 0, 0, 8520, 2355);
    common::qt::placeTwips(*cmdExit, 4920, 2400, 2520, 375);
    FillLbl(sfrmMsg_);
    connect(cmdExit, &QPushButton::clicked, this, [this] {
        sfrmMsg_.clear();
        accept();
    });
}

void frmMsg::FillLbl(const std::string& text) { lblMain->setText(shownText(text)); }

void frmMsg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // placed_ limits the copy to the first show, so a dialog that is hidden and shown again does
    // not copy the file a second time.
    if (!placed_) {
        placed_ = true;
        // After the dialog is on the screen, as a download would be.
        QTimer::singleShot(0, this, [this] { placeProgramFile(); });
    }
}

void frmMsg::placeProgramFile() {
    const std::string target = main_.m_AppPath + kProgramFileName;
    if (!programFile_) {
        FillLbl(sfrmMsg_ + "\r\n\r\nThe download is not built into this Shiftwell: start it with "
                           "--program-file FILE, or put Quorvanta.Exe into " +
                main_.m_AppPath + " by hand; it is found within 5 seconds.");
        return;
    }
    try {
        main_.fs().fileCopy(*programFile_, target);
    } catch (const platform::VbError& error) {
        FillLbl("Can not place " + *programFile_ + " as " + target + ": Error " +
                std::to_string(error.number()) + " " + error.what());
    }
}

}  // namespace shiftwell::ui
