#include "shiftwell/run/space_check.h"

#include <map>
#include <set>

#include "common/btr_record_layout.h"
#include "platform/host_entry.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/same_place.h"

namespace shiftwell {
namespace {

constexpr char kOldSharedData[] = "C:\\Data\\CLCDATA";
constexpr char kTemplate[] = "QuorvantaNew.mdb";
constexpr char kOldDatabase[] = "Quorvanta.mdb";
constexpr std::uint64_t kDatabasePage = 4096;

std::string withoutTrailingBackslash(std::string_view folder) {
    std::string text(platform::trimBlanks(folder));
    while (text.size() > 3 && text.back() == '\\') text.pop_back();
    return text;
}

std::string under(const std::string& folder, const std::string& name) {
    return name.empty() ? folder : folder + "\\" + name;
}

bool dotEntry(const std::string& name) { return name == "." || name == ".."; }

bool programFile(const std::string& name) {
    const std::string lower = platform::foldCase(name);
    return lower == "im32.dll" || lower == "quorvanta.exe" || lower == "vbis5032.dll" ||
           lower.find(".exe") != std::string::npos;
}

std::uint64_t roundUp(std::uint64_t bytes, std::uint64_t unit) {
    if (unit <= 1 || bytes == 0) return bytes;
    return (bytes + unit - 1) / unit * unit;
}

// A line of the upgrade log as a walker writes it for one file, with its CR LF.
std::uint64_t copyLineBytes(const std::string& from, const std::string& to) {
    return std::string_view("Copying: ").size() + from.size() + std::string_view(" to: ").size() + to.size() + 2;
}

// A file of a tree the copy walkers take, by its path below the tree.
struct TreeFile {
    std::string relative;
    std::uint64_t size = 0;
    std::uint64_t device = 0;
};

// Where a Windows folder will lie: the file system of its nearest existing
// ancestor, the drive it names, and that ancestor on the host.
struct Target {
    std::uint64_t device = 0;
    std::string drive;
    std::filesystem::path host;
};

// One tree copy of the relocation's walkers.
struct TreeCopy {
    std::string source;       // the tree whose files are read
    std::string walked;       // the folder the walker copies from, as its log lines name it
    std::string destination;
    bool dataOnly = false;
    bool deletesGbl = false;  // DeleteGblFiles runs on the source first
    // The file system the files lie on by then, when not their own (the
    // data copy of a moved installation reads its program folder).
    std::optional<std::uint64_t> fromDevice;
};

class SpacePlanner {
public:
    SpacePlanner(FrmMain& main, const FreeSpaceSource& freeSpace, const StorageSource& storage)
        : main_(main), freeSpace_(freeSpace), storage_(storage) {}

    // The visible files of a tree as the copy walkers see them (the upgrade
    // log left out; with dataOnly, program files and folders named like
    // them too), and every visible subfolder, which DuplicateFolderTree
    // recreates even where the data copy passes it over. A link to a folder
    // is never entered.
    // `deleted`: files of the root (folded names) deleted before the copy.
    void readTree(const std::string& root, bool dataOnly, const std::set<std::string>& deleted,
                  std::vector<TreeFile>& files, std::vector<std::string>& subfolders,
                  const std::string& relative = "", bool copied = true) {
        std::vector<platform::DirEntry> entries;
        try {
            entries = main_.fs().dir(under(root, relative) + "\\*.*", platform::attr::kDirectory);
        } catch (const platform::VbError&) {
            return;
        }
        for (const platform::DirEntry& e : entries) {
            if (dotEntry(e.name)) continue;
            const std::string path = under(relative, e.name);
            const bool passedOver = dataOnly && programFile(e.name);
            if ((e.attributes & platform::attr::kDirectory) != 0) {
                if ((e.attributes & platform::attr::kReparsePoint) != 0) continue;
                subfolders.push_back(path);
                readTree(root, dataOnly, deleted, files, subfolders, path, copied && !passedOver);
            } else if (copied && !passedOver && !platform::equalsNoCase(e.name, "QuorvantaUpgrade.Log") &&
                       !(relative.empty() && deleted.count(platform::foldCase(e.name)) != 0)) {
                if (const std::optional<platform::HostEntry> f = fileEntry(under(root, path))) {
                    files.push_back(TreeFile{path, f->size, f->identity.volume});
                }
            }
        }
    }

