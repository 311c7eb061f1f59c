// Zip archives written with zlib's deflate, in the layout our reader takes
// (shiftwell/zip/zip_layout.h), for the help archive delivered beside
// Shiftwell and for tests of its reader.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace samples {

struct ZipMember {
    std::string name;     // stored name, folders with "/"
    std::string content;
    std::tm date{};       // stored date: month 0 to 11, full year
    bool stored = false;  // true: not compressed
};

// The whole archive's bytes. Throws std::runtime_error when a member cannot
// be compressed.
std::string zipBytes(const std::vector<ZipMember>& members);

// Throws std::runtime_error naming the archive when it cannot be written.
void writeZip(const std::filesystem::path& archive, const std::vector<ZipMember>& members);

}  // namespace samples
