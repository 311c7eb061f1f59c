/*
 * Keeps the old contents of database pages in a journal file that sits next to the database under
 * a dot-prefixed name. The file starts with a 32-byte header holding the magic bytes, page size,
 * entry count, database length and, at byte 24, a checksum; each entry after it is an 8-byte
 * header carrying a page number, followed by that page's bytes. record rewrites the whole journal
 * from offset 0 through a memory mapping that mapFor grows in advance. read returns the contents
 * only when the magic, page size, every entry and the checksum all check out. invalidate zeroes
 * the magic so read no longer accepts the file, and remove unmaps, closes and deletes it.
 */
#include "file/rollback_journal.h"

#include <array>
#include <cstring>
#include <filesystem>

#include "jet/error.h"

namespace jet {

namespace {

// read compares these 8 bytes at the start of the file; invalidate overwrites them with zeros.
constexpr std::array<uint8_t, 8> kMagic = {'Q', 'v', 'J', 'e', 't', 'R', 'b', 'J'};
constexpr size_t kHeaderSize = 32;
// The checksum covers header bytes 0 to 23, then each entry's header and page bytes in turn.
constexpr size_t kChecksumAt = 24;
constexpr size_t kEntryHeaderSize = 8;
// Caps the page size read from the header before a buffer of that size is allocated.
constexpr uint32_t kLargestPageSize = 65536;

using EntryHeader = std::array<uint8_t, kEntryHeaderSize>;

// Little-endian: the least significant byte goes first.
void putU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void putU64(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getU32(const uint8_t* at) {
    uint32_t value = 0;
    // Reads from the last byte down, so at[0] ends up as the low byte, matching putU32.
    for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

uint64_t getU64(const uint8_t* at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

// A 64-bit checksum that finds a journal cut short (a page half old, half
// new): Fletcher's two running sums over 64-bit words, in four lanes, so
// that a page costs little in every Update of a recordset; the sums of each
// piece mixed into the value at its end.
class Checksum {
public:
    // Takes 32-byte blocks as four 8-byte lanes, and folds the leftover tail into a0 one byte at a
    // time. Because each call mixes in its own sums and length, the result depends on how the
    // bytes are split into calls. read must therefore add the same pieces, in the same order, as
    // record.
    void add(std::span<const uint8_t> bytes) {
        uint64_t a0 = 0, a1 = 0, a2 = 0, a3 = 0;  // the sums of each lane's words
        uint64_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;  // the sums of those sums
        const uint8_t* at = bytes.data();
        size_t i = 0;
        for (; i + 32 <= bytes.size(); i += 32) {
            a0 += word(at + i);
            a1 += word(at + i + 8);
            a2 += word(at + i + 16);
            a3 += word(at + i + 24);
            b0 += a0;
            b1 += a1;
            b2 += a2;
            b3 += a3;
        }
        for (; i < bytes.size(); ++i) a0 = mix(a0 ^ at[i]);
        for (uint64_t sum : {a0, b0, a1, b1, a2, b2, a3, b3}) value_ = mix(value_ ^ sum);
        // Mixing in the length makes pieces of different lengths differ even when their sums
        // match, as with runs of zeros.
        value_ = mix(value_ ^ bytes.size());
    }
    uint64_t value() const { return value_; }

private:
    static uint64_t word(const uint8_t* at) {
        uint64_t w;
        // memcpy allows reading unaligned data; the word is read in the host's byte order.
        std::memcpy(&w, at, sizeof w);
        return w;
    }
    static uint64_t mix(uint64_t h) {
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 31);
    }
    uint64_t value_ = 0x6A09E667F3BCC908ull;
};

}  // namespace

std::string RollbackJournal::pathFor(const std::string& database) {
    // Handles both separators: "/data/x.mdb" becomes "/data/.x.mdb.journal", and "x.mdb" becomes
    // ".x.mdb.journal".
    const size_t cut = database.find_last_of("/\\");
    const size_t nameAt = cut == std::string::npos ? 0 : cut + 1;
    return database.substr(0, nameAt) + "." + database.substr(nameAt) + ".journal";
}

std::optional<JournalContent> RollbackJournal::read(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path where(std::u8string(path.begin(), path.end()));
    // If the file is missing, or the check fails (the error code is ignored), the result is no
    // journal.
    if (!std::filesystem::exists(where, ec)) return std::nullopt;
    std::string reason;
    SystemFile file = SystemFile::open(path, SystemFile::Mode::Read, reason);
    if (!file.isOpen()) throw IoError("cannot read the rollback journal " + path + ": " + reason);
    // Reads what is there of the range; a journal cut short reads short.
    auto readUpTo = [&](uint64_t offset, std::span<uint8_t> out) {
        size_t done = 0;
        while (done < out.size()) {
            const int64_t got = file.readAt(offset + done, out.subspan(done), reason);
            if (got < 0) throw IoError("cannot read the rollback journal " + path + ": " + reason);
            if (got == 0) break;
            done += static_cast<size_t>(got);
        }
        return done;
    };
    std::array<uint8_t, kHeaderSize> header{};
    // A header cut short is treated like a file that is not a journal.
    if (readUpTo(0, header) < header.size()) return std::nullopt;
    if (!std::equal(kMagic.begin(), kMagic.end(), header.begin())) return std::nullopt;
    JournalContent content;
    content.pageSize = getU32(&header[8]);
    const uint32_t count = getU32(&header[12]);
    content.length = getU64(&header[16]);
    // Rejects a page size of 0 or above the cap before any page buffer is allocated.
    if (content.pageSize == 0 || content.pageSize > kLargestPageSize) return std::nullopt;
    Checksum checksum;
    checksum.add(std::span<const uint8_t>(header).first(kChecksumAt));
    uint64_t offset = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        EntryHeader entry{};
        std::vector<uint8_t> bytes(content.pageSize);
        if (readUpTo(offset, entry) < entry.size()) return std::nullopt;
        if (readUpTo(offset + entry.size(), bytes) < bytes.size()) return std::nullopt;
        offset += entry.size() + bytes.size();
        checksum.add(entry);
        checksum.add(bytes);
        // If two entries carry the same page number, the later one replaces the earlier.
        content.pages[getU32(entry.data())] = std::move(bytes);
    }
    // The checksum is checked only after all entries are read, so no partial journal is ever
    // returned.
    if (checksum.value() != getU64(&header[kChecksumAt])) return std::nullopt;
    return content;
}

// Each call writes the full journal for the given pages from offset 0, replacing any earlier
// contents.
void RollbackJournal::record(uint64_t length, uint32_t pageSize, std::span<const JournalPage> pages,
                             bool flushed) {
    if (!file_.isOpen()) {
        std::string reason;
        file_ = SystemFile::create(path_, reason);
        if (!file_.isOpen()) throw IoError("cannot create the rollback journal " + path_ + ": " + reason);
        // A newly created file needs its folder flushed once, so that the file's directory entry
        // is on disk.
        folderFlushed_ = false;
    }
    mapFor(kHeaderSize + pages.size() * (kEntryHeaderSize + size_t{pageSize}));
    std::array<uint8_t, kHeaderSize> header{};
    std::copy(kMagic.begin(), kMagic.end(), header.begin());
    putU32(&header[8], pageSize);
    putU32(&header[12], static_cast<uint32_t>(pages.size()));
    putU64(&header[16], length);
    Checksum checksum;
    checksum.add(std::span<const uint8_t>(header).first(kChecksumAt));
    // Sized before the loop so the entry spans put into pieces never move.
    std::vector<EntryHeader> entries(pages.size());
    std::vector<std::span<const uint8_t>> pieces;
    pieces.reserve(1 + 2 * pages.size());
    // The span refers to the header array, so the checksum stored into it below is what gets
    // written.
    pieces.push_back(header);
    for (size_t i = 0; i < pages.size(); ++i) {
        putU32(entries[i].data(), pages[i].number);
        checksum.add(entries[i]);
        checksum.add(pages[i].bytes);
        pieces.push_back(entries[i]);
        pieces.push_back(pages[i].bytes);
    }
    putU64(&header[kChecksumAt], checksum.value());
    // Over a valid old header, the entries are written first; the flush before the header write
    // gets them on disk before the new header describes them.
    if (valid_) {
        // The valid header stays until the entries are all there.
        store(kHeaderSize, std::span(pieces).subspan(1));
        if (flushed) flush();
        store(0, std::span(pieces).first(1));
    } else {
        // With no valid header to protect, the header and entries are written in one pass.
        store(0, pieces);
    }
    valid_ = true;
    if (flushed) {
        flush();
        std::string reason;
        // The folder is flushed only once per created file; a failure throws before folderFlushed_
        // is set, so the next flushed record tries again.
        if (!folderFlushed_ && !SystemFile::flushFolderOf(path_, reason)) {
            throw IoError("cannot flush the folder of the rollback journal " + path_ + " to disk: " + reason);
        }
        folderFlushed_ = true;
    }
}

void RollbackJournal::invalidate(bool flushed) {
    if (!file_.isOpen()) return;
    const std::array<uint8_t, kMagic.size()> zeros{};
    const std::span<const uint8_t> piece(zeros);
    // Zeroing the magic alone is enough for read to reject the file.
    store(0, std::span(&piece, 1));
    valid_ = false;
    if (flushed) flush();
}

void RollbackJournal::remove() {
    if (!file_.isOpen()) return;
    // The mapping is released before the file is closed and deleted.
    view_ = SystemFile::Mapping();
    std::string reason;
    const bool closed = file_.close(reason);
    SystemFile::remove(path_);
    // A failed close is reported only after the file has been removed.
    if (!closed) throw IoError("cannot close the rollback journal " + path_ + ": " + reason);
}

void RollbackJournal::mapFor(size_t size) {
    // Room for a few pages at first; twice what is needed when it grows.
    constexpr size_t kFirstSize = 64 * 1024;
    if (view_.size() >= size) return;
    // Example: a first need of 40,000 bytes maps 65,536; a later need of 70,000 maps 140,000.
    const size_t wanted = std::max(kFirstSize, view_.size() == 0 ? size : 2 * size);
    // The bytes are written before they are mapped: a file grown without
    // them has no room on the disk yet, and a store into it on a full disk
    // would end the process (SIGBUS, EXCEPTION_IN_PAGE_ERROR) instead of
    // failing the commit.
    static const std::vector<uint8_t> zeros(kFirstSize, 0);
    for (size_t at = view_.size(); at < wanted;) {
        const std::span<const uint8_t> piece(zeros.data(), std::min(zeros.size(), wanted - at));
        std::string reason;
        const int64_t put = file_.writeAt(at, piece, reason);
        // A write of zero bytes also counts as a failure, so the loop cannot spin forever.
        if (put <= 0) throw IoError("cannot write the rollback journal " + path_ + ": " + reason);
        at += static_cast<size_t>(put);
    }
    // The old mapping is dropped before the larger one is made.
    view_ = SystemFile::Mapping();
    std::string reason;
    view_ = file_.map(wanted, reason);
    if (view_.size() == 0) throw IoError("cannot map the rollback journal " + path_ + ": " + reason);
}

void RollbackJournal::store(size_t offset, std::span<const std::span<const uint8_t>> pieces) {
    std::string reason;
    if (!view_.store(offset, pieces, reason)) {
        throw IoError("cannot write the rollback journal " + path_ + ": " + reason);
    }
}

void RollbackJournal::flush() {
    std::string reason;
    // The mapping's dirty pages are written out first, then the file itself is synced.
    if (!view_.flush(reason) || !file_.flush(reason)) {
        throw IoError("cannot flush the rollback journal " + path_ + " to disk: " + reason);
    }
}

}  // namespace jet
