// The auto search for installations: the walk over a folder tree that lists
// every folder holding the program file, Quorvanta.MDB and DataTables.
#pragma once

#include <functional>
#include <string>

#include "shiftwell/run/frm_main.h"

namespace shiftwell {

// What the auto search's label and the status line say when it is cancelled.
inline constexpr char kAutoFindCancelled[] = "Auto Find Cancelled...";

// The recursive search of one folder tree; adds found folders to
// lstAutoPaths and stops when m_CancelAutoFl is set. `paceEvents` runs
// between the entries, so that the window stays live.
void FindInstallations(FrmMain& main, const std::string& folder, const std::string& exeName,
                       const std::function<void()>& paceEvents);

}  // namespace shiftwell
