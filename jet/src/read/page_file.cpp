/*
 * Gives page-sized access to a file on disk or to bytes in memory. Pages read go into a
 * least-recently-used cache, with read-ahead. Commits are recorded in a rollback journal. A file
 * with a second name gets content of its own before its first write. open checks the path and
 * opens the file, then deals with a leftover journal: read-write mode writes the saved pages back
 * and truncates, while read-only mode lays them over the file's bytes through readOver_ and leaves
 * the file untouched. Reads go through page, which checks bounds and serves from the cache or
 * reads ahead; writes keep size_ and the cache in step with what reached the file. pageCount is 0
 * until setPageSize gives a nonzero size.
 */
#include "read/page_file.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace jet {

// The view refers to the shared bytes, so it stays valid as long as this Page holds data_.
Page::Page(uint32_t number, std::shared_ptr<const std::vector<uint8_t>> data)
    : number_(number),
      data_(std::move(data)),
      view_(std::span<const uint8_t>(*data_), ViewLabel::page(number)) {}

Expected<std::unique_ptr<PageFile>> PageFile::open(const std::string& path, OpenMode mode) {
    std::error_code ec;
    // Building the path from a u8string makes its bytes read as UTF-8 rather than in the native
    // narrow encoding.
    const std::filesystem::path where(std::u8string(path.begin(), path.end()));  // UTF-8 everywhere
    auto status = std::filesystem::status(where, ec);
    if (ec || !std::filesystem::exists(status)) {
        return Error(ErrorKind::Io, path, "", "cannot open: no such file");
    }
    if (std::filesystem::is_directory(status)) {
        return Error(ErrorKind::Io, path, "", "cannot open: it is a folder");
    }
    std::string reason;
    // ownContentPending_ is set before any write, so even undoInterruptedCommit's writes go
    // through takeOwnContent.
    std::unique_ptr<PageFile> file(new PageFile(path, mode));
    // A second name is let go of only by the first write: a write refused
    // by its checks leaves the file shared as it was.
    file->ownContentPending_ = mode == OpenMode::ReadWrite;
    file->file_ = SystemFile::open(
        path, mode == OpenMode::ReadWrite ? SystemFile::Mode::ReadWrite : SystemFile::Mode::Read, reason);
    if (!file->file_.isOpen()) {
        return Error(ErrorKind::Io, path, "",
                     std::string("cannot open") + (mode == OpenMode::ReadWrite ? " for writing: " : ": ") +
                         reason);
    }
    file->size_ = std::filesystem::file_size(where, ec);
    if (ec) {
        return Error(ErrorKind::Io, path, "", "cannot read its size: " + ec.message());
    }
    try {
        // In read-only mode, readThrough replaces the measured size with the journal's length, so
        // the file reads as if the commit had been undone.
        std::optional<JournalContent> journal = RollbackJournal::read(file->journal_.path());
        if (mode == OpenMode::ReadWrite) {
            if (journal) file->undoInterruptedCommit(*journal);
            // Reached only after the undo succeeded; if undoing throws, the journal stays in place
            // for a later open.
            SystemFile::remove(file->journal_.path());
        } else if (journal) {
            file->readThrough(std::move(*journal));
        }
    } catch (const IoError& e) {
        return Error(ErrorKind::Io, path, "", e.what());
    }
    return file;
}

void PageFile::undoInterruptedCommit(const JournalContent& journal) {
    const std::string journalPath = journal_.path();
    try {
        // Offsets use the page size the journal records, not pageSize_.
        for (const auto& [number, bytes] : journal.pages) {
            writeAt(uint64_t{number} * journal.pageSize, bytes);
        }
        std::string reason;
        // Cutting the file to the recorded length drops pages the interrupted commit appended.
        if (!file_.truncate(journal.length, reason)) throw IoError("cannot shorten the file: " + reason);
        size_ = journal.length;
        // Flushing here puts the restored bytes on disk before open removes the journal.
        flush();
    } catch (const IoError& e) {
        throw IoError("cannot undo the interrupted commit its rollback journal " + journalPath +
                      " records: " + e.what());
    }
}

void PageFile::readThrough(JournalContent journal) {
    for (auto& [number, bytes] : journal.pages) {
        // Keyed by byte offset, so readOverJournal can find the entries that overlap a range.
        readOver_[uint64_t{number} * journal.pageSize] = std::move(bytes);
    }
    size_ = journal.length;
}

