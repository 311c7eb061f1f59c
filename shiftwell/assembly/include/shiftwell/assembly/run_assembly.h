// The run as both front ends assemble it: the relocation, the migration and
// the deployment plugged into the run core with the front end's dialogs,
// sharing one ledger of the copies this run made and checked, so that files
// are deleted only when a checked copy of them exists. The run's result is
// the RunOutcome of FrmMain::cmdContinueInstall_Click.
#pragma once

#include "shiftwell/deploy/deployment.h"
#include "shiftwell/migration/migration.h"
#include "shiftwell/relocation/copy_ledger.h"
#include "shiftwell/relocation/relocation.h"
#include "shiftwell/relocation/verified_copy.h"
#include "shiftwell/run/frm_main.h"

namespace shiftwell {

class RunAssembly {
public:
    // Plugs the phases into `main`, with `dialogs` for the run's dialogs.
    // `main` and `dialogs` must outlive this object.
    RunAssembly(FrmMain& main, RunDialogs& dialogs);
    RunAssembly(const RunAssembly&) = delete;
    RunAssembly& operator=(const RunAssembly&) = delete;

private:
    migration::Migration migration_;
    CopyLedger ledger_;
    VerifiedCopier copier_;
    Deployment deployment_;
    Relocation relocation_;
};

}  // namespace shiftwell
