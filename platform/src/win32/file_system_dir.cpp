// The directory search on Windows: the system lists the folder, our wildcard
// rule picks the names (the system's own match also takes a pattern against
// the short 8.3 names, so "*.htm" would find "index.html"), and the order is
// the one every build gives.
#include <windows.h>

#include "dir_order.h"
#include "drive_not_ready.h"
#include "platform/file_system.h"
#include "platform/vb_error.h"
#include "platform/wildcard.h"
#include "system_error.h"
#include "wide.h"
#include "win32_file_info.h"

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
    if (!driveReady(wp.drive)) throw VbError(vberr::kDiskNotReady, "Dir: " + wp.text() + ": " + std::string(detail::kDriveNotReady));
    std::vector<DirEntry> out;
    if (wp.isRoot()) return out;  // a bare drive root names no entry
    const WinPath folder = wp.parent();
    const std::string& leaf = wp.leaf();
    if (!detail::isFolder(detail::attributesOf(folder))) return out;  // a missing folder lists nothing

    if ((attributes & attr::kDirectory) && !folder.isRoot()) {
        for (const char* dot : {".", ".."}) {
            if (wildcardMatch(leaf, dot)) out.push_back({dot, attr::kDirectory});
        }
    }
    if (!hasWildcards(leaf)) {
        const DWORD a = detail::attributesOf(wp);
        const auto name = a == INVALID_FILE_ATTRIBUTES ? std::nullopt : detail::nameOnDisk(wp);
        if (name) {
            const int runTime = detail::runTimeAttributes(a);
            if (passesMask(runTime, attributes) && (!foldersOnly || (runTime & attr::kDirectory) != 0)) {
                out.push_back({*name, runTime});
            }
        }
        return out;
    }
    WIN32_FIND_DATAW data;
    const std::wstring all = detail::systemPath(folder) + (folder.isRoot() ? L"*" : L"\\*");
    const HANDLE h = ::FindFirstFileExW(all.c_str(), FindExInfoBasic, &data,
                                        foldersOnly ? FindExSearchLimitToDirectories : FindExSearchNameMatch, nullptr,
                                        FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return out;
        detail::throwFromSystem(error, "Dir", wp.text());
    }
    do {
        const std::string name = detail::toUtf8(data.cFileName);
        if (detail::isDotEntry(name) || !wildcardMatch(leaf, name)) continue;
        const int runTime = detail::runTimeAttributes(data.dwFileAttributes);
        if (foldersOnly && !(runTime & attr::kDirectory)) continue;
        if (passesMask(runTime, attributes)) out.push_back({name, runTime});
    } while (::FindNextFileW(h, &data));
    const DWORD error = ::GetLastError();
    ::FindClose(h);
    if (error != ERROR_NO_MORE_FILES) detail::throwFromSystem(error, "Dir", wp.text());
    detail::sortDirEntries(out);
    return out;
}

}  // namespace platform
