// The deployment phases of the upgrade run, over one RunContext:
// RemoveFolderTree (tree_removal.h), the new Quorvanta.Exe and Dirscout.Exe
// from Shiftwell's folder into an installation's program folder, the eleven
// sample rule files and the help file of the new program's edition into its
// data folder (m_InstPath).
//
// The new Quorvanta.Exe is verified once and held (verified_program_file.h):
// the run asks for that with VerifyProgramFile before anything changes;
// called without it, CopyQuorvantaToFolder verifies the file at its first
// copy and holds it from then on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shiftwell/deploy/edition_scan.h"
#include "shiftwell/deploy/tree_removal.h"
#include "shiftwell/deploy/verified_program_file.h"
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
    bool VerifyProgramFile() override;
    void CopyQuorvantaToFolder(const std::string& programFolder) override;
    void AddNewSigSizFiles() override;
    void CopyDirscoutToFolder(const std::string& programFolder) override;
    bool UnZipCHM_Help() override;
    Deliveries PlannedDeliveries() override;
    // The edition of the verified program file, or of m_AppPath +
    // "quorvanta.exe" while none is held; reports the marker found.
    int GetEdition();

    TreeRemoval& removal() { return removal_; }
    // The program file every installation gets; null until one verified.
    const VerifiedProgramFile* verifiedProgram() const { return program_ ? &*program_ : nullptr; }

private:
    struct ProgramFile;
    void copyProgramFile(const ProgramFile& file, const std::string& folder);
    // The first copy of a run that did not verify the file at its start:
    // verifies it now and holds it. False when it is missing or does not
    // verify (reported; the target stays as it is).
    bool verifyForFirstCopy(const std::string& currentFolder, const std::string& target);
    void reportLine(const std::string& text);  // processing list and log
    int editionOf(const std::vector<std::uint8_t>& program);
    int editionFound(const EditionMarker* found);  // reports the marker found
    void extractHelp(const std::string& entryName, std::string& extracted);
    void installHelp(const std::string& extracted, std::string& target);
    std::uint64_t largestHelpEntry();

    RunContext& context_;
    VerifiedCopier& copier_;
    TreeRemoval removal_;
    std::optional<VerifiedProgramFile> program_;
};

}  // namespace shiftwell
