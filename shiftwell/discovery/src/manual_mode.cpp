// Manual mode: a folder opened in the folder list joins lstDestination when it
// holds the installation's program and database; a click on a selection list
// enables cmdContinueInstall while an entry is ticked.
#include <string>

#include "platform/win_path.h"
#include "shiftwell/run/frm_main.h"

namespace shiftwell {
namespace {

constexpr char kMissingFiles[] = "Selected Path does not contain correct files. Select another path.";

// folder + "\" + name, with one backslash also after a drive root.
std::string fileInFolder(const std::string& folder, const char* name) {
    const std::string_view trimmed = platform::trimTrailingBlanks(folder);
    if (!trimmed.empty() && trimmed.back() == '\\') {
        return folder + name;
    }
    return folder + "\\" + name;
}

}  // namespace

ChosenFolder FrmMain::ChooseManualFolder(const std::string& path) {
    SetSelectedLblNormal();
    for (const char* marker : {"Quorvanta.Exe", "Quorvanta.mdb"}) {
        if (!fileExist(fileInFolder(path, marker))) {
            SetSelectedLblError();
            SetLabel(LabelId::CurrentlySelected, kMissingFiles);
            return ChosenFolder::MissingFiles;
        }
    }
    const std::string_view trimmed = platform::trimTrailingBlanks(path);
    for (std::size_t i = 0; i < lstDestination.count(); ++i) {
        if (lstDestination.text(i) == trimmed) {
            const std::string message =
                "This path has already been added to list: " + lstDestination.text(i);
            AddProcessingItem(message);
            WriteLog(message);
            return ChosenFolder::AlreadyListed;
        }
    }
    lstDestination.addItem(path);
    SetLabel(LabelId::CurrentlySelected, path);
    AddProcessingItem("Adding Path: " + path);
    WriteLog("Adding Path: " + path);
    common::SetListboxScrollbar(lstDestination);
    return ChosenFolder::Added;
}

void FrmMain::SelectionListClick(common::ListBox& list) {
    const int current = list.currentIndex();
    SetLabel(LabelId::CurrentlySelected,
             current == -1 ? std::string() : list.text(static_cast<std::size_t>(current)));
    if (current == -1) {
        return;
    }
    EnableContinueInstall(false);
    if (list.anyTicked()) {
        EnableContinueInstall(true);
    }
}

}  // namespace shiftwell
