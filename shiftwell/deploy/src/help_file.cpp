// UnZipCHM_Help: the help file of the new program's edition, extracted from
// "HComb.Ifo" in Shiftwell's folder and installed as Help\Quorvanta_Help.chm
// in the installation's folder.
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <new>

#include "shiftwell/deploy/help_part_file.h"
#include "platform/files.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/deploy/deploy_errors.h"
#include "shiftwell/deploy/deployment.h"
#include "shiftwell/deploy/help_archive.h"

namespace shiftwell {
namespace {

constexpr char kProHelp[] = "Quorvanta_Help_Pro.chm";
constexpr char kStdHelp[] = "Quorvanta_Help_Std.chm";

const char* helpEntryFor(int edition) {
    switch (edition) {
        case kEditionProfessional:
            return kProHelp;
        case kEditionStandard:
        case kEditionRuntime:
            return kStdHelp;
        default:
            return nullptr;
    }
}

// The entry's date read as local time; where the system keeps no creation
// time (Linux), the access and modification times take it.
void setFileTimes(const std::filesystem::path& host, std::tm date) {
    date.tm_year -= 1900;
    date.tm_isdst = -1;
    const std::time_t when = std::mktime(&date);
    if (when == static_cast<std::time_t>(-1)) return;
    setHostFileTimes(host, when);
}

// The entry streamed into a hidden temporary file beside `file` (a name
// beginning with a dot) and renamed to `file` only when every declared byte
// came and the checksum matched: a failed entry leaves a file that an earlier
// entry extracted as it was. True when `file` holds the entry.
bool streamEntry(platform::FileSystem& fs, HelpArchive& archive, const ArchiveEntry& entry,
                 const std::string& file, std::string& refusal) {
    const std::filesystem::path target = fs.hostForCreate(file);
    HelpPartFile part(target.parent_path(), file);
    if (!archive.extract(
            entry, [&](const char* bytes, std::size_t count) { part.write(bytes, count); }, refusal)) {
        return false;
    }
    part.placeAs(target);
    fs.clearCache();
    return true;
}

}  // namespace

// `extracted` names the last entry extracted whole, at once, so that a
// failure trapped after it (a later entry's) still finds it.
void Deployment::extractHelp(const std::string& entryName, std::string& extracted) {
    const std::string archivePath = context_.m_AppPath + "HComb.Ifo";
    const auto host = context_.fs().findHost(archivePath);
    if (!host) return;
    HelpArchive archive(*host);
    for (bool more = archive.first(); more; more = archive.next()) {
        const std::optional<ArchiveEntry> entry = archive.current();
        if (!entry || !platform::equalsNoCase(entry->name, entryName)) continue;
        reportLine("Extracting help file...");
        if (!safeEntryName(entry->name)) continue;
        std::string refusal;
        const std::string file = context_.m_AppPath + entry->name;
        if (!streamEntry(context_.fs(), archive, *entry, file, refusal)) {
            if (!refusal.empty()) reportLine("Refused help archive entry " + entry->name + ": " + refusal);
            continue;
        }
        extracted = file;
        if (const auto written = context_.fs().findHost(file)) setFileTimes(*written, entry->date);
    }
}

// The uncompressed size the central directory declares for the larger help
// entry that extractHelp could take, whichever the edition: read before
// anything is extracted. An entry refused for its size counts nothing.
std::uint64_t Deployment::largestHelpEntry() {
    const auto host = context_.fs().findHost(context_.m_AppPath + "HComb.Ifo");
    if (!host) return 0;
    HelpArchive archive(*host);
    std::uint64_t largest = 0;
    for (bool more = archive.first(); more; more = archive.next()) {
        const std::optional<ArchiveEntry> entry = archive.current();
        if (!entry || !safeEntryName(entry->name) || entry->size > kMaxHelpEntrySize) continue;
        if (platform::equalsNoCase(entry->name, kProHelp) || platform::equalsNoCase(entry->name, kStdHelp)) {
            largest = std::max(largest, entry->size);
        }
    }
    return largest;
}

void Deployment::installHelp(const std::string& extracted, std::string& target) {
    const std::string folder = context_.m_InstPath + "Help";
    if (context_.fs().dir(folder, platform::attr::kDirectory).empty()) context_.fs().mkDir(folder);
    target = folder + "\\Quorvanta_Help.chm";
    reportLine("Installing help file: " + target);
    if (context_.fileExist(target)) context_.fs().kill(target);
    copier_.copyNow(extracted, target);
    context_.fs().kill(extracted);
}

bool Deployment::UnZipCHM_Help() {
    reportLine("Searching for Help file.");
    std::string extracted, target;
    const auto trap = [&](const platform::VbError& error) {
        const std::string text = deployErrorText(error, extracted, target, "UnZipCHM_Help error: ",
                                                 "UnZipCHM_Help - Error = ");
        context_.MsgBox(text);
        reportLine(text);
    };
    try {
        for (const char* leftover : {kProHelp, kStdHelp}) {
            if (context_.fileExist(context_.m_AppPath + leftover)) {
                context_.fs().kill(context_.m_AppPath + leftover);
            }
        }
        const char* entryName = helpEntryFor(GetEdition());
        if (entryName == nullptr) {
            context_.MsgBox("Quorvanta.Exe is incorrect version...");
            reportLine("Quorvanta.Exe is incorrect version...");
            return true;
        }
        if (!context_.fileExist(context_.m_AppPath + "HComb.Ifo")) {
            context_.MsgBox("Did not find " + context_.m_AppPath + "HComb.Ifo");
            return true;
        }
        extractHelp(entryName, extracted);
    } catch (const platform::VbError& error) {
        trap(error);
    } catch (const std::bad_alloc&) {
        // Help-file failures never stop the run: out of memory is error 7.
        trap(platform::VbError(7, "UnZipCHM_Help: out of memory"));
    }
    if (extracted.empty()) {
        context_.MsgBox("UnZipCHM_Help - Source File is missing...");
        return true;
    }
    // A failure while installing is reported and the installation tried
    // once more; a second failure ends the routine.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            installHelp(extracted, target);
            return false;
        } catch (const platform::VbError& error) {
            trap(error);
        }
    }
    return true;
}

}  // namespace shiftwell
