// UTF-8 in the download, UTF-16 at WinHTTP's and CryptoAPI's calls.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/utf16.h"

namespace shiftwell::download::win32 {

// The suite's one conversion (platform/utf16.h). A text that is no valid
// UTF-8 becomes a lone U+FFFD, which no address, header or file name holds.
inline std::wstring wide(std::string_view text) {
    return platform::utf16FromUtf8(text).value_or(std::wstring(1, L'\xFFFD'));
}

inline std::string narrow(std::wstring_view text) { return platform::utf8FromUtf16(text); }

}  // namespace shiftwell::download::win32
