/*
 * The Windows side of HelpPartFile and setHostFileTimes follows the same flow as the POSIX one,
 * through CreateFileW, WriteFile and MoveFileExW. The HANDLE is kept as an integer in handle_ and
 * turned back by handleOf. setHostFileTimes opens the file only for its attributes and also sets
 * the creation time, which POSIX has no call for here.
 */
#include <windows.h>

#include "shiftwell/deploy/help_part_file.h"
#include "platform/vb_error.h"

namespace shiftwell {

namespace {

HANDLE handleOf(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// Seconds since 1970 (UTC) as a FILETIME: 100-nanosecond steps since 1601.
FILETIME fileTime(std::time_t when) {
    // Adds the 1601-to-1970 gap in seconds, then scales to 100-ns steps: when = 1 gives
    // 11644473601 * 10000000 = 116444736010000000, split below into its low and high 32 bits.
    const auto steps = static_cast<ULONGLONG>((static_cast<long long>(when) + 11644473600LL) * 10000000LL);
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(steps & 0xffffffffu);
    time.dwHighDateTime = static_cast<DWORD>(steps >> 32);
    return time;
}

}  // namespace

HelpPartFile::HelpPartFile(const std::filesystem::path& folder, std::string name)
    : host_(folder / (".~qvhelp-" + std::to_string(::GetCurrentProcessId()) + ".part")), name_(std::move(name)) {
    // CREATE_ALWAYS creates or truncates the file. Only FILE_SHARE_READ is granted, so no other
    // handle may write to, rename or delete it while it is open.
    handle_ = reinterpret_cast<std::intptr_t>(::CreateFileW(host_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handleOf(handle_) == INVALID_HANDLE_VALUE) {
        platform::throwFromSystemError(::GetLastError(), "Put", name_, platform::Missing::Path);
    }
    open_ = true;
}

HelpPartFile::~HelpPartFile() {
    closeHandle();
    if (!placed_) ::DeleteFileW(host_.c_str());
}

void HelpPartFile::closeHandle() {
    if (open_) ::CloseHandle(handleOf(handle_));
    open_ = false;
}

void HelpPartFile::write(const char* bytes, std::size_t count) {
    while (count > 0) {
        // WriteFile takes a DWORD count, so each call asks for at most 2^30 bytes and the loop
        // writes the rest.
        const auto ask = static_cast<DWORD>(count < (1u << 30) ? count : (1u << 30));
        DWORD n = 0;
        if (!::WriteFile(handleOf(handle_), bytes, ask, &n, nullptr)) {
            platform::throwFromSystemError(::GetLastError(), "Put", name_);
        }
        bytes += n;
        count -= n;
    }
}

void HelpPartFile::placeAs(const std::filesystem::path& target) {
    closeHandle();
    // The handle is closed first because it was opened without FILE_SHARE_DELETE and could not be
    // renamed while open. MOVEFILE_REPLACE_EXISTING lets it take the place of an existing target.
    if (!::MoveFileExW(host_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        platform::throwFromSystemError(::GetLastError(), "Name", name_);
    }
    placed_ = true;
}

void setHostFileTimes(const std::filesystem::path& host, std::time_t when) {
    // FILE_WRITE_ATTRIBUTES is enough for SetFileTime, and the broad sharing lets this open a file
    // that others hold open.
    const HANDLE file = ::CreateFileW(host.c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // The same time goes to creation, last access and last write, and a failing SetFileTime is not
    // reported.
    const FILETIME time = fileTime(when);
    ::SetFileTime(file, &time, &time, &time);
    ::CloseHandle(file);
}

}  // namespace shiftwell
