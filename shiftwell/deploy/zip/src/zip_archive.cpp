// The archive's end record and its central directory.
#include "shiftwell/zip/zip_archive.h"

#include <algorithm>

#include "archive_file.h"
#include "shiftwell/zip/zip_layout.h"

namespace shiftwell::zip {

namespace eocd = layout::eocd;
namespace central = layout::central;

namespace {

// Every open and nextEntry failure carries the Archive fault and the routine's name before the
// cause, e.g. "Archive::open: no end of central directory record".
Error archiveError(const std::string& routine, const std::string& cause) {
    return Error{Fault::Archive, routine + ": " + cause};
}

// Where the end record starts in `tail` (the archive's last bytes): the last
// signature whose record and comment lie inside the archive.
std::optional<std::size_t> endRecordIn(const ZipBytes& tail) {
    // Walks backwards from the last position where a whole fixed record still fits, so the record
    // nearest the end wins; `at-- > 0` visits tail.size() - eocd::kSize down to 0, and open
    // guarantees tail.size() >= eocd::kSize.
    for (std::size_t at = tail.size() - eocd::kSize + 1; at-- > 0;) {
        // A signature counts only when its record plus the comment length it declares ends inside
        // the tail: with a tail of eocd::kSize + 10 bytes and a comment length of 0, a signature
        // at 10 fits but one at 11 does not.
        if (tail.u32(at) == eocd::kSignature && at + eocd::kSize + tail.u16(at + eocd::kCommentLength) <= tail.size()) {
            return at;
        }
    }
    return std::nullopt;
}

}  // namespace

// Unpacks the DOS fields: the date keeps years since 1980 in bits 15-9, the month in 8-5 and the
// day in 4-0; the time keeps the hour in 15-11, the minute in 10-5 and seconds halved in 4-0, so
// dosTime 0x6A2E gives 13:17:28.
EntryDate entryDate(const Entry& entry) {
    EntryDate date;
    date.year = 1980 + (entry.dosDate >> 9);
    date.month = (entry.dosDate >> 5) & 0x0f;
    date.day = entry.dosDate & 0x1f;
    date.hour = entry.dosTime >> 11;
    date.minute = (entry.dosTime >> 5) & 0x3f;
    date.second = (entry.dosTime & 0x1f) * 2;
    return date;
}

Archive::Archive(std::unique_ptr<ArchiveFile> file, std::uint64_t centralOffset, std::uint64_t centralSize,
                 std::uint64_t entries)
    : file_(std::move(file)), centralOffset_(centralOffset), centralSize_(centralSize), entries_(entries) {}

// Defined here, where archive_file.h makes ArchiveFile a complete type, as destroying the
// std::unique_ptr<ArchiveFile> member requires.
Archive::Archive(Archive&&) noexcept = default;
Archive& Archive::operator=(Archive&&) noexcept = default;
Archive::~Archive() = default;

// Reads only the archive's last bytes to find the end record, rejects zip64 and multi-disk
// archives, and checks that the central directory lies before the end record and can hold its
// count; a ZipBytesFault from any read becomes an Archive error.
Result<Archive> Archive::open(const std::filesystem::path& path) {
    const std::string routine = "Archive::open";
    try {
        auto file = std::make_unique<ArchiveFile>(path);
        const std::uint64_t size = file->size();
        if (size < eocd::kSize) {
            return archiveError(routine, "the file is too short for a zip archive (" + std::to_string(size) + " bytes)");
        }
        // The whole file when it is shorter than a record plus the longest comment, otherwise just
        // that many bytes from its end.
        const std::size_t tailLength =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, eocd::kSize + eocd::kMaxComment));
        const ZipBytes tail = file->read(size - tailLength, tailLength, "the archive's last bytes");
        const std::optional<std::size_t> at = endRecordIn(tail);
        if (!at) return archiveError(routine, "no end of central directory record");
        // Turns the position inside the tail into an offset in the file.
        const std::uint64_t endOffset = size - tailLength + *at;
        // A zip64 locator sits directly before the end record; only its signature is read, and the
        // first test keeps the subtraction from wrapping in a short file.
        if (endOffset >= layout::zip64_locator::kSize &&
            file->read(endOffset - layout::zip64_locator::kSize, 4, "zip64 locator").u32(0) ==
                layout::zip64_locator::kSignature) {
            return archiveError(routine, "zip64 archives are not read");
        }
        const ZipBytes end = file->read(endOffset, eocd::kSize, "end of central directory record");
        const std::uint64_t entries = end.u16(eocd::kEntries);
        const std::uint64_t centralSize = end.u32(eocd::kCentralSize);
        const std::uint64_t centralOffset = end.u32(eocd::kCentralOffset);
        // A field at its all-ones marker means the real value lives in zip64 records.
        if (entries == layout::kZip64Marker16 || centralSize == layout::kZip64Marker32 ||
            centralOffset == layout::kZip64Marker32) {
            return archiveError(routine, "zip64 archives are not read");
        }
        // A single-disk archive has both disk numbers 0 and as many entries on this disk as in
        // total.
        if (end.u16(eocd::kDisk) != 0 || end.u16(eocd::kCentralDisk) != 0 || end.u16(eocd::kEntriesOnDisk) != entries) {
            return archiveError(routine, "archives on several disks are not read");
        }
        // Written without adding offset and size, so nothing can wrap: offset 100, size 50 and an
        // end record at 140 fail, since 50 > 140 - 100.
        if (centralOffset > endOffset || centralSize > endOffset - centralOffset) {
            return archiveError(routine, "the central directory (offset " + std::to_string(centralOffset) + ", " +
                                             std::to_string(centralSize) + " bytes) runs past its end record at offset " +
                                             std::to_string(endOffset));
        }
        // Each entry needs at least a fixed header; the count is a 16-bit field, so the product
        // cannot overflow.
        if (entries * central::kSize > centralSize) {
            return archiveError(routine, "the central directory (" + std::to_string(centralSize) +
                                             " bytes) cannot hold its " + std::to_string(entries) + " entries");
        }
        return Archive(std::move(file), centralOffset, centralSize, entries);
    } catch (const ZipBytesFault& fault) {
        return archiveError(routine, fault.what());
    }
}

