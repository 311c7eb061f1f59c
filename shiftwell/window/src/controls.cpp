// The control sets of "waiting to begin" and "choosing installations", and
// the four layout switches between auto and manual mode.
#include "shiftwell/window/window_core.h"

namespace shiftwell {

WindowCore::WindowCore(FrmMain& main, WindowView& view, FolderList& dir1)
    : main_(main), view_(view), dir1_(dir1) {}

// Continue's enabled flag is read from the run core and not from states_, so enabling done inside
// FrmMain is reported too.
ControlState WindowCore::state(Control control) const {
    ControlState s = states_[static_cast<std::size_t>(control)];
    if (control == Control::cmdContinueInstall) {
        s.enabled = main_.continueInstallEnabled();
    }
    return s;
}

// A nullopt argument leaves that property as it is; the view then gets the combined state, with
// Continue's enabled flag taken from main_.
void WindowCore::set(Control control, std::optional<bool> visible, std::optional<bool> enabled) {
    ControlState& s = states_[static_cast<std::size_t>(control)];
    if (visible) {
        s.visible = *visible;
    }
    if (enabled) {
        s.enabled = *enabled;
        if (control == Control::cmdContinueInstall) {
            // The run core keeps Continue's enabled flag, so it is updated there as well as in
            // states_.
            main_.EnableContinueInstall(*enabled);
        }
    }
    view_.controlChanged(control, state(control));
}

// This covers Cancel Auto, Begin Upgrade and Continue, which EnableControls does not give back;
// those three stay off until their own handlers turn them on.
void WindowCore::DisableControls() {
    for (Control c : {Control::Drive1, Control::Dir1, Control::optManual, Control::optAuto,
                      Control::cmdStartAuto, Control::cmdCancelAuto, Control::cmdUpdate,
                      Control::cmdContinueInstall, Control::lstDestination,
                      Control::lstProcessing, Control::lstAutoPaths}) {
        set(c, std::nullopt, false);
    }
}

void WindowCore::EnableControls() {
    for (Control c : {Control::Drive1, Control::Dir1, Control::optManual, Control::optAuto,
                      Control::cmdStartAuto, Control::lstDestination, Control::lstProcessing,
                      Control::lstAutoPaths}) {
        set(c, std::nullopt, true);
    }
}

// Besides hiding the controls, this switches the core's mode flags to auto, and HideAutoControls
// switches them to manual. When the two calls are paired, the one made last decides the flags.
void WindowCore::HideManualControls() {
    for (Control c : {Control::Dir1, Control::lstDestination, Control::Label1, Control::Label2,
                      Control::Label3}) {
        set(c, false, std::nullopt);
    }
    main_.m_AutoModeFl = true;
    main_.m_ManualModeFl = false;
}

void WindowCore::ShowManualControls() {
    for (Control c : {Control::Dir1, Control::lstDestination, Control::Label1, Control::Label2,
                      Control::Label3}) {
        set(c, true, std::nullopt);
    }
    main_.m_AutoModeFl = false;
    main_.m_ManualModeFl = true;
}

void WindowCore::HideAutoControls() {
    for (Control c : {Control::lstAutoPaths, Control::cmdStartAuto, Control::cmdCancelAuto,
                      Control::lblAutoFind, Control::lblAutoCheckPaths}) {
        set(c, false, std::nullopt);
    }
    main_.m_AutoModeFl = false;
    main_.m_ManualModeFl = true;
}

// Start Auto is enabled here as well as shown, so the focus check below reads that new state.
void WindowCore::ShowAutoControls() {
    set(Control::lstAutoPaths, true, std::nullopt);
    set(Control::cmdStartAuto, true, true);
    set(Control::lblAutoFind, true, std::nullopt);
    set(Control::lblAutoCheckPaths, true, std::nullopt);
    main_.m_AutoModeFl = true;
    main_.m_ManualModeFl = false;
    if (state(Control::cmdStartAuto).enabled) {
        view_.focus(Control::cmdStartAuto);
    }
}

}  // namespace shiftwell
