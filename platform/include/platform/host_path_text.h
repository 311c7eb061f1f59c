// Host paths as text, in UTF-8 on every system. On Windows a narrow path
// text is read in the ANSI code page (std::filesystem::path's constructors,
// streams opened by a narrow name, the C run time's calls), which cannot
// hold every name a folder may have, while libstdc++'s path::string() gives
// UTF-8: host paths travel as UTF-8 texts and become paths only through
// these two.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline std::string hostText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path hostPath(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace platform
