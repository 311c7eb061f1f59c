#include "platform/durable_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// Flushes a file or folder to disk; false when the system refuses.
bool syncToDisk(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

bool replaceDurably(const std::filesystem::path& from, const std::filesystem::path& to, std::string& cause) {
    if (!syncToDisk(from, O_RDONLY) || std::rename(from.c_str(), to.c_str()) != 0) {
        cause = std::strerror(errno);
        return false;
    }
    // The new directory entry; a rename that has happened is not undone
    // when this flush fails.
    syncToDisk(to.parent_path(), O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace platform
