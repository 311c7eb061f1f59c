// The installation path table: data folders, destination numbers and the
// probe for *.Gbl files.
#include "shiftwell/run/path_table.h"

#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/run/frm_main.h"

namespace shiftwell {

std::string TwoDigit(std::int32_t number) {
    const std::string digits = "0" + std::to_string(number);
    return digits.substr(digits.size() - 2);
}

std::string DestinationFolder(const std::string& programFiles, std::int32_t number,
                              const std::string& name) {
    return programFiles + "\\Quorvanta-" + TwoDigit(number) + "-" + name;
}

// The data folder of an installation: documents folder, "\", its last folder
// name, "\". Fails when there is no documents folder or no folder name (a
// drive root), since the data folder would then be a drive root or the
// documents folder itself.
bool FrmMain::GetDestinationPath(const std::string& oldPath, std::string& dataPath,
                                 std::int32_t row) {
    const std::string documents = GetSpecialFolder(platform::csidl::kPersonal);
    if (documents.empty()) {
        Report("GetDestinationPath error: the documents folder could not be found.");
        return true;
    }
    const std::string name = GetExeName(oldPath);
    if (name.empty()) {
        // A listed drive root already ends with "\"; the row added one more.
        std::string shown = oldPath;
        while (shown.size() > 1 && shown.ends_with("\\\\")) {
            shown.pop_back();
        }
        Report("GetDestinationPath error: " + shown + " has no folder name of its own.");
        return true;
    }
    dataPath = documents + "\\" + name;
    if (!dataPath.empty() && dataPath.back() != '\\') {
        dataPath += '\\';
    }
    OldNewPathTbl.at(static_cast<std::size_t>(row)).DataPath = dataPath;
    return false;
}

// A name is taken when an entry of that name exists, or when an earlier row
// of this run already holds it (numbers past 99 repeat the two digits).
std::optional<std::int32_t> FrmMain::GetNextDestNumber(std::int32_t& number,
                                                       const std::string& programFiles,
                                                       const std::string& name) {
    std::int32_t candidate = number;
    for (int tries = 0; tries < kDestinationNames; ++tries, ++candidate) {
        const std::string folder = DestinationFolder(programFiles, candidate, name);
        bool given = false;
        for (const OldNewPath& row : OldNewPathTbl) {
            given = given || platform::equalsNoCase(row.NewPath, folder);
        }
        if (!given && !DirectoryExist(folder)) {
            number = candidate;
            return candidate;
        }
    }
    Report("GetNextDestNumber error: all " + std::to_string(kDestinationNames) +
           " folder names " + programFiles + "\\Quorvanta-NN-" + name + " are taken.");
    return std::nullopt;
}

void FrmMain::ProbeGblFiles(std::string_view path) {
    std::string folder(platform::trimBlanks(path));
    if (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
    }
    try {
        if (!fs().dir(folder + "\\*.Gbl", platform::attr::kNormal).empty()) {
            m_GblFoundFl = true;
        }
    } catch (const platform::VbError& error) {
        Status("Error in ProbeGblFiles: " + std::to_string(error.number()));
    }
}

}  // namespace shiftwell
