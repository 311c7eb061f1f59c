// The download dialog frmMsg until the download itself is built: it shows
// sfrmMsg and puts the new program file named on the command line
// (--program-file) into Shiftwell's folder, the route the unattended front
// end takes; Timer1 then finds it and closes the dialog. Without that file
// it says how to give one, and its Exit button empties sfrmMsg, which ends
// the program.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace shiftwell {
class FrmMain;
}

namespace shiftwell::ui {

class frmMsg : public QDialog {
public:
    // programFile: a host path, or nothing.
    frmMsg(FrmMain& main, std::string& sfrmMsg, std::optional<std::string> programFile,
           QWidget* parent = nullptr);

    void FillLbl(const std::string& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeProgramFile();

    FrmMain& main_;
    std::string& sfrmMsg_;
    std::optional<std::string> programFile_;
    bool placed_ = false;
    QLabel* lblMain;
    QPushButton* cmdExit;
};

}  // namespace shiftwell::ui