    // A tree's files placed under its destination, each a second name where
    // it can be, else a copy; its folders made there. Returns the files
    // (folded paths below the tree) placed as second names.
    std::set<std::string> placeTree(const TreeCopy& copy) {
        std::vector<TreeFile> files;
        std::vector<std::string> subfolders;
        const std::set<std::string> deleted = copy.deletesGbl ? gblDeleted(copy.source) : std::set<std::string>{};
        readTree(copy.source, copy.dataOnly, deleted, files, subfolders);
        folder(copy.destination);
        for (const std::string& sub : subfolders) folder(under(copy.destination, sub));
        std::set<std::string> linked;
        const std::optional<Target> target = targetOf(copy.destination);
        if (!target) return linked;
        const StorageRules& rules = storageOf(*target);
        for (const TreeFile& f : files) {
            logLine(copyLineBytes(under(copy.walked, f.relative), under(copy.destination, f.relative)));
            if (rules.hardLinks && copy.fromDevice.value_or(f.device) == target->device) {
                linked.insert(platform::foldCase(f.relative));
            } else {
                add(*target, SpaceUse::Copies, f.size);
            }
        }
        return linked;
    }

    // With the *.GBL warning accepted, DeleteGblFiles empties an
    // installation's folder itself (not its subfolders) of its *.GBL files,
    // and of the partner of each whose name has ".GBL" in capitals (".001"
    // instead).
    std::set<std::string> gblDeleted(const std::string& folder) {
        std::set<std::string> deleted;
        if (!main_.m_GblFoundFl) return deleted;
        std::vector<platform::DirEntry> entries;
        try {
            entries = main_.fs().dir(folder + "\\*.*", platform::attr::kNormal);
        } catch (const platform::VbError&) {
            return deleted;
        }
        std::set<std::string> names;
        for (const platform::DirEntry& e : entries) names.insert(platform::foldCase(e.name));
        for (const platform::DirEntry& e : entries) {
            const std::string folded = platform::foldCase(e.name);
            if (!folded.ends_with(".gbl")) continue;
            deleted.insert(folded);
            std::string partner = e.name;
            for (std::size_t at = partner.find(".GBL"); at != std::string::npos; at = partner.find(".GBL", at)) {
                partner.replace(at, 4, ".001");
            }
            if (partner != e.name && names.count(platform::foldCase(partner)) != 0) {
                deleted.insert(platform::foldCase(partner));
            }
        }
        return deleted;
    }

    // One file written under `folder` (its subfolders made as needed).
    void write(const std::string& folder, const std::string& subfolder, SpaceUse use, std::uint64_t bytes) {
        std::string made = folder;
        std::size_t from = 0;
        while (from < subfolder.size()) {
            const std::size_t cut = subfolder.find('\\', from);
            made = folder + "\\" + subfolder.substr(0, cut);
            this->folder(made);
            from = cut == std::string::npos ? subfolder.size() : cut + 1;
        }
        if (const std::optional<Target> target = targetOf(made)) add(*target, use, bytes);
    }

    // A folder the run makes: one allocation unit where it does not exist yet.
    void folder(const std::string& path) {
        if (!made_.insert(platform::foldCase(path)).second || isFolder(path)) return;
        if (const std::optional<Target> target = targetOf(path)) {
            add(*target, SpaceUse::Folders, storageOf(*target).allocationUnit);
        }
    }

    std::optional<std::uint64_t> fileSize(const std::string& path) {
        const std::optional<platform::HostEntry> f = fileEntry(path);
        return f ? std::optional<std::uint64_t>(f->size) : std::nullopt;
    }

    std::optional<std::uint64_t> deviceOf(const std::string& folder) {
        const std::optional<Target> target = targetOf(folder);
        return target ? std::optional<std::uint64_t>(target->device) : std::nullopt;
    }

