// A sandbox folder that stands for one Windows machine: a folder per drive
// and helpers to lay out files by their Windows paths. Over Linux a
// Wine-style prefix whose dosdevices links name the drives tells the
// programs where they are; on Windows each drive's folder is given to the
// drive map as the root of its letter (--drive L=DIR).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/file_system.h"

namespace world {

class Sandbox {
public:
    // A fresh folder named after `tag` with the given drives (drive_c,
    // drive_d, ...): over Linux under $TMPDIR (or /tmp), the drives linked
    // from prefix/dosdevices; on Windows under the system's temporary folder.
    static Sandbox create(std::string_view tag = "sandbox", std::vector<char> drives = {'C', 'D'});
    // Uses an existing or new folder `root` instead of a temporary one.
    static Sandbox at(const std::filesystem::path& root, std::vector<char> drives = {'C', 'D'});

    Sandbox(Sandbox&&) noexcept;
    Sandbox& operator=(Sandbox&&) noexcept;
    ~Sandbox();  // removes a temporary sandbox unless keep() was called

    void keep() { removeOnExit_ = false; }

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path prefix() const { return root_ / "prefix"; }  // over Linux only
    std::filesystem::path driveFolder(char drive) const;
    // The options a program of the suite is started with: over Linux
    // --prefix <root>/prefix, on Windows --drive L=<drive folder> per drive.
    platform::PlatformOptions options() const;
    std::vector<std::string> optionArgs() const;  // {"--prefix", "<root>/prefix"} or {"--drive", "C=...", ...}
    std::unique_ptr<platform::FileSystem> fileSystem() const;

    // The host path of a Windows path, names exactly as written.
    std::filesystem::path host(std::string_view winPath) const;
    void makeFolder(std::string_view winPath) const;
    void writeFile(std::string_view winPath, std::string_view content) const;  // creates folders
    std::string readFile(std::string_view winPath) const;
    bool exists(std::string_view winPath) const;
    void setHidden(std::string_view winPath) const;
    void setSystem(std::string_view winPath) const;
    // Copies a host folder's content into a Windows folder.
    void copyHostFolder(const std::filesystem::path& from, std::string_view winPath) const;
    // Every file and folder under the sandbox's drives, as sorted Windows paths
    // (folders end with "\"), to compare a world before and after.
    std::vector<std::string> listing() const;

private:
    Sandbox(std::filesystem::path root, bool removeOnExit, std::vector<char> drives);
    std::filesystem::path root_;
    bool removeOnExit_ = true;
    std::vector<char> drives_;
};

}  // namespace world
