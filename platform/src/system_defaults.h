// What the running system gives where the settings and options are silent:
// the drives, the special folders' defaults and the program's own file.
#pragma once

#include <string>

#include "platform/drive_map.h"
#include "platform/environment.h"
#include "platform/settings.h"

namespace platform::detail {

// The drives of the environment. Over Linux: --drive, [drives], the Wine
// prefix, then Z: for "/"; on Windows: the system's drives. Throws
// std::runtime_error with a message for options the system cannot honour.
DriveMap systemDrives(const PlatformOptions& options, const Settings& settings);

// The special folder `csidl` (csidl::kPersonal, kSystem, kProgramFiles) as
// the system has it, without a trailing backslash; empty when it has none.
std::string defaultSpecialFolder(int csidl);

// How the user mends a folder on no drive, and a drive letter that is not
// there, in the messages at a program's start.
extern const char* const kHoldingDriveHint;
std::string missingDriveHint(char letter);

}  // namespace platform::detail
