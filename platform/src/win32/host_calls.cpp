// The host calls on Windows: the system's own calls, with the numbers the
// imitation over Linux gives for the same faults (system_error.cpp).
#include "host_calls.h"

#include <windows.h>

#include <string>

#include "system_error.h"
#include "wide.h"
#include "win32_file_info.h"

namespace platform::detail {

const bool kHostFoldsCase = true;
const char kHostSeparator = '\\';

void throwHostError(HostError error, std::string_view routine, std::string_view what, Missing missing) {
    throwFromSystem(error, routine, what, missing);
}

DWORD attributesOf(const std::string& host) {
    // No "insert a disk" box for a removable drive without its medium.
    DWORD previous = 0;
    ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
    const DWORD a = ::GetFileAttributesW(systemPath(host).c_str());
    const DWORD error = ::GetLastError();
    ::SetThreadErrorMode(previous, nullptr);
    ::SetLastError(error);
    return a;
}

std::optional<BY_HANDLE_FILE_INFORMATION> fileInformation(const std::string& host) {
    // No access asked: works on a file that another program holds open.
    const HANDLE h = ::CreateFileW(systemPath(host).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    if (!ok) return std::nullopt;
    return info;
}

namespace {

HostError lastError() { return ::GetLastError(); }

bool isRootText(const std::string& host) { return host.size() <= 3 && host.size() >= 2 && host[1] == ':'; }

}  // namespace

std::optional<int> hostAttributes(const std::string& host, bool) {
    const DWORD a = attributesOf(host);
    if (a == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return runTimeAttributes(a);
}

std::string hostNameOnDisk(const std::string& host) {
    const auto cut = host.find_last_of("\\/");
    const std::string asGiven = cut == std::string::npos ? host : host.substr(cut + 1);
    if (isRootText(host)) return asGiven;
    WIN32_FIND_DATAW data;
    const HANDLE h =
        ::FindFirstFileExW(systemPath(host).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return asGiven;
    ::FindClose(h);
    return toUtf8(data.cFileName);
}

HostError hostList(const std::string& folder, bool foldersOnly, std::vector<HostListed>& out) {
    if (const HostError fault = hostFault("list")) return fault;
    WIN32_FIND_DATAW data;
    std::wstring all = systemPath(folder);
    all += all.back() == L'\\' ? L"*" : L"\\*";
    const HANDLE h = ::FindFirstFileExW(all.c_str(), FindExInfoBasic, &data,
                                        foldersOnly ? FindExSearchLimitToDirectories : FindExSearchNameMatch, nullptr,
                                        FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? 0 : error;
    }
    do {
        std::string name = toUtf8(data.cFileName);
        if (name == "." || name == "..") continue;
        out.push_back({std::move(name), runTimeAttributes(data.dwFileAttributes)});
    } while (::FindNextFileW(h, &data));
    const DWORD error = ::GetLastError();
    ::FindClose(h);
    return error == ERROR_NO_MORE_FILES ? 0 : error;
}

HostError hostMakeFolder(const std::string& host) {
    if (const HostError fault = hostFault("make folder")) return fault;
    return ::CreateDirectoryW(systemPath(host).c_str(), nullptr) ? 0 : lastError();
}

HostError hostRemoveFolder(const std::string& host) {
    if (const HostError fault = hostFault("remove folder")) return fault;
    return ::RemoveDirectoryW(systemPath(host).c_str()) ? 0 : lastError();
}

HostError hostRemoveFile(const std::string& host) {
    if (const HostError fault = hostFault("remove file")) return fault;
    return ::DeleteFileW(systemPath(host).c_str()) ? 0 : lastError();
}

HostError hostRename(const std::string& from, const std::string& to, bool sameEntry) {
    if (const HostError fault = hostFault("rename")) return fault;
    const std::wstring source = systemPath(from), target = systemPath(to);
    if (!sameEntry) return ::MoveFileExW(source.c_str(), target.c_str(), 0) ? 0 : lastError();
    // A change of letter case only: not every file system takes it in one
    // step (Wine's leaves the name as it was), so through a name of its own.
    const auto cut = from.find_last_of('\\');
    const std::wstring between = systemPath(from.substr(0, cut + 1) + ".~qvname-" +
                                            std::to_string(::GetCurrentProcessId()) + "-" + from.substr(cut + 1));
    if (!::MoveFileExW(source.c_str(), between.c_str(), 0)) return lastError();
    if (!::MoveFileExW(between.c_str(), target.c_str(), 0)) {
        const DWORD error = ::GetLastError();
        ::MoveFileExW(between.c_str(), source.c_str(), 0);
        return error;
    }
    return 0;
}

HostError hostLink(const std::string& from, const std::string& to) {
    if (const HostError fault = hostFault("link")) return fault;
    if (::CreateHardLinkW(systemPath(to).c_str(), systemPath(from).c_str(), nullptr)) return 0;
    const DWORD error = ::GetLastError();
    // Another volume behind the same letter, FAT or a share without links,
    // a file with the most names it may have.
    if (error == ERROR_NOT_SAME_DEVICE || error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
        error == ERROR_TOO_MANY_LINKS) {
        return kNoLink;
    }
    return error;
}

HostError hostCopyFile(const std::string& from, const std::string& to) {
    if (const HostError fault = hostFault("copy file")) return fault;
    const std::wstring target = systemPath(to);
    // The system refuses to replace a hidden or system file: the copy takes
    // the source's attributes anyway.
    const DWORD a = attributesOf(to);
    if (a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
        ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // The copy keeps the source's time and attributes, as CopyFile does.
    return ::CopyFileW(systemPath(from).c_str(), target.c_str(), FALSE) ? 0 : lastError();
}

HostError hostSetAttributes(const std::string& host, int attributes) {
    if (const HostError fault = hostFault("set attributes")) return fault;
    const DWORD bits = static_cast<DWORD>(attributes) &
                       (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    return ::SetFileAttributesW(systemPath(host).c_str(), bits ? bits : FILE_ATTRIBUTE_NORMAL) ? 0 : lastError();
}

HostError hostFileSize(const std::string& host, std::int64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(systemPath(host).c_str(), GetFileExInfoStandard, &data)) return lastError();
    size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return 0;
}

}  // namespace platform::detail
