// What the main window's own routines (start-up, Begin Upgrade, Timer1, the
// discovery of installations) need of the widgets beyond the run's RunView:
// controls shown and enabled, focus, the look of lblAutoFind, the timer and
// the download dialog. The Qt window and the headless front end implement it.
#pragma once

#include <string>

#include "shiftwell/window/controls.h"

namespace shiftwell {

class WindowView {
public:
    virtual ~WindowView() = default;

    virtual void controlChanged(Control /*control*/, ControlState /*state*/) {}
    // Dir1 went to a new path (before its path-changed event runs).
    virtual void folderListChanged(const std::string& /*path*/) {}
    virtual void focus(Control /*control*/) {}
    virtual void autoFindLook(AutoFindLook /*look*/) {}
    // The option button chosen, auto (optAuto) or manual (optManual).
    virtual void optionChosen(bool /*autoMode*/) {}
    virtual void instructionsChanged(const std::string& /*text*/) {}
    virtual void captionChanged(const std::string& /*text*/) {}
    // Timer1 runs (ticks every kTimer1Milliseconds) or stops.
    virtual void timerEnabled(bool /*enabled*/) {}
    // The download dialog frmMsg, shown modal with the text sfrmMsg; returns
    // when it has been unloaded (by its exit button, which empties the text,
    // or by unloadDownloadDialog from a Timer1 tick).
    virtual void showDownloadDialog(std::string& /*sfrmMsg*/) {}
    virtual void unloadDownloadDialog() {}
};

}  // namespace shiftwell
