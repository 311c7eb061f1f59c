// The auto search's buttons: Start Auto Find Path, with the controls of a
// search under way and of its end, and Cancel Auto. The walk itself is the
// discovery's (FindInstallations).
#include <cctype>

#include "shiftwell/discovery/auto_search.h"
#include "shiftwell/window/window_core.h"

namespace shiftwell {

void WindowCore::paceEvents() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastEvents_ >= pacing_) {
        lastEvents_ = now;
        main_.DoEvents();
    }
}

void WindowCore::cmdStartAuto_Click() {
    if (searching_ || runUnderWay()) {
        return;
    }
    searching_ = true;
    main_.m_CancelAutoFl = false;
    main_.m_GblFoundFl = false;
    main_.BusyPointer(true);
    main_.lstAutoPaths.clear();
    set(Control::optManual, std::nullopt, false);
    set(Control::optAuto, std::nullopt, false);
    view_.autoFindLook(AutoFindLook::Searching);
    set(Control::cmdStartAuto, false, std::nullopt);
    set(Control::cmdCancelAuto, true, true);
    // No run starts inside a search: Continue stays off until it ends.
    set(Control::cmdContinueInstall, std::nullopt, false);
    main_.DoEvents();
    lastEvents_ = std::chrono::steady_clock::now();
    view_.focus(Control::cmdCancelAuto);
    main_.Report("Starting Auto Find Installation...");

    std::string root;
    if (drive_) {
        root = {static_cast<char>(std::tolower(static_cast<unsigned char>(*drive_))), ':'};
    } else {
        const std::string current = main_.fs().curDir();
        root = current.substr(0, current.find('\\'));
    }
    main_.Report("Begin searching Paths/Subdirectories...");
    FindInstallations(main_, root, kProgramFileName, [this] { paceEvents(); });
    view_.autoFindLook(AutoFindLook::Done);
    if (main_.m_CancelAutoFl) {
        main_.m_CancelAutoFl = false;
        main_.Report(kAutoFindCancelled);
    } else {
        main_.Report("Finish searching Paths/Subdirectories...");
        main_.SetLabel(LabelId::AutoFind, "Click all checkboxes you want to upgrade.");
    }
    searching_ = false;
    lstAutoPaths_Click();
    set(Control::optManual, std::nullopt, true);
    set(Control::optAuto, std::nullopt, true);
    set(Control::cmdStartAuto, true, std::nullopt);
    set(Control::cmdCancelAuto, false, std::nullopt);
    set(Control::cmdStartAuto, std::nullopt, false);
    main_.BusyPointer(false);
    if (exitAfterSearch_) {
        main_.UnloadMainWindow();
    }
}

void WindowCore::cmdCancelAuto_Click() {
    // The flag is the search's alone; it never reaches a run.
    if (!searching_) {
        return;
    }
    main_.m_CancelAutoFl = true;
    main_.BusyPointer(false);
}

}  // namespace shiftwell
