// The Windows directory search: wildcards, attribute mask, "." and "..",
// over the host's listing of the folder. Our wildcard rule picks the names
// on every system (Windows' own match also takes a pattern against the
// short 8.3 names, so "*.htm" would find "index.html"), and the order is
// the one every build gives.
#include "dir_order.h"
#include "drive_not_ready.h"
#include "host_calls.h"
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
    const Resolution where = resolve(folder);
    if (!where.found || !isFolderAt(where, folder)) return out;  // a missing folder lists nothing

    if ((attributes & attr::kDirectory) && !folder.isRoot()) {
        for (const char* dot : {".", ".."}) {
            if (wildcardMatch(leaf, dot)) out.push_back({dot, attr::kDirectory});
        }
    }
    if (!hasWildcards(leaf)) {
        const Resolution r = resolve(wp);
        const auto a = r.found ? detail::hostAttributes(r.host, /*withLink=*/true) : std::nullopt;
        if (a && passesMask(*a, attributes) && (!foldersOnly || (*a & attr::kDirectory) != 0)) {
            out.push_back({detail::hostNameOnDisk(r.host), *a});
        }
        return out;
    }
    // A folder that exists but cannot be read is an error, as Windows gives
    // it: listing nothing would pass for an empty folder.
    std::vector<detail::HostListed> listed;
    if (const detail::HostError error = detail::hostList(where.host, foldersOnly, listed)) {
        detail::throwHostError(error, "Dir", wp.text());
    }
    for (auto& e : listed) {
        if (!wildcardMatch(leaf, e.name)) continue;
        if (foldersOnly && !(e.attributes & attr::kDirectory)) continue;
        if (passesMask(e.attributes, attributes)) out.push_back({std::move(e.name), e.attributes});
    }
    detail::sortDirEntries(out);
    return out;
}

}  // namespace platform
