// The drives, special folders and program file of the imitation over Linux.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/environment.h"
#include "platform/special_folders.h"
#include "system_defaults.h"

namespace platform {

namespace fs = std::filesystem;

// Help text for the drive options this file reads; the --prefix default it states is the one
// defaultPrefix gives.
const char* const kPlatformOptionsHelp =
    "  --drive L=DIR      map drive letter L onto the host folder DIR (repeatable; wins over\n"
    "                     the settings and the Wine prefix)\n"
    "  --prefix DIR       Wine prefix whose dosdevices links name the drives\n"
    "                     (default: $WINEPREFIX, else ~/.wine)\n"
    "  --config FILE      settings file (default: shiftwell.ini in the program's folder)\n";

namespace {

fs::path defaultPrefix() {
    // An empty WINEPREFIX counts as unset. With neither it nor HOME the result is empty, and no
    // prefix is read.
    if (const char* p = std::getenv("WINEPREFIX"); p && *p) return p;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".wine";
    return {};
}

}  // namespace

namespace detail {

DriveMap systemDrives(const PlatformOptions& options, const Settings& settings) {
    DriveMap map;
    // Sources are added in the order --drive, [drives], the Wine prefix, then Z:.
    for (const auto& [letter, dir] : options.drives) map.add(letter, dir);
    for (const auto& [letter, dir] : settings.drives) map.add(letter, dir);
    const fs::path prefix = options.prefix ? *options.prefix : defaultPrefix();
    if (!prefix.empty()) {
        // A prefix without a dosdevices folder is an error only when --prefix named it; the
        // default prefix may be absent.
        const bool found = map.addWinePrefix(prefix);
        if (!found && options.prefix) {
            throw std::runtime_error("the Wine prefix " + prefix.string() + " has no dosdevices folder");
        }
    }
    // As in every Wine prefix, Z: stands for the host's root unless a source
    // maps it otherwise: every host path, the current folder included, has
    // a Windows form.
    map.add(kHostRootDrive, "/");
    return map;
}

const char* const kHoldingDriveHint = "map a drive that holds it with --drive L=DIR or in [drives]";

// For 'D' this gives "map it with --drive D=DIR or [drives] D=DIR".
std::string missingDriveHint(char letter) {
    const std::string l(1, letter);
    return "map it with --drive " + l + "=DIR or [drives] " + l + "=DIR";
}

std::string defaultSpecialFolder(int id) {
    // What a Wine prefix uses.
    switch (id) {
        case csidl::kProgramFiles: return "C:\\Program Files";
        case csidl::kPersonal: return "C:\\users\\" + hostUserName() + "\\Documents";
        case csidl::kSystem: return "C:\\windows\\system32";
        // Any other id has no default, shown by the empty string.
        default: return {};
    }
}

}  // namespace detail

std::string hostUserName() {
    // USER comes first; the password database is asked only when USER is unset or empty, and
    // "user" is the last resort.
    if (const char* user = std::getenv("USER"); user && *user) return user;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
    return "user";
}

fs::path ownExecutableFolder() {
    std::error_code ec;
    // /proc/self/exe is a link to the running program's file; reading it fails where /proc is not
    // mounted.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("cannot find the program's own file: " + ec.message());
    return exe.parent_path();
}

std::vector<std::string> programArguments(int argc, char** argv) {
    // argv[0], the program's own name, is dropped.
    if (argc <= 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

// Nothing needs preparing on this host.
void prepareStandardStreams() {}

}  // namespace platform
