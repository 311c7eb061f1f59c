// Host paths as the system calls take them.
#pragma once

#include <filesystem>
#include <string>

namespace platform::detail {

// The absolute form of a host path ("/" taken as "\", "." and ".." resolved),
// with the prefix "\\?\" that lifts the length limit when it lies on a
// drive; without a trailing "\" except at a drive's root.
std::wstring hostSystemPath(const std::filesystem::path& host);

}  // namespace platform::detail
