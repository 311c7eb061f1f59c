// The read-only attribute guards every writing operation of the layer.
//
// The host's permissions are no guard: root writes any file. So each routine
// that writes into, replaces or truncates an existing file asks here first and
// fails as the run time does on Windows, with 75 (Path/File access error),
// whoever runs the program.
#pragma once

#include <string_view>

#include "platform/win_path.h"

namespace platform::detail {

// Throws VbError 75 "<routine>: <path>: read-only" when `hostPath` is an
// existing file whose read-only attribute is set. A missing entry or a
// folder passes (the caller reports those itself).
void refuseReadOnlyFile(const char* hostPath, std::string_view routine, const WinPath& path);

}  // namespace platform::detail
