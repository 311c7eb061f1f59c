/*
 * frmInfo is a dialog that reports the changes made. The constructor creates a message label, a
 * read-only text box that does not wrap, and an Exit button, places them in twips and frames the
 * dialog. Form_Load then fills the text box. text_ keeps the same text with CR LF line ends for
 * txtInfoText.
 */
#include "frm_info.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "common/qt/form_geometry.h"
#include "dialog_look.h"

namespace shiftwell::ui {

frmInfo::frmInfo(const std::vector<std::string>& changeList, QWidget* parent)
    : QDialog(parent),
      lblMain(messageLabel(*this)),
      txtInfo(new QPlainTextEdit(this)),
      cmdExit(dialogButton(*this, "cmdExit", "Exit")) {
    setObjectName(QStringLiteral("frmInfo"));
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    txtInfo->setReadOnly(true);
    txtInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The controls are placed before dialogFrame, which fixes the dialog's size.
    common::qt::placeTwips(*lblMain, 0, 0, 8520, 555);
    common::qt::placeTwips(*txtInfo, 0, 600, 8415, 2400);
    common::qt::placeTwips(*cmdExit, 5880, 3120, 2520, 375);
    dialogFrame(*this, "Information", 8436, 3540);
    connect(cmdExit, &QPushButton::clicked, this, [this] { accept(); });
    // Runs inside the constructor, so the dialog is already filled when the caller first sees it.
    Form_Load(changeList);
}

void frmInfo::FillLbl(const std::string& text) { lblMain->setText(shownText(text)); }

void frmInfo::Form_Load(const std::vector<std::string>& changeList) {
    text_.clear();
    txtInfo->clear();
    // Lets pending events be handled before the label and text box are filled.
    QApplication::processEvents();
    FillLbl("Below is a list of the folders and files that have been changed.");
    // An empty list, or one whose first entry is empty, leaves only the intro line in the label
    // and an empty text box.
    if (changeList.empty() || changeList[0].empty()) {
        return;
    }
    // The label shows each entry in turn and ends up on the last one. Each entry adds one CR
    // LF-ended line to text_, which goes to the text box with LF line ends.
    for (const std::string& entry : changeList) {
        FillLbl(entry);
        text_ += entry + "\r\n";
    }
    txtInfo->setPlainText(shownText(text_));
}

void frmInfo::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Keeps Exit 80 twips above the bottom edge and leaves its x as it is. Nothing moves while
    // minimised.
    if (!isMinimized()) {
        cmdExit->move(cmdExit->x(),
                      height() - cmdExit->height() - common::qt::twipsToPixels(80));
    }
}

}  // namespace shiftwell::ui
