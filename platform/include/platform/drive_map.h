// Drive letters and the host folders they stand for.
//
// On Windows the drives are the system's (GetLogicalDrives), each letter
// standing for its own root, unless --drive L=DIR maps a letter onto a
// folder (the test world's drives); addWinePrefix() finds nothing there.
//
// Over Linux, sources, first match per letter wins: --drive L=DIR options, the [drives]
// section of the settings, a Wine prefix whose dosdevices/<letter>: links
// name the drives, and last Z: for "/" (makeEnvironment adds them in this
// order). Roots are kept with symbolic links resolved, so a host path
// reached through a link maps back onto the right drive.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_path.h"

namespace platform {

class DriveMap {
public:
    // Adds a drive unless the letter is already mapped (first source wins).
    // The root need not exist: such a drive is "not ready". On Windows an
    // empty root stands for the letter's own drive.
    void add(char letter, const std::filesystem::path& hostRoot);
    // Adds every dosdevices/<letter>: link of a Wine prefix not yet mapped.
    // Returns false when the prefix has no dosdevices folder.
    bool addWinePrefix(const std::filesystem::path& prefix);

    bool empty() const { return roots_.empty(); }
    std::vector<char> letters() const;  // ascending
    std::optional<std::filesystem::path> root(char letter) const;

    // The Windows path of a host path: through the drive whose root is its
    // longest prefix (after resolving symbolic links of the existing part).
    std::optional<WinPath> toWindows(const std::filesystem::path& hostPath) const;

private:
    std::map<char, std::filesystem::path> roots_;  // upper-case letter -> canonical root
};

// The drive that stands for the host's root "/" unless a source maps it.
inline constexpr char kHostRootDrive = 'Z';

}  // namespace platform
