// The path phase of the upgrade run: one row of the path table per ticked
// installation, destination names, and the three removal lists.
#include <string>

#include "platform/win_path.h"
#include "shiftwell/run/frm_main.h"

namespace shiftwell {
namespace {

// Trimmed of blanks and without one trailing "\".
std::string runListEntry(const std::string& folder) {
    std::string entry(platform::trimBlanks(folder));
    if (!entry.empty() && entry.back() == '\\') {
        entry.pop_back();
    }
    return entry;
}

}  // namespace

// Rows, data folders and relocation flags. False after a reported failure.
bool FrmMain::buildPathTable(const std::vector<std::string>& ticked) {
    BusyPointer(true);
    OldNewPathCnt = 0;
    OldNewPathTbl.assign(1, OldNewPath{});
    const std::string programFiles = GetSpecialFolder(platform::csidl::kProgramFiles);
    ListAndStatus("Locating Paths for Source and Destination.");

    for (const std::string& entry : ticked) {
        if (!platform::trimBlanks(OldNewPathTbl[OldNewPathCnt].OldPath).empty()) {
            OldNewPathTbl.emplace_back();
            OldNewPathCnt = static_cast<std::int32_t>(OldNewPathTbl.size()) - 1;
        }
        OldNewPath& row = OldNewPathTbl[OldNewPathCnt];
        row.OldPath = entry + "\\";
        if (GetDestinationPath(row.OldPath, row.DataPath, OldNewPathCnt)) {
            ReportFailure("Error in function GetDestinationPath...");
            return false;
        }
        // An empty Program Files path counts as contained in every path.
        if (!platform::containsNoCase(row.OldPath, programFiles)) {
            row.NeedsMove = true;
        }
    }
    return nameDestinations(programFiles) && dataFoldersApart();
}

// DestNo and NewPath of every row. False after a reported failure.
bool FrmMain::nameDestinations(const std::string& programFiles) {
    std::int32_t counter = 0;
    for (std::int32_t r = 0; r <= OldNewPathCnt; ++r) {
        OldNewPath& row = OldNewPathTbl[static_cast<std::size_t>(r)];
        const std::string name = GetExeName(row.OldPath);
        if (platform::containsNoCase(name, "quorvanta") && !row.NeedsMove) {
            row.DestNo = 0;
            row.NewPath.clear();
            continue;
        }
        ++counter;
        if (!GetNextDestNumber(counter, programFiles, name)) {
            ReportFailure("Error in function GetNextDestNumber...");
            return false;
        }
        row.DestNo = counter;
        row.NewPath = DestinationFolder(programFiles, counter, name);
    }
    return true;
}

// Two installations must not end in one data folder: the second copy would
// overwrite the first one's database before either is migrated. (Two in-place
// installations of one name, such as under Program Files and Program Files (x86).)
bool FrmMain::dataFoldersApart() {
    const std::string documents = GetSpecialFolder(platform::csidl::kPersonal);
    std::vector<std::string> finals;
    for (std::int32_t r = 0; r <= OldNewPathCnt; ++r) {
        const OldNewPath& row = OldNewPathTbl[static_cast<std::size_t>(r)];
        finals.push_back(row.NeedsMove ? documents + "\\" + GetExeName(row.NewPath) + "\\"
                                       : std::string(platform::trimBlanks(row.DataPath)));
        for (std::size_t earlier = 0; earlier + 1 < finals.size(); ++earlier) {
            if (platform::equalsNoCase(finals[earlier], finals.back())) {
                Report("GetDestinationPath error: " +
                       OldNewPathTbl[earlier].OldPath + " and " + row.OldPath +
                       " would share the data folder " + finals.back());
                ReportFailure("Error in function GetDestinationPath...");
                return false;
            }
        }
    }
    return true;
}

// Relocated folders with their new program folders, and in-place folders.
void FrmMain::sortRemovalLists() {
    ListAndStatus("Creating New Paths.");
    for (std::int32_t r = 0; r <= OldNewPathCnt; ++r) {
        const OldNewPath& row = OldNewPathTbl[static_cast<std::size_t>(r)];
        if (row.OldPath.empty()) {
            continue;
        }
        if (row.NeedsMove) {
            RelocOldDirs.push_back(runListEntry(row.OldPath));
            RelocNewDirs.push_back(runListEntry(row.NewPath));
        } else {
            InPlaceDirs.push_back(runListEntry(row.OldPath));
        }
    }
}

}  // namespace shiftwell
