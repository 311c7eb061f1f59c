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
    // ("C:\Upgrade"; "C:\" stays as it is); empty when it lies on no drive.
    std::string programFolder;
    std::filesystem::path programHostFolder;
};

// Builds the environment for a program whose executable lies in
// `programHostFolder` (normally ownExecutableFolder()). Settings come from
// --config, else shiftwell.ini in the program's folder (absent: defaults).
// On Windows the drives are the system's, --drive maps a letter onto a
// folder instead, and --prefix is refused (a [drives] section is not used). Over Linux drives come from
// --drive, [drives], the Wine prefix and, unless one of them maps Z:, Z:
// for the host's root. The current directory starts at the
// program's folder. Throws std::runtime_error with a message for a settings
// file that cannot be read or a --prefix without drives; a missing drive is
// no reason to refuse (see checkDrivesAtStart).
Environment makeEnvironment(const PlatformOptions& options,
                            const std::filesystem::path& programHostFolder);

// The folder of the running executable (links resolved over Linux).
std::filesystem::path ownExecutableFolder();

// The program's arguments after its own name, as UTF-8 texts: main's argv
// over Linux; on Windows the UTF-16 command line split as the C run time
// splits it (argv there is in the ANSI code page, which cannot hold every
// name).
std::vector<std::string> programArguments(int argc, char** argv);

// Standard output and error carry UTF-8 text with LF line ends on every
// system. On Windows that asks for binary streams, and a console is told to
// show UTF-8 for as long as the program runs. Nothing to do over Linux.
void prepareStandardStreams();

}  // namespace platform
