#include "shiftwell/run/space_check.h"

#include <map>

#include "platform/host_entry.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/same_place.h"

namespace shiftwell {
namespace {

constexpr char kOldSharedData[] = "C:\\Data\\CLCDATA";

std::string withoutTrailingBackslash(std::string_view folder) {
    std::string text(platform::trimBlanks(folder));
    while (text.size() > 3 && text.back() == '\\') text.pop_back();
    return text;
}

bool dotEntry(const std::string& name) { return name == "." || name == ".."; }

bool programFile(const std::string& name) {
    const std::string lower = platform::foldCase(name);
    return lower == "im32.dll" || lower == "quorvanta.exe" || lower == "vbis5032.dll" ||
           lower.find(".exe") != std::string::npos;
}

struct File {
    std::uint64_t size = 0;
    std::uint64_t device = 0;
};

// A file's size and file system; nothing for a folder or a missing entry.
std::optional<File> fileAt(const std::filesystem::path& host) {
    const auto entry = platform::hostEntry(host);
    if (!entry || entry->folder) return std::nullopt;
    return File{entry->size, entry->identity.volume};
}

class SpacePlanner {
public:
    SpacePlanner(FrmMain& main, const FreeSpaceSource& freeSpace) : main_(main), freeSpace_(freeSpace) {}

    // The visible files of a tree as the copy walkers see them (the upgrade
    // log left out; with dataOnly, program files and folders named like
    // them too).
    std::vector<File> treeFiles(const std::string& folder, bool dataOnly) {
        std::vector<File> files;
        collect(folder, dataOnly, files);
        return files;
    }

    // Files placed under `destination`: each writes its size unless it is
    // linked on its own file system (`linked`). `from`: the file system the
    // files will lie on by then, when not their own.
    void place(const std::vector<File>& files, const std::string& destination, bool linked,
               std::optional<std::uint64_t> from = std::nullopt) {
        const std::optional<Target> target = targetOf(destination);
        if (!target) return;
        drive(*target);
        for (const File& f : files) {
            if (!linked || from.value_or(f.device) != target->device) add(*target, f.size);
        }
    }

    // One file of Shiftwell's folder copied to `destination` (always written).
    void copyFile(const std::string& source, const std::string& destination) {
        const std::optional<File> f = fileOf(source);
        const std::optional<Target> target = targetOf(destination);
        if (f && target) add(*target, f->size);
    }

    std::optional<std::uint64_t> deviceOf(const std::string& folder) {
        const std::optional<Target> target = targetOf(folder);
        return target ? std::optional<std::uint64_t>(target->device) : std::nullopt;
    }

    std::vector<DriveSpace> result() const { return drives_; }

private:
    struct Target {
        std::uint64_t device = 0;
        std::string drive;
        std::filesystem::path host;
    };

    // A drive is listed once the run writes to it, with nothing to write yet.
    DriveSpace& drive(const Target& target) {
        auto found = byDevice_.find(target.device);
        if (found == byDevice_.end()) {
            drives_.push_back(DriveSpace{target.drive, 0, freeSpace_(target.host)});
            found = byDevice_.emplace(target.device, drives_.size() - 1).first;
        }
        return drives_[found->second];
    }

    void add(const Target& target, std::uint64_t bytes) { drive(target).bytesToWrite += bytes; }

    std::optional<File> fileOf(const std::string& path) {
        try {
            const auto host = main_.fs().findHost(path);
            return host ? fileAt(*host) : std::nullopt;
        } catch (const platform::VbError&) {
            return std::nullopt;
        }
    }

