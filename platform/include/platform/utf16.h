// UTF-8 texts and the UTF-16 the Windows system calls take, converted the
// same way by every part of the suite: a text going to the system must be
// valid UTF-8 (nothing otherwise, so that no name or address is changed
// on the way), a text coming back has each unpaired surrogate as U+FFFD.
// The engine (jet) keeps its own, as it depends on nothing else.
#pragma once

#ifdef _WIN32
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::optional<std::wstring> utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(std::wstring_view text);

}  // namespace platform
#endif
