// Run-time errors with the numbers the Windows run time reports.
//
// Every failure of the platform layer is a VbError: a number out of the
// table below and a description. Code above the layer prints the number
// exactly as the messages require ("ReNameMDB error: 58") and tests only 76.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

namespace vberr {
inline constexpr int kInvalidCall = 5;
inline constexpr int kBadFileName = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIo = 57;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kRenameAcrossDrives = 74;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace vberr

// The run time's description of an error number ("File not found").
std::string_view vbErrorDescription(int number);

class VbError : public std::runtime_error {
public:
    // `detail` says which routine failed on what, for logs and diagnostics;
    // what() is "<description>: <detail>".
    VbError(int number, std::string detail);

    int number() const noexcept { return number_; }
    std::string_view description() const { return vbErrorDescription(number_); }
    const std::string& detail() const noexcept { return detail_; }

private:
    int number_;
    std::string detail_;
};

// Which error a missing entry means: the entry itself (53) or a folder on
// its way (76). Other host errors map the same in both cases.
enum class Missing { File, Path };

// Maps a C run-time errno onto the run time's number. The one place that
// does so (the Windows backend maps the system's own errors, with the same
// numbers for the same faults, in src/win32/system_error.cpp).
int vbErrorFromErrno(int err, Missing missing = Missing::File);

// Throws VbError(vbErrorFromErrno(err, missing), routine + ": " + what + ": " + strerror).
[[noreturn]] void throwFromErrno(int err, std::string_view routine, std::string_view what,
                                 Missing missing = Missing::File);

#ifdef _WIN32
// The same for a Windows system error (GetLastError()), with the number
// the imitation over Linux gives for the same fault.
[[noreturn]] void throwFromSystemError(unsigned long error, std::string_view routine, std::string_view what,
                                       Missing missing = Missing::File);
#endif

}  // namespace platform
