/*
 * Classifies file names by comparing their lower-cased form with fixed program names and any
 * ".exe" substring, or the upgrade log name ignoring case.
 */
#include "shiftwell/relocation/program_files.h"

#include <string>

#include "platform/win_path.h"

namespace shiftwell {

bool isProgramFile(std::string_view name) {
    // Folded once, so every test below compares in lower case.
    const std::string lower = platform::foldCase(name);
    return lower == "im32.dll" || lower == "quorvanta.exe" || lower == "vbis5032.dll" ||
           lower.find(".exe") != std::string::npos;
}

bool isUpgradeLog(std::string_view name) { return platform::equalsNoCase(name, kUpgradeLogName); }

}  // namespace shiftwell
