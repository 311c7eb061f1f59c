// What every program of the suite starts from: the settings, the drive map,
// the file system with its current directory, the special folders, and the
// program's own folder as a Windows path.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/settings.h"
#include "platform/special_folders.h"

namespace platform {

// The options the programs share: --drive L=DIR (repeatable), --prefix DIR,
// --config FILE.
struct PlatformOptions {
    std::vector<std::pair<char, std::string>> drives;
    std::optional<std::filesystem::path> prefix;
    std::optional<std::filesystem::path> config;
};

// Takes the shared options out of argv (both "--opt value" and "--opt=value"),
// leaving the rest in `rest`. Throws std::invalid_argument with a message for
// a malformed option.
PlatformOptions takePlatformOptions(const std::vector<std::string>& args,
                                    std::vector<std::string>& rest);
// Lines for --help.
extern const char* const kPlatformOptionsHelp;

struct Environment {
    Settings settings;
    std::unique_ptr<FileSystem> fs;
    SpecialFolders special{Settings{}};
    // The program's own folder as a Windows path, without trailing backslash
    // ("C:\Upgrade"; "C:\" stays as it is).
    std::string programFolder;
    std::filesystem::path programHostFolder;
};

// Builds the environment for a program whose executable lies in
// `programHostFolder` (normally ownExecutableFolder()). Settings come from
// --config, else shiftwell.ini in the program's folder (absent: defaults).
// Throws std::runtime_error with a message that says what to give when no
// drive is mapped or the program lies on no drive. The current directory
// starts at the program's folder.
Environment makeEnvironment(const PlatformOptions& options,
                            const std::filesystem::path& programHostFolder);

// The folder of the running executable, links resolved.
std::filesystem::path ownExecutableFolder();

}  // namespace platform
