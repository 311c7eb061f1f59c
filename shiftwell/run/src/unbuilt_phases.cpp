// Phases that are not built into this program yet: each one refuses loudly.
#include <string>

#include "shiftwell/run/phases.h"

namespace shiftwell {

// The message names the refused operation and tells the user the run stops there.
NotBuiltError::NotBuiltError(const std::string& operation)
    : std::runtime_error(operation + " is not built into this Shiftwell yet; the run stops here.") {}

namespace {

// Both relocation phases throw, so a run that reaches relocation ends with NotBuiltError.
class UnbuiltRelocation final : public RelocationPhases {
public:
    bool CreateNewAndMove(bool, std::string&, std::string&, const std::string&) override {
        throw NotBuiltError("CreateNewAndMove");
    }
    void SharedDataFolders() override { throw NotBuiltError("The shared data phase"); }
};

// Each migration step throws except CloseConnections, because UnloadMainWindow calls it during
// every shut-down and a throw there would stop the closing of the log.
class UnbuiltMigration final : public MigrationPhases {
public:
    bool validateMDB() override { throw NotBuiltError("validateMDB"); }
    bool TransferRecords() override { throw NotBuiltError("TransferRecords"); }
    bool ReNameMDB() override { throw NotBuiltError("ReNameMDB"); }
    bool DeleteAtbLayout() override { throw NotBuiltError("DeleteAtbLayout"); }
    bool DeleteEODFiles() override { throw NotBuiltError("DeleteEODFiles"); }
    // No connection can be open while the migration is not built.
    void CloseConnections() override {}
};

// The deployment steps throw whatever folder or flag they are given.
class UnbuiltDeployment final : public DeploymentPhases {
public:
    void RemoveFolderTree(const std::string&, bool) override {
        throw NotBuiltError("RemoveFolderTree");
    }
    void CopyQuorvantaToFolder(const std::string&) override {
        throw NotBuiltError("CopyQuorvantaToFolder");
    }
    void AddNewSigSizFiles() override { throw NotBuiltError("AddNewSigSizFiles"); }
    void CopyDirscoutToFolder(const std::string&) override {
        throw NotBuiltError("CopyDirscoutToFolder");
    }
    bool UnZipCHM_Help() override { throw NotBuiltError("UnZipCHM_Help"); }
};

// Neither dialog can be shown, so any choice the run asks the user for ends the run.
class UnbuiltDialogs final : public RunDialogs {
public:
    WarningChoice frmWarning() override { throw NotBuiltError("frmWarning"); }
    void frmInfo(const std::vector<std::string>&) override { throw NotBuiltError("frmInfo"); }
};

}  // namespace

// The phase objects are function-local statics, so the pointers in the returned RunPhases stay
// valid for the whole program. Every call hands out the same four objects.
RunPhases unbuiltPhases() {
    static UnbuiltRelocation relocation;
    static UnbuiltMigration migration;
    static UnbuiltDeployment deployment;
    static UnbuiltDialogs dialogs;
    return RunPhases{&relocation, &migration, &deployment, &dialogs};
}

}  // namespace shiftwell
