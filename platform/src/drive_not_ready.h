// How each system words a drive that is not ready: over Linux a mapped
// drive whose folder is gone, on Windows the system's own drive.
#pragma once

#include <string_view>

namespace platform::detail {

extern const std::string_view kDriveNotReady;

}  // namespace platform::detail
