// The Windows special folders the programs look up, from the settings.
#pragma once

#include <optional>
#include <string>

#include "platform/settings.h"

namespace platform {

namespace csidl {
inline constexpr int kPersonal = 5;       // the user's documents folder
inline constexpr int kSystem = 37;        // the system folder
inline constexpr int kProgramFiles = 38;  // the Program Files folder
}  // namespace csidl

class SpecialFolders {
public:
    // Defaults are what a Wine prefix uses: C:\Program Files,
    // C:\users\<user name>\Documents, C:\windows\system32.
    explicit SpecialFolders(const Settings& settings);
    // The folder without a trailing backslash, or nothing for an unknown
    // number or a folder set to an empty text.
    std::optional<std::string> lookup(int csidl) const;
    const std::string& programFiles() const { return programFiles_; }
    const std::string& documents() const { return documents_; }
    const std::string& system() const { return system_; }

private:
    std::string programFiles_, documents_, system_;
};

// The user name Wine would use: $USER, else the account's name.
std::string hostUserName();

}  // namespace platform
