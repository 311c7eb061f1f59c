// The exit status a run's outcome and record come to (run_record.h).
#pragma once

#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/run_record.h"

namespace shiftwell {

// Done only when the run reached its end, every ticked installation went
// through every step and nothing was reported as a problem.
RunStatus RunStatusOf(const RunOutcome& outcome, const RunRecord& record);

}  // namespace shiftwell
