// The new program file's length for a dry run, which places no file, so that
// its plan counts the file a real run would write into each program folder.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "platform/settings.h"

namespace shiftwell {

// The length of --program-file (a host path) when given; else the length
// that the program file's signature file on the server announces (its
// "bytes:" line: a few hundred bytes fetched, never the program file).
// Nothing when neither can be learned; then a line on `err` says why and
// that the plan counts nothing for the file.
std::optional<std::uint64_t> PlannedProgramFileBytes(const platform::DownloadSettings& settings,
                                                    const std::optional<std::string>& programFile,
                                                    std::ostream& err);

}  // namespace shiftwell
