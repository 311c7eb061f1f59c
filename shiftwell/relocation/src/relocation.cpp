#include "shiftwell/relocation/relocation.h"

#include "common/btr_record_layout.h"
#include "platform/special_folders.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/relocation/market_index.h"
#include "shiftwell/run/same_place.h"

namespace shiftwell {
namespace {

std::string withoutTrailingBackslash(std::string_view path) {
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return std::string(path);
}

// The index's name for the old shared folder, compared in lower case.
constexpr char kOldSharedDataText[] = "c:\\data\\clcdata";

}  // namespace

Relocation::Relocation(RunContext& context, VerifiedCopier& copier, DeploymentPhases& removal)
    : context_(context), copier_(copier), removal_(removal), walkers_(context, copier) {}

bool Relocation::exists(const std::string& path) {
    try {
        return !context_.fs().dir(path, platform::attr::kDirectory).empty();
    } catch (const platform::VbError&) {
        return false;
    }
}

bool Relocation::CreateNewAndMove(bool needsMove, std::string& oldPath, std::string& dataPath,
                                  const std::string& newPath) {
    try {
        if (needsMove) {
            moveToProgramFolder(oldPath, dataPath, newPath);
            // A stopped run keeps the row as it was: nothing is removed.
            if (context_.stopRequested()) return false;
            oldPath = newPath;
        }
        copyDataFiles(oldPath, dataPath);
        return false;
    } catch (const platform::VbError& error) {
        const std::string text =
            "Error = " + std::to_string(error.number()) + " in CreateNewAndMove sub";
        context_.MsgBox(text);
        context_.WriteLog(text);
        return true;
    }
}

void Relocation::moveToProgramFolder(const std::string& oldPath, std::string& dataPath,
                                     const std::string& newPath) {
    context_.ListAndStatus("Requires moving folder to Program Files.");
    dataPath = context_.GetSpecialFolder(platform::csidl::kPersonal) + "\\" +
               context_.GetExeName(newPath);
    if (!dataPath.empty() && dataPath.back() != '\\') dataPath += '\\';
    const std::string src = withoutTrailingBackslash(platform::trimBlanks(oldPath));
    const std::string trimmedNew(platform::trimBlanks(newPath));
    const std::string dst = withoutTrailingBackslash(trimmedNew);
    if (!trimmedNew.empty()) {
        if (exists(dst)) {
            context_.ListAndStatus("Already exist. " + dst);
        } else {
            context_.Report("Creating: " + dst);
            context_.fs().mkDir(dst);
        }
        context_.m_InstPath = trimmedNew;
        if (context_.instLogOpen()) context_.CloseInstLog();
        context_.Report("Validating/Creating: " + dst);
        context_.Report("Duplicating folder structure: " + src + " in new folder: " + dst);
        walkers_.DuplicateFolderTree(src.size(), src, dst);
        context_.Report("Moving files from: " + src + " to: " + dst);
        if (context_.m_GblFoundFl) walkers_.DeleteGblFiles(src);
        walkers_.CopyFolderFiles(src.size(), src, dst, false);
        if (context_.stopRequested()) return;
        context_.AddChangeItem("Moving " + src + " folder(s) to: " + dst + " folder.");
    }
    context_.AddProcessingItem("Finished this portion.");
    context_.WriteLog("Finished this portion.");
}

void Relocation::copyDataFiles(std::string& oldPath, std::string& dataPath) {
    oldPath = std::string(platform::trimBlanks(oldPath));
    const std::string src = withoutTrailingBackslash(oldPath);
    dataPath = std::string(platform::trimBlanks(dataPath));
    // Without a source folder there is nothing to copy (and an empty one
    // would mean the root of the current drive).
    if (dataPath.empty() || src.empty()) return;
    const std::string dst = withoutTrailingBackslash(dataPath);
    context_.m_InstPath = dst;
    if (!dst.empty() && !exists(dst)) context_.fs().mkDir(dst);
    if (context_.instLogOpen()) context_.CloseInstLog();
    if (!dst.empty()) context_.Report("Validating/Creating: " + dst);
    if (SamePlace(context_.fs(), src, dst)) {
        keepDataInPlace(src, dst);
        return;
    }
    context_.Report("Duplicating folder structure: " + oldPath + " in new folder: " + dst);
    walkers_.DuplicateFolderTree(src.size(), src, dst);
    context_.Report("Moving files from: " + oldPath + " to: " + dst);
    if (context_.m_GblFoundFl) walkers_.DeleteGblFiles(src);
    walkers_.CopyFolderFiles(src.size(), src, dst, true);
    if (context_.stopRequested()) return;
    context_.AddChangeItem("Relocating " + src + " folder(s) and file(s) to: " + dst +
                           " folder(s).");
    context_.AddProcessingItem("Finished this portion.");
    context_.WriteLog("Finished this portion.");
    pointIndexAtSharedData(dst);
}

// The installation is its own data folder (Program Files given as the
// documents folder, or no Program Files folder at all, so that it stays in
// place): its files are already where they belong. Copying them onto
// themselves would leave nothing to copy from, and the removal of the
// installation's data files (which follows every copy) must not touch them:
// the run driver leaves such a folder alone.
void Relocation::keepDataInPlace(const std::string& src, const std::string& dst) {
    context_.Report("The data folder is the installation's own folder; its files stay in place: " + dst);
    if (context_.m_GblFoundFl) walkers_.DeleteGblFiles(src);
    context_.AddChangeItem("Upgrading " + src + " in place: it is its own data folder.");
    context_.AddProcessingItem("Finished this portion.");
    context_.WriteLog("Finished this portion.");
    pointIndexAtSharedData(dst);
}

void Relocation::pointIndexAtSharedData(const std::string& dst) {
    rewriteMarketIndex(context_.fs(), dst + "\\" + common::btr::kIndexFile, kOldSharedDataText,
                       context_.GetSpecialFolder(platform::csidl::kPersonal) + "\\Data\\CLCDATA\\");
}

}  // namespace shiftwell
