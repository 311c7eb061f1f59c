/*
 * Builds the run's phases over one shared copy ledger and hands them, with the dialogs, to the
 * main form.
 */
#include "shiftwell/assembly/run_assembly.h"

namespace shiftwell {

RunAssembly::RunAssembly(FrmMain& main, RunDialogs& dialogs)
    : migration_(main),
      copier_(main.fs(), ledger_),
      deployment_(main, copier_, ledger_),
      relocation_(main, copier_, deployment_) {
    main.setPhases(RunPhases{&relocation_, &migration_, &deployment_, &dialogs});
}

}  // namespace shiftwell
