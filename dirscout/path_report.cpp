#include "path_report.h"

#include "common/folders.h"
#include "platform/win_path.h"

namespace dirscout {

PathReport reportPaths(std::string_view programFolder, std::string_view documentsFolder) {
    PathReport report;
    // A drive root keeps its own backslash and gets one more ("C:\\").
    report.installedPath = std::string(programFolder) + "\\";
    const std::string name = common::GetExeName(report.installedPath, programFolder);
    report.defaultFilePath =
        std::string(platform::trimTrailingBlanks(documentsFolder)) + "\\" + name;
    return report;
}

}  // namespace dirscout
