#include "system_error.h"

#include <windows.h>

#include "wide.h"

namespace platform::detail {

namespace {

// One table: each system error, the run time's number, and the host error
// the imitation over Linux maps onto the same number for the same fault.
// `missing` marks the entries whose number depends on what is missing:
// the entry itself (53) or a folder on its way (76).
// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr unsigned long kDiskQuotaExceeded = 1295;

struct SystemErrorRow {
    unsigned long error;
    int number;
    bool missing;
};

constexpr SystemErrorRow kSystemErrors[] = {
    {ERROR_FILE_NOT_FOUND, vberr::kFileNotFound, true},         // ENOENT
    {ERROR_PATH_NOT_FOUND, vberr::kPathNotFound, false},        // ENOTDIR, ENOENT on the way
    {ERROR_INVALID_DRIVE, vberr::kPathNotFound, false},         // a drive that is not mapped
    {ERROR_DIRECTORY, vberr::kPathNotFound, false},             // ENOTDIR: a file where a folder is named
    {ERROR_ALREADY_EXISTS, vberr::kFileAlreadyExists, false},   // EEXIST
    {ERROR_FILE_EXISTS, vberr::kFileAlreadyExists, false},      // EEXIST
    {ERROR_ACCESS_DENIED, vberr::kPermissionDenied, false},     // EACCES
    {ERROR_PRIVILEGE_NOT_HELD, vberr::kPermissionDenied, false},// EPERM
    {ERROR_WRITE_PROTECT, vberr::kPermissionDenied, false},     // EROFS
    {ERROR_SHARING_VIOLATION, vberr::kPermissionDenied, false}, // ETXTBSY: in use
    {ERROR_LOCK_VIOLATION, vberr::kPermissionDenied, false},    // ETXTBSY
    {ERROR_DISK_FULL, vberr::kDiskFull, false},                 // ENOSPC
    {ERROR_HANDLE_DISK_FULL, vberr::kDiskFull, false},          // ENOSPC
    {kDiskQuotaExceeded, vberr::kDiskFull, false},       // EDQUOT
    {ERROR_FILE_TOO_LARGE, vberr::kDiskFull, false},            // EFBIG
    {ERROR_INVALID_NAME, vberr::kBadFileName, false},           // EINVAL
    {ERROR_BAD_PATHNAME, vberr::kBadFileName, false},           // EINVAL
    {ERROR_INVALID_PARAMETER, vberr::kBadFileName, false},      // EINVAL
    {ERROR_FILENAME_EXCED_RANGE, vberr::kBadFileName, false},   // ENAMETOOLONG
    {ERROR_NO_UNICODE_TRANSLATION, vberr::kBadFileName, false}, // EILSEQ
    {ERROR_NOT_SAME_DEVICE, vberr::kRenameAcrossDrives, false}, // EXDEV
    {ERROR_TOO_MANY_OPEN_FILES, vberr::kTooManyFiles, false},   // EMFILE
    {ERROR_CRC, vberr::kDeviceIo, false},                       // EIO
    {ERROR_READ_FAULT, vberr::kDeviceIo, false},                // EIO
    {ERROR_WRITE_FAULT, vberr::kDeviceIo, false},               // EIO
    {ERROR_GEN_FAILURE, vberr::kDeviceIo, false},               // EIO
    {ERROR_IO_DEVICE, vberr::kDeviceIo, false},                 // EIO
    {ERROR_DEV_NOT_EXIST, vberr::kDeviceUnavailable, false},    // ENODEV
    {ERROR_BAD_UNIT, vberr::kDeviceUnavailable, false},         // ENXIO
    {ERROR_BAD_NETPATH, vberr::kDeviceUnavailable, false},      // ENXIO
    {ERROR_NOT_READY, vberr::kDiskNotReady, false},             // ENOMEDIUM
    {ERROR_DIR_NOT_EMPTY, vberr::kPathFileAccess, false},       // ENOTEMPTY
    {ERROR_BUSY, vberr::kPathFileAccess, false},                // EBUSY
    {ERROR_CURRENT_DIRECTORY, vberr::kPathFileAccess, false},   // EBUSY
    {ERROR_CANT_RESOLVE_FILENAME, vberr::kPathFileAccess, false},// ELOOP
};

}  // namespace

int vbErrorFromSystem(unsigned long error, Missing missing) {
    for (const auto& row : kSystemErrors) {
        if (row.error != error) continue;
        return row.missing && missing == Missing::Path ? vberr::kPathNotFound : row.number;
    }
    return vberr::kPathFileAccess;  // as every other host error
}

std::string systemMessage(unsigned long error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
    if (text) ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.')) {
        message.pop_back();
    }
    if (message.empty()) return "system error " + std::to_string(error);
    return toUtf8(message);
}

void throwFromSystem(unsigned long error, std::string_view routine, std::string_view what, Missing missing) {
    std::string detail(routine);
    detail += ": ";
    detail += what;
    detail += ": ";
    detail += systemMessage(error);
    throw VbError(vbErrorFromSystem(error, missing), std::move(detail));
}

}  // namespace platform::detail

namespace platform {

void throwFromSystemError(unsigned long error, std::string_view routine, std::string_view what, Missing missing) {
    detail::throwFromSystem(error, routine, what, missing);
}

}  // namespace platform
