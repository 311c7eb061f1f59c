// UnZipCHM_Help: the help file of the new program's edition, extracted from
// "HComb.Ifo" in Shiftwell's folder and installed as Help\Quorvanta_Help.chm
// in the installation's folder.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>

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

// The entry's date read as local time; Linux keeps no creation time, so the
// access and modification times take it.
void setFileTimes(const std::string& hostPath, std::tm date) {
    date.tm_year -= 1900;
    date.tm_isdst = -1;
    const std::time_t when = std::mktime(&date);
    if (when == static_cast<std::time_t>(-1)) return;
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, hostPath.c_str(), times, 0);
}

}  // namespace

std::string Deployment::extractHelp(const std::string& entryName) {
    const std::string archivePath = context_.m_AppPath + "HComb.Ifo";
    const auto host = context_.fs().findHost(archivePath);
    std::string extracted;
    if (!host) return extracted;
    HelpArchive archive(host->string());
    for (bool more = archive.first(); more; more = archive.next()) {
        const std::optional<ArchiveEntry> entry = archive.current();
        if (!entry || !platform::equalsNoCase(entry->name, entryName)) continue;
        reportLine("Extracting help file...");
        if (!safeEntryName(entry->name)) continue;
        std::string refusal;
        const std::optional<std::vector<char>> bytes = archive.read(*entry, refusal);
        if (!bytes) {
            if (!refusal.empty()) reportLine("Refused help archive entry " + entry->name + ": " + refusal);
            continue;
        }
        const std::string file = context_.m_AppPath + entry->name;
        platform::writeBinaryFile(context_.fs(), file, reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                  bytes->size());
        extracted = file;
        if (const auto written = context_.fs().findHost(file)) setFileTimes(written->string(), entry->date);
    }
    return extracted;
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
        extracted = extractHelp(entryName);
    } catch (const platform::VbError& error) {
        trap(error);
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
