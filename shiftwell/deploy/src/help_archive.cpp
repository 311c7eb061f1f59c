#include "shiftwell/deploy/help_archive.h"

#include <unzip.h>

#include <array>

namespace shiftwell {

HelpArchive::HelpArchive(const std::string& hostPath) : zip_(unzOpen(hostPath.c_str())) {}

HelpArchive::~HelpArchive() { close(); }

void HelpArchive::close() {
    if (zip_ != nullptr) unzClose(zip_);
    zip_ = nullptr;
}

bool HelpArchive::first() { return zip_ != nullptr && unzGoToFirstFile(zip_) == UNZ_OK; }

bool HelpArchive::next() { return zip_ != nullptr && unzGoToNextFile(zip_) == UNZ_OK; }

std::optional<ArchiveEntry> HelpArchive::current() {
    unz_file_info info{};
    std::array<char, 256> name{};
    if (unzGetCurrentFileInfo(zip_, &info, name.data(), 255, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::nullopt;
    }
    ArchiveEntry entry;
    entry.name = std::string(name.data());
    entry.size = info.uncompressed_size;
    entry.date.tm_year = static_cast<int>(info.tmu_date.tm_year);
    entry.date.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    entry.date.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    entry.date.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    entry.date.tm_min = static_cast<int>(info.tmu_date.tm_min);
    entry.date.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    return entry;
}

std::optional<std::vector<char>> HelpArchive::read(const ArchiveEntry& entry, std::string& refusal) {
    refusal.clear();
    if (entry.size > kMaxHelpEntrySize) {
        refusal = "it declares " + std::to_string(entry.size) + " bytes";
        return std::nullopt;
    }
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return std::nullopt;
    std::vector<char> bytes(static_cast<std::size_t>(entry.size));
    const int got = bytes.empty() ? 0 : unzReadCurrentFile(zip_, bytes.data(), static_cast<unsigned>(bytes.size()));
    char extra = 0;
    const int more = got > 0 ? unzReadCurrentFile(zip_, &extra, 1) : 0;
    const int closed = unzCloseCurrentFile(zip_);
    if (got <= 0) return std::nullopt;
    if (static_cast<std::uint64_t>(got) != entry.size || more != 0) {
        refusal = "its bytes do not match its declared size of " + std::to_string(entry.size) + " bytes";
        return std::nullopt;
    }
    if (closed == UNZ_CRCERROR) {
        refusal = "its bytes do not match its checksum";
        return std::nullopt;
    }
    return bytes;
}

bool safeEntryName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace shiftwell
