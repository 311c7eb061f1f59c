// A reader for the INI format of the settings file, the same on every build.
//
// Written here because the Windows build has no INI library: Debian ships
// inih for Linux only, and the settings need a few lines of it. The format
// is inih's as Debian builds it (and as the settings were first read):
// "[section]" lines; "key = value" or "key: value" lines, both sides trimmed;
// whole-line comments starting with ';' or '#'; a ';' after a blank starts
// a comment to the end of the line; a UTF-8 byte-order mark is skipped.
// Unlike inih, a line may be of any length (inih cut lines at 199 bytes and
// read the rest as a line of its own), and an indented line is a line like
// any other (inih took it for the continuation of the previous value and
// handed it over as that key's new value).
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>

namespace platform::detail {

struct IniError {
    int line = 0;         // from 1
    std::string message;  // "not a key = value line", or what onEntry threw
};

// Calls `onEntry(section, key, value)` for each key line in order and stops
// at the first line that is malformed or whose onEntry throws a
// std::exception; returns that line and the cause.
std::optional<IniError> readIni(
    std::istream& in,
    const std::function<void(const std::string& section, const std::string& key, const std::string& value)>&
        onEntry);

}  // namespace platform::detail
