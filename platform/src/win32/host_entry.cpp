/*
 * Answers questions about host entries through Win32 calls: an entry's identity, kind and size, a
 * volume's free space, cluster size and hard-link support, and a folder's names. Each call first
 * turns the path into its absolute system form with hostSystemPath. entryOf opens a handle only to
 * read the file's record and closes it before building the result. hostEntry follows a link to its
 * target, while hostEntryOfName describes the link itself. The volume questions go through
 * volumeRoot, which first checks with hostEntry that the path exists and only then asks for its
 * volume's root.
 */
#include "platform/host_entry.h"

#include <windows.h>

#include "host_path.h"
#include "wide.h"

namespace platform {
namespace {

// An entry's identity: the volume's serial number and the file's index on it.
std::optional<HostEntry> entryOf(const std::filesystem::path& host, DWORD flags) {
    // Access 0 with every share mode reads only metadata, so the open succeeds even while others
    // hold the file open for writing or deletion; FILE_FLAG_BACKUP_SEMANTICS is what lets
    // CreateFileW open a folder at all.
    const HANDLE h = ::CreateFileW(detail::hostSystemPath(host).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    // The handle is closed before the result is checked, so both paths release it.
    const bool asked = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    if (!asked) return std::nullopt;
    HostEntry e;
    // The file index joins its two halves: high 0x1 and low 0x2 give 0x100000002.
    e.identity = {info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    e.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A folder keeps the default size; only a file takes its 64-bit length.
    if (!e.folder) e.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return e;
}

}  // namespace

// Flags 0 follow a symbolic link or junction, so the identity and size are those of its target.
std::optional<HostEntry> hostEntry(const std::filesystem::path& host) { return entryOf(host, 0); }

std::optional<HostEntry> hostEntryOfName(const std::filesystem::path& host) {
    // The link itself is opened, so a link and its target report different identities.
    return entryOf(host, FILE_FLAG_OPEN_REPARSE_POINT);
}

std::optional<std::uint64_t> hostFreeSpace(const std::filesystem::path& hostFolder) {
    ULARGE_INTEGER available;
    // The bytes available to the calling user, which can be less than the volume's total free
    // space.
    if (!::GetDiskFreeSpaceExW(detail::hostSystemPath(hostFolder).c_str(), &available, nullptr, nullptr)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(available.QuadPart);
}

namespace {

// The root of the volume that holds a host folder (C:\ or the root of a
// volume mounted in a folder), as the volume functions take it.
std::optional<std::wstring> volumeRoot(const std::filesystem::path& hostFolder) {
    if (!hostEntry(hostFolder)) return std::nullopt;  // the volume of a missing path is not asked
    wchar_t root[MAX_PATH + 1];
    // A root longer than the MAX_PATH buffer makes the call fail, and the answer is nothing.
    if (!::GetVolumePathNameW(detail::hostSystemPath(hostFolder).c_str(), root, MAX_PATH + 1)) return std::nullopt;
    return std::wstring(root);
}

}  // namespace

std::optional<std::uint64_t> hostAllocationUnit(const std::filesystem::path& hostFolder) {
    const std::optional<std::wstring> root = volumeRoot(hostFolder);
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    // A zero from either count is treated as no answer rather than as a unit of 0.
    if (!root || !::GetDiskFreeSpaceW(root->c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) ||
        sectorsPerCluster == 0 || bytesPerSector == 0) {
        return std::nullopt;
    }
    // Widened before multiplying: 8 sectors of 512 bytes give 4096.
    return static_cast<std::uint64_t>(sectorsPerCluster) * bytesPerSector;
}

std::optional<bool> hostHardLinks(const std::filesystem::path& hostFolder) {
    const std::optional<std::wstring> root = volumeRoot(hostFolder);
    DWORD flags = 0;
    if (!root || !::GetVolumeInformationW(root->c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
        return std::nullopt;
    }
    return (flags & FILE_SUPPORTS_HARD_LINKS) != 0;
}

std::vector<std::string> hostFolderNames(const std::filesystem::path& hostFolder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    std::wstring pattern = detail::hostSystemPath(hostFolder);
    // A drive root such as "C:\" already ends in "\" and gets none added; "*" then matches every
    // name.
    if (pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    const HANDLE h = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic,
                                        &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    // A missing or unreadable folder yields an empty list, the same as an empty folder.
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring_view name(data.cFileName);
        // "." and ".." are dropped, so only real entries are returned, as UTF-8.
        if (name != L"." && name != L"..") names.push_back(detail::toUtf8(name));
    } while (::FindNextFileW(h, &data));
    ::FindClose(h);
    return names;
}

}  // namespace platform
