// Path resolution, existence tests and the current directory.
#include "platform/file_system.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <unordered_map>

#include "platform/vb_error.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Upper bound on remembered exact-to-actual path pairs; at the limit the whole map is cleared, not
// trimmed.
constexpr std::size_t kResolvedCacheLimit = 1u << 18;

bool statOk(const std::string& host, struct stat& st) { return ::stat(host.c_str(), &st) == 0; }

// Once this many names have been read into listings, findInListing calls clearCache before reading
// another.
constexpr std::size_t kListedNamesLimit = 1u << 20;

// Folded name -> name on disk for every entry of `folder`; among names that
// differ only in case, the smallest by bytes, so the choice is stable.
std::unordered_map<std::string, std::string> readListing(const std::string& folder) {
    std::unordered_map<std::string, std::string> names;
    // An empty folder string stands for the host root.
    DIR* d = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        auto [it, added] = names.try_emplace(foldCase(e->d_name), e->d_name);
        // With "readme" and "README" in one folder, both fold to one key and the byte-smaller
        // "README" is kept, whatever order readdir gives.
        if (!added && std::strcmp(e->d_name, it->second.c_str()) < 0) it->second = e->d_name;
    }
    ::closedir(d);
    return names;
}

std::string joinHost(const std::string& folder, std::string_view name) {
    std::string out = folder;
    // Adds exactly one separator, so joining "/" and "a" gives "/a", not "//a".
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

}  // namespace

bool FileSystem::findInListing(const std::string& folder, const std::string& name, bool reread,
                               std::string& actual) const {
    auto it = listings_.find(folder);
    // reread forces a fresh listing even when one is remembered; the new listing replaces the old.
    if (it == listings_.end() || reread) {
        if (listedNames_ >= kListedNamesLimit) clearCache();
        auto names = readListing(folder);
        listedNames_ += names.size();
        it = listings_.insert_or_assign(folder, std::move(names)).first;
    }
    auto hit = it->second.find(foldCase(name));
    if (hit == it->second.end()) return false;
    actual = hit->second;
    return true;
}

FileSystem::FileSystem(DriveMap drives) : drives_(std::move(drives)) {
    const auto letters = drives_.letters();
    if (!letters.empty()) {
        // C: becomes the current drive when it is mapped, else the first letter letters() returns.
        currentDrive_ = drives_.root('C') ? 'C' : letters.front();
    }
}

WinPath FileSystem::fullPath(std::string_view path) const {
    // A single leading slash marks a host path to map back to a drive; a leading double separator
    // is left to againstCurrentFolder.
    if (!path.empty() && path[0] == '/' && !(path.size() > 1 && isSeparator(path[1]))) {
        auto win = drives_.toWindows(fs::path(std::string(path)));
        if (!win) throw VbError(vberr::kBadFileName, "the host path " + std::string(path) + " lies on no drive");
        return *win;
    }
    return againstCurrentFolder(path);
}

