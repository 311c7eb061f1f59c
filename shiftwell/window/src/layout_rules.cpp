/*
 * Holds the main window's design places in twips and the rules that move and size them from the
 * window's inner height and outer width. DesignPlaces gives every control a rect. ApplyLayoutRules
 * then edits that array in place, and each rule reads values that earlier rules may already have
 * changed, so the order of the rules decides the result.
 */
#include "shiftwell/window/layout_rules.h"

namespace shiftwell {

ControlPlaces DesignPlaces() {
    ControlPlaces p{};
    const auto at = [&p](Control c, int left, int top, int width, int height) {
        p[static_cast<std::size_t>(c)] = TwipsRect{left, top, width, height};
    };
    at(Control::optManual, 120, 120, 2415, 255);
    at(Control::optAuto, 120, 480, 2415, 255);
    at(Control::Drive1, 120, 840, 2415, 315);
    at(Control::Dir1, 120, 1260, 2415, 4140);
    at(Control::Label3, 120, 5760, 2415, 255);
    at(Control::Label1, 2760, 960, 2775, 255);
    at(Control::lstDestination, 2760, 1260, 3855, 3885);
    at(Control::Label2, 2760, 5760, 3855, 255);
    at(Control::cmdStartAuto, 2400, 360, 1575, 375);
    at(Control::cmdCancelAuto, 4080, 600, 1575, 375);
    at(Control::lstAutoPaths, 2640, 1920, 1815, 2310);
    at(Control::lblAutoFind, 2280, 6960, 1815, 600);
    at(Control::lblAutoCheckPaths, 2640, 5400, 3855, 300);
    at(Control::lblCurrentlySelected, 2640, 0, 8775, 820);
    at(Control::cmdContinueInstall, 6720, 5400, 4215, 315);
    at(Control::Label4, 6720, 900, 4695, 350);
    at(Control::lstProcessing, 6720, 1260, 4695, 3504);
    at(Control::cmdUpdate, 6720, 5700, 3375, 375);
    at(Control::cmdExit, 10200, 5700, 1215, 375);
    at(Control::lblInstructions, 0, 6120, 11415, 735);
    at(Control::lblStatus, 0, 7200, 11415, 255);
    return p;
}

void ApplyLayoutRules(ControlPlaces& p, int innerHeight, int outerWidth) {
    const auto of = [&p](Control c) -> TwipsRect& { return p[static_cast<std::size_t>(c)]; };
    TwipsRect& status = of(Control::lblStatus);
    TwipsRect& instructions = of(Control::lblInstructions);
    TwipsRect& autoPaths = of(Control::lstAutoPaths);
    TwipsRect& destination = of(Control::lstDestination);
    TwipsRect& drive = of(Control::Drive1);
    TwipsRect& startAuto = of(Control::cmdStartAuto);
    TwipsRect& cancelAuto = of(Control::cmdCancelAuto);
    TwipsRect& continueInstall = of(Control::cmdContinueInstall);
    TwipsRect& update = of(Control::cmdUpdate);
    TwipsRect& autoFind = of(Control::lblAutoFind);
    TwipsRect& autoCheck = of(Control::lblAutoCheckPaths);
    TwipsRect& label2 = of(Control::Label2);
    TwipsRect& label3 = of(Control::Label3);

    status.left = 0;
    status.width = outerWidth;
    // The status line is pinned to the bottom: with its design height of 255 and an inner height
    // of 7000, its top becomes 6745.
    status.top = innerHeight - status.height;

    instructions.left = 0;
    instructions.width = outerWidth;
    // The instructions fill the gap down to the status line: with the example above, 6745 - 6120 =
    // 625.
    instructions.height = status.top - instructions.top;

    // Spans from 100 to the right edge of lstDestination, below the auto
    // controls; its height follows lstDestination's as it stands now.
    autoPaths.top = destination.top + 320 + 300;
    autoPaths.left = destination.left;
    autoPaths.width = destination.width;
    // With the design places, the top becomes 1260 + 620 = 1880 and the height 3885 - 610 = 3275.
    autoPaths.height = destination.height - 150 - 100 - 360;
    // This must come before the left edge is moved, because it reads the old left. With the design
    // places the width is 2760 + 3855 - 100 = 6515, and the list then starts at 100.
    autoPaths.width = autoPaths.left + autoPaths.width - 100;
    autoPaths.left = 100;

    // Start Auto sits just right of the drive list: 120 + 2415 + 40 = 2575, at the drive list's
    // top of 840. Cancel Auto takes the same place.
    startAuto.left = drive.left + drive.width + 40;
    startAuto.top = drive.top;
    cancelAuto.left = startAuto.left;
    cancelAuto.top = startAuto.top;

    // Continue takes the auto list's span, left 100 and width 6515, on Begin Upgrade's row and
    // with its height.
    continueInstall.left = autoPaths.left;
    continueInstall.top = update.top;
    continueInstall.height = update.height;
    continueInstall.width = autoPaths.width;

    autoFind.left = autoPaths.left;
    autoFind.width = autoPaths.width;
    autoFind.top = startAuto.top + startAuto.height + 40;

    autoCheck.left = autoPaths.left;
    autoCheck.width = autoPaths.width;
    // With the values above, the top is 1880 + 3275 + 60 = 5215.
    autoCheck.top = autoPaths.top + autoPaths.height + 60;

    // This runs after the auto list has read lstDestination's height, so the first pass uses 3885.
    // Any later pass reads 4140 (Dir1's height) and gives the auto list 4140 - 610 = 3530.
    destination.height = of(Control::Dir1).height;
    of(Control::lstProcessing).height = of(Control::Dir1).height;

    // With the design places this is 1260 + 4140 + 24 = 5424.
    label3.top = destination.top + destination.height + 24;
    label2.top = label3.top;
    label3.height = autoCheck.height;
    label2.height = autoCheck.height;
}

}  // namespace shiftwell
