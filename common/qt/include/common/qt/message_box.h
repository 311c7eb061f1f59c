// Message boxes with an OK button, behind an interface so that a window's
// messages can be seen (and answered) by tests instead of an operator.
#pragma once

#include <string>

class QWidget;

namespace common::qt {

class MessageBox {
public:
    virtual ~MessageBox() = default;
    // Shows `text` under `title` and returns when the operator has pressed OK.
    // Line ends in `text` are CR LF.
    virtual void show(QWidget* owner, const std::string& title, const std::string& text) = 0;
};

// The real box: a modal QMessageBox with OK only and no icon.
class QtMessageBox final : public MessageBox {
public:
    void show(QWidget* owner, const std::string& title, const std::string& text) override;
};

// The system's beep.
void beep();

}  // namespace common::qt
