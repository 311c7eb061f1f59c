// Whether two Windows paths name one folder on disk: the same folder reached
// through two spellings, two drives mapped onto one host folder, or a linked
// folder. A copy from such a place onto itself copies
// nothing, and removing "the source" afterwards would remove the only copy.
#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace shiftwell {

// Two folders that exist and are one on disk, or two spellings of one full
// path (existing or not). Trailing "\" and
// letter case do not matter.
bool SamePlace(const platform::FileSystem& fs, std::string_view a, std::string_view b);

}  // namespace shiftwell
