// On Windows a letter stands for the system's own drive unless a folder is
// mapped to it (--drive L=DIR: the test world's drives), and a host path is
// a Windows path on the drive whose root is its longest prefix.
#include "platform/drive_map.h"

#include "drive_letter.h"
#include "drive_not_ready.h"
#include "platform/host_path_text.h"
#include "wide.h"

namespace platform {

const std::string_view detail::kDriveNotReady = "the drive is not ready";

namespace fs = std::filesystem;

namespace {

fs::path rootOf(char letter) { return fs::path(std::wstring{static_cast<wchar_t>(letter), L':', L'\\'}); }

// The absolute Windows path of a host path, or nothing.
std::optional<WinPath> absoluteOf(const fs::path& host) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(host, ec);
    return parseAbsoluteWinPath(hostText(ec ? host : absolute));
}

// Whether `root` is `path` or a folder on its way.
bool isPrefixOf(const WinPath& root, const WinPath& path) {
    if (root.drive != path.drive || root.components.size() > path.components.size()) return false;
    for (std::size_t i = 0; i < root.components.size(); ++i) {
        if (!equalsNoCase(root.components[i], path.components[i])) return false;
    }
    return true;
}

}  // namespace

void DriveMap::add(char letter, const fs::path& hostRoot) {
    letter = detail::upperDriveLetter(letter);
    if (letter < 'A' || letter > 'Z' || roots_.count(letter)) return;
    if (hostRoot.empty()) {
        roots_[letter] = rootOf(letter);
        return;
    }
    const auto root = absoluteOf(hostRoot);
    roots_[letter] = root ? hostPath(root->text()) : hostRoot;
}

bool DriveMap::addWinePrefix(const fs::path&) { return false; }

std::optional<WinPath> DriveMap::toWindows(const fs::path& hostPath) const {
    const auto path = absoluteOf(hostPath);
    if (!path) return std::nullopt;
    char best = 0;
    std::size_t bestDepth = 0;
    for (const auto& [letter, root] : roots_) {
        const auto rootPath = absoluteOf(root);
        if (!rootPath || !isPrefixOf(*rootPath, *path)) continue;
        if (best == 0 || rootPath->components.size() > bestDepth) {
            best = letter;
            bestDepth = rootPath->components.size();
        }
    }
    if (!best) return std::nullopt;
    WinPath out{best, {path->components.begin() + static_cast<std::ptrdiff_t>(bestDepth), path->components.end()}};
    return out;
}

}  // namespace platform
