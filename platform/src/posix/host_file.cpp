/*
 * Opens host files for the layer's file routines with the checks the Windows run time makes first,
 * and gives size and seek helpers over 64-bit offsets. Every open refuses a folder. A write open
 * then refuses a read-only file and gives the name a content of its own before fopen, so the write
 * never reaches the file's other hard-linked names. Failures throw VbError.
 */
#include "host_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/vb_error.h"
#include "host_calls.h"
#include "shared_file.h"

namespace platform::detail {

std::FILE* openHostFile(const std::filesystem::path& host, const char* mode, Access access,
                        std::string_view routine, const WinPath& wp) {
    struct stat st;
    if (::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        throw VbError(vberr::kPathFileAccess, std::string(routine) + ": " + wp.text() + ": a folder");
    }
    if (access == Access::Write) {
        refuseReadOnlyFile(host.string(), routine, wp);
        // "wb" and "w+b" make the file anew; "ab" and "r+b" change it in place.
        unshareFile(host.string(), mode[0] == 'w' ? Content::Replace : Content::Keep, routine, wp);
    }
    if (const HostError fault = hostFault("open file")) throwHostError(fault, routine, wp.text(), Missing::Path);
    std::FILE* f = std::fopen(host.c_str(), mode);
    // errno is read right after fopen fails; Missing::Path makes ENOENT a Path not found error.
    if (!f) throwFromErrno(errno, routine, wp.text(), Missing::Path);
    return f;
}

bool hostEntryExists(const std::filesystem::path& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0;
}

std::int64_t openFileSize(std::FILE* file) {
    struct stat st;
    // -1 marks a failure, since 0 is a valid size.
    if (::fstat(fileno(file), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// fseeko takes off_t, so offsets past 2 GiB work where off_t is 64 bits; it returns 0 or -1.
int seekTo(std::FILE* file, std::int64_t offset) { return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET); }

}  // namespace platform::detail
