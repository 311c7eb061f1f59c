// Paths, existence tests and the current directory on Windows: names are
// found by the file system itself, without regard to case as it compares them.
#include "platform/file_system.h"

#include <windows.h>

#include "platform/vb_error.h"
#include "wide.h"
#include "win32_file_info.h"

namespace platform {

namespace fs = std::filesystem;

namespace detail {

DWORD attributesOf(const WinPath& path) {
    // No "insert a disk" box for a removable drive without its medium.
    DWORD previous = 0;
    ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
    const DWORD a = ::GetFileAttributesW(systemPath(path).c_str());
    const DWORD error = ::GetLastError();
    ::SetThreadErrorMode(previous, nullptr);
    ::SetLastError(error);
    return a;
}

bool isFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::string> nameOnDisk(const WinPath& path) {
    if (path.isRoot()) return std::nullopt;
    WIN32_FIND_DATAW data;
    const HANDLE h = ::FindFirstFileExW(systemPath(path).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                        nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    ::FindClose(h);
    return toUtf8(data.cFileName);
}

}  // namespace detail

FileSystem::FileSystem(DriveMap drives) : drives_(std::move(drives)) {
    const auto letters = drives_.letters();
    if (!letters.empty()) {
        currentDrive_ = drives_.root('C') ? 'C' : letters.front();
    }
}

WinPath FileSystem::fullPath(std::string_view path) const {
    return againstCurrentFolder(path);
}

bool FileSystem::driveReady(char drive) const {
    return drives_.root(drive) && detail::isFolder(detail::attributesOf(WinPath{drive, {}}));
}

FileSystem::Resolution FileSystem::resolve(const WinPath& path) const {
    Resolution r;
    if (!driveReady(path.drive)) {
        r.driveReady = false;
        return r;
    }
    if (detail::attributesOf(path) != INVALID_FILE_ATTRIBUTES) {
        r.host = path.text();
        r.found = r.parentFound = true;
        return r;
    }
    const WinPath parent = path.parent();
    r.host = parent.text();
    r.parentFound = !path.isRoot() && detail::isFolder(detail::attributesOf(parent));
    return r;
}

fs::path FileSystem::existingHost(const WinPath& path, std::string_view routine) const {
    Resolution r = resolve(path);
    if (!r.found) throwMissing(r, routine, path);
    return fs::path(detail::plainPath(path));
}

std::optional<fs::path> FileSystem::findHost(const WinPath& path) const {
    if (!resolve(path).found) return std::nullopt;
    return fs::path(detail::plainPath(path));
}

std::optional<fs::path> FileSystem::findHost(std::string_view path) const { return findHost(fullPath(path)); }

fs::path FileSystem::hostForCreate(const WinPath& path) const {
    Resolution r = resolve(path);
    if (!r.found && (path.isRoot() || !r.parentFound)) {
        r.parentFound = false;
        throwMissing(r, "create", path);
    }
    return fs::path(detail::plainPath(path));
}

fs::path FileSystem::hostForCreate(std::string_view path) const { return hostForCreate(fullPath(path)); }

WinPath FileSystem::spellingOnDisk(std::string_view path) const {
    WinPath spelled = fullPath(path);
    if (!driveReady(spelled.drive)) return spelled;
    // Each existing component as the folder stores it; a file with more
    // components after it is no folder on the way and keeps its spelling.
    WinPath prefix{spelled.drive, {}};
    for (std::size_t i = 0; i < spelled.components.size(); ++i) {
        prefix.components.push_back(spelled.components[i]);
        const bool last = i + 1 == spelled.components.size();
        if (!last && !detail::isFolder(detail::attributesOf(prefix))) break;
        const auto onDisk = detail::nameOnDisk(prefix);
        if (!onDisk) break;
        spelled.components[i] = prefix.components.back() = *onDisk;
    }
    return spelled;
}

std::optional<WinPath> FileSystem::toWindows(const fs::path& hostPath) const { return drives_.toWindows(hostPath); }

bool FileSystem::exists(std::string_view path) const {
    try {
        return resolve(fullPath(path)).found;
    } catch (const VbError&) {
        return false;
    }
}

bool FileSystem::isDirectory(std::string_view path) const {
    try {
        const WinPath wp = fullPath(path);
        return driveReady(wp.drive) && detail::isFolder(detail::attributesOf(wp));
    } catch (const VbError&) {
        return false;
    }
}

bool FileSystem::isFile(std::string_view path) const {
    try {
        const WinPath wp = fullPath(path);
        if (!driveReady(wp.drive)) return false;
        const DWORD a = detail::attributesOf(wp);
        return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
    } catch (const VbError&) {
        return false;
    }
}

bool FileSystem::isFolderAt(const Resolution&, const WinPath& path) const {
    return detail::isFolder(detail::attributesOf(path));
}

}  // namespace platform
