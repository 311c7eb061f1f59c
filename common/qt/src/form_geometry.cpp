#include "common/qt/form_geometry.h"

#include <QCheckBox>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>

namespace common::qt {

namespace {
constexpr int kDesignFontPoints = 8;
}  // namespace

void placeTwips(QWidget& control, int left, int top, int width, int height, double scale) {
    if (scale == 1.0) {
        control.setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                            twipsToPixels(height));
        return;
    }
    control.setGeometry(twipsToPixels(left, scale), twipsToPixels(top, scale),
                        twipsToPixels(width, scale), twipsToPixels(height, scale));
}

void resizeTwips(QWidget& window, int width, int height, double scale) {
    if (scale == 1.0) {
        window.resize(twipsToPixels(width), twipsToPixels(height));
        return;
    }
    window.resize(twipsToPixels(width, scale), twipsToPixels(height, scale));
}

namespace {

// A caption as drawn: "&" marks a mnemonic and takes no room.
QString drawnText(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

bool fits(const QFontMetrics& fm, const QString& text, const QRect& room) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest <= room.width() && fm.lineSpacing() * static_cast<int>(lines.size()) <= room.height();
}

// The room a button's frame (or an option's check mark) leaves its text.
QRect buttonRoom(const QAbstractButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    QStyle::SubElement inside = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
        inside = QStyle::SE_RadioButtonContents;
    } else if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
        inside = QStyle::SE_CheckBoxContents;
    }
    return button.style()->subElementRect(inside, &option, &button);
}

bool labelFits(const QLabel& label) {
    if (label.wordWrap()) return label.heightForWidth(label.width()) <= label.height();
    const int margin = label.margin() + std::max(label.indent(), 0);
    return fits(label.fontMetrics(), label.text(),
                label.contentsRect().adjusted(margin, margin, -margin, -margin));
}

bool captionFits(QWidget& control) {
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        const QString caption = drawnText(button->text());
        return caption.isEmpty() || fits(button->fontMetrics(), caption, buttonRoom(*button));
    }
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        return label->text().isEmpty() || labelFits(*label);
    }
    return true;
}

}  // namespace

std::vector<QWidget*> controlsWithCutCaptions(QWidget& window) {
    window.ensurePolished();
    std::vector<QWidget*> cut;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        control->ensurePolished();
        if (!captionFits(*control)) cut.push_back(control);
    }
    return cut;
}

double captionScale(QWidget& window, const std::function<void(double scale)>& placeAt) {
    constexpr double kStep = 1.0 / 16;
    double scale = 1.0;
    for (; scale < 2.0; scale += kStep) {
        placeAt(scale);
        if (controlsWithCutCaptions(window).empty()) return scale;
    }
    placeAt(scale);
    return scale;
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
