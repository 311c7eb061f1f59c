// Where a Windows path lies on the host, existence tests and spellings, the
// same on every system: a drive's letter stands for its root folder (the
// drive's own root on Windows unless a folder is mapped to it), and each
// name is found without regard to case (by the host's file system where it
// folds case, else by case_walk.cpp).
#include "host_calls.h"
#include "platform/attributes.h"
#include "platform/file_system.h"
#include "platform/host_path_text.h"
#include "platform/vb_error.h"

namespace platform {

namespace fs = std::filesystem;

namespace detail {

std::string joinHost(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (out.empty() || out.back() != kHostSeparator) out += kHostSeparator;
    out += name;
    return out;
}

}  // namespace detail


FileSystem::FileSystem(DriveMap drives) : drives_(std::move(drives)) {
    const auto letters = drives_.letters();
    if (!letters.empty()) currentDrive_ = drives_.root('C') ? 'C' : letters.front();
}

WinPath FileSystem::fullPath(std::string_view path) const {
    // Over Linux a host path ("/srv/x") is taken through the drive map;
    // "//server" stays a (refused) share name.
    if (detail::kHostSeparator == '/' && !path.empty() && path[0] == '/' &&
        !(path.size() > 1 && isSeparator(path[1]))) {
        auto win = drives_.toWindows(hostPath(path));
        if (!win) throw VbError(vberr::kBadFileName, "the host path " + std::string(path) + " lies on no drive");
        return *win;
    }
    return againstCurrentFolder(path);
}

bool FileSystem::driveReady(char drive) const {
    const auto root = drives_.root(drive);
    if (!root) return false;
    const auto a = detail::hostAttributes(hostText(*root));
    return a && (*a & attr::kDirectory) != 0;
}

FileSystem::Resolution FileSystem::resolve(const WinPath& path) const {
    Resolution r;
    const auto root = drives_.root(path.drive);
    if (!root) {
        r.driveReady = false;
        return r;
    }
    const std::string rootText = hostText(*root);
    // Fast path: the names exactly as written.
    std::string exact = rootText;
    for (const auto& c : path.components) exact = detail::joinHost(exact, c);
    if (detail::hostAttributes(exact)) {
        r.host = std::move(exact);
        r.found = r.parentFound = true;
        return r;
    }
    if (!driveReady(path.drive)) {
        r.driveReady = false;
        return r;
    }
    findByCase(path, rootText, std::move(exact), r);
    return r;
}

bool FileSystem::isFolderAt(const Resolution& r, const WinPath&) const {
    const auto a = detail::hostAttributes(r.host);
    return a && (*a & attr::kDirectory) != 0;
}

std::string FileSystem::existingHostText(const WinPath& path, std::string_view routine) const {
    Resolution r = resolve(path);
    if (!r.found) throwMissing(r, routine, path);
    return std::move(r.host);
}

fs::path FileSystem::existingHost(const WinPath& path, std::string_view routine) const {
    return hostPath(existingHostText(path, routine));
}

std::optional<fs::path> FileSystem::findHost(const WinPath& path) const {
    Resolution r = resolve(path);
    if (!r.found) return std::nullopt;
    return hostPath(r.host);
}

std::optional<fs::path> FileSystem::findHost(std::string_view path) const { return findHost(fullPath(path)); }

fs::path FileSystem::hostForCreate(const WinPath& path) const {
    Resolution r = resolve(path);
    if (r.found) return hostPath(r.host);
    if (path.isRoot() || !r.parentFound) {
        Resolution missingParent = r;
        missingParent.parentFound = false;
        throwMissing(missingParent, "create", path);
    }
    return hostPath(detail::joinHost(r.host, path.leaf()));
}

fs::path FileSystem::hostForCreate(std::string_view path) const { return hostForCreate(fullPath(path)); }

WinPath FileSystem::spellingOnDisk(std::string_view path) const {
    WinPath spelled = fullPath(path);
    const auto root = drives_.root(spelled.drive);
    if (!root || !driveReady(spelled.drive)) return spelled;
    // Each component that exists as its folder stores it; a file with more
    // components after it is no folder on the way and keeps its spelling.
    for (std::size_t i = 0; i < spelled.components.size(); ++i) {
        WinPath prefix{spelled.drive, {spelled.components.begin(), spelled.components.begin() + i + 1}};
        const Resolution r = resolve(prefix);
        const bool last = i + 1 == spelled.components.size();
        if (!r.found || (!last && !isFolderAt(r, prefix))) break;
        spelled.components[i] = detail::hostNameOnDisk(r.host);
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
        const Resolution r = resolve(wp);
        return r.found && isFolderAt(r, wp);
    } catch (const VbError&) {
        return false;
    }
}

bool FileSystem::isFile(std::string_view path) const {
    try {
        const WinPath wp = fullPath(path);
        const Resolution r = resolve(wp);
        return r.found && !isFolderAt(r, wp);
    } catch (const VbError&) {
        return false;
    }
}

}  // namespace platform
