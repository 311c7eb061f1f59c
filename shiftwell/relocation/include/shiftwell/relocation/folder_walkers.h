// The folder walkers of the relocation: DuplicateFolderTree recreates a
// folder's subfolder tree under another root, CopyFolderFiles copies a tree's
// files under another root, DeleteGblFiles removes *.GBL files (and their
// .001 partners) from one folder.
//
// The walkers see what the Windows directory search sees without the hidden
// and system attributes, never enter a folder that is a link, pass over any
// entry that fails and let pending window events run after every entry.
// Once the run is asked to stop (RunContext::RequestStop) they return before
// their next entry; the copies not yet in place are then dropped.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "shiftwell/relocation/verified_copy.h"
#include "shiftwell/run/run_context.h"

namespace shiftwell {

class FolderWalkers {
public:
    FolderWalkers(RunContext& context, VerifiedCopier& copier);

    // The destination of a source folder is destRoot followed by the part of
    // source after its first rootLength characters.
    void DuplicateFolderTree(std::size_t rootLength, const std::string& source,
                             const std::string& destRoot);
    // dataOnly: program files are left out (and folders named like them).
    // The upgrade log is never copied. Every copy is checked and committed
    // before the call returns.
    void CopyFolderFiles(std::size_t rootLength, const std::string& source,
                         const std::string& destRoot, bool dataOnly);
    void DeleteGblFiles(std::string folder);

private:
    enum class Listing { FilesAndFolders, FoldersOnly };
    std::vector<platform::DirEntry> visibleEntries(const std::string& folder, Listing listing);
    bool stopped() const;
    void copyTree(std::size_t rootLength, const std::string& source, const std::string& destRoot,
                  bool dataOnly);

    RunContext& context_;
    VerifiedCopier& copier_;
};

// The destination folder of `source` under `destRoot` (see above).
std::string destinationFolder(std::size_t rootLength, const std::string& source,
                              const std::string& destRoot);

}  // namespace shiftwell
