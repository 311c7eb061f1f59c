// On Windows the drives are the system's: a DriveMap only names the letters
// the system has, each standing for its own root, and a host path is a
// Windows path already.
#include "platform/drive_map.h"

#include "wide.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

fs::path rootOf(char letter) { return fs::path(std::wstring{static_cast<wchar_t>(letter), L':', L'\\'}); }

}  // namespace

void DriveMap::add(char letter, const fs::path&) {
    letter = upper(letter);
    if (letter < 'A' || letter > 'Z' || roots_.count(letter)) return;
    roots_[letter] = rootOf(letter);
}

bool DriveMap::addWinePrefix(const fs::path&) { return false; }

std::vector<char> DriveMap::letters() const {
    std::vector<char> out;
    for (const auto& [letter, root] : roots_) out.push_back(letter);
    return out;
}

std::optional<fs::path> DriveMap::root(char letter) const {
    auto it = roots_.find(upper(letter));
    if (it == roots_.end()) return std::nullopt;
    return it->second;
}

std::optional<WinPath> DriveMap::toWindows(const fs::path& hostPath) const {
    std::error_code ec;
    const fs::path absolute = fs::absolute(hostPath, ec);
    auto parsed = parseAbsoluteWinPath(detail::toUtf8((ec ? hostPath : absolute).wstring()));
    if (!parsed || !roots_.count(parsed->drive)) return std::nullopt;
    return parsed;
}

}  // namespace platform
