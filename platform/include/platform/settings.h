// The suite's settings: one INI file, shiftwell.ini in Shiftwell's folder or
// the file given with --config. Absent keys take their defaults.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform {

struct DownloadSettings {
    std::string baseAddress;  // scheme and host of the download server
    std::string signingKey;   // public key that verifies the downloaded file
    int connectTimeoutSeconds = 30;
    int lowSpeedSeconds = 60;          // at least 1: the stall check is always on
    int transferTimeoutSeconds = 1800; // the whole transfer, at least 1
    int maxReplyMegabytes = 200;
    std::string caFile;  // certificate authorities for https (a host path); empty: the system's
};

struct Settings {
    std::map<char, std::string> drives;  // [drives] C=/host/folder
    // [paths]; absent means the default a Wine prefix uses, an empty value
    // makes the lookup of that folder fail.
    std::optional<std::string> programFiles;  // default C:\Program Files
    std::optional<std::string> documents;     // default C:\users\<user name>\Documents
    std::optional<std::string> system;        // default C:\windows\system32
    DownloadSettings download;
    std::filesystem::path file;  // where they were read from; empty for defaults
};

// Reads an INI file. A missing file gives the defaults when `mustExist` is
// false; a malformed file or a bad value throws std::runtime_error naming the
// file, the line and the cause.
Settings loadSettings(const std::filesystem::path& file, bool mustExist);

}  // namespace platform
