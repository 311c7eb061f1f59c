// A scratch folder that tests speak of in Windows paths only: over Linux
// drive C: is mapped onto a fresh temporary folder (and `second`, when
// asked, maps another letter onto the same folder); on Windows the folder
// lies in the system's temporary folder, on its own drive. Removed with
// everything in it (read-only files too).
// The test program links platform_internals.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/vb_error.h"
#include "test_support/temp_folder.h"
#ifdef _WIN32
#include "system_defaults.h"
#endif

namespace testsupport {

class ScratchDrive {
public:
    // `second`: a drive letter mapped onto the same folder over Linux (0: none).
    explicit ScratchDrive(char second = 0) {
#ifdef _WIN32
        (void)second;
        fs_ = std::make_unique<platform::FileSystem>(
            platform::detail::systemDrives(platform::PlatformOptions{}, platform::Settings{}));
        const auto windows = fs_->toWindows(folder_.path());
        if (!windows) throw std::runtime_error("the temporary folder lies on no drive");
        base_ = windows->text();
#else
        platform::DriveMap drives;
        drives.add('C', folder_.path());
        if (second != 0) drives.add(second, folder_.path());
        fs_ = std::make_unique<platform::FileSystem>(std::move(drives));
        base_ = "C:\\";
#endif
        if (base_.back() != '\\') base_ += '\\';
    }
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;
    ~ScratchDrive() {
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder_.path(), ec)) {
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ec);
        }
    }

    platform::FileSystem& fs() const { return *fs_; }
    // The Windows path of `relative` ("Src\x.txt") in the scratch folder.
    std::string at(std::string_view relative) const { return base_ + std::string(relative); }
    const std::filesystem::path& host() const { return folder_.path(); }

private:
    TempFolder folder_;
    std::unique_ptr<platform::FileSystem> fs_;
    std::string base_;  // "C:\" over Linux, "C:\users\...\Temp\qv-test-...\" on Windows
};

}  // namespace testsupport
