// The window core over a sandbox machine, with a view that records what the
// widgets would be told.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "run_test_support.h"
#include "shiftwell/window/window_core.h"

namespace discoverytest {

class RecordingWindowView : public shiftwell::WindowView {
public:
    void focus(shiftwell::Control control) override { focused.push_back(control); }
    void autoFindLook(shiftwell::AutoFindLook look) override { looks.push_back(look); }
    void instructionsChanged(const std::string& text) override { instructions = text; }
    void captionChanged(const std::string& text) override { caption = text; }
    void timerEnabled(bool enabled) override { timer = enabled; }
    void showDownloadDialog(std::string& sfrmMsg) override {
        dialogText = sfrmMsg;
        dialogOpen = true;
        if (whileDialogOpen) whileDialogOpen(sfrmMsg);
        dialogOpen = false;
    }
    void unloadDownloadDialog() override { dialogUnloaded = dialogOpen; }

    std::vector<shiftwell::Control> focused;
    std::vector<shiftwell::AutoFindLook> looks;
    std::string instructions;
    std::string caption;
    bool timer = false;
    std::string dialogText;
    bool dialogOpen = false;
    bool dialogUnloaded = false;
    // Runs while the download dialog is open (the operator, or Timer1).
    std::function<void(std::string& sfrmMsg)> whileDialogOpen;
};

class WindowCoreTest : public runtest::RunSandbox {
protected:
    // Start-up of the window over the sandbox (Form_Load).
    shiftwell::WindowCore& load();
    // A folder holding the three markers of an installation.
    void install(const std::string& folder) const;
    // Auto search of a drive with events let through after every entry.
    void searchDrive(char drive);
    std::vector<std::string> autoPaths() const;
    std::vector<std::string> destinations() const;

    RecordingWindowView windowView;
    std::unique_ptr<shiftwell::FolderList> dir1;
    std::unique_ptr<shiftwell::WindowCore> window;
};

}  // namespace discoverytest
