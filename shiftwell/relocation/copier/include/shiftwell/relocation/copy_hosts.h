// Where the copies of one batch read and write on the host. A tree copy
// names thousands of files in a few hundred folders; resolving every
// Windows path from the drive's root (a stat per component, a fresh folder
// listing for a name that does not exist yet) costs more than copying a
// small file. CopyHosts resolves each folder once, lists it once, and then
// finds each file by its name in that listing, with the file system's own
// rules: the name as given when it exists so, else its spelling in another
// letter case, else (for a target) the name as given. A source it cannot
// find that way goes to the file system's full resolution.
//
// The folders and listings are remembered until forget(): the copier
// forgets them at every commit, so they serve one batch, in which only the
// batch's own hidden temporaries are added to those folders. A source
// removed since the listing fails when it is opened, as it would a moment
// after any check.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/file_system.h"

namespace shiftwell {

class CopyHosts {
public:
    explicit CopyHosts(platform::FileSystem& fs) : fs_(fs) {}

    // `source`: a full Windows path (FileSystem::fullPathText). The host
    // path of the existing file, or nothing.
    std::optional<std::string> source(const std::string& source);
    // `target`: a full Windows path. The host path to create or replace,
    // and whether the folder's listing showed no such name (then there is
    // nothing to replace, short of a file made since by someone else);
    // throws platform::VbError 76 when its folder does not exist.
    struct Target {
        std::string host;
        bool listedAbsent = false;
    };
    Target target(const std::string& target);
    void forget();

private:
    struct Folder {
        std::string host;
        std::unordered_map<std::string, std::string> names;  // folded -> on disk
        std::unordered_set<std::string> exact;                // every name as listed
    };
    const Folder* folder(const std::string& windowsFolder);
    // The path's host by its folder's listing, or nothing to resolve it fully.
    std::optional<std::string> inFolder(const std::string& path, bool forCreate, bool* listedAbsent = nullptr);

    platform::FileSystem& fs_;
    std::unordered_map<std::string, std::optional<Folder>> folders_;
};

}  // namespace shiftwell
