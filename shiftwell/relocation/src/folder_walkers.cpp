#include "shiftwell/relocation/folder_walkers.h"

#include <set>
#include <vector>

#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/relocation/program_files.h"

namespace shiftwell {
namespace {

bool dotEntry(const std::string& name) { return name == "." || name == ".."; }

bool isFolder(const platform::DirEntry& e) {
    return (e.attributes & platform::attr::kDirectory) != 0;
}

// A folder the walkers may enter: a real folder, not a link to one.
bool walkable(const platform::DirEntry& e) {
    return isFolder(e) && !dotEntry(e.name) && (e.attributes & platform::attr::kReparsePoint) == 0;
}

std::string withoutTrailingBackslash(std::string path) {
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

}  // namespace

std::string destinationFolder(std::size_t rootLength, const std::string& source,
                              const std::string& destRoot) {
    return destRoot + (rootLength < source.size() ? source.substr(rootLength) : std::string());
}

FolderWalkers::FolderWalkers(RunContext& context, VerifiedCopier& copier)
    : context_(context), copier_(copier) {}

// The visible files and folders of a folder, or only its folders. The
// duplication of the folder tree passes over a folder that cannot be
// listed (the copies into it fail and their sources are kept); the copy
// cannot, as it would pass a whole folder's files over unseen.
std::vector<platform::DirEntry> FolderWalkers::visibleEntries(const std::string& folder, Listing listing) {
    const std::string pattern = folder + "\\*.*";
    if (listing == Listing::FilesAndFolders) return context_.fs().dir(pattern, platform::attr::kDirectory);
    try {
        return context_.fs().dirFolders(pattern);
    } catch (const platform::VbError&) {
        return {};
    }
}

// A stop request is honoured between two entries, never inside a copy.
bool FolderWalkers::stopped() const { return context_.stopRequested(); }

void FolderWalkers::DuplicateFolderTree(std::size_t rootLength, const std::string& source,
                                        const std::string& destRoot) {
    if (stopped()) return;
    const std::string dest = destinationFolder(rootLength, source, destRoot);
    const std::vector<platform::DirEntry> entries = visibleEntries(source, Listing::FoldersOnly);
    std::vector<std::string> folders;
    for (const platform::DirEntry& e : entries) {
        if (walkable(e)) folders.push_back(e.name);
        context_.DoEvents();
    }
    for (const std::string& name : folders) {
        if (stopped()) return;
        const std::string path = dest + "\\" + name;
        try {
            if (context_.fs().dir(path, platform::attr::kDirectory).empty()) {
                context_.Report("Creating: " + path);
                context_.fs().mkDir(path);
            }
        } catch (const platform::VbError&) {
            // A folder that cannot be made: its files stay where they are.
        }
        context_.DoEvents();
    }
    for (const std::string& name : folders) {
        DuplicateFolderTree(rootLength, source + "\\" + name, destRoot);
        context_.DoEvents();
    }
}

void FolderWalkers::CopyFolderFiles(std::size_t rootLength, const std::string& source,
                                    const std::string& destRoot, bool dataOnly) {
    try {
        copyTree(rootLength, source, destRoot, dataOnly);
    } catch (const platform::VbError&) {
        // A folder that could not be listed fails the relocation; the copies
        // not yet in place are dropped, and the next run copies again.
        copier_.discard();
        throw;
    }
    if (stopped()) {
        // The copies not yet in place are dropped under their hidden names.
        copier_.discard();
    } else {
        copier_.commit();
    }
}

void FolderWalkers::copyTree(std::size_t rootLength, const std::string& source,
                             const std::string& destRoot, bool dataOnly) {
    if (stopped()) return;
    const std::string dest = destinationFolder(rootLength, source, destRoot);
    const std::vector<platform::DirEntry> entries = visibleEntries(source, Listing::FilesAndFolders);
    std::vector<std::string> folders;
    for (const platform::DirEntry& e : entries) {
        if (stopped()) return;
        if (dotEntry(e.name) || (dataOnly && isProgramFile(e.name))) {
            continue;
        }
        if (!isFolder(e)) {
            if (!isUpgradeLog(e.name)) {
                const std::string from = source + "\\" + e.name;
                const std::string to = dest + "\\" + e.name;
                context_.AddProcessingItem("Copying: " + from + " to: " + to);
                context_.WriteLog("Copying: " + from + " to: " + to);
                try {
                    copier_.relocate(from, to);
                } catch (const platform::VbError&) {
                    // Passed over: the source stays out of the ledger and is kept.
                }
            }
        } else if (walkable(e)) {
            folders.push_back(e.name);
        }
        context_.DoEvents();
    }
    for (const std::string& name : folders) {
        if (stopped()) return;
        copyTree(rootLength, source + "\\" + name, destRoot, dataOnly);
        context_.DoEvents();
    }
}

void FolderWalkers::DeleteGblFiles(std::string folder) {
    folder = withoutTrailingBackslash(std::move(folder));
    // A file that cannot be deleted is remembered and not tried again, so
    // the search always ends.
    std::set<std::string> stuck;
    for (;;) {
        std::vector<platform::DirEntry> found;
        try {
            found = context_.fs().dir(folder + "\\*.GBL", platform::attr::kNormal);
        } catch (const platform::VbError&) {
            return;
        }
        const platform::DirEntry* next = nullptr;
        for (const platform::DirEntry& e : found) {
            if (stuck.count(e.name) == 0) {
                next = &e;
                break;
            }
        }
        if (next == nullptr) return;
        const std::string name = next->name;
        try {
            context_.fs().kill(folder + "\\" + name);
        } catch (const platform::VbError&) {
            stuck.insert(name);
            continue;
        }
        std::string partner = name;
        for (std::size_t at; (at = partner.find(".GBL")) != std::string::npos;) {
            partner.replace(at, 4, ".001");
        }
        if (partner == name) continue;
        try {
            if (!context_.fs().dir(folder + "\\" + partner, platform::attr::kNormal).empty()) {
                context_.fs().kill(folder + "\\" + partner);
            }
        } catch (const platform::VbError&) {
            // A partner that cannot be deleted stays.
        }
    }
}

}  // namespace shiftwell
