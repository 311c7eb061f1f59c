// The help archive "HComb.Ifo" read through our zip reader (zip/), with the
// checks that keep a damaged or hostile archive from being trusted: an entry
// that declares more than 1 GiB, whose bytes do not match its declared size
// (or its CRC), or whose name would leave the folder it is extracted into is
// refused. An entry is streamed in pieces of a fixed size, never held whole,
// so its declared size costs no memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shiftwell/zip/zip_archive.h"

namespace shiftwell {

inline constexpr std::uint64_t kMaxHelpEntrySize = 1ull << 30;

struct ArchiveEntry {
    std::string name;  // stored name, cut at its first zero byte (255 bytes at most)
    std::uint64_t size = 0;
    std::uint32_t crc = 0;  // CRC-32 of its bytes, as stored
    std::tm date{};    // stored date: month 0 to 11, full year
    zip::Entry stored;  // as the central directory has it
};

class HelpArchive {
public:
    // Opens a zip archive (host path); isOpen() is false when it is none.
    explicit HelpArchive(const std::filesystem::path& hostPath);

    bool isOpen() const { return archive_.has_value(); }
    void close() { archive_.reset(); }
    bool first();  // positioned on the first entry
    bool next();   // positioned on the next one
    // The entry positioned on; none when the reader refuses it.
    std::optional<ArchiveEntry> current() const { return current_; }

    // Hands the current entry's bytes to `sink`, piece by piece, and never
    // more than its declared size. True when every declared byte came and
    // their CRC-32 is the stored one; false when it cannot be opened or read,
    // yields no bytes, or is refused (then `refusal` says why). The sink may
    // throw.
    using Sink = std::function<void(const char* bytes, std::size_t count)>;
    bool extract(const ArchiveEntry& entry, const Sink& sink, std::string& refusal);

private:
    bool step();

    std::optional<zip::Archive> archive_;
    std::optional<ArchiveEntry> current_;
};

// A name that stays in the folder it is extracted into: no folder part, no
// drive, not "." or "..".
bool safeEntryName(const std::string& name);

}  // namespace shiftwell
