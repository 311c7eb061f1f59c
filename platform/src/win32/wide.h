// UTF-8 at the layer's interface, UTF-16 at the system's calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>


namespace platform::detail {

// Nothing for a text that is no valid UTF-8.
std::optional<std::wstring> toWide(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::wstring_view text);

// A host path text (UTF-8) as the system calls take it: "\\?\C:\A\b" for a
// path on a drive, so that no length limit and no rewriting of names
// applies; "/" becomes "\". 52 for a text that is no valid UTF-8.
std::wstring systemPath(std::string_view host);

}  // namespace platform::detail
