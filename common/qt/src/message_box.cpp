#include "common/qt/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace common::qt {

void QtMessageBox::show(QWidget* owner, const std::string& title, const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), shown, QMessageBox::Ok,
                    owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void beep() { QApplication::beep(); }

}  // namespace common::qt
