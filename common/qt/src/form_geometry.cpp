#include "common/qt/form_geometry.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace common::qt {

namespace {
constexpr int kDesignFontPoints = 8;
}  // namespace

void placeTwips(QWidget& control, int left, int top, int width, int height) {
    control.setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                        twipsToPixels(height));
}

void resizeTwips(QWidget& window, int width, int height) {
    window.resize(twipsToPixels(width), twipsToPixels(height));
}

void useDesignFont(QWidget& window) {
    QFont font = window.font();
    font.setPointSize(kDesignFontPoints);
    window.setFont(font);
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
