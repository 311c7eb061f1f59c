/*
 * Helpers that give Shiftwell's dialogs a shared look. dialogFrame sets the frame flags, the modal
 * state and the design font, sizes the dialog from twips, fixes that size and centres it. The
 * other helpers create child widgets owned by the dialog.
 */
#include "dialog_look.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "common/qt/form_geometry.h"

namespace shiftwell::ui {

void dialogFrame(QDialog& dialog, const char* caption, int width, int height) {
    // CustomizeWindowHint with only WindowTitleHint keeps the title bar but leaves off the system
    // menu and the minimise, maximise and close buttons.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowTitle(QString::fromUtf8(caption));
    dialog.setModal(true);
    common::qt::useDesignFont(dialog);
    // The size is set from twips first and then frozen; centring comes last because it needs the
    // final size.
    common::qt::resizeTwips(dialog, width, height);
    dialog.setFixedSize(dialog.size());
    common::qt::centerOnScreen(dialog);
}

QLabel* messageLabel(QDialog& dialog) {
    auto* label = new QLabel(&dialog);
    label->setObjectName(QStringLiteral("lblMain"));
    label->setWordWrap(true);
    // Plain text format, so markup characters in a message are shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setStyleSheet(QStringLiteral(
        "background-color: rgb(255, 255, 128); color: palette(window-text); font-weight: bold;"
        " border: 1px solid black;"));
    return label;
}

QPushButton* dialogButton(QDialog& dialog, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), &dialog);
    button->setObjectName(QString::fromUtf8(name));
    // With autoDefault off, the button does not become the default when it takes focus.
    button->setAutoDefault(false);
    return button;
}

QString shownText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    // Every CR LF pair becomes a single LF, so each line end gives one line break in Qt.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

}  // namespace shiftwell::ui
