/*
 * Reads and writes the DOS attribute bits kept in the user.DOSATTRIB extended attribute as a
 * "0x<hex>" string, and combines them with a host entry's type, mode and name to give its Windows
 * attributes. attributesOf reads the stored record on each call, so bits written by writeDosBits
 * show on the next query.
 */
#include "dos_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/attributes.h"

namespace platform::detail {

namespace {
constexpr const char* kDosAttrib = "user.DOSATTRIB";
constexpr int kStoredBits = attr::kHidden | attr::kSystem | attr::kArchive;
}  // namespace

int readDosBits(const char* hostPath) {
    char buf[64];
    const ssize_t n = ::getxattr(hostPath, kDosAttrib, buf, sizeof buf - 1);
    // A failed read gives -1, and two bytes or fewer cannot hold "0x" plus a digit, so both mean
    // no stored bits; the read leaves one byte spare for the terminator set next.
    if (n <= 2) return 0;
    buf[n] = '\0';
    if (buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X')) return 0;  // a binary record: not ours to read
    char* end = nullptr;
    const unsigned long bits = std::strtoul(buf + 2, &end, 16);
    return static_cast<int>(bits & 0xFFFF);
}

int writeDosBits(const char* hostPath, int attributes) {
    const int bits = attributes & kStoredBits;
    if (bits == 0) {
        // A record that is not there (ENODATA), or a file system without extended attributes
        // (ENOTSUP), counts as success when clearing.
        if (::removexattr(hostPath, kDosAttrib) != 0 && errno != ENODATA && errno != ENOTSUP) return errno;
        return 0;
    }
    char buf[16];
    const int len = std::snprintf(buf, sizeof buf, "0x%x", bits);
    if (::setxattr(hostPath, kDosAttrib, buf, static_cast<std::size_t>(len), 0) != 0) return errno;
    return 0;
}

int attributesOf(const char* hostPath, std::string_view name, const struct stat& st) {
    // Only hidden, system and archive come from the record; folder and read-only always come from
    // the host, so stored copies of those two bits are ignored.
    int a = readDosBits(hostPath) & kStoredBits;
    if (S_ISDIR(st.st_mode)) a |= attr::kDirectory;
    if (!(st.st_mode & S_IWUSR)) a |= attr::kReadOnly;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= attr::kHidden;
    return a;
}

}  // namespace platform::detail
