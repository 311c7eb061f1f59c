// The Windows special folders the programs look up: from the settings, else
// as the system has them (the shell's known folders on Windows; over Linux
// what a Wine prefix uses).
#pragma once

#include <optional>
#include <string>

#include "platform/drive_map.h"
#include "platform/settings.h"

namespace platform {

namespace csidl {
inline constexpr int kPersonal = 5;       // the user's documents folder
inline constexpr int kSystem = 37;        // the system folder
inline constexpr int kProgramFiles = 38;  // the Program Files folder
}  // namespace csidl

// One special folder as the settings give it.
struct SpecialFolder {
    std::string path;         // Windows path without a trailing backslash; empty: lookup fails
    std::string settingName;  // "[paths] documents"
    // The host folder the setting named when no drive holds it (then `path`
    // is empty); empty otherwise.
    std::string unmappedHostPath;
};

class SpecialFolders {
public:
    // Defaults are the system's: on Windows its known folders, over Linux
    // what a Wine prefix uses (C:\Program Files, C:\users\<user name>\Documents,
    // C:\windows\system32). Values are taken as they are written.
    explicit SpecialFolders(const Settings& settings);
    // The same, with a host path ("/srv/docs") in a setting taken through
    // the drives into its Windows path; one that lies on no drive makes
    // that lookup fail and is kept in `unmappedHostPath`.
    SpecialFolders(const Settings& settings, const DriveMap& drives);

    // The folder without a trailing backslash, or nothing for an unknown
    // number or a folder set to an empty text.
    std::optional<std::string> lookup(int csidl) const;
    // The folder and its setting, or nothing for an unknown number.
    const SpecialFolder* folder(int csidl) const;
    const std::string& programFiles() const { return programFiles_.path; }
    const std::string& documents() const { return documents_.path; }
    const std::string& system() const { return system_.path; }

private:
    SpecialFolders(const Settings& settings, const DriveMap* drives);
    SpecialFolder programFiles_, documents_, system_;
};

// The user's name: the account's on Windows; over Linux the one Wine would
// use, $USER, else the account's name.
std::string hostUserName();

}  // namespace platform
