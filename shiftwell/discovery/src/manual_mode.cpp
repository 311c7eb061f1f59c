// Manual mode: a folder opened in the folder list joins lstDestination when it
// holds the installation's program and database; a click on a selection list
// enables cmdContinueInstall while an entry is ticked.
#include <string>

#include "shiftwell/discovery/manual_mode.h"

#include "platform/win_path.h"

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

ChosenFolder ChooseManualFolder(FrmMain& main, const std::string& path) {
    main.SetSelectedLblNormal();
    for (const char* marker : {"Quorvanta.Exe", "Quorvanta.mdb"}) {
        if (!main.fileExist(fileInFolder(path, marker))) {
            main.SetSelectedLblError();
            main.SetLabel(LabelId::CurrentlySelected, kMissingFiles);
            return ChosenFolder::MissingFiles;
        }
    }
    const std::string_view trimmed = platform::trimTrailingBlanks(path);
    for (std::size_t i = 0; i < main.lstDestination.count(); ++i) {
        if (main.lstDestination.text(i) == trimmed) {
            const std::string message =
                "This path has already been added to list: " + main.lstDestination.text(i);
            main.AddProcessingItem(message);
            main.WriteLog(message);
            return ChosenFolder::AlreadyListed;
        }
    }
    main.lstDestination.addItem(path);
    main.SetLabel(LabelId::CurrentlySelected, path);
    main.AddProcessingItem("Adding Path: " + path);
    main.WriteLog("Adding Path: " + path);
    common::SetListboxScrollbar(main.lstDestination);
    return ChosenFolder::Added;
}

void SelectionListClick(FrmMain& main, common::ListBox& list) {
    const int current = list.currentIndex();
    main.SetLabel(LabelId::CurrentlySelected,
             current == -1 ? std::string() : list.text(static_cast<std::size_t>(current)));
    if (current == -1) {
        return;
    }
    main.EnableContinueInstall(false);
    if (list.anyTicked()) {
        main.EnableContinueInstall(true);
    }
}

}  // namespace shiftwell
