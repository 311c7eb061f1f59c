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

    // Exit unless the operator chose Continue: Escape, the title bar's close
    // and the main window's Exit mean Exit too, so nothing is touched.
    WarningChoice choice() const { return m_ForceExitFl ? WarningChoice::Exit : WarningChoice::Continue; }

private:
    bool m_ForceExitFl = true;
    QLabel* lblMain;
    QPushButton* cmdContinue;
    QPushButton* cmdExit;
};

}  // namespace shiftwell::ui
