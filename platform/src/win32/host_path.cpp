/*
 * Puts a host path into the form Win32 calls take: slashes become backslashes, GetFullPathNameW
 * resolves it to an absolute path, and a drive path gets the "\\?\" prefix.
 */
#include "host_path.h"

#include <windows.h>

namespace platform::detail {

std::wstring hostSystemPath(const std::filesystem::path& host) {
    std::wstring text = host.wstring();
    for (wchar_t& c : text) {
        if (c == L'/') c = L'\\';
    }
    if (text.rfind(L"\\\\", 0) == 0) return text;  // already "\\?\..." or a share
    const DWORD size = ::GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (size == 0) return text;
    std::wstring full(size, L'\0');
    const DWORD written = ::GetFullPathNameW(text.c_str(), size, full.data(), nullptr);
    // A result at or over the first call's size means the buffer no longer fits, so the original
    // text is used.
    if (written == 0 || written >= size) return text;
    full.resize(written);
    if (full.size() > 3 && full.back() == L'\\') full.pop_back();
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    return full;
}

}  // namespace platform::detail
