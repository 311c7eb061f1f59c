// UTF-8 at the layer's interface, UTF-16 at the system's calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win_path.h"

namespace platform::detail {

// Nothing for a text that is no valid UTF-8.
std::optional<std::wstring> toWide(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::wstring_view text);

// The path as the system calls take it: "\\?\C:\A\b", so that no length
// limit and no rewriting of names applies (the WinPath is already
// normalised). 52 for a component that is no valid UTF-8.
std::wstring systemPath(const WinPath& path);
// The same without the "\\?\" prefix, for paths handed back to the caller.
std::wstring plainPath(const WinPath& path);

}  // namespace platform::detail
