// The run's gate before its first change: the deployment verifies the new
// program file once and holds it for every installation. A file it refuses
// ends the run there, with nothing changed; the deployment has reported why
// (processing list, status line, log, message box, the run's problems).
#include "shiftwell/run/frm_main.h"

namespace shiftwell {

std::optional<RunOutcome> FrmMain::programFileRefused() {
    record().enterRun();
    const std::size_t problemsBefore = record().problems().size();
    record().beginPhase("VerifyProgramFile");
    const bool refused = phases_.deployment->VerifyProgramFile();
    record().endPhase(refused);
    if (!refused) {
        return std::nullopt;
    }
    BusyPointer(false);
    RestoreAppDir();
    RunOutcome outcome{RunEnd::PhaseFailed};
    if (record().problems().size() > problemsBefore) {
        outcome.failure = record().problems().back().text;
    }
    return outcome;
}

}  // namespace shiftwell
