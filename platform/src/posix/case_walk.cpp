// Names found without regard to case over a file system that tells them
// apart: each component exactly when it exists, else by a case-insensitive
// match in its folder's listing. Listings and whole walks are remembered,
// and every hit checked against the file system, so a stale one never
// hides an entry.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <unordered_map>

#include "host_calls.h"
#include "platform/file_system.h"

namespace platform {

namespace {

constexpr std::size_t kResolvedCacheLimit = 1u << 18;
constexpr std::size_t kListedNamesLimit = 1u << 20;

bool statOk(const std::string& host, struct stat& st) { return ::stat(host.c_str(), &st) == 0; }

// Folded name -> name on disk for every entry of `folder`; among names that
// differ only in case, the smallest by bytes, so the choice is stable.
std::unordered_map<std::string, std::string> readListing(const std::string& folder) {
    std::unordered_map<std::string, std::string> names;
    DIR* d = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        auto [it, added] = names.try_emplace(foldCase(e->d_name), e->d_name);
        if (!added && std::strcmp(e->d_name, it->second.c_str()) < 0) it->second = e->d_name;
    }
    ::closedir(d);
    return names;
}

}  // namespace

bool FileSystem::findInListing(const std::string& folder, const std::string& name, bool reread,
                               std::string& actual) const {
    auto it = listings_.find(folder);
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

void FileSystem::findByCase(const WinPath& path, const std::string& rootText, std::string exact,
                            Resolution& r) const {
    struct stat st;
    if (auto it = resolved_.find(exact); it != resolved_.end()) {
        if (statOk(it->second, st)) {
            r.host = it->second;
            r.found = r.parentFound = true;
            return;
        }
        resolved_.erase(it);
    }
    // Walk with the remembered folder listings; a walk that fails after using
    // one runs again on fresh listings.
    bool usedRemembered = false;
    bool found = walk(path, rootText, /*reread=*/false, r, usedRemembered);
    if (!found && usedRemembered) found = walk(path, rootText, /*reread=*/true, r, usedRemembered);
    if (found) {
        if (resolved_.size() >= kResolvedCacheLimit) resolved_.clear();
        if (r.host != exact) resolved_.emplace(std::move(exact), r.host);
    }
}

bool FileSystem::walk(const WinPath& path, const std::string& rootText, bool reread, Resolution& r,
                      bool& usedRemembered) const {
    struct stat st;
    std::string cur = rootText;
    for (std::size_t i = 0; i < path.components.size(); ++i) {
        const std::string& name = path.components[i];
        const bool last = i + 1 == path.components.size();
        std::string next = detail::joinHost(cur, name);
        if (!statOk(next, st)) {
            std::string actual;
            bool hit = false;
            if (!reread && findInListing(cur, name, false, actual)) {
                usedRemembered = true;
                hit = statOk(next = detail::joinHost(cur, actual), st);
            }
            if (!hit &&
                !(findInListing(cur, name, true, actual) && statOk(next = detail::joinHost(cur, actual), st))) {
                r.host = cur;
                r.parentFound = last;
                return false;
            }
        }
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

}  // namespace platform
