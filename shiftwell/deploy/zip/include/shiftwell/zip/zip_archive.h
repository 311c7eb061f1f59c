// A zip archive read for its entries, written for archives from outside:
// every offset and length the archive declares is checked before it is
// used, and an entry's bytes are checked against its declared size and
// CRC-32 as they stream. Stored and deflated entries of a one-disk archive
// are read; zip64, encryption and any other method are refused. An entry's
// name is handed over as stored: the caller decides whether it is safe to
// use as a file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace shiftwell::zip {

// What a refusal is about, for the caller to tell them apart.
enum class Fault {
    Archive,   // the archive or its central directory: nothing more can be read
    Entry,     // one entry's headers or features: the entry cannot be opened
    Read,      // its data cannot be read or inflated
    Size,      // its data does not hold its declared size
    Checksum,  // its bytes do not have their declared CRC-32
};

struct Error {
    Fault fault;
    std::string text;  // "routine: cause"
};

template <typename T>
using Result = std::variant<T, Error>;

struct Entry {
    std::string name;  // the stored name, whole
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;  // uncompressed
    std::uint64_t localOffset = 0;
};

// An entry's stored DOS date and time, split.
struct EntryDate {
    int year = 1980;  // full year
    int month = 1;    // 1 to 12 as stored (0 or above 12 when damaged)
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;  // even
};
EntryDate entryDate(const Entry& entry);

class ArchiveFile;

class Archive {
public:
    // Opens the archive and reads its end record; Fault::Archive when the
    // file is no zip archive this reader takes.
    static Result<Archive> open(const std::filesystem::path& path);

    Archive(Archive&&) noexcept;
    Archive& operator=(Archive&&) noexcept;
    ~Archive();

    std::uint64_t entryCount() const { return entries_; }

    // The central directory's entries, first to last: the next one, or
    // std::nullopt after the last. A damaged header is Fault::Archive and
    // ends the walk; an entry this reader refuses (zip64 sizes) is
    // Fault::Entry, and the walk goes on after it.
    Result<std::optional<Entry>> nextEntry();
    void rewind();  // the next entry is the first again

    // Hands the entry's bytes to `sink`, piece by piece, never more than its
    // declared size; std::nullopt when every declared byte came, with the
    // declared CRC-32, and the data held no more. The sink may throw.
    using Sink = std::function<void(const char* bytes, std::size_t count)>;
    std::optional<Error> extract(const Entry& entry, const Sink& sink);

private:
    Archive(std::unique_ptr<ArchiveFile> file, std::uint64_t centralOffset, std::uint64_t centralSize,
            std::uint64_t entries);

    std::unique_ptr<ArchiveFile> file_;
    std::uint64_t centralOffset_ = 0;
    std::uint64_t centralSize_ = 0;
    std::uint64_t entries_ = 0;
    std::uint64_t nextOffset_ = 0;  // of the next central header, from centralOffset_
    std::uint64_t nextIndex_ = 0;
};

}  // namespace shiftwell::zip
