// Creating, copying, renaming and deleting entries; attributes and sizes.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos_attributes.h"
#include "platform/file_system.h"
#include "platform/vb_error.h"
#include "read_only.h"
#include "shared_file.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

// Two stats name the same entry when device and inode match, which also catches a second hard link
// or another spelling of the path.
bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Copies the bytes of `in` to `out`; returns 0 or an errno value.
int copyBytes(int in, int out) {
    // Reads interrupted by a signal are retried, and each chunk is written in a loop because write
    // may accept fewer bytes than asked.
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        // Zero from read is end of file, the only successful return.
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
    }
}

}  // namespace

void FileSystem::createFolderAt(const Resolution& r, const WinPath& wp) {
    // The caller has resolved the parent; the new folder takes the leaf exactly as written, and
    // errors go through throwFromErrno with Missing::Path.
    const std::string host = (std::filesystem::path(r.host) / wp.leaf()).string();
    if (::mkdir(host.c_str(), 0777) != 0) throwFromErrno(errno, "MkDir", wp.text(), Missing::Path);
}

void FileSystem::removeFolderAt(const Resolution& r, const WinPath& wp) {
    if (::rmdir(r.host.c_str()) != 0) throwFromErrno(errno, "RmDir", wp.text(), Missing::Path);
}

