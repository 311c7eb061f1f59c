// The relocation phases of the upgrade run: CreateNewAndMove copies one
// installation into its program folder (when it moves) and its data folder,
// and points the copied market-data index at the new shared data folder;
// SharedDataFolders moves C:\Data\CLCDATA under the documents folder and
// fills the documents folder's Data tree from Shiftwell's folder.
//
// Both only create and copy (apart from the *.GBL files the operator agreed
// to lose); removing what was copied away is the tree removal's job, which
// deletes only what the copier checked (copy_ledger.h).
#pragma once

#include <string>

#include "shiftwell/relocation/folder_walkers.h"
#include "shiftwell/relocation/verified_copy.h"
#include "shiftwell/run/phases.h"
#include "shiftwell/run/run_context.h"

namespace shiftwell {

// The old shared market-data folder, on drive C: whatever drive was searched.
inline constexpr char kOldSharedData[] = "C:\\Data\\CLCDATA";

class Relocation final : public RelocationPhases {
public:
    // `removal` removes the old shared folder once it is copied.
    Relocation(RunContext& context, VerifiedCopier& copier, DeploymentPhases& removal);

    bool CreateNewAndMove(bool needsMove, std::string& oldPath, std::string& dataPath,
                          const std::string& newPath) override;
    void SharedDataFolders() override;

    FolderWalkers& walkers() { return walkers_; }

private:
    void moveToProgramFolder(const std::string& oldPath, std::string& dataPath,
                             const std::string& newPath);
    void copyDataFiles(std::string& oldPath, std::string& dataPath);
    void keepDataInPlace(const std::string& src, const std::string& dst);
    void pointIndexAtSharedData(const std::string& dst);
    void moveOldSharedData(const std::string& documents);
    void fillFromProgramFolder(const std::string& documents);
    bool exists(const std::string& path);
    void makeFolder(const std::string& path);  // when missing; failures reported

    RunContext& context_;
    VerifiedCopier& copier_;
    DeploymentPhases& removal_;
    FolderWalkers walkers_;
};

}  // namespace shiftwell
