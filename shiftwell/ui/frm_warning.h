// frmWarning: asks whether to go on although the selected installations hold
// *.GBL files, which the upgrade deletes.
#pragma once

#include <QDialog>

#include "shiftwell/run/phases.h"

class QLabel;
class QPushButton;

namespace shiftwell::ui {

class frmWarning : public QDialog {
public:
    explicit frmWarning(QWidget* parent = nullptr);

    // Continue unless the operator chose Exit (m_ForceExitFl).
    WarningChoice choice() const { return m_ForceExitFl ? WarningChoice::Exit : WarningChoice::Continue; }

private:
    bool m_ForceExitFl = false;
    QLabel* lblMain;
    QPushButton* cmdContinue;
    QPushButton* cmdExit;
};

}  // namespace shiftwell::ui
