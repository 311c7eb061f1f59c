#include "shiftwell/relocation/copy_hosts.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/win_path.h"

namespace shiftwell {
namespace {

// The folder part and the name of a full Windows path ("C:\A\b.txt" ->
// "C:\A", "b.txt"); nothing for a root or a path without a folder.
bool split(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t at = path.rfind('\\');
    if (at == std::string::npos || at < 3 || at + 1 >= path.size()) return false;
    folder = path.substr(0, at);
    name = path.substr(at + 1);
    return true;
}

bool exists(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0;
}

// The folder's names by their folded form; of names that fold alike, the
// lowest, as the file system's own search picks.
std::unordered_map<std::string, std::string> listNames(const std::string& folder) {
    std::unordered_map<std::string, std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = ::readdir(d)) {
        auto [it, added] = names.try_emplace(platform::foldCase(e->d_name), e->d_name);
        if (!added && std::strcmp(e->d_name, it->second.c_str()) < 0) it->second = e->d_name;
    }
    ::closedir(d);
    return names;
}

}  // namespace

const CopyHosts::Folder* CopyHosts::folder(const std::string& windowsFolder) {
    auto it = folders_.find(windowsFolder);
    if (it == folders_.end()) {
        std::optional<Folder> found;
        if (const auto host = fs_.findHost(windowsFolder)) {
            struct stat st;
            if (::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                found = Folder{host->string(), listNames(host->string())};
            }
        }
        it = folders_.emplace(windowsFolder, std::move(found)).first;
    }
    return it->second ? &*it->second : nullptr;
}

std::optional<std::string> CopyHosts::inFolder(const std::string& path, bool forCreate, bool* listedAbsent) {
    std::string folderPath, name;
    if (!split(path, folderPath, name)) return std::nullopt;
    const Folder* f = folder(folderPath);
    if (f == nullptr) return std::nullopt;
    std::string exact = f->host + "/" + name;
    const auto hit = f->names.find(platform::foldCase(name));
    if (hit == f->names.end()) {
        // Not there when the folder was listed: a target takes the name as
        // given; a source is left to the full resolution.
        if (!forCreate) return std::nullopt;
        if (listedAbsent != nullptr) *listedAbsent = true;
        return exact;
    }
    // The listing keeps one spelling of names that fold alike: the exact
    // name, when it exists too, comes first.
    if (hit->second == name || exists(exact)) return exact;
    return f->host + "/" + hit->second;
}

std::optional<std::string> CopyHosts::source(const std::string& source) {
    if (auto host = inFolder(source, false)) return host;
    if (auto host = fs_.findHost(source)) return host->string();
    return std::nullopt;
}

CopyHosts::Target CopyHosts::target(const std::string& target) {
    bool listedAbsent = false;
    if (auto host = inFolder(target, true, &listedAbsent)) return {*host, listedAbsent};
    return {fs_.hostForCreate(target).string()};  // 76 without its folder
}

void CopyHosts::forget() { folders_.clear(); }

}  // namespace shiftwell
