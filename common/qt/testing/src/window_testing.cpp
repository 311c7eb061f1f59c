#include "common/qt/testing/window_testing.h"

#include <QListWidget>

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

}  // namespace common::qt::testing
