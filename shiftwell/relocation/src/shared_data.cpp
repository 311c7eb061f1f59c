// The shared data phase: the old shared market-data folder C:\Data\CLCDATA
// moves to the documents folder's Data\CLCDATA, and the Data tree there is
// filled with the data files delivered in Shiftwell's folder.
#include <array>

#include "platform/special_folders.h"
#include "platform/vb_error.h"
#include "shiftwell/relocation/relocation.h"

namespace shiftwell {
namespace {

struct Fill {
    const char* message;
    const char* source;  // under Shiftwell's folder
    const char* target;  // under the documents folder
};

constexpr std::array<Fill, 4> kFills{{
    {"Adding Selects-CSI data files.", "\\Selects-CSI", "\\Data\\Selects-CSI"},
    {"Adding Rates data files.", "\\Rates", "\\Data\\Rates"},
    {"Adding Data data files.", "\\Data", "\\Data"},
    {"Adding Data\\ClcData data files.", "\\Data\\ClcData", "\\Data\\ClcData"},
}};

// A failure of this phase is reported and the phase goes on: the run must
// not end here, and what could not be done stays visible in the log.
void reportFailure(RunContext& context, const platform::VbError& error, const std::string& what) {
    const std::string text = "SharedDataFolders error: " + std::to_string(error.number()) + " (" + what + ")";
    context.Report(text);
    context.record().problem(text);
}

}  // namespace

void Relocation::makeFolder(const std::string& path) {
    if (exists(path)) return;
    try {
        context_.fs().mkDir(path);
    } catch (const platform::VbError& error) {
        reportFailure(context_, error, path);
    }
}

void Relocation::SharedDataFolders() {
    const std::string documents = context_.GetSpecialFolder(platform::csidl::kPersonal);
    if (exists(kOldSharedData)) moveOldSharedData(documents);
    if (context_.stopRequested()) return;
    for (const char* folder : {"", "\\Data", "\\Data\\ClcData", "\\Data\\Selects-CSI", "\\Data\\Rates"}) {
        makeFolder(documents + folder);
    }
    fillFromProgramFolder(documents);
    context_.Status("Finished Creating new folder(s) and moving files.");
    context_.BusyPointer(false);
}

void Relocation::moveOldSharedData(const std::string& documents) {
    const std::string old = kOldSharedData;
    makeFolder(documents + "\\Data");
    const std::string target = documents + "\\Data\\CLCDATA";
    makeFolder(target);
    walkers_.DuplicateFolderTree(old.size(), old, target);
    context_.Report("Moving files from: " + old + " to: " + target);
    try {
        walkers_.CopyFolderFiles(old.size(), old, target, false);
    } catch (const platform::VbError& error) {
        // A folder that could not be listed: its copies are dropped, the
        // old shared folder stays whole, and the next run copies again.
        reportFailure(context_, error, old);
        return;
    }
    // The old shared folder stays whole unless every copy was made.
    if (context_.stopRequested()) return;
    context_.AddProcessingItem("Finished this portion.");
    context_.WriteLog("Finished this portion.");
    context_.AddChangeItem("Created New folder: " + target);
    context_.AddChangeItem("Relocating file(s) from " + old + " to: " + target + " folder(s).");
    removal_.RemoveFolderTree(old, true);
}

void Relocation::fillFromProgramFolder(const std::string& documents) {
    const std::string& app = context_.programFolder();
    for (const Fill& fill : kFills) {
        context_.Report(fill.message);
        const std::string source = app + fill.source;
        std::vector<platform::DirEntry> files;
        try {
            files = context_.fs().dir(source + "\\*.*", platform::attr::kNormal);
        } catch (const platform::VbError& error) {
            reportFailure(context_, error, source);
            continue;
        }
        for (const platform::DirEntry& file : files) {
            const std::string from = source + "\\" + file.name;
            context_.Status("Copying file :" + from);
            try {
                copier_.copy(from, documents + fill.target + "\\" + file.name);
            } catch (const platform::VbError& error) {
                reportFailure(context_, error, from);
            }
        }
        if (copier_.commit() != 0) {
            reportFailure(context_, platform::VbError(platform::vberr::kPathFileAccess, ""),
                          documents + fill.target);
        }
    }
}

}  // namespace shiftwell
