// `--search L:`: the window's auto search of drive L:, through the same
// window core, with every installation found ticked for the run.
#pragma once

#include <ostream>

#include "shiftwell/run/frm_main.h"

namespace shiftwell {

// Returns an exit status, or -1 when the run may start (at least one
// installation found and ticked). Problems are told on `err`.
int searchAndTick(FrmMain& main, char drive, std::ostream& err);

}  // namespace shiftwell
