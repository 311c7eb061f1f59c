// The Windows directory search: wildcards, attribute mask, "." and "..".
#include <dirent.h>
#include <sys/stat.h>

#include "dir_order.h"
#include "dos_attributes.h"
#include "drive_not_ready.h"
#include "platform/file_system.h"
#include "platform/vb_error.h"
#include "platform/wildcard.h"

namespace platform {

namespace {

// Hidden, system and folder entries show only when the mask asks for them.
bool passesMask(int attributes, int mask) {
    const int gated = attr::kHidden | attr::kSystem | attr::kDirectory;
    return (attributes & gated & ~mask) == 0;
}

// A directory entry that is a symbolic link; asks the file only where the
// file system leaves the entry type open.
bool isLinkEntry(const dirent& entry, const std::string& hostPath) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_LNK;
    struct stat st;
    return ::lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

std::vector<DirEntry> FileSystem::list(std::string_view pattern, int attributes, bool foldersOnly) const {
    const WinPath wp = fullPath(pattern);
    if (!drives_.root(wp.drive)) {
        throw VbError(vberr::kBadFileName, "Dir: " + wp.text() + ": no drive " + std::string(1, wp.drive) + ":");
    }
    if (!driveReady(wp.drive)) {
        throw VbError(vberr::kDiskNotReady, "Dir: " + wp.text() + ": " + std::string(detail::kDriveNotReady));
    }
    std::vector<DirEntry> out;
    if (wp.isRoot()) return out;  // a bare drive root names no entry
    const WinPath folder = wp.parent();
    const std::string& leaf = wp.leaf();
    auto folderHost = findHost(folder);
    if (!folderHost) return out;  // a missing folder lists nothing
    struct stat st;
    if (::stat(folderHost->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return out;

    if ((attributes & attr::kDirectory) && !folder.isRoot()) {
        for (const char* dot : {".", ".."}) {
            if (wildcardMatch(leaf, dot)) out.push_back({dot, attr::kDirectory});
        }
    }
    if (!hasWildcards(leaf)) {
        Resolution r = resolve(wp);
        if (r.found && ::stat(r.host.c_str(), &st) == 0) {
            std::string name = std::filesystem::path(r.host).filename().string();
            struct stat link;
            const bool isLink = ::lstat(r.host.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
            const int a = detail::attributesOf(r.host.c_str(), name, st) |
                          (isLink ? attr::kReparsePoint : 0);
            if (passesMask(a, attributes) && (!foldersOnly || (a & attr::kDirectory) != 0)) {
                out.push_back({std::move(name), a});
            }
        }
        return out;
    }
    DIR* d = ::opendir(folderHost->c_str());
    if (!d) return out;
    std::string host = folderHost->string();
    if (host.back() != '/') host += '/';
    const std::size_t base = host.size();
    const int folderFd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        if (detail::isDotEntry(e->d_name) || !wildcardMatch(leaf, e->d_name)) continue;
        if (foldersOnly && e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
        host.resize(base);
        host += e->d_name;
        // Looked up from the open folder: one step, not the whole path.
        if (::fstatat(folderFd, e->d_name, &st, 0) != 0) continue;  // a dangling link is no entry
        if (foldersOnly && !S_ISDIR(st.st_mode)) continue;
        const int a = detail::attributesOf(host.c_str(), e->d_name, st) |
                      (isLinkEntry(*e, host) ? attr::kReparsePoint : 0);
        if (passesMask(a, attributes)) out.push_back({e->d_name, a});
    }
    ::closedir(d);
    detail::sortDirEntries(out);
    return out;
}

}  // namespace platform
