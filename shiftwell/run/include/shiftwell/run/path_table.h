// The installation path table: one row per ticked installation of a run,
// with where it was found, where its program and data files go, and the
// numbered name of its new program folder.
#pragma once

#include <cstdint>
#include <string>

namespace shiftwell {

struct OldNewPath {
    // True when the installation does not lie under Program Files and moves
    // into a new program folder there.
    bool NeedsMove = false;
    // Number in NewPath; 0 when the installation gets no new folder.
    std::int32_t DestNo = 0;
    // The folder as listed followed by "\"; after the relocation the
    // installation's program folder.
    std::string OldPath;
    // The data folder under the documents folder, with a trailing "\".
    std::string DataPath;
    // The new program folder under Program Files, no trailing "\"; empty when none.
    std::string NewPath;
};

// Destination numbers 1 to 99 name folders 01 to 99; from 100 on only the
// last two digits count (100 -> 00, 123 -> 23).
std::string TwoDigit(std::int32_t number);

// programFiles + "\Quorvanta-" + TwoDigit(number) + "-" + name
std::string DestinationFolder(const std::string& programFiles, std::int32_t number,
                              const std::string& name);

// How many numbers GetNextDestNumber tries before it gives up: every two-digit
// name once.
inline constexpr int kDestinationNames = 100;

}  // namespace shiftwell
