// The run's dialogs as windows: frmWarning and frmInfo shown modal over the
// main window.
#pragma once

#include <QPointer>
#include <functional>

#include "shiftwell/run/phases.h"

class QDialog;
class QWidget;

namespace shiftwell::ui {

class QtRunDialogs final : public RunDialogs {
public:
    explicit QtRunDialogs(QWidget* owner) : owner_(owner) {}

    WarningChoice frmWarning() override;
    void frmInfo(const std::vector<std::string>& changeList) override;
    void unloadAll() override;

    // Runs once each dialog is on the screen (tests answer it there).
    std::function<void(QDialog&)> whenShown;

private:
    int showModal(QDialog& dialog);

    QWidget* owner_;
    QPointer<QDialog> open_;
};

}  // namespace shiftwell::ui
