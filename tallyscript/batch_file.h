// The batch file that runs the yield-to-price converter: two lines, CR LF.
#pragma once

#include <string>

#include "data_folder.h"
#include "platform/file_system.h"

namespace tallyscript {

inline constexpr const char* kBatchLine2 = "Rem pause";

// Converter, yield file and price file, separated by single blanks, unquoted.
std::string batchLine1(const BatchPaths& paths);

// Creates or empties the batch file and writes its two lines. Throws
// platform::VbError (76 when a folder on the path does not exist); a file
// already opened keeps what was written before the failure.
void writeBatchFile(platform::FileSystem& fs, const BatchPaths& paths);

}  // namespace tallyscript
