/*
 * Maps errno values to the run time's error numbers and descriptions, and builds VbError
 * exceptions from them. throwFromErrno joins the routine, the subject and the system's message
 * into the detail and picks the number through vbErrorFromErrno. VbError then puts the number's
 * description in front of the detail.
 */
#include "platform/vb_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string_view vbErrorDescription(int number) {
    switch (number) {
        case vberr::kInvalidCall: return "Invalid procedure call or argument";
        case vberr::kBadFileName: return "Bad file name or number";
        case vberr::kFileNotFound: return "File not found";
        case vberr::kBadFileMode: return "Bad file mode";
        case vberr::kFileAlreadyOpen: return "File already open";
        case vberr::kDeviceIo: return "Device I/O error";
        case vberr::kFileAlreadyExists: return "File already exists";
        case vberr::kDiskFull: return "Disk full";
        case vberr::kInputPastEnd: return "Input past end of file";
        case vberr::kBadRecordNumber: return "Bad record number";
        case vberr::kTooManyFiles: return "Too many files";
        case vberr::kDeviceUnavailable: return "Device unavailable";
        case vberr::kPermissionDenied: return "Permission denied";
        case vberr::kDiskNotReady: return "Disk not ready";
        case vberr::kRenameAcrossDrives: return "Can't rename with different drive";
        case vberr::kPathFileAccess: return "Path/File access error";
        case vberr::kPathNotFound: return "Path not found";
        // Any number not listed gets the run time's generic description.
        default: return "Application-defined or object-defined error";
    }
}

VbError::VbError(int number, std::string detail)
    : std::runtime_error(std::string(vbErrorDescription(number)) + ": " + detail),
      number_(number),
      detail_(std::move(detail)) {}

int vbErrorFromErrno(int err, Missing missing) {
    switch (err) {
        // Only ENOENT depends on `missing`: File not found when the caller passed Missing::File,
        // Path not found otherwise.
        case ENOENT: return missing == Missing::File ? vberr::kFileNotFound : vberr::kPathNotFound;
        case ENOTDIR: return vberr::kPathNotFound;
        case EEXIST: return vberr::kFileAlreadyExists;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY: return vberr::kPermissionDenied;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG: return vberr::kDiskFull;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ: return vberr::kBadFileName;
        case EXDEV: return vberr::kRenameAcrossDrives;
        case EMFILE:
        case ENFILE: return vberr::kTooManyFiles;
        case EIO: return vberr::kDeviceIo;
        case ENODEV:
        case ENXIO: return vberr::kDeviceUnavailable;
#ifdef ENOMEDIUM
        // Guarded because not every system defines ENOMEDIUM.
        case ENOMEDIUM: return vberr::kDiskNotReady;
#endif
        // Every errno not listed is a Path/File access error.
        default: return vberr::kPathFileAccess;  // ENOTEMPTY, EISDIR, EBUSY, ELOOP ...
    }
}

void throwFromErrno(int err, std::string_view routine, std::string_view what, Missing missing) {
    std::string detail(routine);
    detail += ": ";
    detail += what;
    detail += ": ";
    // strerror gives the host's text for err, which follows the routine and subject in the detail.
    detail += std::strerror(err);
    throw VbError(vbErrorFromErrno(err, missing), std::move(detail));
}

}  // namespace platform
