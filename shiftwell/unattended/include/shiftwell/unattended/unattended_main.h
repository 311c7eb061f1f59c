// `shiftwell --unattended`: the upgrade run without windows, for operators
// who upgrade many machines and for tests.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "shiftwell/run/run_record.h"

namespace shiftwell {

// Exit statuses of the unattended run.
inline constexpr int kExitDone = static_cast<int>(RunStatus::Done);
inline constexpr int kExitFailed = static_cast<int>(RunStatus::Stopped);
inline constexpr int kExitUsage = static_cast<int>(RunStatus::Usage);
inline constexpr int kExitOperatorEnd = static_cast<int>(RunStatus::OperatorEnd);
inline constexpr int kExitProblems = static_cast<int>(RunStatus::Problems);

struct UnattendedOptions {
    platform::PlatformOptions platform;
    std::vector<std::string> paths;  // --path, in order
    std::optional<char> searchDrive;  // --search L: (upper case)
    bool acceptGblDeletion = false;
    std::optional<std::string> programFile;  // a host path, made absolute
    bool dryRun = false;
    bool help = false;
    std::optional<std::string> reportFile;  // --report: a host path, made absolute
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the options after the program name; throws UsageError.
UnattendedOptions parseUnattendedOptions(const std::vector<std::string>& args);
// The --help text.
std::string unattendedHelp();

// Runs the upgrade as the options say; returns the exit status.
int unattendedMain(const std::vector<std::string>& args);

}  // namespace shiftwell
