#include "accruon/line_reader.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "accruon/yield_file_error.h"

namespace accruon {

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

#ifdef _WIN32
// The C run time's files: a UTF-16 path, binary, not inherited.
int openForReading(const std::filesystem::path& file) {
    const int fd = ::_wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) throw YieldFileError(0, std::string("cannot open the file: ") + std::strerror(errno));
    return fd;
}

int closeFile(int fd) { return ::_close(fd); }

long long readOnce(int fd, char* into, std::size_t size) {
    return ::_read(fd, into, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
#else
int openForReading(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw YieldFileError(0, std::string("cannot open the file: ") + std::strerror(errno));
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

int closeFile(int fd) { return ::close(fd); }

long long readOnce(int fd, char* into, std::size_t size) { return ::read(fd, into, size); }
#endif

// read() that retries after signals; throws with the line being read.
std::size_t readSome(int fd, char* into, std::size_t size, std::size_t line) {
    for (;;) {
        const long long got = readOnce(fd, into, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw YieldFileError(line, std::string("cannot read the file: ") + std::strerror(errno));
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { closeFile(fd_); }
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

// Lines = CRs + LFs - CR LF pairs, plus one when the file ends without a
// line end. The byte loop below is simple enough for the compiler to
// vectorise.
std::size_t countLines(const std::filesystem::path& file) {
    FileDescriptor fd(openForReading(file));
    std::vector<char> block(kBlockSize);
    std::size_t ends = 0;
    char previous = '\0';
    bool empty = true;
    for (;;) {
        const std::size_t got = readSome(fd.get(), block.data(), block.size(), ends + 1);
        if (got == 0) break;
        empty = false;
        const unsigned char* b = reinterpret_cast<const unsigned char*>(block.data());
        std::size_t crs = 0, lfs = 0, pairs = (previous == '\r' && b[0] == '\n') ? 1 : 0;
        for (std::size_t i = 0; i < got; ++i) {
            crs += b[i] == '\r';
            lfs += b[i] == '\n';
        }
        for (std::size_t i = 0; i + 1 < got; ++i) pairs += (b[i] == '\r') & (b[i + 1] == '\n');
        ends += crs + lfs - pairs;
        previous = block[got - 1];
    }
    if (empty) return 0;
    return ends + ((previous == '\r' || previous == '\n') ? 0 : 1);
}

LineReader::LineReader(const std::filesystem::path& file) : fd_(openForReading(file)), buffer_(kBlockSize) {}

LineReader::~LineReader() { closeFile(fd_); }

bool LineReader::fill() {
    if (atEnd_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
    const std::size_t got = readSome(fd_, buffer_.data() + end_, buffer_.size() - end_, linesRead_ + 1);
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    end_ += got;
    return true;
}

void LineReader::skipLineFeedAfterCarriageReturn() {
    lastEndedWithCr_ = false;
    if (begin_ == end_ && !fill()) return;
    if (buffer_[begin_] == '\n') ++begin_;
}

bool LineReader::next(std::string_view& line) {
    if (lastEndedWithCr_) skipLineFeedAfterCarriageReturn();
    std::size_t scanned = begin_;
    for (;;) {
        const char* data = buffer_.data();
        for (std::size_t i = scanned; i < end_; ++i) {
            const char c = data[i];
            if (c != '\r' && c != '\n') continue;
            line = std::string_view(data + begin_, i - begin_);
            begin_ = i + 1;
            if (c == '\r') {
                if (begin_ < end_) {
                    if (data[begin_] == '\n') ++begin_;
                } else {
                    lastEndedWithCr_ = true;  // its LF, if any, is in the next block
                }
            }
            ++linesRead_;
            return true;
        }
        scanned = end_ - begin_;  // where the search goes on after fill() moves the rest to the front
        if (!fill()) break;
    }
    if (begin_ == end_) return false;
    line = std::string_view(buffer_.data() + begin_, end_ - begin_);  // the last line has no line end
    begin_ = end_;
    ++linesRead_;
    return true;
}

}  // namespace accruon
