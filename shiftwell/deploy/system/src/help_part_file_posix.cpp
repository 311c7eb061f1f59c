/*
 * The POSIX side of HelpPartFile: the constructor opens the part file for writing, write fills it,
 * and placeAs renames it over the target. The destructor unlinks the part file unless placeAs
 * succeeded.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "shiftwell/deploy/help_part_file.h"
#include "platform/vb_error.h"

namespace shiftwell {

HelpPartFile::HelpPartFile(const std::filesystem::path& folder, std::string name)
    : host_(folder / (".~qvhelp-" + std::to_string(::getpid()) + ".part")), name_(std::move(name)) {
    // O_TRUNC empties any existing file of that name, and O_CLOEXEC keeps the descriptor out of
    // child processes.
    handle_ = ::open(host_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle_ < 0) platform::throwFromErrno(errno, "Put", name_, platform::Missing::Path);
    open_ = true;
}

HelpPartFile::~HelpPartFile() {
    closeHandle();
    // After a successful rename the part name no longer exists, so it is only unlinked when the
    // file was never placed.
    if (!placed_) ::unlink(host_.c_str());
}

void HelpPartFile::closeHandle() {
    if (open_) ::close(static_cast<int>(handle_));
    open_ = false;
}

void HelpPartFile::write(const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(static_cast<int>(handle_), bytes, count);
        if (n < 0) {
            // A write cut short by a signal is retried, and a partial write advances the pointer
            // and loops for the rest.
            if (errno == EINTR) continue;
            platform::throwFromErrno(errno, "Put", name_);
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

void HelpPartFile::placeAs(const std::filesystem::path& target) {
    // Closing first also clears open_, so the destructor does not close the descriptor again.
    closeHandle();
    if (::rename(host_.c_str(), target.c_str()) != 0) platform::throwFromErrno(errno, "Name", name_);
    placed_ = true;
}

void setHostFileTimes(const std::filesystem::path& host, std::time_t when) {
    // Sets access and modification times only, and a failure of utimensat is ignored.
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, host.c_str(), times, 0);
}

}  // namespace shiftwell
