// The window state, its selection lists and labels, and the phases plugged in.
#include "shiftwell/run/frm_main.h"

#include <utility>

namespace shiftwell {

FrmMain::FrmMain(platform::FileSystem& fs, const platform::SpecialFolders& special,
                 std::string programFolder, RunView& view, UpgradeLog::Clock clock)
    : RunContext(fs, special, std::move(programFolder), view, std::move(clock)),
      lstAutoPaths(view.measurer(ListId::AutoPaths)),
      lstDestination(view.measurer(ListId::Destination)) {
    lstAutoPaths.setObserver(view.listObserver(ListId::AutoPaths));
    lstDestination.setObserver(view.listObserver(ListId::Destination));
    OldNewPathTbl.assign(1, OldNewPath{});
}

void FrmMain::setDryRun(bool dryRun) {
    dryRun_ = dryRun;
    log().setSuppressed(dryRun);
}

void FrmMain::AddAutoPathItem(std::string text) {
    common::AddListItem(lstAutoPaths, std::move(text));
}

void FrmMain::SetSelectedLblError() {
    view().selectedLabelLook(true);
    SetLabel(LabelId::CurrentlySelected, "");
}

void FrmMain::SetSelectedLblNormal() {
    view().selectedLabelLook(false);
    SetLabel(LabelId::CurrentlySelected, "");
}

void FrmMain::EnableContinueInstall(bool enabled) {
    continueInstallEnabled_ = enabled;
    view().continueInstallEnabled(enabled);
}

}  // namespace shiftwell
