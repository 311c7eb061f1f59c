/*
 * Turns a requested path into a full folder path by listing it through the file system before
 * taking it, and derives the chain of ancestors and the subfolder names from the stored path.
 * setPath is the only method that changes the path; resolve and checkedFolder throw VbError before
 * path_ is assigned, so a failure keeps the previous path.
 */
#include "shiftwell/discovery/folder_list.h"

#include <cctype>

#include "platform/attributes.h"
#include "platform/vb_error.h"

namespace shiftwell {
namespace {

// Only a letter and a colon, such as "d:"; "d:\" is an ordinary path.
bool isDriveOnly(std::string_view path) {
    return path.size() == 2 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 &&
           path[1] == ':';
}

std::string withBackslash(std::string path) {
    if (path.empty() || path.back() != '\\') {
        path += '\\';
    }
    return path;
}

}  // namespace

// The full path the list would show, checked to be a folder it can list.
std::string FolderList::resolve(std::string_view path) const {
    if (isDriveOnly(path)) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        if (!fs_.drives().root(letter)) {
            throw platform::VbError(platform::vberr::kDeviceUnavailable,
                                    "FolderList: drive " + std::string(path) + " is not on this machine");
        }
        // A bare drive opens that drive's current folder rather than its root.
        return checkedFolder(fs_.curDir(letter));
    }
    return checkedFolder(fs_.fullPathText(path));
}

std::string FolderList::checkedFolder(std::string full) const {
    // Lists the folder: a drive that is not ready or a missing folder throws here.
    fs_.dir(withBackslash(full) + "*", platform::attr::kDirectory);
    if (!fs_.isDirectory(full)) {
        throw platform::VbError(platform::vberr::kPathNotFound,
                                "FolderList: " + full + " is not a folder");
    }
    return full;
}

bool FolderList::setPath(std::string_view path) {
    std::string full = resolve(path);
    if (full == path_) {
        return false;
    }
    path_ = std::move(full);
    return true;
}

std::vector<std::string> FolderList::ancestors() const {
    std::vector<std::string> out;
    // Nothing is set yet. For "D:\Trading\Day" the root "D:\" comes first, the backslash at 10
    // adds "D:\Trading", and the full path ends the list; "D:\" alone yields just the root.
    if (path_.size() < 3) {
        return out;
    }
    out.push_back(path_.substr(0, 3));  // "D:\"
    for (std::size_t at = path_.find('\\', 3); at != std::string::npos;
         at = path_.find('\\', at + 1)) {
        out.push_back(path_.substr(0, at));
    }
    if (path_.size() > 3) {
        out.push_back(path_);
    }
    return out;
}

std::vector<std::string> FolderList::subfolders() const {
    std::vector<std::string> names;
    if (path_.empty()) {
        return names;
    }
    try {
        for (const platform::DirEntry& entry :
             fs_.dir(withBackslash(path_) + "*", platform::attr::kDirectory)) {
            if ((entry.attributes & platform::attr::kDirectory) != 0 && entry.name != "." &&
                entry.name != "..") {
                names.push_back(entry.name);
            }
        }
    } catch (const platform::VbError&) {
        // A listing that fails partway drops the names already gathered.
        names.clear();
    }
    return names;
}

std::string FolderList::childPath(const std::string& name) const {
    // withBackslash keeps a root from doubling its backslash: "D:\" and "Tools" give "D:\Tools".
    return withBackslash(path_) + name;
}

}  // namespace shiftwell
