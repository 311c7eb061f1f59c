// A file descriptor closed when it goes out of scope, for the routines
// that work on open files with the system's calls.
#pragma once

#include <unistd.h>

namespace platform {

struct UniqueFd {
    explicit UniqueFd(int value) : fd(value) {}
    ~UniqueFd() {
        if (fd >= 0) ::close(fd);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int fd = -1;
};

}  // namespace platform
