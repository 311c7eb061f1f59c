// The window state, its outlets and the progress channel.
#include "shiftwell/run/frm_main.h"

#include <utility>

#include "common/folders.h"

namespace shiftwell {

FrmMain::FrmMain(platform::FileSystem& fs, const platform::SpecialFolders& special,
                 std::string programFolder, RunView& view, UpgradeLog::Clock clock)
    : lstProcessing(view.measurer(ListId::Processing)),
      lstAutoPaths(view.measurer(ListId::AutoPaths)),
      lstDestination(view.measurer(ListId::Destination)),
      fs_(fs),
      special_(special),
      programFolder_(std::move(programFolder)),
      view_(view),
      log_(
          fs, [this](const std::string& problem) { AddProcessingItem(problem); },
          std::move(clock)),
      phases_(unbuiltPhases()) {
    lstProcessing.setObserver(view.listObserver(ListId::Processing));
    lstAutoPaths.setObserver(view.listObserver(ListId::AutoPaths));
    lstDestination.setObserver(view.listObserver(ListId::Destination));
    OldNewPathTbl.assign(1, OldNewPath{});
    ChangeList.assign(1, std::string());
    DbTables.assign(1, std::string());
}

void FrmMain::setPhases(const RunPhases& phases) {
    if (phases.relocation != nullptr) {
        phases_.relocation = phases.relocation;
    }
    if (phases.migration != nullptr) {
        phases_.migration = phases.migration;
    }
    if (phases.deployment != nullptr) {
        phases_.deployment = phases.deployment;
    }
    if (phases.dialogs != nullptr) {
        phases_.dialogs = phases.dialogs;
    }
}

void FrmMain::setDryRun(bool dryRun) {
    dryRun_ = dryRun;
    log_.setSuppressed(dryRun);
}

// --- progress channel -------------------------------------------------------

void FrmMain::AddProcessingItem(std::string text) {
    common::AddListItem(lstProcessing, std::move(text));
}

void FrmMain::AddAutoPathItem(std::string text) {
    common::AddListItem(lstAutoPaths, std::move(text));
}

void FrmMain::Status(std::string text) {
    lblStatus_ = std::move(text);
    view_.statusChanged(lblStatus_);
}

void FrmMain::WriteLog(std::string_view text) { log_.write(text, m_InstPath); }

void FrmMain::Report(const std::string& text) {
    AddProcessingItem(text);
    Status(text);
    WriteLog(text);
}

void FrmMain::ListAndStatus(const std::string& text) {
    AddProcessingItem(text);
    Status(text);
}

void FrmMain::AddChangeItem(std::string text) {
    // The report starts as one empty element; its first entry takes index 0.
    if (ChangeList.empty()) {
        ChangeList.emplace_back();
    }
    const std::size_t last = ChangeList.size() - 1;
    if (!ChangeList[last].empty() || last > 0) {
        ChangeList.push_back(std::move(text));
    } else {
        ChangeList[0] = std::move(text);
    }
}

// --- window facilities -------------------------------------------------------

void FrmMain::MsgBox(const std::string& text, const std::string& title) {
    view_.messageBox(text, title);
}

void FrmMain::BusyPointer(bool busy) { view_.busyPointer(busy); }

void FrmMain::DoEvents() { view_.doEvents(); }

void FrmMain::SetLabel(LabelId label, std::string text) {
    std::string& caption =
        label == LabelId::CurrentlySelected ? lblCurrentlySelected_ : lblAutoFind_;
    caption = std::move(text);
    view_.labelChanged(label, caption);
}

void FrmMain::SetSelectedLblError() {
    view_.selectedLabelLook(true);
    SetLabel(LabelId::CurrentlySelected, "");
}

void FrmMain::SetSelectedLblNormal() {
    view_.selectedLabelLook(false);
    SetLabel(LabelId::CurrentlySelected, "");
}

void FrmMain::EnableContinueInstall(bool enabled) {
    continueInstallEnabled_ = enabled;
    view_.continueInstallEnabled(enabled);
}

// --- folders -----------------------------------------------------------------

std::string FrmMain::GetSpecialFolder(int csidl) const {
    return common::GetSpecialFolder(special_, csidl);
}

std::string FrmMain::GetExeName(std::string_view path) const {
    return common::GetExeName(path, programFolder_);
}

}  // namespace shiftwell
