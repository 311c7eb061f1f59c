// The current drive and each drive's current folder, kept by the file system
// object as Windows paths rather than in the process.
#include "platform/file_system.h"

#include "drive_letter.h"
#include "platform/vb_error.h"

namespace platform {

std::string FileSystem::curDir() const { return curDir(currentDrive_); }

std::string FileSystem::curDir(char drive) const {
    auto it = currentDirs_.find(drive);
    return it == currentDirs_.end() ? WinPath{drive, {}}.text() : it->second.text();
}

WinPath FileSystem::againstCurrentFolder(std::string_view path) const {
    auto parsed = parseWinPath(path, currentDrive_, [this](char d) {
        auto it = currentDirs_.find(d);
        return it == currentDirs_.end() ? WinPath{d, {}} : it->second;
    });
    if (!parsed) throw VbError(vberr::kBadFileName, "not a valid path: \"" + std::string(path) + "\"");
    return *parsed;
}

void FileSystem::chDir(std::string_view path) {
    WinPath wp = fullPath(path);
    Resolution r = resolve(wp);
    if (!r.found || !isFolderAt(r, wp)) {
        if (!r.driveReady) throwMissing(r, "ChDir", wp);
        throw VbError(vberr::kPathNotFound, "ChDir: " + wp.text() + ": no such folder");
    }
    currentDirs_[wp.drive] = std::move(wp);
}

void FileSystem::chDrive(std::string_view drive) {
    if (drive.empty()) throw VbError(vberr::kInvalidCall, "ChDrive: no drive given");
    const char letter = detail::upperDriveLetter(drive[0]);
    if (!drives_.root(letter)) {
        throw VbError(vberr::kDeviceUnavailable, "ChDrive: no drive " + std::string(1, letter) + ":");
    }
    currentDrive_ = letter;
}

void FileSystem::setCurrentDirectory(std::string_view path) {
    WinPath wp = fullPath(path);
    chDir(wp.text());
    currentDrive_ = wp.drive;
}

}  // namespace platform
