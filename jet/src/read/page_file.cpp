#include "read/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace jet {

Page::Page(uint32_t number, std::shared_ptr<const std::vector<uint8_t>> data)
    : number_(number),
      data_(std::move(data)),
      view_(std::span<const uint8_t>(*data_), ViewLabel::page(number)) {}

namespace {
std::string systemReason() {
    return errno != 0 ? std::strerror(errno) : "unknown error";
}

// A file with a second name (a hard link) gets a content of its own before
// it is written: a copy under a hidden name beside it, flushed, renamed
// into its place. The other name keeps the old content. The errno of a
// step that failed (the file is then as it was), or 0.
int giveOwnContent(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1) return 0;
    const std::filesystem::path host(path);
    std::string temporary =
        (host.parent_path() / ("." + host.filename().string() + ".own-XXXXXX")).string();
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    const int out = ::mkstemp(temporary.data());
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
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
            if (w <= 0) err = w < 0 ? errno : EIO;
            else done += w;
        }
    }
    if (err == 0 && (::fchmod(out, st.st_mode & 07777) != 0 || ::fsync(out) != 0)) err = errno;
    ::close(in);
    if (::close(out) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(temporary.c_str());
    return err;
}
}  // namespace

Expected<std::unique_ptr<PageFile>> PageFile::open(const std::string& path, OpenMode mode) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        return Error(ErrorKind::Io, path, "", "cannot open: no such file");
    }
    if (std::filesystem::is_directory(status)) {
        return Error(ErrorKind::Io, path, "", "cannot open: it is a folder");
    }
    if (mode == OpenMode::ReadWrite) {
        if (const int err = giveOwnContent(path); err != 0) {
            return Error(ErrorKind::Io, path, "",
                         std::string("cannot give the file a content of its own (it has a second "
                                     "name): ") + std::strerror(err));
        }
    }
    std::unique_ptr<PageFile> file(new PageFile(path, mode));
    errno = 0;
    file->fd_ = ::open(path.c_str(), (mode == OpenMode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (file->fd_ < 0) {
        return Error(ErrorKind::Io, path, "",
                     std::string("cannot open") + (mode == OpenMode::ReadWrite ? " for writing: " : ": ") +
                         systemReason());
    }
    file->size_ = std::filesystem::file_size(path, ec);
    if (ec) {
        return Error(ErrorKind::Io, path, "", "cannot read its size: " + ec.message());
    }
    return file;
}

Expected<std::unique_ptr<PageFile>> PageFile::create(const std::string& path) {
    std::unique_ptr<PageFile> file(new PageFile(path, OpenMode::ReadWrite));
    errno = 0;
    file->fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file->fd_ < 0) {
        return Error(ErrorKind::Io, path, "", "cannot create: " + systemReason());
    }
    return file;
}

std::unique_ptr<PageFile> PageFile::fromMemory(std::vector<uint8_t> bytes, std::string name,
                                               OpenMode mode) {
    std::unique_ptr<PageFile> file(new PageFile(std::move(name), mode));
    file->inMemory_ = true;
    file->size_ = bytes.size();
    file->memory_ = std::move(bytes);
    return file;
}

PageFile::~PageFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void PageFile::setPageSize(uint32_t pageSize) {
    pageSize_ = pageSize;
    cache_.clear();
}

uint32_t PageFile::pageCount() const {
    if (pageSize_ == 0) {
        return 0;
    }
    uint64_t count = size_ / pageSize_;
    return count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
}

std::vector<uint8_t> PageFile::readPrefix(size_t length) {
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(length, size_)));
    readAt(0, bytes);
    return bytes;
}

Page PageFile::page(uint32_t number) {
    if (number >= pageCount()) {
        throw FormatError("page " + std::to_string(number) + " lies past the end of the file (" +
                          std::to_string(pageCount()) + " pages)");
    }
    if (auto cached = cache_.find(number)) {
        return Page(number, std::move(cached));
    }
    uint32_t count = inMemory_ ? 1 : std::min(kReadAheadPages, pageCount() - number);
    std::vector<uint8_t> run(size_t{count} * pageSize_);
    readAt(uint64_t{number} * pageSize_, run);
    std::shared_ptr<const std::vector<uint8_t>> wanted;
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0 && cache_.contains(number + i)) {
            continue;
        }
        auto from = run.begin() + static_cast<std::ptrdiff_t>(size_t{i} * pageSize_);
        auto data = std::make_shared<const std::vector<uint8_t>>(from, from + pageSize_);
        if (i == 0) {
            wanted = data;
        }
        cache_.put(number + i, std::move(data));
    }
    cache_.put(number, wanted);  // the most recently used
    return Page(number, std::move(wanted));
}

void PageFile::writePage(uint32_t number, std::span<const uint8_t> bytes) {
    if (!writable()) {
        throw IoError("the file is open read-only");
    }
    if (bytes.size() != pageSize_) {
        throw IoError("page " + std::to_string(number) + " written with " +
                      std::to_string(bytes.size()) + " bytes instead of " +
                      std::to_string(pageSize_));
    }
    if (number > pageCount()) {
        throw IoError("page " + std::to_string(number) +
                      " written past the end of the file (" + std::to_string(pageCount()) +
                      " pages)");
    }
    // What was written is what a later read returns; after a failed write
    // the page is read from the file again.
    cache_.erase(number);
    writeAt(uint64_t{number} * pageSize_, bytes);
    cache_.put(number, std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()));
}

