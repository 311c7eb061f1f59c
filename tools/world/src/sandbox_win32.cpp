// On Windows the sandbox is a folder per drive under the system's temporary
// folder, each given to the drive map as the root of its letter (no links:
// symbolic links are not dependable under Wine), and DOS attributes are the
// file system's own.
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/host_path_text.h"
#include "sandbox_host.h"
#include "world/sandbox.h"

namespace world {

namespace fs = std::filesystem;

namespace detail {

fs::path makeTempRoot(std::string_view tag) {
    static std::atomic<unsigned> serial{0};
    const fs::path temp = fs::temp_directory_path();
    const std::string stem = "qv-" + std::string(tag) + "-" + std::to_string(GetCurrentProcessId()) + "-";
    // A name another process or sandbox already took is passed over.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path root = temp / platform::hostPath(stem + std::to_string(serial++) + "-" +
                                                        std::to_string(GetTickCount64() % 100000));
        std::error_code ec;
        if (fs::create_directory(root, ec)) return root;
    }
    throw std::runtime_error("Sandbox: cannot make a folder under " + platform::hostText(temp));
}

void linkDrives(const Sandbox&, const std::vector<char>&) {}

void setDosBits(const fs::path& host, int bits) {
    const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY;
    const DWORD current = GetFileAttributesW(host.c_str());
    if (current == INVALID_FILE_ATTRIBUTES) {
        throw std::runtime_error("Sandbox: cannot read DOS attributes of " + platform::hostText(host) +
                                 " (error " + std::to_string(GetLastError()) + ")");
    }
    DWORD wanted = (current & kept) | static_cast<DWORD>(bits);
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileAttributesW(host.c_str(), wanted & ~DWORD{FILE_ATTRIBUTE_DIRECTORY})) {
        throw std::runtime_error("Sandbox: cannot store DOS attributes on " + platform::hostText(host) +
                                 " (error " + std::to_string(GetLastError()) + ")");
    }
}

}  // namespace detail

platform::PlatformOptions Sandbox::options() const {
    platform::PlatformOptions o;
    for (char d : drives_) o.drives.emplace_back(d, platform::hostText(driveFolder(d)));
    return o;
}

std::vector<std::string> Sandbox::optionArgs() const {
    std::vector<std::string> args;
    for (char d : drives_) {
        args.push_back("--drive");
        args.push_back(std::string(1, d) + "=" + platform::hostText(driveFolder(d)));
    }
    return args;
}

std::unique_ptr<platform::FileSystem> Sandbox::fileSystem() const {
    platform::DriveMap map;
    for (char d : drives_) map.add(d, driveFolder(d));
    auto fsys = std::make_unique<platform::FileSystem>(std::move(map));
    fsys->setCurrentDirectory("C:\\");
    return fsys;
}

}  // namespace world
