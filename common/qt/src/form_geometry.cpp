#include "common/qt/form_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace common::qt {

void placeTwips(QWidget& control, int left, int top, int width, int height) {
    control.setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                        twipsToPixels(height));
}

void resizeTwips(QWidget& window, int width, int height) {
    window.resize(twipsToPixels(width), twipsToPixels(height));
}

void centerOnScreen(QWidget& window) {
    QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace common::qt
