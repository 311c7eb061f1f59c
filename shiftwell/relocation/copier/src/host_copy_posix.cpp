#include "host_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host_name.h"
#include "platform/vb_error.h"

namespace shiftwell::hostcopy {
namespace {

// A file descriptor closed when it goes out of scope.
struct UniqueFd {
    explicit UniqueFd(int value) : fd(value) {}
    ~UniqueFd() {
        if (fd >= 0) ::close(fd);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int fd = -1;
};

constexpr std::size_t kChunk = 1 << 20;

[[noreturn]] void fail(int err, const std::string& what) { platform::throwFromErrno(err, "VerifiedCopier", what); }

void copyBytes(int in, int out, std::uint64_t size, const std::string& what, Buffers buffers) {
    std::uint64_t done = 0;
    bool kernelCopy = true;
    while (done < size) {
        ssize_t n;
        if (kernelCopy) {
            loff_t inOff = static_cast<loff_t>(done), outOff = static_cast<loff_t>(done);
            n = ::copy_file_range(in, &inOff, out, &outOff, size - done, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            n = ::pread(in, buffers.a.data(), kChunk, static_cast<off_t>(done));
            if (n > 0) {
                for (ssize_t w = 0; w < n;) {
                    const ssize_t m = ::pwrite(out, buffers.a.data() + w, static_cast<std::size_t>(n - w),
                                               static_cast<off_t>(done) + w);
                    if (m < 0) fail(errno, what);
                    w += m;
                }
            }
        }
        if (n < 0) fail(errno, what);
        if (n == 0) break;  // the source shrank while it was copied: the check below says so
        done += static_cast<std::uint64_t>(n);
    }
}

void compare(int in, int out, std::uint64_t size, const std::string& what, Buffers buffers) {
    struct stat ist, ost;
    if (::fstat(in, &ist) != 0 || ::fstat(out, &ost) != 0) fail(errno, what);
    if (static_cast<std::uint64_t>(ist.st_size) != size || static_cast<std::uint64_t>(ost.st_size) != size) {
        throw platform::VbError(platform::vberr::kDeviceIo, "FileCopy: " + what + ": the copy's size differs");
    }
    compareContents(
        in, out, size, what, buffers,
        [](int fd, char* into, std::size_t want, std::uint64_t at) -> long long {
            return ::pread(fd, into, want, static_cast<off_t>(at));
        },
        [&what] { fail(errno, what); });
}

}  // namespace

Copied writeChecked(const std::string& sourceHost, const std::string& temp, const std::string& source,
                    const std::string& target, const CopyFault& fault, Buffers buffers) {
    buffers.a.resize(kChunk);
    buffers.b.resize(kChunk);
    UniqueFd in(::open(sourceHost.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) fail(errno, source);
    struct stat sst;
    if (::fstat(in.fd, &sst) != 0) fail(errno, source);
    if (S_ISDIR(sst.st_mode)) {
        throw platform::VbError(platform::vberr::kFileNotFound, "FileCopy: " + source + ": a folder");
    }
    // Hidden by its name, beginning with a dot.
    UniqueFd out(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.fd < 0) platform::throwFromErrno(errno, "FileCopy", target, platform::Missing::Path);
    try {
        const auto size = static_cast<std::uint64_t>(sst.st_size);
        if (fault) {
            if (const int err = fault(source)) fail(err, target);
        }
        copyBytes(in.fd, out.fd, size, target, buffers);
        compare(in.fd, out.fd, size, target, buffers);
        const struct timespec times[2] = {sst.st_atim, sst.st_mtim};
        ::futimens(out.fd, times);
        ::fchmod(out.fd, sst.st_mode & 0777);
        struct stat ost;
        if (::fstat(out.fd, &ost) != 0) fail(errno, target);
        return Copied{size, static_cast<std::uint64_t>(ost.st_dev)};
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

bool link(const std::string& sourceHost, const std::string& temp) {
    return ::linkat(AT_FDCWD, sourceHost.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Why one syncfs before the renames keeps a crash from leaving a half-written
// file under a real name: every pending copy was written and closed before
// this call, and syncfs returns only when all dirty data of that file system
// is on the device (with the device's cache flushed), so when the first
// rename starts, every pending copy's bytes are durable. A rename is then
// atomic: after a crash the name holds the old file, or the whole new one.
// (Starting each copy's writeback at once with sync_file_range was tried and
// made the tree copy slower: many small writes instead of few.)
bool flushFileSystem(const std::string& file) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    return fd.fd >= 0 && ::syncfs(fd.fd) == 0;
}

bool takeName(const std::string& temp, const std::string& target, bool /*copy*/) {
    return ::rename(temp.c_str(), target.c_str()) == 0;
}

bool removeName(const std::string& host) { return platform::removeHostName(host) == 0; }

std::string processNumber() { return std::to_string(::getpid()); }

}  // namespace shiftwell::hostcopy
