// The phases the upgrade run calls, grouped by the part of Shiftwell that
// provides them. The run driver owns their order and its reaction to their
// results; each phase is plugged in by the library that builds it.
//
// A phase object is made with the RunContext it works in (m_InstPath, the
// progress channel, the change report, the file system, Shiftwell's folder),
// owns whatever state of its own it needs (the migration its connections),
// and is plugged in with FrmMain::setPhases (the run's assembly does that for
// both front ends).
//
// Failure flags follow the routines' convention: true = failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shiftwell {

// Copying installations into their new places and moving the shared data.
class RelocationPhases {
public:
    virtual ~RelocationPhases() = default;
    // Copies one installation (one row of the path table) into its program
    // and data folders and rewrites oldPath/dataPath to the new places.
    virtual bool CreateNewAndMove(bool needsMove, std::string& oldPath, std::string& dataPath,
                                  const std::string& newPath) = 0;
    // Moves C:\Data\CLCDATA under the documents folder and fills its Data tree;
    // shows the normal pointer at its end.
    virtual void SharedDataFolders() = 0;
};

// The database migration and the retirement of old files; all work on m_InstPath.
class MigrationPhases {
public:
    virtual ~MigrationPhases() = default;
    virtual bool validateMDB() = 0;  // true: skip this installation
    // true: the transfer failed in the middle (reported); the old database
    // keeps its name and the rest of this installation is skipped.
    virtual bool TransferRecords() = 0;
    virtual bool ReNameMDB() = 0;        // true: no further installation
    virtual bool DeleteAtbLayout() = 0;  // true: no further installation
    virtual bool DeleteEODFiles() = 0;
    // Shut-down: closes the old and new database connections where open.
    virtual void CloseConnections() = 0;
};

// A file the deployment copies from Shiftwell's folder into each installation.
struct DeliveredFile {
    enum class Into { ProgramFolder, DataFolder };
    std::string source;     // full Windows path in Shiftwell's folder
    Into into = Into::ProgramFolder;
    std::string subfolder;  // under that folder, such as "Sample Rules\Signal Rules"; empty: the folder itself
};

// What the deployment writes into each installation it upgrades, as
// Shiftwell's folder holds it before the run: for the space check.
struct Deliveries {
    std::vector<DeliveredFile> files;  // the program files, the sample rules
    // The help file: extracted beside Shiftwell, then installed as
    // Help\Quorvanta_Help.chm in the data folder. The uncompressed size of
    // the larger of the editions' entries; 0 when the archive holds neither.
    std::uint64_t helpFileBytes = 0;
};

// New program files, sample rules, help file and the removal of copied-away trees.
class DeploymentPhases {
public:
    virtual ~DeploymentPhases() = default;
    // removeAll true: the whole tree; false: every file but program files,
    // then the emptied folders.
    virtual void RemoveFolderTree(const std::string& folder, bool removeAll) = 0;
    // The new Quorvanta.Exe in Shiftwell's folder, read once and checked
    // against its signature before the run changes anything; from then on
    // CopyQuorvantaToFolder writes exactly those bytes into every program
    // folder. True: the file is missing, cannot be read or does not verify
    // (reported, naming the routine and the cause), and the run ends here.
    virtual bool VerifyProgramFile() = 0;
    virtual void CopyQuorvantaToFolder(const std::string& programFolder) = 0;
    virtual void AddNewSigSizFiles() = 0;
    virtual void CopyDirscoutToFolder(const std::string& programFolder) = 0;
    virtual bool UnZipCHM_Help() = 0;
    // Reads Shiftwell's folder only; nothing when not told.
    virtual Deliveries PlannedDeliveries() { return {}; }
};

// The operator's answer to the *.GBL warning.
enum class WarningChoice { Continue, Exit };

// The run's two modal dialogs.
class RunDialogs {
public:
    virtual ~RunDialogs() = default;
    // The *.GBL warning, shown modal until the operator chooses.
    virtual WarningChoice frmWarning() = 0;
    // The change report (element 0 first).
    virtual void frmInfo(const std::vector<std::string>& changeList) = 0;
    // Shut-down: unloads any dialog still loaded.
    virtual void unloadAll() {}
};

struct RunPhases {
    RelocationPhases* relocation = nullptr;
    MigrationPhases* migration = nullptr;
    DeploymentPhases* deployment = nullptr;
    RunDialogs* dialogs = nullptr;
};

}  // namespace shiftwell
