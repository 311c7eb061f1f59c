// Manual mode over the run core: a folder opened in the folder list joins
// lstDestination when it holds the installation's program and database, and
// a click on a selection list turns cmdContinueInstall on while an entry is
// ticked. The window core and the unattended front end (--path) use them.
#pragma once

#include <string>

#include "common/list_box.h"
#include "shiftwell/run/frm_main.h"

namespace shiftwell {

// Result of a folder chosen in manual mode.
enum class ChosenFolder { Added, AlreadyListed, MissingFiles };

// A folder opened in the folder list while manual mode is on.
ChosenFolder ChooseManualFolder(FrmMain& main, const std::string& path);
// A click (or tick) on a selection list.
void SelectionListClick(FrmMain& main, common::ListBox& list);

}  // namespace shiftwell