    // The logs. The main log lies in Shiftwell's folder; an installation's
    // log in the folder worked on, which the run changes as it goes.
    void allowLog(const std::string& folder) {
        Log& log = logs_[platform::foldCase(folder)];
        if (log.folder.empty()) {
            log.folder = folder;
            log.bytes += kLogAllowance;
        }
        current_ = platform::foldCase(folder);
    }
    void allowMainLog(const std::string& folder) {
        mainLog_ = platform::foldCase(folder);
        Log& log = logs_[mainLog_];
        log.folder = folder;
        log.bytes += kLogAllowance;
    }
    void logLine(std::uint64_t bytes) {
        logs_[mainLog_].bytes += bytes;
        if (!current_.empty() && current_ != mainLog_) logs_[current_].bytes += bytes;
    }

    std::vector<DriveSpace> result() {
        for (const auto& [key, log] : logs_) {
            if (const std::optional<Target> target = targetOf(log.folder)) add(*target, SpaceUse::Logs, log.bytes);
        }
        logs_.clear();
        return drives_;
    }

private:
    struct Log {
        std::string folder;
        std::uint64_t bytes = 0;
    };

    // A drive is listed once the run writes to it, with nothing to write yet.
    DriveSpace& drive(const Target& target) {
        auto found = byDevice_.find(target.device);
        if (found == byDevice_.end()) {
            drives_.push_back(DriveSpace{target.drive, 0, freeSpace_(target.host), {}});
            found = byDevice_.emplace(target.device, drives_.size() - 1).first;
        }
        return drives_[found->second];
    }

    const StorageRules& storageOf(const Target& target) {
        auto found = storageByDevice_.find(target.device);
        if (found == storageByDevice_.end()) {
            found = storageByDevice_.emplace(target.device, storage_(target.host)).first;
        }
        return found->second;
    }

    void add(const Target& target, SpaceUse use, std::uint64_t bytes) {
        const std::uint64_t taken = roundUp(bytes, storageOf(target).allocationUnit);
        DriveSpace& space = drive(target);
        space.byUse[static_cast<std::size_t>(use)] += taken;
        space.bytesToWrite += taken;
    }

    std::optional<platform::HostEntry> fileEntry(const std::string& path) {
        try {
            const auto host = main_.fs().findHost(path);
            const auto entry = host ? platform::hostEntry(*host) : std::nullopt;
            return entry && !entry->folder ? entry : std::nullopt;
        } catch (const platform::VbError&) {
            return std::nullopt;
        }
    }

    bool isFolder(const std::string& path) {
        try {
            const auto host = main_.fs().findHost(path);
            const auto entry = host ? platform::hostEntry(*host) : std::nullopt;
            return entry && entry->folder;
        } catch (const platform::VbError&) {
            return false;
        }
    }

    std::optional<Target> targetOf(const std::string& folder) {
        std::string at = withoutTrailingBackslash(folder);
        const std::string drive = at.size() >= 2 && at[1] == ':' ? at.substr(0, 2) : at;
        for (;;) {
            try {
                const auto host = main_.fs().findHost(at);
                if (const auto entry = host ? platform::hostEntry(*host) : std::nullopt) {
                    return Target{entry->identity.volume, drive, entry->folder ? *host : host->parent_path()};
                }
            } catch (const platform::VbError&) {
            }
            const std::size_t cut = at.find_last_of('\\');
            if (cut == std::string::npos) return std::nullopt;
            if (cut <= 2) {
                if (at.size() <= 3) return std::nullopt;
                at = at.substr(0, 3);  // the drive's root
            } else {
                at = at.substr(0, cut);
            }
        }
    }