Expected<std::unique_ptr<PageFile>> PageFile::create(const std::string& path) {
    std::unique_ptr<PageFile> file(new PageFile(path, OpenMode::ReadWrite));
    std::string reason;
    file->file_ = SystemFile::create(path, reason);
    if (!file->file_.isOpen()) {
        return Error(ErrorKind::Io, path, "", "cannot create: " + reason);
    }
    return file;
}

std::unique_ptr<PageFile> PageFile::fromMemory(std::vector<uint8_t> bytes, std::string name,
                                               OpenMode mode) {
    std::unique_ptr<PageFile> file(new PageFile(std::move(name), mode));
    file->inMemory_ = true;
    file->size_ = bytes.size();
    file->memory_ = std::move(bytes);
    return file;
}

PageFile::~PageFile() {
    // A still-valid journal marks an unfinished commit; keeping it lets the next open undo it.
    if (journal_.valid()) return;  // left to the next open
    try {
        journal_.remove();
    } catch (const IoError&) {
        // the file is closed all the same; an invalidated journal left
        // behind counts for nothing
    }
}

void PageFile::setPageSize(uint32_t pageSize) {
    pageSize_ = pageSize;
    cache_.clear();
}

uint32_t PageFile::pageCount() const {
    if (pageSize_ == 0) {
        return 0;
    }
    // Only whole pages count, so a trailing partial page is ignored, and counts beyond 32 bits are
    // clamped to UINT32_MAX.
    uint64_t count = size_ / pageSize_;
    return count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
}

std::vector<uint8_t> PageFile::readPrefix(size_t length) {
    // A file shorter than length gives a shorter result rather than an error.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(length, size_)));
    readAt(0, bytes);
    return bytes;
}

Page PageFile::page(uint32_t number) {
    if (number >= pageCount()) {
        throw FormatError("page " + std::to_string(number) + " lies past the end of the file (" +
                          std::to_string(pageCount()) + " pages)");
    }
    if (auto cached = cache_.find(number)) {
        return Page(number, std::move(cached));
    }
    // A disk file reads up to kReadAheadPages pages in one call, fewer near the end; a memory file
    // reads only the page asked for.
    uint32_t count = inMemory_ ? 1 : std::min(kReadAheadPages, pageCount() - number);
    std::vector<uint8_t> run(size_t{count} * pageSize_);
    readAt(uint64_t{number} * pageSize_, run);
    std::shared_ptr<const std::vector<uint8_t>> wanted;
    for (uint32_t i = 0; i < count; ++i) {
        // Read-ahead pages that are already cached keep their cached bytes and their place in the
        // order of use.
        if (i > 0 && cache_.contains(number + i)) {
            continue;
        }
        auto from = run.begin() + static_cast<std::ptrdiff_t>(size_t{i} * pageSize_);
        auto data = std::make_shared<const std::vector<uint8_t>>(from, from + pageSize_);
        if (i == 0) {
            wanted = data;
        }
        cache_.put(number + i, std::move(data));
    }
    // Putting the wanted page again moves it to the front, since the read-ahead pages after it
    // were put more recently.
    cache_.put(number, wanted);  // the most recently used
    return Page(number, std::move(wanted));
}

void PageFile::writePage(uint32_t number, std::span<const uint8_t> bytes) {
    if (!writable()) {
        throw UsageError("the file is open read-only");
    }
    if (bytes.size() != pageSize_) {
        throw IoError("page " + std::to_string(number) + " written with " +
                      std::to_string(bytes.size()) + " bytes instead of " +
                      std::to_string(pageSize_));
    }
    // A number equal to pageCount appends one page; anything higher would leave a gap.
    if (number > pageCount()) {
        throw IoError("page " + std::to_string(number) +
                      " written past the end of the file (" + std::to_string(pageCount()) +
                      " pages)");
    }
    // What was written is what a later read returns; after a failed write
    // the page is read from the file again.
    cache_.erase(number);
    writeAt(uint64_t{number} * pageSize_, bytes);
    cache_.put(number, std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()));
}

