// One run of Accruon: check the arguments and the input path, convert the
// yield file, write the price file. Nothing is written unless the whole
// yield file converts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "accruon/message.h"
#include "accruon/yield_number.h"

namespace accruon {

inline constexpr std::string_view kBadPathOrSyntax = "Bad Path or syntax. ";
inline constexpr std::string_view kFileNotFound = "File Not Found ";

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;

// `arguments` are the program's arguments after its name; the program's
// executable lies in `programHostFolder`. Every message goes to `tell`.
// Returns the exit status.
int runAccruon(const std::vector<std::string>& arguments, const std::filesystem::path& programHostFolder,
               const NumberFormat& format, const MessageOutlet& tell);

}  // namespace accruon