// Sends nextEntry back to the first header; after a damaged header, which sets nextIndex_ to
// entries_, it is the only way to read entries again.
void Archive::rewind() {
    nextOffset_ = 0;
    nextIndex_ = 0;
}

// Returns an empty optional once all entries have been read; otherwise reads the fixed header at
// the cursor, checks its signature and full length against what remains of the directory, and then
// reads the name that follows it.
Result<std::optional<Entry>> Archive::nextEntry() {
    const std::string routine = "Archive::nextEntry";
    if (nextIndex_ >= entries_) return std::optional<Entry>{};
    const std::string label = "central header " + std::to_string(nextIndex_ + 1);
    try {
        // nextOffset_ only grows by lengths already checked against the remainder, so it never
        // exceeds centralSize_ and the subtraction cannot wrap.
        if (central::kSize > centralSize_ - nextOffset_) {
            throw ZipBytesFault(label + ": it runs past the central directory's end");
        }
        const std::uint64_t offset = centralOffset_ + nextOffset_;
        const ZipBytes header = file_->read(offset, central::kSize, label);
        if (header.u32(0) != central::kSignature) {
            throw ZipBytesFault(label + ": no central header signature at offset " + std::to_string(offset));
        }
        const std::uint64_t length = central::kSize + std::uint64_t{header.u16(central::kNameLength)} +
                                     header.u16(central::kExtraLength) + header.u16(central::kCommentLength);
        if (length > centralSize_ - nextOffset_) {
            throw ZipBytesFault(label + ": it runs past the central directory's end");
        }
        Entry entry;
        entry.name = std::string(
            file_->read(offset + central::kSize, header.u16(central::kNameLength), label + " name")
                .text(0, header.u16(central::kNameLength)));
        entry.flags = header.u16(central::kFlags);
        entry.method = header.u16(central::kMethod);
        entry.dosTime = header.u16(central::kTime);
        entry.dosDate = header.u16(central::kDate);
        entry.crc = header.u32(central::kCrc);
        entry.compressedSize = header.u32(central::kCompressedSize);
        entry.size = header.u32(central::kSize32);
        entry.localOffset = header.u32(central::kLocalOffset);
        // The cursor moves on before the zip64 test, so a zip64 entry yields an Entry error and
        // the next call reads the header after it, whereas a thrown fault ends the walk.
        nextOffset_ += length;
        ++nextIndex_;
        if (entry.compressedSize == layout::kZip64Marker32 || entry.size == layout::kZip64Marker32 ||
            entry.localOffset == layout::kZip64Marker32 || header.u16(central::kDiskStart) == layout::kZip64Marker16) {
            return Error{Fault::Entry, routine + ": " + entry.name + ": zip64 entries are not read"};
        }
        return std::optional<Entry>(std::move(entry));
    } catch (const ZipBytesFault& fault) {
        nextIndex_ = entries_;  // nothing after a damaged header can be found
        return archiveError(routine, fault.what());
    }
}

}  // namespace shiftwell::zip