void FileSystem::fileCopy(std::string_view from, std::string_view to) {
    const WinPath src = fullPath(from);
    const WinPath dst = fullPath(to);
    // existingHost throws file- or path-not-found when the source does not resolve, so the steps
    // below work on an entry that existed.
    const std::string srcHost = existingHost(src, "FileCopy");
    struct stat sst;
    if (::stat(srcHost.c_str(), &sst) != 0) throwFromErrno(errno, "FileCopy", src.text());
    if (S_ISDIR(sst.st_mode)) throw VbError(vberr::kFileNotFound, "FileCopy: " + src.text() + ": a folder, not a file");
    const std::string dstHost = hostForCreate(dst).string();
    struct stat dst_st;
    if (::stat(dstHost.c_str(), &dst_st) == 0) {
        // Copying onto itself is refused before the destination is opened with O_TRUNC, which
        // would otherwise empty the source.
        if (sameEntry(sst, dst_st)) throw VbError(vberr::kPermissionDenied, "FileCopy: " + src.text() + " onto itself");
        if (S_ISDIR(dst_st.st_mode)) throw VbError(vberr::kPathFileAccess, "FileCopy: " + dst.text() + ": a folder");
        // An existing destination must be writable and is passed to unshareFile with
        // Content::Replace before it is truncated.
        detail::refuseReadOnlyFile(dstHost.c_str(), "FileCopy", dst);
        detail::unshareFile(dstHost.c_str(), detail::Content::Replace, "FileCopy", dst);
    }
    UniqueFd in(::open(srcHost.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) throwFromErrno(errno, "FileCopy", src.text());
    UniqueFd out(::open(dstHost.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, sst.st_mode & 0777));
    if (out.fd < 0) throwFromErrno(errno, "FileCopy", dst.text(), Missing::Path);
    if (int err = copyBytes(in.fd, out.fd)) throwFromErrno(err, "FileCopy", dst.text());
    // The copy keeps the source's time, mode and DOS attributes, as on Windows.
    const struct timespec times[2] = {sst.st_atim, sst.st_mtim};
    ::futimens(out.fd, times);
    ::fchmod(out.fd, sst.st_mode & 0777);
    // The stored DOS bits go along too; the result of writeDosBits is not checked, so a
    // destination without extended attributes still gets its copy.
    detail::writeDosBits(dstHost.c_str(), detail::readDosBits(srcHost.c_str()));
    // close can report a late write error, so it is checked; fd is set to -1 so the UniqueFd does
    // not hold a descriptor already closed.
    if (::close(out.fd) != 0) {
        out.fd = -1;
        throwFromErrno(errno, "FileCopy", dst.text());
    }
    out.fd = -1;
    noteCreated();
}

void FileSystem::rename(std::string_view from, std::string_view to) {
    const WinPath src = fullPath(from);
    const WinPath dst = fullPath(to);
    const std::string srcHost = existingHost(src, "Name");
    // Renaming across drives is refused with its own error before the destination is resolved.
    if (src.drive != dst.drive) throw VbError(vberr::kRenameAcrossDrives, "Name: " + src.text() + " to " + dst.text());
    Resolution target = resolve(dst);
    struct stat sst, tst;
    if (::stat(srcHost.c_str(), &sst) != 0) throwFromErrno(errno, "Name", src.text());
    // A destination that resolves to an existing entry is allowed only when it is the source
    // itself, as when renaming a.txt to A.TXT finds a.txt by case-insensitive lookup.
    if (target.found) {
        // Only a change of letter case may name an existing entry: the same one.
        if (::stat(target.host.c_str(), &tst) != 0 || !sameEntry(sst, tst)) {
            throw VbError(vberr::kFileAlreadyExists, "Name: " + dst.text() + " already exists");
        }
        // Drops the found entry's own name so the leaf as written, with its new case, is appended
        // to its folder below.
        target.host = std::filesystem::path(target.host).parent_path().string();
    } else if (dst.isRoot() || !target.parentFound) {
        // parentFound is forced false so the error is path not found: the folder that would hold
        // the new name does not exist.
        throwMissing(Resolution{target.host, false, false, target.driveReady}, "Name", dst);
    }
    const std::string dstHost = (std::filesystem::path(target.host) / dst.leaf()).string();
    // RENAME_NOREPLACE makes the kernel refuse a destination that appeared after resolve; only the
    // same-entry case change passes flags 0 and may replace.
    if (::renameat2(AT_FDCWD, srcHost.c_str(), AT_FDCWD, dstHost.c_str(), target.found ? 0 : RENAME_NOREPLACE) != 0) {
        throwFromErrno(errno, "Name", src.text() + " to " + dst.text(), Missing::Path);
    }
    noteCreated();
}

bool FileSystem::hardLink(std::string_view from, std::string_view to) {
    const WinPath src = fullPath(from);
    const WinPath dst = fullPath(to);
    const std::string srcHost = existingHost(src, "Link");
    struct stat sst;
    if (::stat(srcHost.c_str(), &sst) != 0) throwFromErrno(errno, "Link", src.text());
    if (S_ISDIR(sst.st_mode)) throw VbError(vberr::kFileNotFound, "Link: " + src.text() + ": a folder, not a file");
    // Returning false, not an error, reports that no link was made.
    if (src.drive != dst.drive) return false;  // as on Windows, where each drive is a volume of its own
    const Resolution target = resolve(dst);
    if (target.found) throw VbError(vberr::kFileAlreadyExists, "Link: " + dst.text() + " already exists");
    if (dst.isRoot() || !target.parentFound) {
        throwMissing(Resolution{target.host, false, false, target.driveReady}, "Link", dst);
    }
    const std::string dstHost = (std::filesystem::path(target.host) / dst.leaf()).string();
    // AT_SYMLINK_FOLLOW links the file a symbolic link points to, not the link itself.
    if (::linkat(AT_FDCWD, srcHost.c_str(), AT_FDCWD, dstHost.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int err = errno;
        // These errors mean this file system cannot link the two names, so they give false; any
        // other error throws.
        if (err == EXDEV || err == EPERM || err == EMLINK || err == EOPNOTSUPP) return false;
        throwFromErrno(err, "Link", src.text() + " to " + dst.text(), Missing::Path);
    }
    noteCreated();
    return true;
}

void FileSystem::kill(std::string_view pattern) {
    const WinPath wp = fullPath(pattern);
    if (wp.isRoot()) throw VbError(vberr::kFileNotFound, "Kill: " + wp.text() + ": not a file");
    // The folder part must exist, else path not found; only then does an empty match mean file not
    // found.
    if (!findHost(wp.parent())) {
        Resolution folder = resolve(wp.parent());
        folder.parentFound = false;  // the folder itself is missing: path not found
        throwMissing(folder, "Kill", wp);
    }
    const auto entries = dir(wp.text(), attr::kNormal);
    if (entries.empty()) throw VbError(vberr::kFileNotFound, "Kill: " + wp.text() + ": no such file");
    const std::string folderHost = findHost(wp.parent())->string();
    for (const auto& e : entries) {
        // A read-only match stops the loop with an error, and matches already deleted before it
        // stay deleted.
        if (e.attributes & attr::kReadOnly) {
            throw VbError(vberr::kPathFileAccess, "Kill: " + wp.parent().child(e.name).text() + ": read-only");
        }
        // Avoids a doubled slash when the folder is a root such as "/".
        const std::string host = folderHost + (folderHost.back() == '/' ? "" : "/") + e.name;
        if (::unlink(host.c_str()) != 0) throwFromErrno(errno, "Kill", wp.parent().child(e.name).text());
    }
}

int FileSystem::getAttr(std::string_view path) const {
    const WinPath wp = fullPath(path);
    const std::string host = existingHost(wp, "GetAttr");
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) throwFromErrno(errno, "GetAttr", wp.text());
    // A drive root has no name to test for a leading dot, so it is given an empty one.
    const std::string name = wp.isRoot() ? std::string() : std::filesystem::path(host).filename().string();
    return detail::attributesOf(host.c_str(), name, st);
}

void FileSystem::setAttr(std::string_view path, int attributes) {
    const WinPath wp = fullPath(path);
    const std::string host = existingHost(wp, "SetAttr");
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) throwFromErrno(errno, "SetAttr", wp.text());
    // Setting read-only clears all three write bits; clearing it restores only the owner's write
    // bit, so group and other write stay off.
    const mode_t mode = (attributes & attr::kReadOnly) ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH))
                                                       : (st.st_mode | S_IWUSR);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type bits
    // carried in st_mode.
    if (::chmod(host.c_str(), mode & 07777) != 0) throwFromErrno(errno, "SetAttr", wp.text());
    // The mode is changed before the DOS bits are written; when writing them fails, the mode
    // change stays.
    if (int err = detail::writeDosBits(host.c_str(), attributes)) throwFromErrno(err, "SetAttr", wp.text());
}

std::int64_t FileSystem::fileLen(std::string_view path) const {
    const WinPath wp = fullPath(path);
    const std::string host = existingHost(wp, "FileLen");
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) throwFromErrno(errno, "FileLen", wp.text());
    return static_cast<std::int64_t>(st.st_size);
}

}  // namespace platform
