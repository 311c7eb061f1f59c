// On Windows the drives are the system's: a DriveMap only names the letters
// the system has, each standing for its own root, and a host path is a
// Windows path already.
#include "platform/drive_map.h"

#include "drive_letter.h"
#include "drive_not_ready.h"

#include "wide.h"

namespace platform {

const std::string_view detail::kDriveNotReady = "the drive is not ready";

namespace fs = std::filesystem;

namespace {

fs::path rootOf(char letter) { return fs::path(std::wstring{static_cast<wchar_t>(letter), L':', L'\\'}); }

}  // namespace

void DriveMap::add(char letter, const fs::path&) {
    letter = detail::upperDriveLetter(letter);
    if (letter < 'A' || letter > 'Z' || roots_.count(letter)) return;
    roots_[letter] = rootOf(letter);
}

bool DriveMap::addWinePrefix(const fs::path&) { return false; }

std::optional<WinPath> DriveMap::toWindows(const fs::path& hostPath) const {
    std::error_code ec;
    const fs::path absolute = fs::absolute(hostPath, ec);
    auto parsed = parseAbsoluteWinPath(detail::toUtf8((ec ? hostPath : absolute).wstring()));
    if (!parsed || !roots_.count(parsed->drive)) return std::nullopt;
    return parsed;
}

}  // namespace platform
