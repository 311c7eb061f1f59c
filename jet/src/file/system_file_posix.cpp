/*
 * Implements SystemFile on POSIX file descriptors. open, create and mkstemp produce the
 * descriptor. pread, pwrite and pwritev read and write at offsets, and are retried when a signal
 * interrupts them. ftruncate, fsync, mmap and msync back truncate, flush and Mapping. Failures
 * take their text from errno, so each call clears errno first. The public writeAt, truncate and
 * flush ask the fault hook before calling the host functions here. map grows the file through that
 * public truncate.
 */
#include "file/system_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace jet {

namespace {
// Every caller clears errno before its call, so a failure that leaves errno at 0 reads as "unknown
// error" rather than an earlier reason.
std::string systemReason() { return errno != 0 ? std::strerror(errno) : "unknown error"; }
}  // namespace

SystemFile::~SystemFile() {
    if (fd_ >= 0) ::close(fd_);
}

SystemFile::SystemFile(SystemFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

SystemFile& SystemFile::operator=(SystemFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

SystemFile SystemFile::open(const std::string& path, Mode mode, std::string& reason) {
    errno = 0;
    // O_CLOEXEC keeps the descriptor out of programs this process executes. A failed open returns
    // a SystemFile holding -1, which isOpen reports as closed.
    const int fd = ::open(path.c_str(), (mode == Mode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) reason = systemReason();
    return SystemFile(fd);
}

SystemFile SystemFile::create(const std::string& path, std::string& reason) {
    errno = 0;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) reason = systemReason();
    return SystemFile(fd);
}

SystemFile SystemFile::createUnique(std::string& name, std::string& reason) {
    errno = 0;
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        reason = systemReason();
        return SystemFile();
    }
    // mkstemp creates the file with mode 0600; fchmod widens it to 0644, as the header promises. A
    // failure removes the new file again.
    if (::fchmod(fd, 0644) != 0) {
        reason = systemReason();
        ::close(fd);
        ::unlink(name.c_str());
        return SystemFile();
    }
    return SystemFile(fd);
}

bool SystemFile::isOpen() const { return fd_ >= 0; }

int64_t SystemFile::readAt(uint64_t offset, std::span<uint8_t> out, std::string& reason) {
    for (;;) {
        errno = 0;
        const ssize_t got = ::pread(fd_, out.data(), out.size(), static_cast<off_t>(offset));
        // A read interrupted by a signal is retried; a short read is returned as it is.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) reason = systemReason();
        return got;
    }
}

int64_t SystemFile::hostWriteAt(uint64_t offset, std::span<const uint8_t> bytes, std::string& reason) {
    for (;;) {
        errno = 0;
        const ssize_t put = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) reason = systemReason();
        return put;
    }
}

int64_t SystemFile::hostWriteAt(uint64_t offset, std::span<const std::span<const uint8_t>> pieces,
                                std::string& reason) {
    constexpr size_t kPiecesPerWrite = 64;
    iovec vectors[kPiecesPerWrite];
    // At most 64 pieces go in one pwritev and the rest are not written. The smaller count returned
    // tells the caller so, as a short write would.
    const size_t count = std::min(pieces.size(), kPiecesPerWrite);
    for (size_t i = 0; i < count; ++i) {
        vectors[i].iov_base = const_cast<uint8_t*>(pieces[i].data());
        vectors[i].iov_len = pieces[i].size();
    }
    for (;;) {
        errno = 0;
        const ssize_t put = ::pwritev(fd_, vectors, static_cast<int>(count), static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) reason = systemReason();
        return put;
    }
}

bool SystemFile::hostTruncate(uint64_t size, std::string& reason) {
    errno = 0;
    if (::ftruncate(fd_, static_cast<off_t>(size)) == 0) return true;
    reason = systemReason();
    return false;
}

SystemFile::Mapping SystemFile::map(size_t size, std::string& reason) {
    Mapping mapping;
    struct stat st {};
    errno = 0;
    // truncate goes through the fault hook. When it fails there, errno is still 0 and the hook's
    // reason is kept; otherwise the reason comes from errno.
    if (::fstat(fd_, &st) != 0 || (static_cast<uint64_t>(st.st_size) < size && !truncate(size, reason))) {
        if (errno != 0) reason = systemReason();
        return mapping;
    }
    // MAP_SHARED makes each store the file's content at once, seen by other processes that map or
    // read it.
    void* address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (address == MAP_FAILED) {
        reason = systemReason();
        return mapping;
    }
    mapping.address_ = static_cast<uint8_t*>(address);
    mapping.size_ = size;
    return mapping;
}

void SystemFile::Mapping::release() {
    if (address_ != nullptr) ::munmap(address_, size_);
    address_ = nullptr;
    size_ = 0;
}

bool SystemFile::Mapping::flush(std::string& reason) {
    errno = 0;
    if (address_ == nullptr || ::msync(address_, size_, MS_SYNC) == 0) return true;
    reason = systemReason();
    return false;
}

bool SystemFile::hostFlush(std::string& reason) {
    errno = 0;
    if (::fsync(fd_) == 0) return true;
    reason = systemReason();
    return false;
}

bool SystemFile::close(std::string& reason) {
    // The descriptor is forgotten before closing, so the destructor does not repeat a failed
    // close.
    const int fd = fd_;
    fd_ = -1;
    errno = 0;
    if (fd < 0 || ::close(fd) == 0) return true;
    reason = systemReason();
    return false;
}

bool SystemFile::rename(const std::string& from, const std::string& to, std::string& reason) {
    errno = 0;
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = systemReason();
    return false;
}

void SystemFile::remove(const std::string& path) { ::unlink(path.c_str()); }

bool SystemFile::flushFolderOf(const std::string& path, std::string& reason) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    errno = 0;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = systemReason();
        return false;
    }
    const bool flushed = ::fsync(fd) == 0;
    if (!flushed) reason = systemReason();
    ::close(fd);
    return flushed;
}

bool SystemFile::giveOwnContent(const std::string& path, std::string& reason) {
    struct stat st {};
    // A missing path, a symbolic link, a file that is not regular, or one with a single name needs
    // nothing: the function returns true and does nothing.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1) return true;
    const std::filesystem::path host(path);
    std::string temporary =
        (host.parent_path() / ("." + host.filename().string() + ".own-XXXXXX")).string();
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        reason = systemReason();
        return false;
    }
    const int out = ::mkstemp(temporary.data());
    if (out < 0) {
        reason = systemReason();
        ::close(in);
        return false;
    }
    int err = 0;
    std::vector<char> buffer(1 << 20);
    while (err == 0) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && err == 0;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            // A write that returns 0 is taken as EIO, so the loop cannot spin.
            if (w <= 0) err = w < 0 ? errno : EIO;
            else done += w;
        }
    }
    // The copy gets the original's permission bits in place of mkstemp's. It is flushed before the
    // rename, so the name never points at bytes not yet on the disk.
    if (err == 0 && (::fchmod(out, st.st_mode & 07777) != 0 || ::fsync(out) != 0)) err = errno;
    ::close(in);
    if (::close(out) != 0 && err == 0) err = errno;
    // rename replaces path's directory entry with the copy. The file's other names still point at
    // the old file and its content.
    if (err == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temporary.c_str());
        reason = std::strerror(err);
        return false;
    }
    return true;
}

}  // namespace jet