bool FileSystem::driveReady(char drive) const {
    auto root = drives_.root(drive);
    struct stat st;
    // The drive counts as ready only when its root is mapped and is an existing folder.
    return root && ::stat(root->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileSystem::Resolution FileSystem::resolve(const WinPath& path) const {
    Resolution r;
    auto root = drives_.root(path.drive);
    if (!root) {
        r.driveReady = false;
        return r;
    }
    const std::string rootText = root->string();
    // Fast path: the names exactly as written.
    std::string exact = rootText;
    // exact is the path with every component as written; it is also the key into resolved_.
    for (const auto& c : path.components) exact = joinHost(exact, c);
    struct stat st;
    if (statOk(exact, st)) {
        r.host = std::move(exact);
        r.found = r.parentFound = true;
        return r;
    }
    // A remembered case-insensitive match is used only after a stat shows it still exists; a stale
    // one is dropped and the walk runs.
    if (auto it = resolved_.find(exact); it != resolved_.end()) {
        if (statOk(it->second, st)) {
            r.host = it->second;
            r.found = r.parentFound = true;
            return r;
        }
        resolved_.erase(it);
    }
    // A root that is missing or not a folder reports driveReady false, which throwMissing turns
    // into disk not ready.
    if (!statOk(rootText, st) || !S_ISDIR(st.st_mode)) {
        r.driveReady = false;
        return r;
    }
    // Walk with the remembered folder listings; a walk that fails after using
    // one runs again on fresh listings, so a stale one never hides an entry.
    bool usedRemembered = false;
    bool found = walk(path, rootText, /*reread=*/false, r, usedRemembered);
    if (!found && usedRemembered) found = walk(path, rootText, /*reread=*/true, r, usedRemembered);
    if (found) {
        if (resolved_.size() >= kResolvedCacheLimit) resolved_.clear();
        // Only results that differ from the exact spelling are stored, since the exact stat above
        // already finds the others.
        if (r.host != exact) resolved_.emplace(std::move(exact), r.host);
    }
    return r;
}

bool FileSystem::walk(const WinPath& path, const std::string& rootText, bool reread, Resolution& r,
                      bool& usedRemembered) const {
    // Each component exactly first, else by a case-insensitive match.
    struct stat st;
    std::string cur = rootText;
    for (std::size_t i = 0; i < path.components.size(); ++i) {
        const std::string& name = path.components[i];
        const bool last = i + 1 == path.components.size();
        std::string next = joinHost(cur, name);
        // A component that exists as written is taken without reading any listing.
        if (!statOk(next, st)) {
            std::string actual;
            bool hit = false;
            if (!reread && findInListing(cur, name, false, actual)) {
                usedRemembered = true;
                hit = statOk(next = joinHost(cur, actual), st);
            }
            // After a miss, or a remembered hit that no longer exists, the folder is listed
            // afresh; if that fails too, host is the deepest existing folder.
            if (!hit && !(findInListing(cur, name, true, actual) && statOk(next = joinHost(cur, actual), st))) {
                r.host = cur;
                // parentFound is true only when the last component is the missing one, so the leaf
                // could be created inside cur.
                r.parentFound = last;
                return false;
            }
        }
        // An intermediate component that is a file ends the walk as a missing path.
        if (!last && !S_ISDIR(st.st_mode)) {
            r.host = cur;
            r.parentFound = false;
            return false;
        }
        cur = std::move(next);
    }
    r.host = std::move(cur);
    r.found = r.parentFound = true;
    return true;
}

fs::path FileSystem::existingHost(const WinPath& path, std::string_view routine) const {
    Resolution r = resolve(path);
    if (!r.found) throwMissing(r, routine, path);
    return r.host;
}

std::optional<fs::path> FileSystem::findHost(const WinPath& path) const {
    Resolution r = resolve(path);
    if (!r.found) return std::nullopt;
    return fs::path(std::move(r.host));
}

std::optional<fs::path> FileSystem::findHost(std::string_view path) const { return findHost(fullPath(path)); }

fs::path FileSystem::hostForCreate(const WinPath& path) const {
    Resolution r = resolve(path);
    if (r.found) return r.host;
    // A root, or a path whose folder is missing, cannot be created into, so this throws path not
    // found.
    if (path.isRoot() || !r.parentFound) {
        Resolution missingParent = r;
        missingParent.parentFound = false;
        throwMissing(missingParent, "create", path);
    }
    // A new entry takes the leaf as written, inside the parent's spelling on disk.
    return joinHost(r.host, path.leaf());
}

fs::path FileSystem::hostForCreate(std::string_view path) const { return hostForCreate(fullPath(path)); }

WinPath FileSystem::spellingOnDisk(std::string_view path) const {
    WinPath spelled = fullPath(path);
    const Resolution r = resolve(spelled);
    // Without a ready drive there is no spelling on disk, so the path is returned as given.
    if (!r.driveReady) return spelled;
    // r.host is the entry itself or, when it is missing, the deepest folder
    // on its way that exists: its names after the drive's root are the
    // ones on disk.
    std::size_t i = 0;
    for (const auto& onDisk : fs::path(r.host).lexically_relative(*drives_.root(spelled.drive))) {
        const std::string name = onDisk.string();
        if (name.empty() || name == ".") continue;
        // Only the components down to the deepest existing entry take the disk's spelling; the
        // rest keep their case as written.
        if (i < spelled.components.size()) spelled.components[i++] = name;
    }
    return spelled;
}

std::optional<WinPath> FileSystem::toWindows(const fs::path& hostPath) const {
    return drives_.toWindows(hostPath);
}

bool FileSystem::exists(std::string_view path) const {
    // Any VbError, such as a host path on no drive, counts as not existing.
    try {
        return findHost(path).has_value();
    } catch (const VbError&) {
        return false;
    }
}

bool FileSystem::isDirectory(std::string_view path) const {
    // exists runs first so a path that cannot be resolved gives false rather than an exception.
    auto host = exists(path) ? findHost(path) : std::nullopt;
    struct stat st;
    return host && ::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystem::isFile(std::string_view path) const {
    auto host = exists(path) ? findHost(path) : std::nullopt;
    struct stat st;
    return host && ::stat(host->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FileSystem::isFolderAt(const Resolution& r, const WinPath&) const {
    struct stat st;
    return ::stat(r.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
