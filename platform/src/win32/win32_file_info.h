// Small questions to the Windows file system, shared by the backend's files.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/attributes.h"
#include "platform/win_path.h"

namespace platform::detail {

// GetFileAttributesW of the path (INVALID_FILE_ATTRIBUTES, GetLastError() set,
// when it is missing), without a message box for an empty removable drive.
DWORD attributesOf(const WinPath& path);
bool isFolder(DWORD attributes);
// The entry's name as the folder stores it, or nothing when it is missing.
std::optional<std::string> nameOnDisk(const WinPath& path);
// The path with its last name as the folder stores it when the entry exists:
// a file made anew in its place keeps that spelling.
inline WinPath withLeafOnDisk(WinPath path) {
    if (const auto name = nameOnDisk(path)) path.components.back() = *name;
    return path;
}

// The run time's attribute bits of the system's: they are the same bits.
inline int runTimeAttributes(DWORD attributes) {
    return static_cast<int>(attributes) & (attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kDirectory |
                                           attr::kArchive | attr::kReparsePoint);
}

}  // namespace platform::detail
