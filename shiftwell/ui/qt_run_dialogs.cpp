/*
 * Shows each run dialog modally over owner_ and returns its answer. open_ points at the dialog
 * while exec runs so that unloadAll can reject it, and whenShown, if set, is called from a
 * zero-delay timer once exec's event loop is running.
 */
#include "qt_run_dialogs.h"

#include <QTimer>

#include "frm_info.h"
#include "frm_warning.h"

namespace shiftwell::ui {

int QtRunDialogs::showModal(QDialog& dialog) {
    open_ = &dialog;
    if (whenShown) {
        QTimer::singleShot(0, &dialog, [this, &dialog] { whenShown(dialog); });
    }
    const int result = dialog.exec();
    open_ = nullptr;
    return result;
}

WarningChoice QtRunDialogs::frmWarning() {
    ui::frmWarning dialog(owner_);
    showModal(dialog);
    return dialog.choice();
}

void QtRunDialogs::frmInfo(const std::vector<std::string>& changeList) {
    ui::frmInfo dialog(changeList, owner_);
    showModal(dialog);
}

void QtRunDialogs::unloadAll() {
    if (open_) {
        open_->reject();
    }
}

}  // namespace shiftwell::ui
