#include "shiftwell/relocation/copy_hosts.h"

#include "host_copy.h"
#include "platform/host_entry.h"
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

}  // namespace

const CopyHosts::Folder* CopyHosts::folder(const std::string& windowsFolder) {
    auto it = folders_.find(windowsFolder);
    if (it == folders_.end()) {
        std::optional<Folder> found;
        if (const auto host = fs_.findHost(windowsFolder)) {
            const auto entry = platform::hostEntry(*host);
            if (entry && entry->folder) {
                found = Folder{hostcopy::hostText(*host), {}, {}};
                // Of names that fold alike, the lowest, as the file
                // system's own search picks.
                for (std::string& name : platform::hostFolderNames(*host)) {
                    auto [at, added] = found->names.try_emplace(platform::foldCase(name), name);
                    if (!added && name < at->second) at->second = name;
                    found->exact.insert(std::move(name));
                }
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
    // name, when the folder holds it too, comes first. (Asking the system
    // whether it exists would not do: on Windows every spelling exists.)
    if (hit->second == name || f->exact.count(name) != 0) return exact;
    return f->host + "/" + hit->second;
}

std::optional<std::string> CopyHosts::source(const std::string& source) {
    if (auto host = inFolder(source, false)) return host;
    if (auto host = fs_.findHost(source)) return hostcopy::hostText(*host);
    return std::nullopt;
}

CopyHosts::Target CopyHosts::target(const std::string& target) {
    bool listedAbsent = false;
    if (auto host = inFolder(target, true, &listedAbsent)) return {*host, listedAbsent};
    return {hostcopy::hostText(fs_.hostForCreate(target))};  // 76 without its folder
}

void CopyHosts::forget() { folders_.clear(); }

}  // namespace shiftwell
