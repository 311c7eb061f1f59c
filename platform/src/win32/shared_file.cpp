/*
 * Before a write, a file that has several hard links gets its own content under the name being
 * written, so the other names keep theirs.
 */
#include "shared_file.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/vb_error.h"
#include "system_error.h"
#include "wide.h"
#include "win32_file_info.h"

namespace platform::detail {

void unshareFile(const std::string& host, Content content, std::string_view routine, const WinPath& path) {
    const auto info = fileInformation(host);
    // Nothing to do unless the entry is a file with more than one name.
    if (!info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || info->nNumberOfLinks <= 1) return;
    const std::wstring name = systemPath(host);
    if (content == Content::Replace) {
        if (!::DeleteFileW(name.c_str())) throwFromSystem(::GetLastError(), routine, path.text());
        return;
    }
    static std::atomic<unsigned> counter{0};
    const auto cut = host.find_last_of('\\');
    // The copy lies in the same folder, so the move is a rename on one volume. The process id and
    // the counter keep the name distinct across processes and calls.
    const std::wstring temp = systemPath(host.substr(0, cut + 1) + ".~qvown-" +
                                         std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter));
    // Failing when the copy's name exists prevents overwriting another file. The error is read
    // before the cleanup delete so that the delete cannot replace it.
    if (!::CopyFileW(name.c_str(), temp.c_str(), TRUE) ||
        !::MoveFileExW(temp.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temp.c_str());
        throwFromSystem(error, routine, path.text());
    }
}

}  // namespace platform::detail
