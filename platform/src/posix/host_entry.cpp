#include "platform/host_entry.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstring>

namespace platform {
namespace {

HostEntry entryOf(const struct stat& st) {
    HostEntry e;
    e.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    e.folder = S_ISDIR(st.st_mode);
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
    return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
}

std::vector<std::string> hostFolderNames(const std::filesystem::path& hostFolder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(hostFolder.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

}  // namespace platform
