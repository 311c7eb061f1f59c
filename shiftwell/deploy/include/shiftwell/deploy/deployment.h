// The deployment phases of the upgrade run, over one RunContext:
// RemoveFolderTree (tree_removal.h), the new Quorvanta.Exe and Dirscout.Exe
// from Shiftwell's folder into an installation's program folder, the eleven
// sample rule files and the help file of the new program's edition into its
// data folder (m_InstPath).
#pragma once

#include <cstdint>
#include <string>

#include "shiftwell/deploy/tree_removal.h"
#include "shiftwell/relocation/verified_copy.h"
#include "shiftwell/run/phases.h"
#include "shiftwell/run/run_context.h"

namespace shiftwell {

// Edition codes of the new program file.
enum Edition : int {
    kEditionUnknown = 0,
    kEditionProfessional = 1,
    kEditionStandard = 2,
    kEditionRuntime = 3,
    kEditionNoProgram = 99,
};

class Deployment final : public DeploymentPhases {
public:
    Deployment(RunContext& context, VerifiedCopier& copier, CopyLedger& ledger);

    void RemoveFolderTree(const std::string& folder, bool removeAll) override;
    void CopyQuorvantaToFolder(const std::string& programFolder) override;
    void AddNewSigSizFiles() override;
    void CopyDirscoutToFolder(const std::string& programFolder) override;
    bool UnZipCHM_Help() override;
    Deliveries PlannedDeliveries() override;
    // The edition of m_AppPath + "quorvanta.exe"; reports the marker found.
    int GetEdition();

    TreeRemoval& removal() { return removal_; }

private:
    struct ProgramFile;
    void copyProgramFile(const ProgramFile& file, const std::string& folder);
    void reportLine(const std::string& text);  // processing list and log
    void extractHelp(const std::string& entryName, std::string& extracted);
    void installHelp(const std::string& extracted, std::string& target);
    std::uint64_t largestHelpEntry();

    RunContext& context_;
    VerifiedCopier& copier_;
    TreeRemoval removal_;
};

}  // namespace shiftwell
