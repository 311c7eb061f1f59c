/*
 * Asks whether to go on, with Continue and Exit buttons under the text from gblWarningText. Each
 * button sets m_ForceExitFl before accept, and choice() reads that flag after exec returns.
 */
#include "frm_warning.h"

#include <QLabel>
#include <QPushButton>

#include "common/qt/form_geometry.h"
#include "dialog_look.h"
#include "shiftwell/assembly/warning_text.h"

namespace shiftwell::ui {

frmWarning::frmWarning(QWidget* parent)
    : QDialog(parent),
      lblMain(messageLabel(*this)),
      cmdContinue(dialogButton(*this, "cmdContinue", "Continue")),
      cmdExit(dialogButton(*this, "cmdExit", "Exit")) {
    setObjectName(QStringLiteral("frmWarning"));
    dialogFrame(*this, "Warning !!!", 8436, 2844);
    common::qt::placeTwips(*lblMain, 0, 0, 8520, 2355);
    common::qt::placeTwips(*cmdContinue, 1200, 2400, 2520, 375);
    common::qt::placeTwips(*cmdExit, 4920, 2400, 2520, 375);
    lblMain->setText(shownText(gblWarningText()));
    connect(cmdContinue, &QPushButton::clicked, this, [this] {
        // Only this handler clears the flag, and it starts true, so a dialog closed any other way
        // reports Exit.
        m_ForceExitFl = false;
        accept();
    });
    connect(cmdExit, &QPushButton::clicked, this, [this] {
        m_ForceExitFl = true;
        accept();
    });
}

}  // namespace shiftwell::ui
