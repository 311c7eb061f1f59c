// Texts in files that Windows programs wrote in the 8-bit code page
// Windows-1252, converted from and to the UTF-8 that Shiftwell works in
// (through iconv over Linux, the system's own conversions on Windows).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

// Nothing when a byte has no character in Windows-1252 (0x81, 0x8D, 0x8F,
// 0x90, 0x9D).
std::optional<std::string> utf8FromWindows1252(std::string_view bytes);
// Nothing when a character has no place in Windows-1252 (or the text is not
// UTF-8): such a text cannot be stored, and is never stored mangled.
std::optional<std::string> windows1252FromUtf8(std::string_view text);

}  // namespace common
