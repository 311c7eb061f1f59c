// The look Shiftwell's dialogs share: a fixed dialog frame without control
// box, minimise or maximise buttons, centred, with a yellow bold message
// label lblMain across the top.
#pragma once

#include <QString>
#include <string>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace shiftwell::ui {

// Makes `dialog` a fixed-size Shiftwell dialog of the design size (twips).
void dialogFrame(QDialog& dialog, const char* caption, int width, int height);
QLabel* messageLabel(QDialog& dialog);
QPushButton* dialogButton(QDialog& dialog, const char* name, const char* caption);
// A label or box text with CR LF line ends, as Qt shows it.
QString shownText(const std::string& text);

}  // namespace shiftwell::ui
