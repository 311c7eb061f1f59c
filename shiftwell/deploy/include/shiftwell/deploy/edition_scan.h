// The edition markers of a Quorvanta program file: "Professional_Edition",
// "Standard_Edition" and "Runtime_Edition" in UTF-16LE without the final
// zero byte. The file is scanned in ten chunks (a file under ten bytes in
// one), each searched together with the last 39 bytes before it, so a marker
// across a chunk border is found; the markers are tried in code order, and
// the first chunk that holds any marker decides.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace shiftwell {

struct EditionMarker {
    int code;
    const char* text;
};

inline constexpr std::array<EditionMarker, 3> kEditionMarkers{{
    {1, "Professional_Edition"},
    {2, "Standard_Edition"},
    {3, "Runtime_Edition"},
}};

// The marker's bytes: each character followed by a zero byte, but the last.
std::string editionPattern(std::string_view marker);

// Scans an open file of `length` bytes (read with pread); returns the marker
// found, or nullptr. Throws platform::VbError on a read error.
const EditionMarker* scanForEdition(int fd, long long length, const std::string& name);

}  // namespace shiftwell
