// The end of every road by which a program file reaches Shiftwell's folder:
// the signature is checked, and only a verified file is written, first under
// a partial name and then renamed to its own, so that nobody looking for it
// ever sees a partial or unverified file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "shiftwell/download/download_outlet.h"

namespace shiftwell::download {

// Checks `file` against its signature and the keys, then places it at
// `destination` with the signature beside it (destination + ".sig"), so
// that the file can be checked again where it is used; a file left there is
// replaced. `signature` is nothing when there is none; `signatureName` names
// it and `source` the file in the messages. False, with a box under
// "Download Error", when the file fails the check or cannot be written;
// nothing is left behind then.
bool PlaceVerifiedFile(platform::FileSystem& fs, const std::vector<std::uint8_t>& file,
                       const std::optional<std::vector<std::uint8_t>>& signature,
                       const std::string& signatureName, const std::string& signingKeys,
                       const std::string& source, const std::string& destination,
                       DownloadOutlet& outlet);

// The box of a file that is not accepted: "The file 'SOURCE' could not be
// verified: REASON. Nothing was written."
void ReportUnverified(const std::string& source, const std::string& reason, DownloadOutlet& outlet);

// "Error N downloading file 'SOURCE' to 'DESTINATION'." CR LF DESCRIPTION.
std::string downloadErrorText(int number, const std::string& source, const std::string& destination,
                              const std::string& description);

}  // namespace shiftwell::download
