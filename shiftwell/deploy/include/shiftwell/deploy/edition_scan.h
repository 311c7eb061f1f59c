// The edition markers of a Quorvanta program file: "Professional_Edition",
// "Standard_Edition" and "Runtime_Edition" in UTF-16LE without the final
// zero byte. The file is scanned in ten chunks (a file under ten bytes in
// one), each searched together with the last 39 bytes before it, so a marker
// across a chunk border is found; the markers are tried in code order, and
// the first chunk that holds any marker decides.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// Reads up to `want` bytes at `at` into `into`; fewer only at the end.
using ReadAt = std::function<std::size_t(char* into, std::size_t want, std::uint64_t at)>;

// Scans a file of `length` bytes read through `readAt`; returns the marker
// found, or nullptr. What `readAt` throws goes through.
const EditionMarker* scanForEdition(const ReadAt& readAt, long long length);

}  // namespace shiftwell
