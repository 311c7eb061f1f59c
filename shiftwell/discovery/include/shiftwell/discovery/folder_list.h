// The folder list Dir1 without its widget: a current path, the folders on the
// way to it and its subfolders, over the platform's file system.
//
// Paths are as the list reports them: "D:\" for a drive root, "D:\Trading"
// below it. Setting a drive ("d:") goes to that drive's current folder, as a
// Windows folder list does. A path that cannot be opened throws VbError and
// leaves the list where it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace shiftwell {

class FolderList {
public:
    explicit FolderList(platform::FileSystem& fs) : fs_(fs) {}

    const std::string& path() const { return path_; }
    // True when the path changed (the path-changed event is due).
    bool setPath(std::string_view path);

    // The folders from the drive root down to the current path, as paths.
    std::vector<std::string> ancestors() const;
    // Visible subfolders of the current path, sorted without regard to case.
    // A listing that fails lists nothing.
    std::vector<std::string> subfolders() const;
    // The path of a subfolder of the current path.
    std::string childPath(const std::string& name) const;

private:
    std::string resolve(std::string_view path) const;
    std::string checkedFolder(std::string full) const;

    platform::FileSystem& fs_;
    std::string path_;
};

}  // namespace shiftwell
