// Shiftwell's folder in a download test, where the program file goes: over
// Linux C:\Upgrade on a sandbox machine of its own; on Windows, whose drives
// are the system's, a folder of this test program's own under the temporary
// folder. Made empty at the start, removed with everything in it at the end;
// one at a time in a test program.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace downloadtest {

// Where an UpgradeFolder lies: its Windows path, without a backslash at the end.
const std::string& upgradeFolderPath();

class UpgradeFolder {
public:
    explicit UpgradeFolder(const std::string& tag);
    ~UpgradeFolder();
    UpgradeFolder(const UpgradeFolder&) = delete;
    UpgradeFolder& operator=(const UpgradeFolder&) = delete;

    const std::string& path() const { return upgradeFolderPath(); }
    std::unique_ptr<platform::FileSystem> fileSystem() const;

    // By Windows paths in the folder.
    void writeFile(std::string_view winPath, std::string_view content) const;
    std::string readFile(std::string_view winPath) const;
    bool exists(std::string_view winPath) const;
    // The folder ("...\") and everything in it, as sorted Windows paths
    // (folders end with "\"), to compare it before and after.
    std::vector<std::string> listing() const;

private:
    struct Place;
    std::unique_ptr<Place> place_;
};

}  // namespace downloadtest
