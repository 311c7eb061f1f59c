/*
 * Converts between UTF-8, used at the layer's interface, and UTF-16, used by Win32 calls. Each
 * conversion calls the system twice: once to learn the length and once to fill a string of that
 * size. systemPath builds on toWide, and the two functions in namespace platform give the
 * conversions outside the detail namespace.
 */
#include "wide.h"

#include <windows.h>

#include "platform/utf16.h"
#include "platform/vb_error.h"

namespace platform::detail {

std::optional<std::wstring> toWide(std::string_view text) {
    // An empty text returns early, because a length of 0 would otherwise look like a failure.
    if (text.empty()) return std::wstring();
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    // MB_ERR_INVALID_CHARS makes invalid UTF-8 fail with 0 instead of being replaced, so the
    // answer is nothing.
    if (size <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::string toUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    // A failed length query gives an empty string.
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                              nullptr);
    }
    return out;
}

std::wstring systemPath(std::string_view host) {
    auto wide = toWide(host);
    if (!wide) throw VbError(vberr::kBadFileName, "not a valid path: \"" + std::string(host) + "\": no UTF-8 text");
    for (wchar_t& c : *wide) {
        if (c == L'/') c = L'\\';
    }
    // "C:/A/b" becomes "\\?\C:\A\b". Relative paths and shares stay unprefixed, and under the
    // prefix the system does not resolve "." or "..".
    if (wide->size() >= 3 && (*wide)[1] == L':' && (*wide)[2] == L'\\') return L"\\\\?\\" + *wide;
    return std::move(*wide);
}

}  // namespace platform::detail

namespace platform {

std::optional<std::wstring> utf16FromUtf8(std::string_view text) { return detail::toWide(text); }

std::string utf8FromUtf16(std::wstring_view text) { return detail::toUtf8(text); }

}  // namespace platform
