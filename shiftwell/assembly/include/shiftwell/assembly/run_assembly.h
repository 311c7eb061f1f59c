// The upgrade's phases as every front end plugs them into the run: the
// relocation, the migration and the deployment, sharing one ledger of the
// copies this run made and checked, so that files are deleted only when a
// checked copy of them exists.
#pragma once

#include "shiftwell/deploy/deployment.h"
#include "shiftwell/migration/migration.h"
#include "shiftwell/relocation/copy_ledger.h"
#include "shiftwell/relocation/relocation.h"
#include "shiftwell/relocation/verified_copy.h"
#include "shiftwell/run/frm_main.h"

namespace shiftwell {

class BuiltPhases {
public:
    // Plugs the phases into `main`, with `dialogs` for the run's dialogs (or
    // the ones `main` has when null). `main` must outlive this object.
    BuiltPhases(FrmMain& main, RunDialogs* dialogs = nullptr);
    BuiltPhases(const BuiltPhases&) = delete;
    BuiltPhases& operator=(const BuiltPhases&) = delete;

private:
    migration::Migration migration_;
    CopyLedger ledger_;
    VerifiedCopier copier_;
    Deployment deployment_;
    Relocation relocation_;
};

}  // namespace shiftwell
