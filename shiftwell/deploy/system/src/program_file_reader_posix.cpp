/*
 * The POSIX reader keeps one read-only descriptor from the constructor to the destructor. length
 * seeks to the end, while readAt uses pread, which leaves the file offset alone, so the two may be
 * called in any order.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/vb_error.h"
#include "shiftwell/deploy/program_file_reader.h"

namespace shiftwell {

ProgramFileReader::ProgramFileReader(const std::filesystem::path& host, std::string name)
    : handle_(::open(host.c_str(), O_RDONLY | O_CLOEXEC)), name_(std::move(name)) {
    // Offset 0 and length 0 cover the whole file. The hint's result is ignored, since it only
    // tunes read-ahead.
    if (handle_ < 0) platform::throwFromErrno(errno, "GetEdition", name_);
    ::posix_fadvise(static_cast<int>(handle_), 0, 0, POSIX_FADV_SEQUENTIAL);
}

ProgramFileReader::~ProgramFileReader() { ::close(static_cast<int>(handle_)); }

long long ProgramFileReader::length() { return ::lseek(static_cast<int>(handle_), 0, SEEK_END); }

std::size_t ProgramFileReader::readAt(char* into, std::size_t want, std::uint64_t at) {
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(static_cast<int>(handle_), into + got, want - got, static_cast<off_t>(at + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            platform::throwFromErrno(errno, "GetEdition", name_);
        }
        // pread returns 0 at the end of the file: the count so far is returned, shorter than want.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

}  // namespace shiftwell
