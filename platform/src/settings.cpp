/*
 * Reads the settings file, an INI text, into a Settings value. readIni calls applyKey for each
 * key. Section and key names match regardless of case. An unknown section or key, a bad number or
 * a bad drive letter throws std::runtime_error naming the key, and readIni's own errors are
 * reported with their line. A missing file is no error unless mustExist is set.
 */
#include "platform/settings.h"

#include <cctype>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "ini_reader.h"

namespace platform {

namespace {

int parseInt(std::string_view value, std::string_view key) {
    try {
        std::size_t used = 0;
        // stoi skips leading spaces and throws when there are no digits or the value overflows an
        // int. `used` catches trailing text: "12x" leaves used at 2 of 3 and is refused, as is
        // "-5".
        const int v = std::stoi(std::string(value), &used);
        if (used != value.size() || v < 0) throw std::invalid_argument("");
        return v;
    } catch (const std::exception&) {
        // Every failure, stoi's own included, becomes one message naming the key and the value.
        throw std::runtime_error(std::string(key) + " is not a whole number: " + std::string(value));
    }
}

// A whole number of at least 1; `why` says what 0 would undo.
int parseAtLeastOne(std::string_view value, std::string_view key, const char* why) {
    const int v = parseInt(value, key);
    // parseInt has already refused negatives, so only 0 is caught here.
    if (v < 1) throw std::runtime_error(std::string(key) + " must be at least 1 (" + why + "): " + std::string(value));
    return v;
}

void applyKey(Settings& s, std::string_view section, std::string_view key, std::string_view value) {
    // Compares ASCII letters regardless of case, so "Drives" matches "drives".
    auto is = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
        }
        return true;
    };
    if (is(section, "drives")) {
        if (key.size() != 1 || !std::isalpha(static_cast<unsigned char>(key[0]))) {
            throw std::runtime_error("a drive key is one letter, not \"" + std::string(key) + "\"");
        }
        // The letter is stored in upper case, so a later key for the same letter in either case
        // replaces the earlier one.
        s.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])))] = std::string(value);
    } else if (is(section, "paths")) {
        if (is(key, "program_files")) s.programFiles = value;
        else if (is(key, "documents")) s.documents = value;
        else if (is(key, "system")) s.system = value;
        else throw std::runtime_error("unknown key [paths] " + std::string(key));
    } else if (is(section, "download")) {
        if (is(key, "base_address")) s.download.baseAddress = value;
        else if (is(key, "signing_key")) s.download.signingKey = value;
        else if (is(key, "connect_timeout_seconds")) s.download.connectTimeoutSeconds = parseInt(value, key);
        else if (is(key, "low_speed_seconds")) s.download.lowSpeedSeconds = parseAtLeastOne(value, key, "the stall check cannot be turned off");
        else if (is(key, "transfer_timeout_seconds")) s.download.transferTimeoutSeconds = parseAtLeastOne(value, key, "the transfer must have an end");
        else if (is(key, "ca_file")) s.download.caFile = value;
        else if (is(key, "max_reply_megabytes")) s.download.maxReplyMegabytes = parseInt(value, key);
        else throw std::runtime_error("unknown key [download] " + std::string(key));
    } else {
        throw std::runtime_error("unknown section [" + std::string(section) + "]");
    }
}

}  // namespace

Settings loadSettings(const std::filesystem::path& file, bool mustExist) {
    Settings settings;
    std::error_code ec;
    // A folder opens for reading on some systems, and reads as empty.
    if (std::filesystem::is_directory(file, ec)) {
        throw std::runtime_error("settings file " + file.string() + ": a folder, not a file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // errno is saved at once, because the filesystem calls below may change it.
        const int err = errno;
        // A failed open is silent only when the file may be absent and exists() shows it is
        // absent; any other reason throws with errno's message.
        if (!mustExist && !std::filesystem::exists(file, ec) && !ec) return settings;
        throw std::runtime_error("settings file " + file.string() + ": " +
                                 (err ? std::generic_category().message(err) : std::string("cannot be opened")));
    }
    const auto error = detail::readIni(in, [&](const std::string& section, const std::string& key,
                                               const std::string& value) { applyKey(settings, section, key, value); });
    if (error) {
        throw std::runtime_error("settings file " + file.string() + ", line " + std::to_string(error->line) + ": " +
                                 error->message);
    }
    // bad() means a read failed, unlike the end of file reached after the last line.
    if (in.bad()) throw std::runtime_error("settings file " + file.string() + ": cannot be read");
    // The file is recorded only after it was read; a missing optional file leaves the field at its
    // default.
    settings.file = file;
    return settings;
}

}  // namespace platform
