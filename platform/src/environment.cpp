#include "platform/environment.h"

#include <cctype>
#include <stdexcept>

#include "platform/vb_error.h"
#include "system_defaults.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// "--name value" or "--name=value"; advances i past what it used.
bool takeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name, std::string& value) {
    const std::string& a = args[i];
    if (a == name) {
        if (i + 1 >= args.size()) throw std::invalid_argument(std::string(name) + " needs a value");
        value = args[++i];
        return true;
    }
    if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
        value = a.substr(name.size() + 1);
        return true;
    }
    return false;
}

std::pair<char, std::string> parseDrive(const std::string& value) {
    if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
        throw std::invalid_argument("--drive wants L=DIR, for example --drive C=/srv/winroot; got \"" + value + "\"");
    }
    return {static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))), value.substr(2)};
}

}  // namespace

PlatformOptions takePlatformOptions(const std::vector<std::string>& args, std::vector<std::string>& rest) {
    PlatformOptions options;
    rest.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (takeValue(args, i, "--drive", value)) {
            options.drives.push_back(parseDrive(value));
        } else if (takeValue(args, i, "--prefix", value)) {
            options.prefix = value;
        } else if (takeValue(args, i, "--config", value)) {
            options.config = value;
        } else {
            rest.push_back(args[i]);
        }
    }
    return options;
}

Environment makeEnvironment(const PlatformOptions& options, const fs::path& programHostFolder) {
    Environment env;
    env.programHostFolder = programHostFolder;
    env.settings = options.config ? loadSettings(*options.config, /*mustExist=*/true)
                                  : loadSettings(programHostFolder / "shiftwell.ini", /*mustExist=*/false);
    env.fs = std::make_unique<FileSystem>(detail::systemDrives(options, env.settings));
    env.special = SpecialFolders(env.settings, env.fs->drives());
    // A folder on no drive (Z: mapped elsewhere) stays empty; a program that
    // needs it says so through checkDrivesAtStart.
    if (const auto own = env.fs->toWindows(programHostFolder)) {
        env.programFolder = own->text();
        env.fs->setCurrentDirectory(env.programFolder);
    }
    return env;
}

}  // namespace platform
