// The host calls over Linux: POSIX calls, with the DOS attributes kept
// beside each entry (dos_attributes.h) and the read-only one in the mode.
#include "host_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos_attributes.h"
#include "platform/attributes.h"
#include "unique_fd.h"

namespace platform::detail {

// Linux tells names apart by case, and '/' separates the parts of a path.
const bool kHostFoldsCase = false;
const char kHostSeparator = '/';

// In this file a HostError holds a plain errno value, so it goes straight to the errno mapping of
// throwFromErrno.
void throwHostError(HostError error, std::string_view routine, std::string_view what, Missing missing) {
    throwFromErrno(static_cast<int>(error), routine, what, missing);
}

namespace {

// The part after the last '/', or the whole string when there is none: "/a/b" gives "b" and "/a/"
// gives an empty view. The view points into `host`, so it is valid only while that string lives.
std::string_view lastName(const std::string& host) {
    const auto slash = host.rfind('/');
    return slash == std::string::npos ? std::string_view(host) : std::string_view(host).substr(slash + 1);
}

// Reads errno as it stands, so call it straight after the failing call, before anything else can
// change errno.
HostError lastError() { return static_cast<HostError>(errno); }

// Copies the bytes of `in` to `out`; 0 or an errno value.
HostError copyBytes(int in, int out) {
    // Reads in chunks of 64 KiB on the stack.
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        // read returns 0 only at end of file, which ends the copy with success.
        if (n == 0) return 0;
        if (n < 0) {
            // A signal came before any byte was read, so the same read is repeated.
            if (errno == EINTR) continue;
            return lastError();
        }
        // write may take fewer bytes than asked; `done` moves on until all n bytes of the chunk
        // are written.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return lastError();
            }
            done += w;
        }
    }
}