void PageFile::writePages(uint32_t first, std::span<const std::span<const uint8_t>> pages) {
    if (!writable()) {
        throw UsageError("the file is open read-only");
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].size() != pageSize_) {
            throw IoError("page " + std::to_string(first + i) + " written with " +
                          std::to_string(pages[i].size()) + " bytes instead of " +
                          std::to_string(pageSize_));
        }
    }
    if (first > pageCount()) {
        throw IoError("page " + std::to_string(first) +
                      " written past the end of the file (" + std::to_string(pageCount()) +
                      " pages)");
    }
    // The new bytes are not cached here, so the next read of these pages fetches them from the
    // file.
    for (uint32_t i = 0; i < pages.size(); ++i) {
        cache_.erase(first + i);
    }
    writeAt(uint64_t{first} * pageSize_, pages);
}

uint32_t PageFile::appendPage(std::span<const uint8_t> bytes) {
    // Relies on writePage accepting a page number equal to pageCount.
    uint32_t number = pageCount();
    writePage(number, bytes);
    return number;
}

void PageFile::flush() {
    if (inMemory_ || !writable()) return;
    std::string reason;
    if (!file_.flush(reason)) throw IoError("cannot flush the file to disk: " + reason);
}

void PageFile::journalCommit(uint64_t length, std::span<const JournalPage> pages, CommitFlush flush) {
    if (inMemory_) return;
    // No new commit is journalled while an earlier one is waiting to be undone.
    refuseAfterFailedUndo();
    journal_.record(length, pageSize_, pages, flush == CommitFlush::EachCommit);
}

void PageFile::endCommit(CommitFlush flush) {
    // Does nothing when no valid journal record exists.
    if (inMemory_ || !journal_.valid()) return;
    journal_.invalidate(flush == CommitFlush::EachCommit);
}

void PageFile::leaveCommitToNextOpen(const std::string& cause) { undoPending_ = cause; }

void PageFile::refuseAfterFailedUndo() const {
    if (!undoPending_.empty()) {
        throw IoError("an earlier commit failed and could not be undone (" + undoPending_ +
                      "); opening the file again undoes it");
    }
}

void PageFile::close() {
    if (inMemory_ || !file_.isOpen()) return;
    flush();
    // Only an invalidated journal is removed; a valid one is left for the next open to undo.
    if (!journal_.valid()) journal_.remove();
    std::string reason;
    if (!file_.close(reason)) throw IoError("cannot close the file: " + reason);
    // Checked after the close so the file is closed even when an undo is pending, and the caller
    // still hears of it.
    refuseAfterFailedUndo();
}

void PageFile::truncatePages(uint32_t count) {
    if (!writable()) {
        throw UsageError("the file is open read-only");
    }
    uint64_t size = uint64_t{count} * pageSize_;
    // Only shortens the file; a count at or beyond the current size does nothing.
    if (size >= size_) {
        return;
    }
    if (inMemory_) {
        memory_.resize(static_cast<size_t>(size));
    } else {
        takeOwnContent();
        std::string reason;
        if (!file_.truncate(size, reason)) {
            throw IoError("cannot shorten the file: " + reason);
        }
    }
    size_ = size;
    // Cached pages at and past the new end are dropped so their old bytes are not served again.
    cache_.eraseFrom(count);
}

void PageFile::takeOwnContent() {
    if (!ownContentPending_) return;
    // The handle is on the shared content: closed before the copy takes the
    // name, and opened again on the copy.
    std::string reason;
    file_.close(reason);
    const bool own = SystemFile::giveOwnContent(path_, reason);
    std::string why;
    file_ = SystemFile::open(path_, SystemFile::Mode::ReadWrite, why);
    // The handle is reopened before a failure is reported. ownContentPending_ stays set on
    // failure, so the next write tries again.
    if (!own) {
        throw IoError("cannot give the file a content of its own (it has a second name): " + reason);
    }
    if (!file_.isOpen()) throw IoError("cannot open for writing: " + why);
    ownContentPending_ = false;
}

