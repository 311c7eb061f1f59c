// The two paths Dirscout reports: the folder it is installed in and the
// default folder of that installation's data under the documents folder.
#pragma once

#include <string>
#include <string_view>

namespace dirscout {

inline constexpr const char* kInstalledPathCaption = "Installed/Default Path is : ";
inline constexpr const char* kDefaultFilePathCaption = "Default File Path is : ";

struct PathReport {
    std::string installedPath;    // the program's folder + "\"
    std::string defaultFilePath;  // documents folder + "\" + the program folder's name
};

// `programFolder` as the platform gives it ("C:\Program Files\Q" or "C:\");
// `documentsFolder` empty when its lookup failed.
PathReport reportPaths(std::string_view programFolder, std::string_view documentsFolder);

}  // namespace dirscout