// A directory entry that is a symbolic link; asks the file only where the
// file system leaves the entry type open.
bool isLinkEntry(const dirent& entry, int folderFd) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_LNK;
    struct stat st;
    // AT_SYMLINK_NOFOLLOW makes fstatat describe the entry itself rather than the file it points
    // to.
    return ::fstatat(folderFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

// stat follows links, so the attributes are the target's and a dangling link gives nothing. With
// withLink, kReparsePoint is added when lstat shows that the name itself is a link.
std::optional<int> hostAttributes(const std::string& host, bool withLink) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return std::nullopt;
    int a = attributesOf(host.c_str(), lastName(host), st);
    struct stat link;
    if (withLink && ::lstat(host.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) a |= attr::kReparsePoint;
    return a;
}

// Names keep their case on this host, so the name on disk is the last part of the path as given;
// nothing is looked up.
std::string hostNameOnDisk(const std::string& host) { return std::string(lastName(host)); }

// Appends to `out` without clearing it. If readdir fails midway, the entries read so far stay in
// `out` and the error is returned.
HostError hostList(const std::string& folder, bool foldersOnly, std::vector<HostListed>& out) {
    if (const HostError fault = hostFault("list")) return fault;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return lastError();
    std::string host = folder;
    // Ends the folder with exactly one '/', so that resize(base) cuts back to the folder for each
    // entry; "/data" gives "/data/" and base 6.
    if (host.back() != '/') host += '/';
    const std::size_t base = host.size();
    const int folderFd = ::dirfd(d);
    HostError error = 0;
    for (;;) {
        // readdir tells its end from a failure only by errno.
        errno = 0;
        const dirent* e = ::readdir(d);
        if (e == nullptr) {
            error = errno == 0 ? 0 : lastError();
            break;
        }
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        // This early skip applies only to entries whose type is known and is neither folder nor
        // link. Links and unknown types go on to fstatat, which follows links, and the S_ISDIR
        // check below decides.
        if (foldersOnly && e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
        struct stat st;
        // Looked up from the open folder: one step, not the whole path.
        if (::fstatat(folderFd, e->d_name, &st, 0) != 0) continue;  // a dangling link is no entry
        if (foldersOnly && !S_ISDIR(st.st_mode)) continue;
        host.resize(base);
        host += name;
        // The attributes come from the target, because st followed the link; kReparsePoint marks
        // an entry that is itself a link.
        const int a = attributesOf(host.c_str(), name, st) | (isLinkEntry(*e, folderFd) ? attr::kReparsePoint : 0);
        out.push_back({std::string(name), a});
    }
    ::closedir(d);
    return error;
}

HostError hostMakeFolder(const std::string& host) {
    if (const HostError fault = hostFault("make folder")) return fault;
    // The process umask narrows 0777.
    return ::mkdir(host.c_str(), 0777) == 0 ? 0 : lastError();
}

HostError hostRemoveFolder(const std::string& host) {
    if (const HostError fault = hostFault("remove folder")) return fault;
    return ::rmdir(host.c_str()) == 0 ? 0 : lastError();
}

HostError hostRemoveFile(const std::string& host) {
    if (const HostError fault = hostFault("remove file")) return fault;
    return ::unlink(host.c_str()) == 0 ? 0 : lastError();
}

HostError hostRename(const std::string& from, const std::string& to, bool sameEntry) {
    if (const HostError fault = hostFault("rename")) return fault;
    // RENAME_NOREPLACE makes the kernel fail with EEXIST rather than overwrite `to`; with
    // sameEntry the flag is left off, so an existing `to` is replaced.
    const unsigned flags = sameEntry ? 0 : RENAME_NOREPLACE;
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0 ? 0 : lastError();
}

HostError hostLink(const std::string& from, const std::string& to) {
    if (const HostError fault = hostFault("link")) return fault;
    // AT_SYMLINK_FOLLOW links the file a symbolic link `from` points to, not the link itself.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int err = errno;
    // These errors mean the file system or the placement refuses a hard link; they become kNoLink,
    // which sets them apart from other failures.
    if (err == EXDEV || err == EPERM || err == EMLINK || err == EOPNOTSUPP) return kNoLink;
    return static_cast<HostError>(err);
}

HostError hostCopyFile(const std::string& from, const std::string& to) {
    if (const HostError fault = hostFault("copy file")) return fault;
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) return lastError();
    struct stat st;
    if (::fstat(in.fd, &st) != 0) return lastError();
    // The new file starts with the source's permission bits, narrowed by umask; fchmod below sets
    // them exactly.
    UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777));
    if (out.fd < 0) return lastError();
    if (const HostError error = copyBytes(in.fd, out.fd)) return error;
    // The copy keeps the source's time, mode and DOS attributes, as on Windows.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.fd, times);
    ::fchmod(out.fd, st.st_mode & 0777);
    // The DOS attributes are kept beside the entry rather than in the mode, so they are copied on
    // their own.
    writeDosBits(to.c_str(), readDosBits(from.c_str()));
    // The descriptor is taken out of UniqueFd so its destructor does not close it again, and so
    // the result of close can be returned.
    const int fd = out.fd;
    out.fd = -1;
    return ::close(fd) == 0 ? 0 : lastError();
}

HostError hostSetAttributes(const std::string& host, int attributes) {
    if (const HostError fault = hostFault("set attributes")) return fault;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return lastError();
    // Read-only clears all three write bits; otherwise only the owner's write bit is set back. So
    // 0664 becomes 0444, and clearing the attribute turns 0444 into 0644.
    const mode_t mode = (attributes & attr::kReadOnly) ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH))
                                                       : (st.st_mode | S_IWUSR);
    // 07777 keeps the setuid, setgid and sticky bits and drops the file-type bits of st_mode.
    if (::chmod(host.c_str(), mode & 07777) != 0) return lastError();
    // The full attribute set, read-only included, is also stored as DOS bits.
    return static_cast<HostError>(writeDosBits(host.c_str(), attributes));
}

// stat follows links, so a link reports its target's size; `size` is left untouched on failure.
HostError hostFileSize(const std::string& host, std::int64_t& size) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return lastError();
    size = static_cast<std::int64_t>(st.st_size);
    return 0;
}

}  // namespace platform::detail
