// The error for a path that is not there, the same numbers on every system.
#include "drive_not_ready.h"
#include "platform/file_system.h"
#include "platform/vb_error.h"

namespace platform {

void FileSystem::throwMissing(const Resolution& r, std::string_view routine, const WinPath& path) const {
    std::string text = std::string(routine) + ": " + path.text();
    if (!r.driveReady) {
        if (drives_.root(path.drive)) {
            throw VbError(vberr::kDiskNotReady, text + ": " + std::string(detail::kDriveNotReady));
        }
        throw VbError(vberr::kPathNotFound, text + ": no drive " + std::string(1, path.drive) + ":");
    }
    if (!r.parentFound) throw VbError(vberr::kPathNotFound, text + ": a folder on the way does not exist");
    throw VbError(vberr::kFileNotFound, text + ": does not exist");
}

}  // namespace platform
