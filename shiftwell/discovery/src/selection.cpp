// The operator's choices: the mode options, the drive and folder lists, and
// clicks on the three lists.
#include <cstdio>

#include "platform/vb_error.h"
#include "shiftwell/discovery/window_core.h"

namespace shiftwell {
namespace {

// "Error= " + the number as Str() gives it (a blank for its sign) + " Desc: " + description.
std::string driveErrorText(const platform::VbError& error) {
    // Error 53 gives "Error=  53 Desc: ...", with the blank standing in for the sign, while -5
    // gives "Error= -5 Desc: ...".
    return "Error= " + std::string(error.number() < 0 ? "" : " ") + std::to_string(error.number()) +
           " Desc: " + std::string(error.description());
}

}  // namespace

void WindowCore::chooseOption(bool autoMode) {
    // Dir1_Change reads this to decide between clearing the auto results and checking the folder
    // by hand.
    autoChosen_ = autoMode;
    view_.optionChosen(autoMode);
}

void WindowCore::optAuto_Click() {
    chooseOption(true);
    HideManualControls();
    ShowAutoControls();
    main_.SetSelectedLblNormal();
    main_.SetLabel(LabelId::CurrentlySelected, "");
    set(Control::cmdUpdate, std::nullopt, main_.lstAutoPaths.currentIndex() != -1);
}

void WindowCore::optManual_Click() {
    chooseOption(false);
    ShowManualControls();
    HideAutoControls();
    main_.SetLabel(LabelId::CurrentlySelected, "");
    set(Control::cmdUpdate, std::nullopt, main_.lstDestination.currentIndex() != -1);
}

std::vector<char> WindowCore::drives() const { return main_.fs().drives().letters(); }

void WindowCore::Drive1_Change(std::optional<char> drive) {
    // Taken before the switch, so that a drive which fails can send the list back to the folder it
    // showed.
    const std::string remembered = dir1_.path();
    drive_ = drive;
    if (!drive) {
        return;
    }
    try {
        // "D:" makes the folder list go to that drive's current folder.
        setDir1Path(std::string{*drive, ':'});
    } catch (const platform::VbError& error) {
        // The pointer returns to normal before the box, which waits for the operator.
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
    // The view and Dir1_Change hear about it only when the path actually changed.
    if (dir1_.setPath(path)) {
        view_.folderListChanged(dir1_.path());
        Dir1_Change();
    }
}

void WindowCore::Dir1_Change() {
    main_.SetSelectedLblNormal();
    // While the window loads, only the label is reset.
    if (main_.m_LoadingFl) {
        return;
    }
    if (autoChosen_) {
        // In auto mode a new folder drops the previous results and makes a fresh search available.
        main_.lstAutoPaths.clear();
        main_.SetLabel(LabelId::AutoFind, "");
        set(Control::cmdStartAuto, std::nullopt, true);
        return;
    }
    main_.ChooseManualFolder(dir1_.path());
}

void WindowCore::selectionListClick(common::ListBox& list) {
    main_.SelectionListClick(list);
    // Focus moves to Continue only when a row is current and the click left the button enabled.
    if (list.currentIndex() != -1 && main_.continueInstallEnabled()) {
        view_.focus(Control::cmdContinueInstall);
    }
}

void WindowCore::lstAutoPaths_Click() { selectionListClick(main_.lstAutoPaths); }

void WindowCore::lstDestination_Click() { selectionListClick(main_.lstDestination); }

void WindowCore::lstProcessing_Click() {
    const common::ListBox& list = main_.lstProcessing;
    // An empty processing list leaves the label as it was.
    if (list.empty()) {
        return;
    }
    main_.SetSelectedLblNormal();
    const int current = list.currentIndex();
    main_.SetLabel(LabelId::CurrentlySelected,
                   current == -1 ? std::string() : list.text(static_cast<std::size_t>(current)));
}

}  // namespace shiftwell
