// The rewrite of an installation's market-data index DataTables\Q_IDX1.BTR
// (its records: common/btr_record_layout.h).
#pragma once

#include <cstddef>
#include <string>

#include "platform/file_system.h"

namespace shiftwell {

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
