/*
 * Gives a file name with hard-linked siblings a content of its own before a write, so the write
 * does not reach the other names. For Keep, the bytes, times, mode and DOS bits are copied into a
 * new hidden file beside the name, flushed, and renamed over the name. For Replace, the name is
 * only unlinked. Failures throw through throwFromErrno.
 */
#include "shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "dos_attributes.h"
#include "platform/vb_error.h"
#include "unique_fd.h"

namespace platform::detail {
namespace {

std::string hiddenNameBeside(const std::string& host) {
    // The process id and a per-process counter keep hidden names apart across processes and across
    // calls.
    static std::atomic<unsigned> counter{0};
    const auto slash = host.rfind('/');
    // The copy lies in the same folder as `host`, so the rename that follows stays on one file
    // system.
    const std::string folder = slash == std::string::npos ? std::string(".") : host.substr(0, slash);
    return folder + "/.~qvown-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// Writes the content, times, mode and DOS bits of `in` into the new file
// `temp`; returns 0 or an errno value.
int copyInto(int in, const struct stat& st, const std::string& temp, const char* source) {
    // O_EXCL fails rather than open a file that already has this name.
    UniqueFd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777));
    if (out.fd < 0) return errno;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t m = ::write(out.fd, buf + done, static_cast<std::size_t>(n - done));
            if (m < 0) return errno;
            done += m;
        }
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.fd, times);
    ::fchmod(out.fd, st.st_mode & 0777);
    // DOS bits are written only when the source has some.
    if (const int dos = readDosBits(source)) writeDosBits(temp.c_str(), dos);
    // fsync before the rename, so the copy's content is on disk before it takes the name.
    if (::fsync(out.fd) != 0) return errno;
    const int fd = out.fd;
    out.fd = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

}  // namespace

void unshareFile(const std::string& host, Content content, std::string_view routine, const WinPath& path) {
    const char* hostPath = host.c_str();
    struct stat st;
    // Under lstat a symbolic link is not S_ISREG and is left alone; an st_nlink of 1 means this
    // name is the file's only one.
    if (::lstat(hostPath, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1) return;
    if (content == Content::Replace) {
        // Unlinking drops only this name; the caller's open then creates a fresh file with a
        // single name.
        if (::unlink(hostPath) != 0) throwFromErrno(errno, routine, path.text());
        return;
    }
    UniqueFd in(::open(hostPath, O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) throwFromErrno(errno, routine, path.text());
    const std::string temp = hiddenNameBeside(hostPath);
    int err = copyInto(in.fd, st, temp, hostPath);
    // rename moves the name onto the copy in one step, while the other names keep the old inode
    // and its content.
    if (err == 0 && ::rename(temp.c_str(), hostPath) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        throwFromErrno(err, routine, path.text());
    }
}

}  // namespace platform::detail
