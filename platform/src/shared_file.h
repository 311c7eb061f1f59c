// What guards every write of the layer, on every system.
//
// The read-only attribute: the host's permissions are no guard (root writes
// any file over Linux), so each routine that writes into, replaces or
// truncates an existing file asks here first and fails as the run time does
// on Windows, with 75 (Path/File access error), whoever runs the program.
//
// A file with more than one name shares its content between them: the
// relocation gives a file its new place as a second name when both places
// lie on one file system, and the old name goes with the removal. Whatever
// writes into such a file through this layer first gives the name it writes
// through a content of its own, so the write never reaches the other names.
#pragma once

#include <string>
#include <string_view>

#include "platform/win_path.h"

namespace platform::detail {

// Throws VbError 75 "<routine>: <path>: read-only" when `host` is an
// existing file whose read-only attribute is set. A missing entry or a
// folder passes (the caller reports those itself).
void refuseReadOnlyFile(const std::string& host, std::string_view routine, const WinPath& path);

enum class Content {
    Keep,     // the writer changes the content in place (append, records)
    Replace,  // the writer makes the file anew (output, FileCopy)
};

// Nothing for a missing entry, a folder or a file with one name. Otherwise,
// Keep: the name gets a copy of the content, written under a hidden name
// beside it, flushed and renamed over it; Replace: the name is removed and
// the caller creates the file afresh. The other names keep the content as it
// was. Errors carry the routine and the run time's number.
void unshareFile(const std::string& host, Content content, std::string_view routine, const WinPath& path);

}  // namespace platform::detail
