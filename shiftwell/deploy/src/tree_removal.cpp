#include "shiftwell/deploy/tree_removal.h"

#include <algorithm>
#include <cstring>

#include "platform/host_path_text.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/relocation/program_files.h"

namespace shiftwell {
namespace {

bool dotEntry(const std::string& name) { return name == "." || name == ".."; }

bool isFolder(int attributes) { return (attributes & platform::attr::kDirectory) != 0; }
bool isLink(int attributes) { return (attributes & platform::attr::kReparsePoint) != 0; }

}  // namespace

std::int32_t CountPathSeparators(std::string_view path) {
    std::int32_t count = 0;
    for (char c : platform::trimBlanks(path)) {
        if (c == '\\' || c == '/') ++count;
    }
    return count;
}

TreeRemoval::TreeRemoval(RunContext& context, CopyLedger& ledger, UnlinkPool::UnlinkCall unlinkCall)
    : context_(context), ledger_(ledger), unlinks_(8, std::move(unlinkCall)) {}

void TreeRemoval::RemoveFolderTree(const std::string& folder, bool deleteAll) {
    DeleteFolderFiles(folder, !deleteAll);
    if (context_.stopRequested()) return;
    SubFolderCnt = 0;
    SubFolders.assign(1, std::string());
    SubFolderDepth.assign(1, 0);
    CollectSubFolders(folder);

    std::int32_t deepest = 0, shallowest = 1000;
    for (std::int32_t i = 1; i <= SubFolderCnt; ++i) {
        const std::int32_t depth = SubFolderDepth[static_cast<std::size_t>(i)];
        if (depth > deepest) deepest = depth;
        if (depth > 0 && depth < shallowest) shallowest = depth;
    }
    if (deepest > 0) {
        for (std::int32_t d = deepest; d >= shallowest; --d) {
            for (std::int32_t k = 1; k <= SubFolderCnt; ++k) {
                if (SubFolderDepth[static_cast<std::size_t>(k)] != d) continue;
                try {
                    context_.fs().rmDir(SubFolders[static_cast<std::size_t>(k)]);
                } catch (const platform::VbError&) {
                    // Not empty: it stays.
                }
            }
        }
    }
    if (context_.DirectoryExist(folder)) {
        try {
            context_.fs().rmDir(folder);
        } catch (const platform::VbError&) {
        }
    }
}

void TreeRemoval::DeleteFolderFiles(const std::string& folder, bool keepPrograms) {
    deleteFilesIn(folder, keepPrograms);
    reportFailedUnlinks();
}

// A file whose unlink failed keeps its old name, which still names the same
// content as its new place (the copy was a second name of it): reported as
// the ledger reports a file kept back, so that nothing stays linked unseen.
void TreeRemoval::reportFailedUnlinks() {
    std::vector<UnlinkPool::Failure> failures = unlinks_.drain();
    std::sort(failures.begin(), failures.end(),
              [](const UnlinkPool::Failure& a, const UnlinkPool::Failure& b) { return a.name < b.name; });
    for (const UnlinkPool::Failure& failure : failures) {
        const std::string text = "Kept (not removed): " + failure.name + " (" + std::strerror(failure.error) + ")";
        context_.AddProcessingItem(text);
        context_.WriteLog(text);
        context_.AddChangeItem(text);
        context_.record().keptBack(failure.name,
                                   std::string("it could not be removed: ") + std::strerror(failure.error), text);
    }
}

// The folder's entries; a folder that cannot be listed keeps what it holds,
// and says so as a file kept back does.
std::vector<platform::DirEntry> TreeRemoval::listFolder(const std::string& folder) {
    try {
        return context_.fs().dir(folder + "\\*.*", platform::attr::kDirectory);
    } catch (const platform::VbError& error) {
        const std::string text =
            "Kept (not removed): " + folder + "\\ (" + std::string(error.description()) + ")";
        context_.AddProcessingItem(text);
        context_.WriteLog(text);
        context_.AddChangeItem(text);
        context_.record().keptBack(folder + "\\", "its folder could not be listed: " + std::string(error.description()),
                                   text);
        return {};
    }
}

void TreeRemoval::deleteFilesIn(const std::string& folder, bool keepPrograms) {
    if (context_.stopRequested()) return;
    const std::vector<platform::DirEntry> entries = listFolder(folder);
    std::string folderHost;
    if (!entries.empty()) {
        if (auto host = context_.fs().findHost(folder)) folderHost = platform::hostText(*host);
    }
    std::vector<std::string> folders;
    for (const platform::DirEntry& e : entries) {
        // A stop request is honoured between two files.
        if (context_.stopRequested()) return;
        if (!(keepPrograms && isProgramFile(e.name)) && !dotEntry(e.name)) {
            if (!isFolder(e.attributes)) {
                deleteFile(folderHost, folder + "\\" + e.name, e.name);
            } else if (!isLink(e.attributes)) {
                folders.push_back(e.name);
            }
        }
        context_.DoEvents();
    }
    for (const std::string& name : folders) {
        if (context_.stopRequested()) return;
        deleteFilesIn(folder + "\\" + name, keepPrograms);
        context_.DoEvents();
    }
}

void TreeRemoval::deleteFile(const std::string& folderHost, const std::string& path,
                             const std::string& name) {
    // A name no Windows path can spell (one ending in a dot or a blank, one
    // with a character Windows refuses, met in a folder copied over from
    // elsewhere) was never copied: kept under the name it has, never taken
    // for the file a Windows path makes of it ("Notes." is not "Notes").
    std::string full;
    try {
        full = context_.fs().fullPathText(path);
    } catch (const platform::VbError&) {
        full.clear();
    }
    const bool spelled = !full.empty() && full.size() >= name.size() &&
                         full.compare(full.size() - name.size(), name.size(), name) == 0;
    if (!spelled) {
        ledger_.reportKept(context_, path);
        return;
    }
    if (!isUpgradeLog(name) && !ledger_.verified(full)) {
        ledger_.reportKept(context_, full);
        return;
    }
    if (folderHost.empty()) return;
    // Unlinked directly: the listing has just named it in this folder. A
    // read-only attribute does not stop an unlink, and its attributes stay
    // as they are: a relocated file's content lives on under its new name.
    unlinks_.unlink(folderHost + "/" + name, full);
}

void TreeRemoval::CollectSubFolders(const std::string& folder) {
    std::vector<std::string> found;
    for (const platform::DirEntry& e : listFolder(folder)) {
        if (!dotEntry(e.name) && isFolder(e.attributes) && !isLink(e.attributes)) {
            const std::string path = folder + "\\" + e.name;
            found.push_back(path);
            ++SubFolderCnt;
            SubFolders.push_back(path);
            SubFolderDepth.push_back(CountPathSeparators(path));
        }
        context_.DoEvents();
    }
    for (const std::string& path : found) {
        CollectSubFolders(path);
        context_.DoEvents();
    }
}

}  // namespace shiftwell
