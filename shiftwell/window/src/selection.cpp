// The operator's choices: the mode options, the drive and folder lists, and
// clicks on the three lists.
#include <cstdio>

#include "platform/vb_error.h"
#include "shiftwell/discovery/manual_mode.h"
#include "shiftwell/window/window_core.h"

namespace shiftwell {
namespace {

// "Error= " + the number as Str() gives it (a blank for its sign) + " Desc: " + description.
std::string driveErrorText(const platform::VbError& error) {
    // A sign-free number gets a leading blank, so 53 gives "Error=  53" while -5 gives "Error=
    // -5".
    return "Error= " + std::string(error.number() < 0 ? "" : " ") + std::to_string(error.number()) +
           " Desc: " + std::string(error.description());
}

}  // namespace

// The view only shows which option is chosen; autoChosen_ is what Dir1_Change later reads.
void WindowCore::chooseOption(bool autoMode) {
    autoChosen_ = autoMode;
    view_.optionChosen(autoMode);
}

// Hiding the manual set before showing the auto set means both calls leave the mode flags at auto.
// Begin Upgrade is then enabled only if a found path is current.
void WindowCore::optAuto_Click() {
    if (runUnderWay()) {
        return;
    }
    chooseOption(true);
    HideManualControls();
    ShowAutoControls();
    main_.SetSelectedLblNormal();
    main_.SetLabel(LabelId::CurrentlySelected, "");
    set(Control::cmdUpdate, std::nullopt, main_.lstAutoPaths.currentIndex() != -1);
}

void WindowCore::optManual_Click() {
    if (runUnderWay()) {
        return;
    }
    // The opposite order from optAuto_Click, so HideAutoControls runs last and both calls leave
    // the flags at manual.
    chooseOption(false);
    ShowManualControls();
    HideAutoControls();
    main_.SetLabel(LabelId::CurrentlySelected, "");
    set(Control::cmdUpdate, std::nullopt, main_.lstDestination.currentIndex() != -1);
}

std::vector<char> WindowCore::drives() const { return main_.fs().drives().letters(); }

void WindowCore::Drive1_Change(std::optional<char> drive) {
    // Only a change of drive counts: the drive already chosen does nothing.
    if (runUnderWay() || drive == drive_) {
        return;
    }
    // The old path is kept so that a drive that cannot be opened can be undone.
    const std::string remembered = dir1_.path();
    drive_ = drive;
    // Clearing the drive forgets the choice but leaves the folder list where it is.
    if (!drive) {
        return;
    }
    try {
        setDir1Path(std::string{*drive, ':'});
    } catch (const platform::VbError& error) {
        main_.BusyPointer(false);
        main_.MsgBox(driveErrorText(error));
        if (!remembered.empty()) {
            try {
                setDir1Path(remembered);
            } catch (const platform::VbError&) {
                // The previous folder has gone too; the list stays where it is.
            }
        }
    }
}

void WindowCore::setDir1Path(const std::string& path) {
    if (runUnderWay()) {
        return;
    }
    // setPath reports whether the path changed, so setting the same folder again raises no
    // Dir1_Change.
    if (dir1_.setPath(path)) {
        view_.folderListChanged(dir1_.path());
        Dir1_Change();
    }
}

void WindowCore::Dir1_Change() {
    main_.SetSelectedLblNormal();
    // During window load only the selected label is reset; the lists and the manual choice are
    // left alone.
    if (main_.m_LoadingFl) {
        return;
    }
    // In auto mode a new folder clears the paths found so far and lets a fresh search start.
    if (autoChosen_) {
        main_.lstAutoPaths.clear();
        main_.SetLabel(LabelId::AutoFind, "");
        set(Control::cmdStartAuto, std::nullopt, true);
        return;
    }
    ChooseManualFolder(main_, dir1_.path());
}

void WindowCore::selectionListClick(common::ListBox& list) {
    if (runUnderWay()) {
        return;
    }
    SelectionListClick(main_, list);
    if (searching_) {
        // A tick during a search starts nothing; the search's end looks again.
        set(Control::cmdContinueInstall, std::nullopt, false);
        return;
    }
    // Focus moves to Continue only when a row is current and the run core has enabled Continue.
    if (list.currentIndex() != -1 && main_.continueInstallEnabled()) {
        view_.focus(Control::cmdContinueInstall);
    }
}

void WindowCore::lstAutoPaths_Click() { selectionListClick(main_.lstAutoPaths); }

void WindowCore::lstDestination_Click() { selectionListClick(main_.lstDestination); }

// The controls a run locks, in the order they are given back.
namespace {
constexpr Control kSelectionControls[] = {
    Control::Drive1,       Control::Dir1,         Control::optManual,
    Control::optAuto,      Control::lstDestination, Control::lstAutoPaths,
    Control::cmdStartAuto, Control::cmdContinueInstall};
}  // namespace

RunOutcome WindowCore::cmdContinueInstall_Click() {
    if (searching_ || runUnderWay()) {
        return RunOutcome{RunEnd::AlreadyRunning};
    }
    // Each lock records the control's enabled flag first, so the controls get back exactly what
    // they had and not a blanket enable.
    std::array<bool, std::size(kSelectionControls)> enabled{};
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        enabled[i] = state(kSelectionControls[i]).enabled;
        set(kSelectionControls[i], std::nullopt, false);
    }
    const RunOutcome outcome = main_.cmdContinueInstall_Click();
    // If the run closed the window, nothing is given back.
    if (!main_.mainWindowClosed()) {
        for (std::size_t i = 0; i < enabled.size(); ++i) {
            set(kSelectionControls[i], std::nullopt, enabled[i]);
        }
    }
    return outcome;
}

// Returns false while a run or a search goes on. A run is asked to stop, and a search is cancelled
// with exitAfterSearch_ set, so that cmdStartAuto_Click unloads the window once the walk returns.
bool WindowCore::QueryUnload() {
    if (main_.mainWindowClosed()) {
        return true;
    }
    if (runUnderWay()) {
        main_.StopRun();
        return false;
    }
    if (searching_) {
        exitAfterSearch_ = true;
        main_.m_CancelAutoFl = true;
        return false;
    }
    // Timer1 is stopped before the unload so that no tick fires after the window is gone.
    timer1_ = false;
    view_.timerEnabled(false);
    main_.UnloadMainWindow();
    return true;
}

// Unlike the other lists, this click is not blocked during a run. An empty list does nothing, and
// no current row clears the selected label.
void WindowCore::lstProcessing_Click() {
    const common::ListBox& list = main_.lstProcessing;
    if (list.empty()) {
        return;
    }
    main_.SetSelectedLblNormal();
    const int current = list.currentIndex();
    main_.SetLabel(LabelId::CurrentlySelected,
                   current == -1 ? std::string() : list.text(static_cast<std::size_t>(current)));
}

}  // namespace shiftwell
