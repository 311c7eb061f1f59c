#include "shiftwell/relocation/verified_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/attributes.h"
#include "platform/vb_error.h"
#include "platform/unique_fd.h"

namespace shiftwell {
namespace {

constexpr std::size_t kMaxPendingFiles = 4096;
constexpr std::uint64_t kMaxPendingBytes = 512ull << 20;
constexpr std::size_t kChunk = 1 << 20;

// Closes a descriptor on every way out.
[[noreturn]] void fail(int err, const std::string& what) {
    platform::throwFromErrno(err, "VerifiedCopier", what);
}

// The target is the source's own directory entry, reached under another
// Windows name (a second spelling, a drive mapped onto the same folder, a
// linked folder): a "copy" there writes nothing new, and the source's later
// removal would take the only copy with it. A second name of the file in
// another entry (a hard link) is a copy of its own and is not this.
bool sameEntry(const std::string& sourceHost, const std::string& targetHost) {
    struct stat s, t, sd, td;
    if (::lstat(sourceHost.c_str(), &s) != 0 || ::lstat(targetHost.c_str(), &t) != 0) return false;
    if (s.st_dev != t.st_dev || s.st_ino != t.st_ino) return false;
    const std::filesystem::path sp(sourceHost), tp(targetHost);
    if (::stat(sp.parent_path().c_str(), &sd) != 0 || ::stat(tp.parent_path().c_str(), &td) != 0) {
        return false;
    }
    return sd.st_dev == td.st_dev && sd.st_ino == td.st_ino && sp.filename() == tp.filename();
}

}  // namespace

VerifiedCopier::VerifiedCopier(platform::FileSystem& fs, CopyLedger& ledger)
    : fs_(fs), ledger_(ledger), hosts_(fs), pid_(std::to_string(::getpid())), bufferA_(kChunk), bufferB_(kChunk) {}

VerifiedCopier::~VerifiedCopier() {
    try {
        commit();
    } catch (...) {
        // A destructor cannot report; uncommitted copies stay hidden temporaries.
    }
}

std::string VerifiedCopier::tempName(const std::string& folderHost) {
    return folderHost + "/.~qvcopy-" + pid_ + "-" +
           std::to_string(++counter_) + ".part";
}

void VerifiedCopier::copy(std::string_view from, std::string_view to) { place(from, to, Placement::Copy); }

void VerifiedCopier::relocate(std::string_view from, std::string_view to) {
    place(from, to, Placement::ShareWhenOneFileSystem);
}

void VerifiedCopier::place(std::string_view from, std::string_view to, Placement placement) {
    const std::string source = fs_.fullPathText(from);
    const std::string target = fs_.fullPathText(to);
    const auto sourceHost = hosts_.source(source);
    if (!sourceHost) {
        throw platform::VbError(platform::vberr::kFileNotFound, "FileCopy: " + source + ": no such file");
    }
    const CopyHosts::Target found = hosts_.target(target);  // 76 without its folder
    const std::string& targetHost = found.host;
    struct stat tst;
    const bool replaces = !found.listedAbsent && ::stat(targetHost.c_str(), &tst) == 0;
    if (replaces && (S_ISDIR(tst.st_mode) || (fs_.getAttr(target) & platform::attr::kReadOnly) != 0)) {
        throw platform::VbError(platform::vberr::kPathFileAccess,
                                "FileCopy: " + target + ": a folder or a read-only file");
    }
    if (replaces && sameEntry(*sourceHost, targetHost)) {
        throw platform::VbError(platform::vberr::kPathFileAccess,
                                "FileCopy: " + target + ": the target is the source itself");
    }
    Pending pending{tempName(std::filesystem::path(targetHost).parent_path().string()), targetHost, source, 0,
                    replaces};
    if (placement == Placement::ShareWhenOneFileSystem && shareInto(*sourceHost, pending)) {
        pending_.push_back(std::move(pending));
    } else {
        writeCopy(*sourceHost, target, std::move(pending));
    }
    if (pending_.size() >= kMaxPendingFiles || pendingBytes_ >= kMaxPendingBytes) {
        commit();
    }
}

// The file itself under a second name: nothing to write or to compare, and
// the old name's removal later leaves the content where it is. Never for a
// copy the caller keeps beside its source (see relocate()). The link fails
// across file systems (and for anything unusual about the source, which the
// copy then reports), and the file is copied byte by byte.
bool VerifiedCopier::shareInto(const std::string& sourceHost, Pending& pending) {
    const std::string folderHost = std::filesystem::path(pending.target).parent_path().string();
    if (folderHost != deviceFolder_) {
        struct stat fst;
        if (::stat(folderHost.c_str(), &fst) != 0) return false;
        deviceFolder_ = folderHost;
        folderDevice_ = fst.st_dev;
    }
    if (fault_) {
        if (const int err = fault_(pending.source)) fail(err, pending.source);
    }
    if (::linkat(AT_FDCWD, sourceHost.c_str(), AT_FDCWD, pending.temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return false;
    }
    pending.device = folderDevice_;
    return true;
}

void VerifiedCopier::writeCopy(const std::string& sourceHost, const std::string& target, Pending pending) {
    const std::string& source = pending.source;
    platform::UniqueFd in(::open(sourceHost.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) fail(errno, source);
    struct stat sst;
    if (::fstat(in.fd, &sst) != 0) fail(errno, source);
    if (S_ISDIR(sst.st_mode)) {
        throw platform::VbError(platform::vberr::kFileNotFound, "FileCopy: " + source + ": a folder");
    }
    platform::UniqueFd out(::open(pending.temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.fd < 0) platform::throwFromErrno(errno, "FileCopy", target, platform::Missing::Path);
    try {
        const auto size = static_cast<std::uint64_t>(sst.st_size);
        copyBytes(in.fd, out.fd, size, source, target);
        compare(in.fd, out.fd, size, target);
        const struct timespec times[2] = {sst.st_atim, sst.st_mtim};
        ::futimens(out.fd, times);
        ::fchmod(out.fd, sst.st_mode & 0777);
        struct stat ost;
        if (::fstat(out.fd, &ost) != 0) fail(errno, target);
        pending.device = ost.st_dev;
    } catch (...) {
        ::unlink(pending.temp.c_str());
        throw;
    }
    pendingBytes_ += static_cast<std::uint64_t>(sst.st_size);
    pending_.push_back(std::move(pending));
}

void VerifiedCopier::copyNow(std::string_view from, std::string_view to) {
    copy(from, to);
    if (commit() != 0) {
        throw platform::VbError(platform::vberr::kPathFileAccess,
                                "FileCopy: " + fs_.fullPathText(to) + ": cannot take its name");
    }
}

void VerifiedCopier::copyBytes(int in, int out, std::uint64_t size, std::string_view source,
                               const std::string& what) {
    if (fault_) {
        if (const int err = fault_(source)) fail(err, what);
    }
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
            n = ::pread(in, bufferA_.data(), kChunk, static_cast<off_t>(done));
            if (n > 0) {
                for (ssize_t w = 0; w < n;) {
                    const ssize_t m = ::pwrite(out, bufferA_.data() + w, static_cast<std::size_t>(n - w),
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

void VerifiedCopier::compare(int in, int out, std::uint64_t size, const std::string& what) {
    struct stat ist, ost;
    if (::fstat(in, &ist) != 0 || ::fstat(out, &ost) != 0) fail(errno, what);
    if (static_cast<std::uint64_t>(ist.st_size) != size || static_cast<std::uint64_t>(ost.st_size) != size) {
        throw platform::VbError(platform::vberr::kDeviceIo, "FileCopy: " + what + ": the copy's size differs");
    }
    for (std::uint64_t at = 0; at < size;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - at));
        const ssize_t a = ::pread(in, bufferA_.data(), want, static_cast<off_t>(at));
        const ssize_t b = ::pread(out, bufferB_.data(), want, static_cast<off_t>(at));
        if (a < 0 || b < 0) fail(errno, what);
        if (a != b || a == 0 || std::memcmp(bufferA_.data(), bufferB_.data(), static_cast<std::size_t>(a)) != 0) {
            throw platform::VbError(platform::vberr::kDeviceIo, "FileCopy: " + what + ": the copy's content differs");
        }
        at += static_cast<std::uint64_t>(a);
    }
}

// Why one syncfs before the renames keeps a crash from leaving a half-written
// file under a real name: every pending copy was written and closed before
// this call, and syncfs returns only when all dirty data of that file system
// is on the device (with the device's cache flushed), so when the first
// rename starts, every pending copy's bytes are durable. A rename is then
// atomic: after a crash the name holds the old file, or the whole new one.
// Copies on another file system get a syncfs of their own (one per device
// seen). (Starting each copy's writeback at once with sync_file_range was
// tried and made the tree copy slower: many small writes instead of few.)
std::size_t VerifiedCopier::commit() {
    if (pending_.empty()) return 0;
    std::set<std::uint64_t> flushed, unflushed;
    for (const Pending& p : pending_) {
        if (flushed.count(p.device) != 0 || unflushed.count(p.device) != 0) continue;
        platform::UniqueFd fd(::open(p.temp.c_str(), O_RDONLY | O_CLOEXEC));
        (fd.fd >= 0 && ::syncfs(fd.fd) == 0 ? flushed : unflushed).insert(p.device);
    }
    hosts_.forget();
    deviceFolder_.clear();
    std::size_t failed = 0;
    for (const Pending& p : pending_) {
        // A copy whose file system could not be flushed never takes its name.
        if (flushed.count(p.device) != 0 && takeName(p)) {
            ledger_.recordVerified(p.source);
        } else {
            ::unlink(p.temp.c_str());
            ++failed;
        }
    }
    pending_.clear();
    pendingBytes_ = 0;
    return failed;
}

void VerifiedCopier::discard() {
    for (const Pending& p : pending_) ::unlink(p.temp.c_str());
    pending_.clear();
    pendingBytes_ = 0;
    hosts_.forget();
    deviceFolder_.clear();
}

// A rename onto another name of the same file does nothing and leaves the
// temporary name (a second run finds the first run's shared name in place):
// then the temporary name goes and the target already is the file.
bool VerifiedCopier::takeName(const Pending& p) {
    struct stat temp, target;
    if (p.replaces && ::lstat(p.temp.c_str(), &temp) == 0 && ::lstat(p.target.c_str(), &target) == 0 &&
        temp.st_dev == target.st_dev && temp.st_ino == target.st_ino) {
        return ::unlink(p.temp.c_str()) == 0;
    }
    return ::rename(p.temp.c_str(), p.target.c_str()) == 0;
}

}  // namespace shiftwell
