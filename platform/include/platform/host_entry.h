// What the host's file system tells about an entry beyond its Windows
// attributes: which file it is (two names of one file, one folder reached
// by two paths), its size, the names a folder holds and the space free on
// the file system that holds it. The paths are host paths, as
// FileSystem::findHost and hostForCreate give them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Which file or folder an entry is. Two names with equal identities are one
// file (hard links) or one folder; `volume` alone tells the file system.
struct EntryIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const EntryIdentity&, const EntryIdentity&) = default;
};

struct HostEntry {
    EntryIdentity identity;
    bool folder = false;
    std::uint64_t size = 0;  // of a file; 0 for a folder
};

// The entry a host path names, links followed; nothing when it is missing
// or cannot be asked.
std::optional<HostEntry> hostEntry(const std::filesystem::path& host);
// The same of the name itself: a symbolic link (or another reparse point)
// is not followed.
std::optional<HostEntry> hostEntryOfName(const std::filesystem::path& host);

// The bytes free for this user on the file system that holds a host folder;
// nothing when it cannot be told.
std::optional<std::uint64_t> hostFreeSpace(const std::filesystem::path& hostFolder);

// The unit in which that file system allocates files: a file takes a whole
// number of them (the fragment size of statvfs; the cluster on Windows);
// nothing when it cannot be told.
std::optional<std::uint64_t> hostAllocationUnit(const std::filesystem::path& hostFolder);

// Whether that file system gives a file a second name (a hard link). False
// where it cannot, or where its driver is not known to (FAT, exFAT, ISO 9660,
// HFS, SMB and FUSE mounts; on Windows a volume without hard-link support);
// nothing when it cannot be told.
std::optional<bool> hostHardLinks(const std::filesystem::path& hostFolder);

// The names a host folder holds (UTF-8, "." and ".." left out), in the
// order the system lists them; empty when the folder cannot be read.
std::vector<std::string> hostFolderNames(const std::filesystem::path& hostFolder);

}  // namespace platform
