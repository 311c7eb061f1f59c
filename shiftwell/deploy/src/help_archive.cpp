#include "shiftwell/deploy/help_archive.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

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
    entry.crc = static_cast<std::uint32_t>(info.crc);
    entry.date.tm_year = static_cast<int>(info.tmu_date.tm_year);
    entry.date.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    entry.date.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    entry.date.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    entry.date.tm_min = static_cast<int>(info.tmu_date.tm_min);
    entry.date.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    return entry;
}

namespace {

constexpr std::size_t kPiece = 64 * 1024;

// Closes the open entry on every way out.
class OpenEntry {
public:
    explicit OpenEntry(void* zip) : zip_(zip) {}
    ~OpenEntry() {
        if (zip_ != nullptr) unzCloseCurrentFile(zip_);
    }
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;
    int close() {
        const int result = unzCloseCurrentFile(zip_);
        zip_ = nullptr;
        return result;
    }

private:
    void* zip_;
};

}  // namespace

bool HelpArchive::extract(const ArchiveEntry& entry, const Sink& sink, std::string& refusal) {
    refusal.clear();
    if (entry.size > kMaxHelpEntrySize) {
        refusal = "it declares " + std::to_string(entry.size) + " bytes";
        return false;
    }
    if (entry.size == 0 || unzOpenCurrentFile(zip_) != UNZ_OK) return false;
    OpenEntry open(zip_);
    std::vector<char> piece(kPiece);
    std::uint64_t total = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        // One byte past the declared size is asked for at the end, to see
        // whether the entry holds more than it declares.
        const std::uint64_t left = entry.size - total;
        const auto want = static_cast<unsigned>(left == 0 ? 1 : std::min<std::uint64_t>(left, kPiece));
        const int got = unzReadCurrentFile(zip_, piece.data(), want);
        if (got < 0) {
            if (total == 0) return false;
            refusal = "its bytes cannot be read past byte " + std::to_string(total);
            return false;
        }
        if (got == 0) break;
        if (left == 0) {
            refusal = "its bytes do not match its declared size of " + std::to_string(entry.size) + " bytes";
            return false;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(got));
        sink(piece.data(), static_cast<std::size_t>(got));
        total += static_cast<std::uint64_t>(got);
    }
    const int closed = open.close();
    if (total == 0) return false;
    if (total != entry.size) {
        refusal = "its bytes do not match its declared size of " + std::to_string(entry.size) + " bytes";
        return false;
    }
    if (closed == UNZ_CRCERROR || static_cast<std::uint32_t>(crc) != entry.crc) {
        refusal = "its bytes do not match its checksum";
        return false;
    }
    return true;
}

bool safeEntryName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace shiftwell
