#include "common/qt/testing/window_testing.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>

#include "common/qt/form_geometry.h"

namespace common::qt::testing {

void RecordingMessageBox::show(QWidget* /*owner*/, const std::string& title,
                               const std::string& text) {
    shown.push_back({title, text});
    if (whileShown) {
        whileShown();
    }
}

std::vector<std::string> listLines(const QListWidget& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.count(); ++i) {
        lines.push_back(list.item(i)->text().toStdString());
    }
    return lines;
}

std::vector<std::string> cutCaptions(QWidget& window) {
    std::vector<std::string> cut;
    for (const QWidget* control : controlsWithCutCaptions(window)) {
        QString caption;
        if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            caption = button->text();
        } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
            caption = label->text();
        }
        cut.push_back(control->objectName().toStdString() + ": " + caption.toStdString());
    }
    return cut;
}

}  // namespace common::qt::testing