void PageFile::readAt(uint64_t offset, std::span<uint8_t> out) {
    // Written as two comparisons so that offset plus size cannot overflow.
    if (offset > size_ || out.size() > size_ - offset) {
        throw FormatError("offset " + std::to_string(offset) + " + " +
                          std::to_string(out.size()) + " lies past the end of the file (" +
                          std::to_string(size_) + " bytes)");
    }
    if (inMemory_) {
        std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(),
                    out.begin());
        return;
    }
    for (size_t done = 0; done < out.size();) {
        std::string reason;
        const int64_t got = file_.readAt(offset + done, out.subspan(done), reason);
        // A return of 0 means the file ended before the expected bytes; a negative return carries
        // its reason.
        if (got <= 0) {
            throw IoError("cannot read " + std::to_string(out.size()) + " bytes at offset " +
                          std::to_string(offset) + ": " +
                          (got == 0 ? std::string("the file ends early") : reason));
        }
        done += static_cast<size_t>(got);
    }
    // The journal's saved pages take precedence over the disk bytes wherever they overlap the
    // range read.
    if (!readOver_.empty()) readOverJournal(offset, out);
}

void PageFile::readOverJournal(uint64_t offset, std::span<uint8_t> out) const {
    const uint64_t end = offset + out.size();
    // Steps back one entry because an entry that starts before offset may still cover it. With
    // entries at 0 and 4096, each 4096 bytes long, a read of 100 bytes at 6000 starts from the
    // entry at 4096 and copies bytes 6000 to 6100 from it.
    auto it = readOver_.upper_bound(offset);
    if (it != readOver_.begin()) --it;
    for (; it != readOver_.end() && it->first < end; ++it) {
        const uint64_t from = std::max(offset, it->first);
        const uint64_t to = std::min<uint64_t>(end, it->first + it->second.size());
        if (from >= to) continue;
        std::copy_n(it->second.begin() + static_cast<std::ptrdiff_t>(from - it->first), to - from,
                    out.begin() + static_cast<std::ptrdiff_t>(from - offset));
    }
}

void PageFile::writeAt(uint64_t offset, std::span<const uint8_t> bytes) {
    if (inMemory_) {
        if (offset + bytes.size() > memory_.size()) {
            memory_.resize(static_cast<size_t>(offset + bytes.size()));
        }
        std::copy(bytes.begin(), bytes.end(),
                  memory_.begin() + static_cast<std::ptrdiff_t>(offset));
    } else {
        takeOwnContent();
        for (size_t done = 0; done < bytes.size();) {
            std::string reason;
            const int64_t put = file_.writeAt(offset + done, bytes.subspan(done), reason);
            if (put <= 0) {
                // What part of the page reached the file counts as written.
                size_ = std::max<uint64_t>(size_, offset + done);
                throw IoError("cannot write page at offset " +
                              std::to_string(offset) + ": " + reason);
            }
            done += static_cast<size_t>(put);
        }
    }
    // size_ only grows here; shrinking happens only in truncatePages or the undo.
    size_ = std::max<uint64_t>(size_, offset + bytes.size());
}

// Sends the pieces as one gathered write and repeats with whatever is left after a short write.
void PageFile::writeAt(uint64_t offset, std::span<const std::span<const uint8_t>> pieces) {
    if (inMemory_) {
        for (std::span<const uint8_t> piece : pieces) {
            writeAt(offset, piece);
            offset += piece.size();
        }
        return;
    }
    takeOwnContent();
    size_t piece = 0;
    size_t within = 0;  // bytes of pieces[piece] already written
    uint64_t at = offset;
    std::vector<std::span<const uint8_t>> unwritten;
    while (piece < pieces.size()) {
        unwritten.assign(pieces.begin() + static_cast<std::ptrdiff_t>(piece), pieces.end());
        unwritten.front() = unwritten.front().subspan(within);
        std::string reason;
        const int64_t put = file_.writeAt(at, unwritten, reason);
        if (put <= 0) {
            // As in the single-span writeAt, size_ grows to cover what reached the file before the
            // failure.
            size_ = std::max<uint64_t>(size_, at);
            throw IoError("cannot write page at offset " + std::to_string(at) + ": " + reason);
        }
        at += static_cast<uint64_t>(put);
        // Advances piece and within by the count just written. With two 4096-byte pieces and 5000
        // bytes written, the first piece is done and within becomes 904 in the second, so the next
        // call resumes there.
        for (auto left = static_cast<size_t>(put); left > 0;) {
            size_t rest = pieces[piece].size() - within;
            if (left < rest) {
                within += left;
                break;
            }
            left -= rest;
            ++piece;
            within = 0;
        }
    }
    size_ = std::max<uint64_t>(size_, at);
}

}  // namespace jet
