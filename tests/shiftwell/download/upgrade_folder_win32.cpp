/*
 * Backs UpgradeFolder with a real folder named after the process id under the temporary folder,
 * whose Upgrade subfolder's own host path serves as the Windows path, read as UTF-8 and never
 * mapped. The constructor deletes the whole program folder and makes Upgrade again, and the
 * destructor deletes it, ignoring errors, so instances in one process must not overlap.
 */
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "test_support/temp_folder.h"
#include "upgrade_folder.h"

namespace downloadtest {

namespace fs = std::filesystem;

namespace {

// Windows paths are UTF-8 in the suite.
std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path hostOf(std::string_view winPath) { return fs::path(std::u8string(winPath.begin(), winPath.end())); }

// The test program's own folder, named after its process.
const fs::path& programFolder() {
    static const fs::path folder =
        fs::temp_directory_path() / ("qv-download-" + std::to_string(GetCurrentProcessId()));
    return folder;
}

}  // namespace

const std::string& upgradeFolderPath() {
    static const std::string path = utf8(programFolder() / "Upgrade");
    return path;
}

struct UpgradeFolder::Place {};

UpgradeFolder::UpgradeFolder(const std::string&) : place_(std::make_unique<Place>()) {
    // Clears what an earlier instance in this process left; unlike the destructor, a failure here
    // throws.
    fs::remove_all(programFolder());
    fs::create_directories(hostOf(path()));
}

UpgradeFolder::~UpgradeFolder() {
    std::error_code ignored;
    fs::remove_all(programFolder(), ignored);
}

std::unique_ptr<platform::FileSystem> UpgradeFolder::fileSystem() const {
    platform::DriveMap drives;
    // Registers only the drive letter that begins the folder's path, such as C.
    drives.add(path().front(), {});
    return std::make_unique<platform::FileSystem>(std::move(drives));
}

void UpgradeFolder::writeFile(std::string_view winPath, std::string_view content) const {
    const fs::path file = hostOf(winPath);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

std::string UpgradeFolder::readFile(std::string_view winPath) const { return testsupport::readWhole(hostOf(winPath)); }

bool UpgradeFolder::exists(std::string_view winPath) const { return fs::exists(hostOf(winPath)); }

std::vector<std::string> UpgradeFolder::listing() const {
    // The folder comes first with its backslash; entries start with that same path, so sorting
    // orders them alike.
    std::vector<std::string> out{path() + "\\"};
    for (const auto& entry : fs::recursive_directory_iterator(hostOf(path()))) {
        out.push_back(utf8(entry.path()) + (entry.is_directory() ? "\\" : ""));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace downloadtest
