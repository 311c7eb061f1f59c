// `shiftwell --unattended`: the upgrade run without windows, for operators
// who upgrade many machines and for tests.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/environment.h"

namespace shiftwell {

// Exit statuses of the unattended run.
inline constexpr int kExitDone = 0;         // the run reached its end
inline constexpr int kExitFailed = 1;       // it stopped early or failed
inline constexpr int kExitUsage = 2;        // the command line was wrong
inline constexpr int kExitOperatorEnd = 3;  // the *.GBL warning was declined

struct UnattendedOptions {
    platform::PlatformOptions platform;
    std::vector<std::string> paths;  // --path, in order
    std::optional<char> searchDrive;  // --search L: (upper case)
    bool acceptGblDeletion = false;
    std::optional<std::string> programFile;  // a host path, made absolute
    bool dryRun = false;
    bool help = false;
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
