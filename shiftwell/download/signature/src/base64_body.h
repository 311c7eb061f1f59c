// The base64 text of a setting or a signature file without the blanks and
// line ends around it.
#pragma once

#include <string_view>

namespace shiftwell::download {

inline std::string_view base64Body(std::string_view text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace shiftwell::download
