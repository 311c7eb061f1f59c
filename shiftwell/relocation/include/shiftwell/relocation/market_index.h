// The market-data index DataTables\Q_IDX1.BTR of an installation: records of
// 341 bytes (no header), each naming a market-data folder in a blank-padded
// 255-byte field at offset 31, in Windows-1252.
#pragma once

#include <cstddef>
#include <string>

#include "platform/file_system.h"

namespace shiftwell {

inline constexpr std::size_t kBtrRecordLength = 341;
inline constexpr std::size_t kBtrPathOffset = 31;
inline constexpr std::size_t kBtrPathLength = 255;
inline constexpr char kIndexFile[] = "\\DataTables\\Q_IDX1.BTR";

// Points every record whose path names oldFolder (compared in lower case,
// anywhere in the path) at newFolder, blank-padded and cut at 255 bytes;
// other records and every other byte stay as they were, and a short tail
// past the last whole record is left alone. A missing index file is created
// empty. Throws platform::VbError: 76 without a DataTables folder, 52 when
// newFolder has a character Windows-1252 cannot hold. Returns how many
// records were rewritten.
std::size_t rewriteMarketIndex(platform::FileSystem& fs, const std::string& indexFile,
                               const std::string& oldFolder, const std::string& newFolder);

}  // namespace shiftwell
