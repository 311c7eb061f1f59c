// The order in which the directory search returns its entries, the same on
// every build (the system's own order differs between file systems).
#pragma once

#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace platform::detail {

bool isDotEntry(std::string_view name);

// "." and ".." first, then the names without regard to case (by their
// simple case folding), names equal so by their bytes.
void sortDirEntries(std::vector<DirEntry>& entries);

}  // namespace platform::detail
