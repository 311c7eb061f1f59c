// What guards a write on Windows, as over Linux: a read-only file refuses it
// with 75, and a file with other names (hard links) first gives the name
// written through a content of its own, so the write never reaches the
// other names.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

#include "platform/win_path.h"

namespace platform::detail {

enum class Content {
    Keep,     // the writer changes the content in place (append, records)
    Replace,  // the writer makes the file anew (output, FileCopy)
};

// The system's record of an existing entry (volume, file index, number of
// names), or nothing.
std::optional<BY_HANDLE_FILE_INFORMATION> fileInformation(const WinPath& path);
bool sameEntry(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b);

// Throws VbError 75 "<routine>: <path>: read-only" for an existing file whose
// read-only attribute is set; a missing entry or a folder passes.
void refuseReadOnlyFile(const WinPath& path, std::string_view routine);

// Nothing for a missing entry, a folder or a file with one name. Otherwise,
// Keep: the name gets a copy of the content, written under a hidden name
// beside it and moved over it; Replace: the name is removed and the caller
// creates the file afresh.
void unshareFile(const WinPath& path, Content content, std::string_view routine);

}  // namespace platform::detail
