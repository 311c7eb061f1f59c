/*
 * Maps how a run ended, together with its record, to the status reported for it.
 */
#include "shiftwell/run/run_status.h"

namespace shiftwell {

RunStatus RunStatusOf(const RunOutcome& outcome, const RunRecord& record) {
    switch (outcome.end) {
        case RunEnd::Planned:
            return RunStatus::Done;
        case RunEnd::Completed:
            // For example, a Completed run that is fully done but has one recorded problem gives
            // Problems.
            return outcome.fullyDone() && record.problems().empty() ? RunStatus::Done
                                                                    : RunStatus::Problems;
        case RunEnd::OperatorExit:
            return RunStatus::OperatorEnd;
        case RunEnd::Stopped:
            // Stopped before it changed anything: nothing to finish.
            return outcome.leftUnfinished ? RunStatus::Unfinished : RunStatus::Stopped;
        default:
            // Every other end, such as NoSpace or PathFailed, reports Stopped.
            return RunStatus::Stopped;
    }
}

}  // namespace shiftwell
