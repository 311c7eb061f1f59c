// Where two exports part, for test messages that show the first line
// that differs instead of two whole tables.
#pragma once

#include <algorithm>
#include <string>

namespace jet_test {

// Where two exports part: "line N: expected ... / printed ...", or "" when
// they are the same.
inline std::string firstDifference(const std::string& expected, const std::string& printed) {
    if (expected == printed) return "";
    size_t line = 1;
    size_t at = 0;
    while (true) {
        size_t expectedEnd = expected.find('\n', at);
        size_t printedEnd = printed.find('\n', at);
        std::string want = expected.substr(at, expectedEnd == std::string::npos ? std::string::npos : expectedEnd - at);
        std::string got = printed.substr(std::min(at, printed.size()),
                                         printedEnd == std::string::npos ? std::string::npos : printedEnd - at);
        if (want != got || expectedEnd != printedEnd) {
            return "line " + std::to_string(line) + ": expected \"" + want + "\" / printed \"" + got + "\"" +
                   (expectedEnd == std::string::npos ? " (expected ends there)" : "") +
                   (printedEnd == std::string::npos ? " (printed ends there)" : "");
        }
        at = expectedEnd + 1;
        ++line;
    }
}

}  // namespace jet_test
