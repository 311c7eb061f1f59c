/*
 * Parses INI text line by line, keeping the current section and handing each key line's section,
 * trimmed key and trimmed value to the caller's callback. Lines are trimmed first, so blank and
 * comment lines are skipped whatever their indent. A ';' is a comment only after a blank, so
 * "a=b;c" keeps "b;c" as the value. Reading stops at the first malformed line or callback
 * exception and returns its number.
 */
#include "ini_reader.h"

#include <exception>
#include <string_view>

namespace platform::detail {

namespace {

// The C locale's white space, as inih trims.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The position of the first of `stops` or of a comment (';' after a blank),
// else the end.
std::size_t findStopOrComment(std::string_view s, std::string_view stops) {
    bool afterBlank = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (stops.find(s[i]) != std::string_view::npos) return i;
        if (afterBlank && s[i] == ';') return i;
        afterBlank = isBlank(s[i]);
    }
    return s.size();
}

}  // namespace

std::optional<IniError> readIni(
    std::istream& in,
    const std::function<void(const std::string&, const std::string&, const std::string&)>& onEntry) {
    std::string section;
    std::string raw;
    for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
        std::string_view line = raw;
        if (lineNo == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        line = trim(line);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const std::size_t end = findStopOrComment(line.substr(1), "]");
            // end counts from after the '[', so end equal to line.size()-1 means no ']': "[abc"
            // gives end 3 = 4-1. Anything after the ']' is ignored.
            if (end == line.size() - 1) return IniError{lineNo, "a section line without its closing ]"};
            section = std::string(line.substr(1, end));
            continue;
        }
        const std::size_t equals = findStopOrComment(line, "=:");
        if (equals == line.size() || (line[equals] != '=' && line[equals] != ':')) {
            return IniError{lineNo, "not a key = value line"};
        }
        std::string_view value = line.substr(equals + 1);
        // The value is cut at a comment and then trimmed, as is the key: "k : v ; note" gives key
        // "k" and value "v".
        value = trim(value.substr(0, findStopOrComment(value, {})));
        try {
            onEntry(section, std::string(trim(line.substr(0, equals))), std::string(value));
        } catch (const std::exception& e) {
            // Only std::exception types are caught; anything else thrown by onEntry propagates.
            return IniError{lineNo, e.what()};
        }
    }
    return std::nullopt;
}

}  // namespace platform::detail
