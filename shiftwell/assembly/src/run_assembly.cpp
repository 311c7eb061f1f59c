#include "shiftwell/unattended/built_phases.h"

namespace shiftwell {

BuiltPhases::BuiltPhases(FrmMain& main, RunDialogs* dialogs)
    : migration_(main),
      copier_(main.fs(), ledger_),
      deployment_(main, copier_, ledger_),
      relocation_(main, copier_, deployment_) {
    main.setPhases(RunPhases{&relocation_, &migration_, &deployment_, dialogs});
}

}  // namespace shiftwell
