// Making and removing folders: the checks and numbers every system shares;
// the system call itself is the backend's.
#include "platform/file_system.h"
#include "platform/vb_error.h"

namespace platform {

void FileSystem::mkDir(std::string_view path) {
    const WinPath wp = fullPath(path);
    Resolution r = resolve(wp);
    if (r.found) throw VbError(vberr::kPathFileAccess, "MkDir: " + wp.text() + ": already exists");
    if (wp.isRoot() || !r.parentFound) throwMissing(Resolution{r.host, false, false, r.driveReady}, "MkDir", wp);
    createFolderAt(r, wp);
    noteCreated();
}

void FileSystem::rmDir(std::string_view path) {
    const WinPath wp = fullPath(path);
    Resolution r = resolve(wp);
    if (!r.found) {
        r.parentFound = false;  // a missing folder is a path not found
        throwMissing(r, "RmDir", wp);
    }
    if (wp.isRoot()) throw VbError(vberr::kPathFileAccess, "RmDir: " + wp.text() + ": a drive root");
    removeFolderAt(r, wp);
}

}  // namespace platform