void PageFile::writePages(uint32_t first, std::span<const std::span<const uint8_t>> pages) {
    if (!writable()) {
        throw IoError("the file is open read-only");
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].size() != pageSize_) {
            throw IoError("page " + std::to_string(first + i) + " written with " +
                          std::to_string(pages[i].size()) + " bytes instead of " +
                          std::to_string(pageSize_));
        }
    }
    if (first > pageCount()) {
        throw IoError("page " + std::to_string(first) +
                      " written past the end of the file (" + std::to_string(pageCount()) +
                      " pages)");
    }
    for (uint32_t i = 0; i < pages.size(); ++i) {
        cache_.erase(first + i);
    }
    writeAt(uint64_t{first} * pageSize_, pages);
}

uint32_t PageFile::appendPage(std::span<const uint8_t> bytes) {
    uint32_t number = pageCount();
    writePage(number, bytes);
    return number;
}

void PageFile::flush() {
    // Every write has reached the system when writePage returned.
}

void PageFile::truncatePages(uint32_t count) {
    if (!writable()) {
        throw IoError("the file is open read-only");
    }
    uint64_t size = uint64_t{count} * pageSize_;
    if (size >= size_) {
        return;
    }
    if (inMemory_) {
        memory_.resize(static_cast<size_t>(size));
    } else {
        errno = 0;
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
            throw IoError("cannot shorten the file: " + systemReason());
        }
    }
    size_ = size;
    cache_.eraseFrom(count);
}

void PageFile::readAt(uint64_t offset, std::span<uint8_t> out) {
    if (offset > size_ || out.size() > size_ - offset) {
        throw FormatError("offset " + std::to_string(offset) + " + " +
                          std::to_string(out.size()) + " lies past the end of the file (" +
                          std::to_string(size_) + " bytes)");
    }
    if (inMemory_) {
        std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(),
                    out.begin());
        return;
    }
    for (size_t done = 0; done < out.size();) {
        errno = 0;
        ssize_t got = ::pread(fd_, out.data() + done, out.size() - done,
                              static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            throw IoError("cannot read " + std::to_string(out.size()) + " bytes at offset " +
                          std::to_string(offset) + ": " +
                          (got == 0 ? std::string("the file ends early") : systemReason()));
        }
        done += static_cast<size_t>(got);
    }
}

void PageFile::writeAt(uint64_t offset, std::span<const uint8_t> bytes) {
    if (inMemory_) {
        if (offset + bytes.size() > memory_.size()) {
            memory_.resize(static_cast<size_t>(offset + bytes.size()));
        }
        std::copy(bytes.begin(), bytes.end(),
                  memory_.begin() + static_cast<std::ptrdiff_t>(offset));
    } else {
        for (size_t done = 0; done < bytes.size();) {
            errno = 0;
            ssize_t put = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                // What part of the page reached the file counts as written.
                size_ = std::max<uint64_t>(size_, offset + done);
                throw IoError("cannot write page at offset " +
                              std::to_string(offset) + ": " + systemReason());
            }
            done += static_cast<size_t>(put);
        }
    }
    size_ = std::max<uint64_t>(size_, offset + bytes.size());
}

void PageFile::writeAt(uint64_t offset, std::span<const std::span<const uint8_t>> pieces) {
    if (inMemory_) {
        for (std::span<const uint8_t> piece : pieces) {
            writeAt(offset, piece);
            offset += piece.size();
        }
        return;
    }
    constexpr size_t kPiecesPerWrite = 64;
    iovec vectors[kPiecesPerWrite];
    size_t piece = 0;
    size_t within = 0;  // bytes of pieces[piece] already written
    uint64_t at = offset;
    while (piece < pieces.size()) {
        int count = 0;
        for (size_t p = piece; p < pieces.size() && count < static_cast<int>(kPiecesPerWrite);
             ++p, ++count) {
            size_t skip = p == piece ? within : 0;
            vectors[count].iov_base = const_cast<uint8_t*>(pieces[p].data() + skip);
            vectors[count].iov_len = pieces[p].size() - skip;
        }
        errno = 0;
        ssize_t put = ::pwritev(fd_, vectors, count, static_cast<off_t>(at));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            size_ = std::max<uint64_t>(size_, at);
            throw IoError("cannot write page at offset " + std::to_string(at) + ": " +
                          systemReason());
        }
        at += static_cast<uint64_t>(put);
        for (auto left = static_cast<size_t>(put); left > 0;) {
            size_t rest = pieces[piece].size() - within;
            if (left < rest) {
                within += left;
                break;
            }
            left -= rest;
            ++piece;
            within = 0;
        }
    }
    size_ = std::max<uint64_t>(size_, at);
}

}  // namespace jet