    // The file system a folder will lie on: that of its nearest existing
    // ancestor.
    std::optional<Target> targetOf(const std::string& folder) {
        std::string at = withoutTrailingBackslash(folder);
        const std::string drive = at.size() >= 2 && at[1] == ':' ? at.substr(0, 2) : at;
        for (;;) {
            try {
                const auto host = main_.fs().findHost(at);
                if (const auto entry = host ? platform::hostEntry(*host) : std::nullopt) {
                    return Target{entry->identity.volume, drive, *host};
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

    void collect(const std::string& folder, bool dataOnly, std::vector<File>& files) {
        std::vector<platform::DirEntry> entries;
        try {
            entries = main_.fs().dir(folder + "\\*.*", platform::attr::kDirectory);
        } catch (const platform::VbError&) {
            return;
        }
        for (const platform::DirEntry& e : entries) {
            if (dotEntry(e.name) || (dataOnly && programFile(e.name))) continue;
            const std::string path = folder + "\\" + e.name;
            if ((e.attributes & platform::attr::kDirectory) != 0) {
                if ((e.attributes & platform::attr::kReparsePoint) == 0) collect(path, dataOnly, files);
            } else if (!platform::equalsNoCase(e.name, "QuorvantaUpgrade.Log")) {
                if (const std::optional<File> f = fileOf(path)) files.push_back(*f);
            }
        }
    }

    FrmMain& main_;
    const FreeSpaceSource& freeSpace_;
    std::vector<DriveSpace> drives_;
    std::map<std::uint64_t, std::size_t> byDevice_;
};

std::vector<File> folderFiles(FrmMain& main, const std::string& folder) {
    std::vector<File> files;
    try {
        for (const platform::DirEntry& e : main.fs().dir(folder + "\\*.*", platform::attr::kNormal)) {
            const auto host = main.fs().findHost(folder + "\\" + e.name);
            if (const auto file = host ? fileAt(*host) : std::nullopt) files.push_back(*file);
        }
    } catch (const platform::VbError&) {
    }
    return files;
}

}  // namespace

std::optional<std::uint64_t> FreeSpaceOnHost(const std::filesystem::path& hostFolder) {
    return platform::hostFreeSpace(hostFolder);
}

std::vector<DriveSpace> PlanSpace(FrmMain& main, const FreeSpaceSource& freeSpace) {
    SpacePlanner planner(main, freeSpace);
    const std::string documents = main.GetSpecialFolder(platform::csidl::kPersonal);
    const std::string app = withoutTrailingBackslash(main.m_AppPath);
    for (std::int32_t r = 0; r <= main.OldNewPathCnt; ++r) {
        const OldNewPath& row = main.OldNewPathTbl.at(static_cast<std::size_t>(r));
        if (row.OldPath.empty() || row.DataPath.empty()) continue;
        const std::string source = withoutTrailingBackslash(row.OldPath);
        std::string program = source;
        std::string data = withoutTrailingBackslash(row.DataPath);
        if (row.NeedsMove) {
            program = withoutTrailingBackslash(row.NewPath);
            data = documents + "\\" + main.GetExeName(row.NewPath);
            planner.place(planner.treeFiles(source, false), program, true);
        }
        if (!SamePlace(main.fs(), program, data)) {
            // From the program folder: after a move its files lie on the
            // program folder's file system.
            planner.place(planner.treeFiles(source, true), data, true,
                          row.NeedsMove ? planner.deviceOf(program) : std::nullopt);
        }
        planner.copyFile(app + "\\QuorvantaNew.mdb", data);
        planner.copyFile(app + "\\Quorvanta.Exe", program);
        planner.copyFile(app + "\\Dirscout.Exe", program);
    }
    if (main.DirectoryExist(kOldSharedData)) {
        planner.place(planner.treeFiles(kOldSharedData, false), documents + "\\Data\\CLCDATA", true);
    }
    for (const char* fill : {"\\Selects-CSI", "\\Rates", "\\Data", "\\Data\\ClcData"}) {
        planner.place(folderFiles(main, app + fill), documents + "\\Data", false);
    }
    return planner.result();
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

std::string NoSpaceText(const DriveSpace& space) {
    return "Not enough space on drive " + space.drive + " the run writes " + GroupedBytes(space.bytesToWrite) +
           " bytes there and " + GroupedBytes(space.bytesFree.value_or(0)) +
           " bytes are free. Nothing has been changed.";
}

}  // namespace shiftwell
