// What a drive map answers the same way on every system: its letters and
// the root of each.
#include "platform/drive_map.h"

#include "drive_letter.h"

namespace platform {

std::vector<char> DriveMap::letters() const {
    std::vector<char> out;
    for (const auto& [letter, root] : roots_) out.push_back(letter);
    return out;
}

std::optional<std::filesystem::path> DriveMap::root(char letter) const {
    auto it = roots_.find(detail::upperDriveLetter(letter));
    if (it == roots_.end()) return std::nullopt;
    return it->second;
}

}  // namespace platform
