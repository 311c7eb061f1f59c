// frmInfo: the change report at the end of a run, every entry of ChangeList
// one line of txtInfo.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace shiftwell::ui {

class frmInfo : public QDialog {
public:
    frmInfo(const std::vector<std::string>& changeList, QWidget* parent = nullptr);

    void FillLbl(const std::string& text);
    // txtInfo's text, each line ended by CR LF.
    const std::string& txtInfoText() const { return text_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Load(const std::vector<std::string>& changeList);

    std::string text_;
    QLabel* lblMain;
    QPlainTextEdit* txtInfo;
    QPushButton* cmdExit;
};

}  // namespace shiftwell::ui
