// Windows refuses to delete a read-only file, and a file's attributes belong
// to the file, not to one of its names: the attribute is taken off through
// an open handle, the name marked for deletion, and the attribute put back
// through the same handle, so that the file keeps it under its other names.
#include <windows.h>

#include <io.h>

#include <cerrno>

#include "host_calls.h"
#include "platform/host_name.h"
#include "wide.h"

namespace platform {

namespace {

// The read-only file's name removed; 0 or EACCES.
int unlinkReadOnly(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return EACCES;
    FILE_BASIC_INFO basic{};
    bool removed = false;
    if (::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
        const DWORD attributes = basic.FileAttributes;
        // Zero times leave the file's times as they are.
        basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
        basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
        basic.FileAttributes = attributes & ~FILE_ATTRIBUTE_READONLY;
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) {
            FILE_DISPOSITION_INFO disposition{};
            disposition.DeleteFile = TRUE;
            removed = ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
            basic.FileAttributes = attributes;
            ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
        }
    }
    ::CloseHandle(file);
    return removed ? 0 : EACCES;
}

}  // namespace

int removeHostName(const std::string& hostPath) {
    if (detail::hostFault("remove name") != 0) return EIO;
    const std::wstring path = detail::systemPath(hostPath);
    if (::_wunlink(path.c_str()) == 0) return 0;
    const int error = errno;
    if (error != EACCES) return error;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return error;
    }
    return unlinkReadOnly(path);
}

}  // namespace platform
