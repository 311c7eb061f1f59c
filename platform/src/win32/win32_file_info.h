// Small questions to the Windows file system, shared by the backend's files.
// Paths are host texts (UTF-8).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/attributes.h"

namespace platform::detail {

// GetFileAttributesW of the path (INVALID_FILE_ATTRIBUTES, GetLastError() set,
// when it is missing), without a message box for an empty removable drive.
DWORD attributesOf(const std::string& host);

// The run time's attribute bits of the system's: they are the same bits.
inline int runTimeAttributes(DWORD attributes) {
    return static_cast<int>(attributes) & (attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kDirectory |
                                           attr::kArchive | attr::kReparsePoint);
}

// The system's record of an existing entry (volume, file index, number of
// names), or nothing.
std::optional<BY_HANDLE_FILE_INFORMATION> fileInformation(const std::string& host);

}  // namespace platform::detail
