// The help archive "HComb.Ifo" read through zlib's minizip unzip interface,
// with the checks that keep a damaged or hostile archive from being trusted:
// an entry that declares more than 1 GiB, whose bytes do not match its
// declared size (or its CRC), or whose name would leave the folder it is
// extracted into is refused.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace shiftwell {

inline constexpr std::uint64_t kMaxHelpEntrySize = 1ull << 30;

struct ArchiveEntry {
    std::string name;  // stored name, cut at its first zero byte (255 bytes at most)
    std::uint64_t size = 0;
    std::tm date{};    // stored date: month 0 to 11, full year
};

class HelpArchive {
public:
    // Opens a zip archive (host path); isOpen() is false when it is none.
    explicit HelpArchive(const std::string& hostPath);
    ~HelpArchive();
    HelpArchive(const HelpArchive&) = delete;
    HelpArchive& operator=(const HelpArchive&) = delete;

    bool isOpen() const { return zip_ != nullptr; }
    void close();
    bool first();  // positioned on the first entry
    bool next();   // positioned on the next one
    std::optional<ArchiveEntry> current();

    // The bytes of the current entry, read in one piece of its declared
    // size. Nothing when it cannot be opened or read or yields no bytes;
    // `refusal` says why an entry was refused rather than merely unreadable.
    std::optional<std::vector<char>> read(const ArchiveEntry& entry, std::string& refusal);

private:
    void* zip_ = nullptr;
};

// A name that stays in the folder it is extracted into: no folder part, no
// drive, not "." or "..".
bool safeEntryName(const std::string& name);

}  // namespace shiftwell
