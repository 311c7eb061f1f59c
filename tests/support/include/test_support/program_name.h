// The file name of one of the suite's programs as the build names it:
// "shiftwell" over Linux, "shiftwell.exe" on Windows.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

inline std::string programName(std::string_view stem) {
#ifdef _WIN32
    return std::string(stem) + ".exe";
#else
    return std::string(stem);
#endif
}

}  // namespace testsupport
