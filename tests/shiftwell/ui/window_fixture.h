// Shiftwell's real window over a sandbox machine built as mkworld builds it,
// on the offscreen platform, with the run's phases it assembles, message boxes
// recorded and answered, and the release server on loopback serving the
// delivered sample program file, signed.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/qt/testing/window_testing.h"
#include "frm_main_window.h"
#include "release_server/release_server.h"
#include "world/standard_world.h"

namespace uitest {

class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    // Builds the window and runs its start-up; shows it.
    shiftwell::ui::frmMain& open();
    // Begin Upgrade: the download dialog's download button is pressed, and
    // Timer1 finds the downloaded file and closes the dialog.
    void beginUpgrade();
    void click(shiftwell::Control control);
    QWidget* widget(shiftwell::Control control) { return window->control(control); }
    std::string text(shiftwell::Control control);
    std::vector<std::string> rows(shiftwell::Control list);
    // Ticks a row of a check-box list as the operator does.
    void tick(shiftwell::Control list, int row);
    void chooseDrive(char letter);
    std::vector<std::string> logLines() const;

    world::Sandbox box;
    std::string newProgram;  // the bytes the release server serves
    releaseserver::ReleaseServer server;
    platform::Environment env;
    common::qt::testing::RecordingMessageBox boxes;
    std::unique_ptr<shiftwell::ui::frmMain> window;
};

// The button named `name` of a dialog, clicked.
void press(QDialog& dialog, const char* name);
std::string labelText(const QWidget& parent, const char* name);

}  // namespace uitest
