// Records of an installation's market-data index DataTables\Q_IDX1.BTR:
// 341 bytes each, the folder path blank-padded at offset 31.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace world {

inline constexpr std::size_t kBtrRecordLength = 341;
inline constexpr std::size_t kBtrPathOffset = 31;
inline constexpr std::size_t kBtrPathLength = 255;

// A record naming `folderPath`, its other fields filled with recognisable
// values (so a test can check that a rewrite kept them).
std::string makeBtrRecord(std::string_view folderPath, int serial);
// The folder path of a record, trailing blanks removed.
std::string btrRecordPath(std::string_view record);

}  // namespace world
