// Copying, renaming, linking and deleting files; attributes and sizes: the
// run time's checks and numbers, once for every system, over the host's
// calls (host_calls.h).
#include "host_calls.h"
#include "platform/file_system.h"
#include "platform/host_path_text.h"
#include "platform/vb_error.h"
#include "shared_file.h"

namespace platform {

namespace {

// Two names are one entry only when both exist on the host and their identities are equal; if
// either is missing the answer is false.
bool sameEntry(const std::string& a, const std::string& b) {
    const auto x = hostEntry(hostPath(a)), y = hostEntry(hostPath(b));
    return x && y && x->identity == y->identity;
}

bool isFolder(const std::optional<int>& attributes) { return attributes && (*attributes & attr::kDirectory) != 0; }

// The host path with its last name replaced.
std::string withLeaf(const std::string& host, std::string_view name) {
    // The cut keeps the last separator, so "/d/a.txt" with "A.TXT" gives "/d/A.TXT", and joinHost
    // adds no second one.
    const auto cut = host.find_last_of(detail::kHostSeparator);
    return detail::joinHost(cut == std::string::npos ? std::string() : host.substr(0, cut + 1), name);
}

}  // namespace

// Checks run in order: the source must exist and not be a folder, the destination's folder must
// exist, and an existing destination must be another entry that is not a folder and not read-only.
// Only then does the host copy, and noteCreated follows a success.
void FileSystem::fileCopy(std::string_view from, std::string_view to) {
    const WinPath src = fullPath(from);
    const WinPath dst = fullPath(to);
    const std::string srcHost = existingHostText(src, "FileCopy");
    if (isFolder(detail::hostAttributes(srcHost))) {
        throw VbError(vberr::kFileNotFound, "FileCopy: " + src.text() + ": a folder, not a file");
    }
    std::string dstHost = hostText(hostForCreate(dst));  // 76 without its folder
    // These checks apply only to a destination that already exists; a free name goes straight to
    // the copy.
    if (const auto target = detail::hostAttributes(dstHost)) {
        // Comparing host identities rather than texts also catches the source reached under a
        // different spelling.
        if (sameEntry(srcHost, dstHost)) throw VbError(vberr::kPermissionDenied, "FileCopy: " + src.text() + " onto itself");
        if (isFolder(target)) throw VbError(vberr::kPathFileAccess, "FileCopy: " + dst.text() + ": a folder");
        // A copy made anew in place of a name removed below keeps its spelling.
        dstHost = withLeaf(dstHost, detail::hostNameOnDisk(dstHost));
        detail::refuseReadOnlyFile(dstHost, "FileCopy", dst);
        detail::unshareFile(dstHost, detail::Content::Replace, "FileCopy", dst);
    }
    if (const detail::HostError error = detail::hostCopyFile(srcHost, dstHost)) {
        detail::throwHostError(error, "FileCopy", src.text() + " to " + dst.text(), Missing::Path);
    }
    noteCreated();
}

// Renames within one drive. The source must exist, and an existing destination is accepted only
// when it is the source itself, so only a change of letter case can land on an existing name.
void FileSystem::rename(std::string_view from, std::string_view to) {
    const WinPath src = fullPath(from);
    const WinPath dst = fullPath(to);
    const std::string srcHost = existingHostText(src, "Name");
    // A missing source is reported before a change of drive, since existingHostText runs first.
    if (src.drive != dst.drive) throw VbError(vberr::kRenameAcrossDrives, "Name: " + src.text() + " to " + dst.text());
    const Resolution target = resolve(dst);
    std::string dstHost;
    if (target.found) {
        // Only a change of letter case may name an existing entry: the same one.
        if (!sameEntry(srcHost, target.host)) {
            throw VbError(vberr::kFileAlreadyExists, "Name: " + dst.text() + " already exists");
        }
        // target.host holds the spelling on disk; putting dst.leaf() in place of its last name
        // applies the new case, as "a.txt" to "A.TXT".
        dstHost = withLeaf(target.host, dst.leaf());
    } else if (dst.isRoot() || !target.parentFound) {
        // Clearing both found flags makes throwMissing report a missing path, as kill and mkDir
        // do; the drive's readiness is kept.
        throwMissing(Resolution{target.host, false, false, target.driveReady}, "Name", dst);
    } else {
        dstHost = detail::joinHost(target.host, dst.leaf());
    }
    // target.found tells the host that the destination is the source itself, so it renames instead
    // of refusing an existing name.
    if (const detail::HostError error = detail::hostRename(srcHost, dstHost, target.found)) {
        detail::throwHostError(error, "Name", src.text() + " to " + dst.text(), Missing::Path);
    }
    noteCreated();
}

// Answers false without an error where no link can be made: across drives, or when the host
// returns kNoLink. A missing or folder source, an existing destination or a missing destination
// folder throw instead.
bool FileSystem::hardLink(std::string_view from, std::string_view to) {
    const WinPath src = fullPath(from);
    const WinPath dst = fullPath(to);
    const std::string srcHost = existingHostText(src, "Link");
    if (isFolder(detail::hostAttributes(srcHost))) {
        throw VbError(vberr::kFileNotFound, "Link: " + src.text() + ": a folder, not a file");
    }
    if (src.drive != dst.drive) return false;  // each drive is a volume of its own, as on Windows
    const Resolution target = resolve(dst);
    if (target.found) throw VbError(vberr::kFileAlreadyExists, "Link: " + dst.text() + " already exists");
    if (dst.isRoot() || !target.parentFound) {
        throwMissing(Resolution{target.host, false, false, target.driveReady}, "Link", dst);
    }
    const detail::HostError error = detail::hostLink(srcHost, detail::joinHost(target.host, dst.leaf()));
    // kNoLink is tested before the general nonzero check, so it becomes false rather than an
    // error.
    if (error == detail::kNoLink) return false;
    if (error) detail::throwHostError(error, "Link", src.text() + " to " + dst.text(), Missing::Path);
    noteCreated();
    return true;
}

void FileSystem::kill(std::string_view pattern) {
    const WinPath wp = fullPath(pattern);
    if (wp.isRoot()) throw VbError(vberr::kFileNotFound, "Kill: " + wp.text() + ": not a file");
    Resolution folder = resolve(wp.parent());
    if (!folder.found || !isFolderAt(folder, wp.parent())) {
        folder.found = folder.parentFound = false;  // the folder itself is missing: path not found
        throwMissing(folder, "Kill", wp);
    }
    const auto entries = dir(wp.text(), attr::kNormal);
    // A pattern that matches nothing is a missing file even though its folder exists.
    if (entries.empty()) throw VbError(vberr::kFileNotFound, "Kill: " + wp.text() + ": no such file");
    for (const auto& e : entries) {
        const WinPath file = wp.parent().child(e.name);
        // Entries are removed in dir's order, so a read-only match part way through throws after
        // the earlier matches are already gone.
        if (e.attributes & attr::kReadOnly) throw VbError(vberr::kPathFileAccess, "Kill: " + file.text() + ": read-only");
        if (const detail::HostError error = detail::hostRemoveFile(detail::joinHost(folder.host, e.name))) {
            detail::throwHostError(error, "Kill", file.text());
        }
    }
}

int FileSystem::getAttr(std::string_view path) const {
    const WinPath wp = fullPath(path);
    const Resolution r = resolve(wp);
    // Attributes are asked only of a found entry; withLink adds the reparse-point bit for a
    // symbolic link.
    const auto a = r.found ? detail::hostAttributes(r.host, /*withLink=*/true) : std::nullopt;
    if (!a) throwMissing(r, "GetAttr", wp);
    return *a;
}

void FileSystem::setAttr(std::string_view path, int attributes) {
    const WinPath wp = fullPath(path);
    const std::string host = existingHostText(wp, "SetAttr");
    // The bits go to the host as given; per host_calls.h it sets only read-only, hidden, system
    // and archive.
    if (const detail::HostError error = detail::hostSetAttributes(host, attributes)) {
        detail::throwHostError(error, "SetAttr", wp.text());
    }
}

std::int64_t FileSystem::fileLen(std::string_view path) const {
    const WinPath wp = fullPath(path);
    const std::string host = existingHostText(wp, "FileLen");
    std::int64_t size = 0;
    if (const detail::HostError error = detail::hostFileSize(host, size)) {
        detail::throwHostError(error, "FileLen", wp.text());
    }
    return size;
}

}  // namespace platform
