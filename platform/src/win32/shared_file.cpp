#include "shared_file.h"

#include <atomic>
#include <string>

#include "platform/vb_error.h"
#include "system_error.h"
#include "wide.h"
#include "win32_file_info.h"

namespace platform::detail {

std::optional<BY_HANDLE_FILE_INFORMATION> fileInformation(const WinPath& path) {
    // No access asked: works on a file that another program holds open.
    const HANDLE h = ::CreateFileW(systemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    if (!ok) return std::nullopt;
    return info;
}

bool sameEntry(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

void refuseReadOnlyFile(const WinPath& path, std::string_view routine) {
    const DWORD a = attributesOf(path);
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (a & FILE_ATTRIBUTE_READONLY) {
        throw VbError(vberr::kPathFileAccess, std::string(routine) + ": " + path.text() + ": read-only");
    }
}

void unshareFile(const WinPath& path, Content content, std::string_view routine) {
    const auto info = fileInformation(path);
    if (!info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || info->nNumberOfLinks <= 1) return;
    const std::wstring host = systemPath(path);
    if (content == Content::Replace) {
        if (!::DeleteFileW(host.c_str())) throwFromSystem(::GetLastError(), routine, path.text());
        return;
    }
    static std::atomic<unsigned> counter{0};
    const WinPath temp = path.parent().child(".~qvown-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                             std::to_string(++counter));
    const std::wstring tempHost = systemPath(temp);
    if (!::CopyFileW(host.c_str(), tempHost.c_str(), TRUE) ||
        !::MoveFileExW(tempHost.c_str(), host.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(tempHost.c_str());
        throwFromSystem(error, routine, path.text());
    }
}

}  // namespace platform::detail
