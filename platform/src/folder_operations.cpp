// Making and removing folders: the checks and numbers every system shares.
#include "host_calls.h"
#include "platform/file_system.h"
#include "platform/vb_error.h"

namespace platform {

// Refuses an existing name first, then a root or a missing parent, which is reported as a missing
// path, before asking the host to make the folder.
void FileSystem::mkDir(std::string_view path) {
    const WinPath wp = fullPath(path);
    Resolution r = resolve(wp);
    if (r.found) throw VbError(vberr::kPathFileAccess, "MkDir: " + wp.text() + ": already exists");
    if (wp.isRoot() || !r.parentFound) throwMissing(Resolution{r.host, false, false, r.driveReady}, "MkDir", wp);
    if (const detail::HostError error = detail::hostMakeFolder(detail::joinHost(r.host, wp.leaf()))) {
        detail::throwHostError(error, "MkDir", wp.text(), Missing::Path);
    }
    noteCreated();
}

void FileSystem::rmDir(std::string_view path) {
    const WinPath wp = fullPath(path);
    Resolution r = resolve(wp);
    if (!r.found) {
        r.parentFound = false;  // a missing folder is a path not found
        throwMissing(r, "RmDir", wp);
    }
    // The root test comes after the existence test, so a root that cannot be found is reported as
    // missing first.
    if (wp.isRoot()) throw VbError(vberr::kPathFileAccess, "RmDir: " + wp.text() + ": a drive root");
    if (const detail::HostError error = detail::hostRemoveFolder(r.host)) {
        detail::throwHostError(error, "RmDir", wp.text(), Missing::Path);
    }
}

}  // namespace platform