    FrmMain& main_;
    const FreeSpaceSource& freeSpace_;
    const StorageSource& storage_;
    std::vector<DriveSpace> drives_;
    std::map<std::uint64_t, std::size_t> byDevice_;
    std::map<std::uint64_t, StorageRules> storageByDevice_;
    std::set<std::string> made_;
    std::map<std::string, Log> logs_;
    std::string mainLog_;
    std::string current_;
};

// One installation's folders after its relocation.
struct Placed {
    std::string source;
    std::string program;
    std::string data;
};

// CreateNewAndMove for one row: the move into the program folder, then the
// data copy and the rewrite of its market index.
Placed planRelocation(FrmMain& main, SpacePlanner& planner, const OldNewPath& row, const std::string& documents) {
    Placed placed{withoutTrailingBackslash(row.OldPath), "", withoutTrailingBackslash(row.DataPath)};
    placed.program = placed.source;
    if (row.NeedsMove) {
        placed.program = withoutTrailingBackslash(row.NewPath);
        placed.data = documents + "\\" + main.GetExeName(row.NewPath);
        planner.allowLog(placed.program);
        planner.placeTree({placed.source, placed.source, placed.program, false, true, std::nullopt});
    }
    planner.allowLog(placed.data);
    if (SamePlace(main.fs(), placed.program, placed.data)) return placed;
    // From the program folder: after a move its files lie on the program
    // folder's file system.
    const std::set<std::string> linked = planner.placeTree(
        {placed.source, placed.program, placed.data, true, true,
         row.NeedsMove ? planner.deviceOf(placed.program) : std::nullopt});
    // The index, rewritten, first gets a content of its own.
    if (linked.count(platform::foldCase(common::btr::kIndexFile)) != 0) {
        const std::optional<std::uint64_t> index = planner.fileSize(placed.source + "\\" + common::btr::kIndexFile);
        planner.write(placed.data, "DataTables", SpaceUse::Copies, index.value_or(0));
    }
    return placed;
}

// The shared data phase: C:\Data\CLCDATA moved under the documents folder,
// the Data tree filled from Shiftwell's folder (files of each folder only).
void planSharedData(FrmMain& main, SpacePlanner& planner, const std::string& documents, const std::string& app) {
    const std::string data = documents + "\\Data";
    if (main.fs().findHost(kOldSharedData)) {
        planner.folder(data);
        planner.placeTree({kOldSharedData, kOldSharedData, data + "\\CLCDATA", false, false, std::nullopt});
    }
    for (const std::string& folder : {documents, data, data + "\\ClcData", data + "\\Selects-CSI", data + "\\Rates"}) {
        planner.folder(folder);
    }
    const std::pair<const char*, const char*> fills[] = {{"\\Selects-CSI", "\\Data\\Selects-CSI"},
                                                         {"\\Rates", "\\Data\\Rates"},
                                                         {"\\Data", "\\Data"},
                                                         {"\\Data\\ClcData", "\\Data\\ClcData"}};
    for (const auto& [source, target] : fills) {
        std::vector<platform::DirEntry> entries;
        try {
            entries = main.fs().dir(app + source + "\\*.*", platform::attr::kNormal);
        } catch (const platform::VbError&) {
            continue;
        }
        for (const platform::DirEntry& e : entries) {
            const std::optional<std::uint64_t> size = planner.fileSize(app + source + "\\" + e.name);
            planner.write(documents + target, "", SpaceUse::SeedData, size.value_or(0));
        }
    }
}

// The per-installation phase in one data folder: the migration's peak (the
// template beside its working copy, which takes in the orders), then the
// deployment's files.
void planUpgrade(FrmMain& main, SpacePlanner& planner, const Placed& placed, const Deliveries& deliveries,
                 std::optional<std::uint64_t> newProgramFileBytes) {
    planner.allowLog(placed.data);
    if (const std::optional<std::uint64_t> tmpl = planner.fileSize(main.m_AppPath + kTemplate)) {
        const std::uint64_t old = planner.fileSize(placed.source + "\\" + kOldDatabase).value_or(0);
        planner.write(placed.data, "", SpaceUse::Database, *tmpl);
        planner.write(placed.data, "", SpaceUse::Database, *tmpl + OrdersGrowthEstimate(old));
    }
    for (const DeliveredFile& file : deliveries.files) {
        const bool newProgram = platform::equalsNoCase(main.GetExeName(file.source), kProgramFileName);
        std::optional<std::uint64_t> bytes = planner.fileSize(file.source);
        if (newProgram && (newProgramFileBytes || main.dryRun())) bytes = newProgramFileBytes;
        if (!bytes) continue;  // missing: the deployment says so and writes nothing
        const bool intoProgram = file.into == DeliveredFile::Into::ProgramFolder;
        planner.write(intoProgram ? placed.program : placed.data, file.subfolder,
                      intoProgram ? SpaceUse::ProgramFiles : SpaceUse::SampleRules, *bytes);
    }
    if (deliveries.helpFileBytes > 0) planner.write(placed.data, "Help", SpaceUse::HelpFile, deliveries.helpFileBytes);
}

}  // namespace

std::optional<std::uint64_t> FreeSpaceOnHost(const std::filesystem::path& hostFolder) {
    return platform::hostFreeSpace(hostFolder);
}

StorageRules StorageOnHost(const std::filesystem::path& hostFolder) {
    StorageRules rules;
    rules.allocationUnit = platform::hostAllocationUnit(hostFolder).value_or(rules.allocationUnit);
    rules.hardLinks = platform::hostHardLinks(hostFolder).value_or(false);
    return rules;
}

std::uint64_t OrdersGrowthEstimate(std::uint64_t oldDatabaseBytes) {
    return roundUp(2 * oldDatabaseBytes, kDatabasePage) + kDatabasePage;
}

const char* SpaceUseName(SpaceUse use) {
    switch (use) {
        case SpaceUse::Copies:
            return "copies";
        case SpaceUse::SeedData:
            return "seed data";
        case SpaceUse::Folders:
            return "new folders";
        case SpaceUse::Database:
            return "database";
        case SpaceUse::ProgramFiles:
            return "program files";
        case SpaceUse::SampleRules:
            return "sample rules";
        case SpaceUse::HelpFile:
            return "help file";
        case SpaceUse::Logs:
            return "logs";
    }
    return "";
}

std::vector<DriveSpace> PlanSpace(FrmMain& main, std::optional<std::uint64_t> newProgramFileBytes) {
    SpacePlanner planner(main, main.freeSpaceSource(), main.storageSource());
    const std::string documents = main.GetSpecialFolder(platform::csidl::kPersonal);
    const std::string app = withoutTrailingBackslash(main.m_AppPath);
    const Deliveries deliveries =
        main.phases().deployment != nullptr ? main.phases().deployment->PlannedDeliveries() : Deliveries{};
    planner.allowMainLog(app);
    std::vector<Placed> placed;
    for (std::int32_t r = 0; r <= main.OldNewPathCnt; ++r) {
        const OldNewPath& row = main.OldNewPathTbl.at(static_cast<std::size_t>(r));
        if (row.OldPath.empty() || row.DataPath.empty()) continue;
        planner.allowMainLog(app);
        placed.push_back(planRelocation(main, planner, row, documents));
    }
    planSharedData(main, planner, documents, app);
    for (const Placed& installation : placed) {
        planUpgrade(main, planner, installation, deliveries, newProgramFileBytes);
    }
    // Extracted beside Shiftwell for each installation in turn, and removed
    // once installed.
    if (!placed.empty() && deliveries.helpFileBytes > 0) {
        planner.write(app, "", SpaceUse::HelpFile, deliveries.helpFileBytes);
    }
    return planner.result();
}

bool ReportWhatDoesNotFit(RunContext& context, const std::vector<DriveSpace>& space) {
    bool fit = true;
    for (const DriveSpace& drive : space) {
        if (!drive.fits()) {
            context.Report(NoSpaceText(drive));
            context.MsgBox(NoSpaceText(drive));
            fit = false;
        }
    }
    return fit;
}

std::string GroupedBytes(std::uint64_t bytes) {
    std::string digits = std::to_string(bytes);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

std::string SpaceLine(const DriveSpace& space) {
    return "Space on drive " + space.drive + " " + GroupedBytes(space.bytesToWrite) + " bytes to write, " +
           (space.bytesFree ? GroupedBytes(*space.bytesFree) + " bytes free" : std::string("free space unknown"));
}

std::string SpaceUsesText(const DriveSpace& space) {
    std::string text;
    for (std::size_t use = 0; use < kSpaceUses; ++use) {
        if (space.byUse[use] == 0) continue;
        if (!text.empty()) text += ", ";
        text += std::string(SpaceUseName(static_cast<SpaceUse>(use))) + " " + GroupedBytes(space.byUse[use]);
    }
    return text;
}

std::string NoSpaceText(const DriveSpace& space) {
    return "Not enough space on drive " + space.drive + " the run writes " + GroupedBytes(space.bytesToWrite) +
           " bytes there and " + GroupedBytes(space.bytesFree.value_or(0)) +
           " bytes are free. Nothing has been changed.";
}

}  // namespace shiftwell
