// Windows-1252 through the system's own conversions. The system maps the
// five bytes the code page leaves undefined onto the control characters
// U+0081 ... U+009D, which no defined byte gives: those stand for "no
// character", in both directions, as iconv has it over Linux.
#include "common/code_page.h"

#include <windows.h>

namespace common {
namespace {

constexpr UINT kWindows1252 = 1252;

bool hasControlOfTheUpperHalf(const std::wstring& text) {
    for (const wchar_t c : text) {
        if (c >= 0x80 && c <= 0x9F) return true;
    }
    return false;
}

std::optional<std::wstring> toWide(UINT codePage, std::string_view in) {
    if (in.empty()) return std::wstring();
    const int size =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), out.data(), size);
    if (hasControlOfTheUpperHalf(out)) return std::nullopt;
    return out;
}

std::optional<std::string> fromWide(UINT codePage, const std::wstring& in) {
    if (in.empty()) return std::string();
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* used = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int size =
        ::WideCharToMultiByte(codePage, flags, in.data(), static_cast<int>(in.size()), nullptr, 0, nullptr, used);
    if (size <= 0 || usedDefault) return std::nullopt;
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(codePage, flags, in.data(), static_cast<int>(in.size()), out.data(), size, nullptr, used);
    return out;
}

}  // namespace

std::optional<std::string> utf8FromWindows1252(std::string_view bytes) {
    const auto wide = toWide(kWindows1252, bytes);
    return wide ? fromWide(CP_UTF8, *wide) : std::nullopt;
}

std::optional<std::string> windows1252FromUtf8(std::string_view text) {
    const auto wide = toWide(CP_UTF8, text);
    return wide ? fromWide(kWindows1252, *wide) : std::nullopt;
}

}  // namespace common
