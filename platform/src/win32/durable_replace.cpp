#include "platform/durable_replace.h"

#include <windows.h>

#include "host_path.h"
#include "system_error.h"

namespace platform {

bool replaceDurably(const std::filesystem::path& from, const std::filesystem::path& to, std::string& cause) {
    const std::wstring source = detail::hostSystemPath(from);
    const HANDLE h = ::CreateFileW(source.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    bool flushed = h != INVALID_HANDLE_VALUE && ::FlushFileBuffers(h);
    DWORD error = flushed ? 0 : ::GetLastError();
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    // The folder's change is written through before the call returns.
    if (flushed && !::MoveFileExW(source.c_str(), detail::hostSystemPath(to).c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        flushed = false;
        error = ::GetLastError();
    }
    if (!flushed) cause = detail::systemMessage(error);
    return flushed;
}

}  // namespace platform
