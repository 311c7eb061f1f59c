// The host's file calls under the run time's routines: the small set of
// primitives each system implements (posix/host_calls.cpp over Linux,
// win32/host_calls.cpp on Windows). The rules above them (what each routine
// checks, in which order, with which number) are written once, in the
// layer's shared files.
//
// Host paths are UTF-8 texts: "/srv/x/drive_c/A" over Linux, "C:\A" or a
// mapped drive's folder "Z:\tmp\world\drive_c\A" on Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_entry.h"
#include "platform/vb_error.h"

namespace platform::detail {

// A host error: errno over Linux, GetLastError() on Windows; 0 is none.
using HostError = unsigned long;

// Throws the run time's error for a host error (the system's own table:
// vbErrorFromErrno, or the Windows table in system_error.cpp).
[[noreturn]] void throwHostError(HostError error, std::string_view routine, std::string_view what,
                                 Missing missing = Missing::File);

// Whether the host's file system finds names without regard to case
// (Windows); over Linux the layer finds them itself.
extern const bool kHostFoldsCase;
// The separator of host paths.
extern const char kHostSeparator;

std::string joinHost(const std::string& folder, std::string_view name);

// --- questions (never fail: a missing entry is no error) ----------------
// The entry's run-time attributes (links followed), or nothing when it is
// missing or cannot be asked. `withLink`: a name that is a symbolic link
// (a reparse point) also carries attr::kReparsePoint.
std::optional<int> hostAttributes(const std::string& host, bool withLink = false);
// The last name of an existing entry as its folder stores it.
std::string hostNameOnDisk(const std::string& host);

// --- calls that may fail, each asked of the fault hook first -------------
struct HostListed {
    std::string name;
    int attributes = 0;
};
// Every entry of a folder but "." and ".." with its attributes (links
// followed; a dangling link is left out). `foldersOnly`: entries that are
// surely files may be left out.
HostError hostList(const std::string& folder, bool foldersOnly, std::vector<HostListed>& out);
HostError hostMakeFolder(const std::string& host);
HostError hostRemoveFolder(const std::string& host);
// Removes the name of a file that is not read-only.
HostError hostRemoveFile(const std::string& host);
// Renames without replacing; `sameEntry`: `to` names the entry `from` is
// (a change of letter case only), which the rename takes.
HostError hostRename(const std::string& from, const std::string& to, bool sameEntry);
// A second name for a file; kNoLink where the file system can make none
// (another volume, no links, too many names).
inline constexpr HostError kNoLink = ~HostError{0};
HostError hostLink(const std::string& from, const std::string& to);
// Copies a file's content, times and attributes onto a name that is free
// or names a plain, writable file with one name.
HostError hostCopyFile(const std::string& from, const std::string& to);
// Sets the read-only, hidden, system and archive bits.
HostError hostSetAttributes(const std::string& host, int attributes);
// The size of a file.
HostError hostFileSize(const std::string& host, std::int64_t& size);

// --- faults for the tests --------------------------------------------------
// Asked before each call of the second group (and before a file is opened):
// 0 lets the call through, anything else fails it with that host error. Not
// set outside tests.
using HostFaultHook = HostError (*)(std::string_view call);
void setHostFaultHook(HostFaultHook hook);
HostError hostFault(std::string_view call);

}  // namespace platform::detail
