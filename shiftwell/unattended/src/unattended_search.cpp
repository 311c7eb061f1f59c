/*
 * Runs the window's auto search on one drive without a screen and ticks every installation it
 * finds. It uses a WindowCore built over the main form, a WindowView whose calls all do nothing,
 * and a fresh FolderList on the form's file system. A drive that cannot be opened or a search that
 * finds nothing is reported on err and returns kExitFailed.
 */
#include "shiftwell/unattended/unattended_search.h"

#include "shiftwell/window/window_core.h"
#include "shiftwell/unattended/unattended_main.h"

namespace shiftwell {

int searchAndTick(FrmMain& main, char drive, std::ostream& err) {
    WindowView noWidgets;
    FolderList dir1(main.fs());
    WindowCore window(main, noWidgets, dir1);
    window.optAuto_Click();
    window.Drive1_Change(drive);
    // The folder list starts empty, so a failed drive change leaves its path empty; the letter
    // comparison is case-sensitive.
    if (dir1.path().empty() || dir1.path().front() != drive) {
        err << "shiftwell: --search " << drive << ": the drive cannot be opened" << std::endl;
        return kExitFailed;
    }
    window.cmdStartAuto_Click();
    common::ListBox& found = main.lstAutoPaths;
    if (found.empty()) {
        err << "shiftwell: --search " << drive << ": no Quorvanta installation found" << std::endl;
        return kExitFailed;
    }
    // Each row is made current before the click, because the click handler works on the list's
    // current row.
    for (std::size_t i = 0; i < found.count(); ++i) {
        found.setCurrentIndex(static_cast<int>(i));
        found.setTicked(i, true);
        window.lstAutoPaths_Click();
    }
    return -1;
}

}  // namespace shiftwell
