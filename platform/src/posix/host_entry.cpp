/*
 * Answers questions about host entries and the file systems beneath them through stat, lstat,
 * statvfs, statfs and readdir. A lookup that fails gives an empty optional or an empty list
 * instead of throwing. A HostEntry carries the device and inode pair as its identity, whether it
 * is a folder, and the size of anything else. hostEntry follows symbolic links, while
 * hostEntryOfName describes the link itself.
 */
#include "platform/host_entry.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>

#include <cstring>

namespace platform {
namespace {

HostEntry entryOf(const struct stat& st) {
    HostEntry e;
    e.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    e.folder = S_ISDIR(st.st_mode);
    // A folder's size keeps its default.
    if (!e.folder) e.size = static_cast<std::uint64_t>(st.st_size);
    return e;
}

}  // namespace

std::optional<HostEntry> hostEntry(const std::filesystem::path& host) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return std::nullopt;
    return entryOf(st);
}

std::optional<HostEntry> hostEntryOfName(const std::filesystem::path& host) {
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0) return std::nullopt;
    return entryOf(st);
}

std::optional<std::uint64_t> hostFreeSpace(const std::filesystem::path& hostFolder) {
    struct statvfs vfs;
    if (::statvfs(hostFolder.c_str(), &vfs) != 0) return std::nullopt;
    // f_bavail counts the blocks free to an unprivileged user, in units of f_frsize; 1000 blocks
    // of 4096 bytes give 4096000 bytes.
    return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
}

std::optional<std::uint64_t> hostAllocationUnit(const std::filesystem::path& hostFolder) {
    struct statvfs vfs;
    // A zero fragment size is treated as no answer.
    if (::statvfs(hostFolder.c_str(), &vfs) != 0 || vfs.f_frsize == 0) return std::nullopt;
    return static_cast<std::uint64_t>(vfs.f_frsize);
}

std::optional<bool> hostHardLinks(const std::filesystem::path& hostFolder) {
    struct statfs info;
    if (::statfs(hostFolder.c_str(), &info) != 0) return std::nullopt;
    // The kernel's magic numbers (linux/magic.h) of file systems that make no
    // hard links, or whose FUSE or SMB server may not.
    switch (static_cast<std::uint64_t>(static_cast<std::uint32_t>(info.f_type))) {
        case 0x4d44:      // MSDOS_SUPER_MAGIC: FAT, vfat
        case 0x2011bab0:  // EXFAT_SUPER_MAGIC
        case 0x9660:      // ISOFS_SUPER_MAGIC
        case 0x4244:      // HFS_SUPER_MAGIC
        case 0x65735546:  // FUSE_SUPER_MAGIC: ntfs-3g links, exfat-fuse does not
        case 0x517b:      // SMB_SUPER_MAGIC
        case 0xff534d42:  // CIFS_SUPER_MAGIC
        case 0xfe534d42:  // SMB2_SUPER_MAGIC
            return false;
        default:
            // Every other file system is taken to make hard links.
            return true;
    }
}

std::vector<std::string> hostFolderNames(const std::filesystem::path& hostFolder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(hostFolder.c_str());
    if (d == nullptr) return names;
    // Stops at the first null from readdir, so an error midway returns the names read so far; no
    // order is promised.
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

}  // namespace platform
