// Removal of a folder tree that the upgrade copied away: its files (all, or
// all but program files), then its subfolders from the deepest level up, then
// the folder itself; folders that are not empty stay. Silent, apart from
// the one rule that keeps anything from being lost: a file is deleted only
// when the ledger says this run copied it and checked the copy, or when it
// is an upgrade log. Any other file stays with its folders and is reported
// once as "Kept (not copied): " + its path.
//
// Hidden and system entries are not listed, so they and their folders stay.
// Links to folders are neither entered nor removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shiftwell/deploy/unlink_pool.h"
#include "shiftwell/relocation/copy_ledger.h"
#include "shiftwell/run/run_context.h"

namespace shiftwell {

class TreeRemoval {
public:
    // `unlinkCall` replaces unlink(2) in the pool, for tests.
    TreeRemoval(RunContext& context, CopyLedger& ledger, UnlinkPool::UnlinkCall unlinkCall = {});

    // deleteAll true: every file; false: every file but program files.
    void RemoveFolderTree(const std::string& folder, bool deleteAll);
    // Returns when every file it deletes is gone.
    void DeleteFolderFiles(const std::string& folder, bool keepPrograms);
    void CollectSubFolders(const std::string& folder);

    // Work lists of the last removal, used from index 1.
    std::int32_t SubFolderCnt = 0;
    std::vector<std::string> SubFolders;
    std::vector<std::int32_t> SubFolderDepth;

private:
    std::vector<platform::DirEntry> listFolder(const std::string& folder);
    void deleteFilesIn(const std::string& folder, bool keepPrograms);
    void deleteFile(const std::string& folderHost, const std::string& path,
                    const std::string& name);
    void reportFailedUnlinks();

    RunContext& context_;
    CopyLedger& ledger_;
    UnlinkPool unlinks_;  // the files' unlinks, a few at a time
};

// The number of "\" and "/" in a path trimmed of blanks.
std::int32_t CountPathSeparators(std::string_view path);

}  // namespace shiftwell
