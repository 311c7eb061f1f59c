// Host paths as text, in UTF-8 on every system. On Windows what a narrow
// path text means depends on who reads it (the C run time's file calls and
// the streams opened by a narrow name take the ANSI code page, which cannot
// hold every name a folder may have), so host paths travel as UTF-8 texts
// and become paths only through these two.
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
