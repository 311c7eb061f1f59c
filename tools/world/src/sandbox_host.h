// The pieces of the sandbox where the host's calls differ: where a
// temporary sandbox lives, how its drives are named, how DOS attributes are
// stored (sandbox_posix.cpp, sandbox_win32.cpp).
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace world {
class Sandbox;
}

namespace world::detail {

// A new empty folder for a temporary sandbox, named after `tag`. Throws
// std::runtime_error naming the folder when none can be made.
std::filesystem::path makeTempRoot(std::string_view tag);

// Over Linux, links prefix/dosdevices/<letter>: to each drive folder (the
// folders exist already); nothing on Windows, where the drive map is given
// each folder directly.
void linkDrives(const Sandbox& box, const std::vector<char>& drives);

// Gives the file the DOS attribute `bits` (hidden or system) in place of the
// hidden, system and archive bits it had; read-only stays as it is.
void setDosBits(const std::filesystem::path& host, int bits);

}  // namespace world::detail
