// Page access to a database file, on disk or in memory. Pages are read on
// demand through a small cache and handed out as bounds-checked views; a
// file opened read-write can have pages written back and appended.
//
// A commit that was interrupted (the process died, the system stopped)
// left its rollback journal beside the file (file/rollback_journal.h): a
// read-write open puts the file back as it was before that commit, a
// read-only open reads it as it was (the journal's pages over the file's,
// up to the length it had).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "file/rollback_journal.h"
#include "file/system_file.h"
#include "read/byte_view.h"
#include "jet/error.h"
#include "jet/open_mode.h"
#include "read/page_cache.h"

namespace jet {

// When a commit reaches the disk. Either way the process may die at any
// write of it: the file then reads as before or as after it.
enum class CommitFlush {
    // Flushed at the commit's boundaries and at its end: once the commit
    // returns it survives the system stopping too (bulk operations).
    EachCommit,
    // Left to the system until the file is closed (a record at a time,
    // where a flush per record would cost more than the record).
    AtClose,
};

// One page's bytes; stays valid while held, whatever the cache does.
class Page {
public:
    Page() = default;
    Page(uint32_t number, std::shared_ptr<const std::vector<uint8_t>> data);

    uint32_t number() const { return number_; }
    const ByteView& view() const { return view_; }
    std::span<const uint8_t> bytes() const { return view_.all(); }
    uint8_t type() const { return view_.u8(0); }

private:
    uint32_t number_ = 0;
    std::shared_ptr<const std::vector<uint8_t>> data_;
    ByteView view_;
};

class PageFile {
public:
    // Opens an existing file. Fails when it is missing or cannot be opened in
    // the mode asked for.
    static Expected<std::unique_ptr<PageFile>> open(const std::string& path, OpenMode mode);
    // Creates (or truncates) a file for writing.
    static Expected<std::unique_ptr<PageFile>> create(const std::string& path);
    // A database held in memory (fuzzing, tests); name appears in messages.
    static std::unique_ptr<PageFile> fromMemory(std::vector<uint8_t> bytes, std::string name,
                                                OpenMode mode = OpenMode::ReadOnly);

    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    const std::string& path() const { return path_; }
    bool writable() const { return mode_ == OpenMode::ReadWrite; }
    uint64_t fileSize() const { return size_; }

    // Until the page size is set, only readPrefix works.
    void setPageSize(uint32_t pageSize);
    uint32_t pageSize() const { return pageSize_; }
    uint32_t pageCount() const;

    // The first min(length, file size) bytes of the file.
    std::vector<uint8_t> readPrefix(size_t length);

    // Raises FormatError for a page number past the end of the file, IoError
    // when the read fails.
    Page page(uint32_t number);

    // Writing (read-write files only; IoError on failure). The page must be
    // exactly one page long; appendPage returns the new page's number.
    // Each write goes straight to the system (no buffer of ours).
    void writePage(uint32_t number, std::span<const uint8_t> bytes);
    uint32_t appendPage(std::span<const uint8_t> bytes);
    // Pages first, first + 1, ... (each exactly one page long) in as few
    // writes as the system takes; for pages written once in bulk, which
    // leave the cache.
    void writePages(uint32_t first, std::span<const std::span<const uint8_t>> pages);
    // Everything written reaches the disk; IoError with the system's cause.
    void flush();
    // Cuts the file back to its first count pages (undoing appended pages).
    void truncatePages(uint32_t count);

    // Commits (write/transaction.h). Before the commit's first write into
    // the file: the file's length before it and the bytes of the pages it
    // will overwrite go to the rollback journal (called again with the
    // pages when a first call, before new pages went out, gave none).
    // After its last: the journal no longer counts. A commit that undid
    // its writes itself ends the same way; one that could not leaves the
    // journal to the next open and the file refuses further writes. All
    // raise IoError. Files in memory keep no journal.
    void journalCommit(uint64_t length, std::span<const JournalPage> pages, CommitFlush flush);
    void endCommit(CommitFlush flush);
    void leaveCommitToNextOpen(const std::string& cause);
    // Flushes the file, removes the journal and closes the file; IoError
    // when a step fails.
    void close();

    // In-memory files: the current content.
    const std::vector<uint8_t>& memoryContent() const { return memory_; }

private:
    PageFile(std::string path, OpenMode mode)
        : path_(std::move(path)), mode_(mode), journal_(RollbackJournal::pathFor(path_)) {}
    // A read-write open: an interrupted commit's journal undone, or an
    // incomplete one dropped. A read-only open: a complete journal's pages
    // and length read over the file's.
    void undoInterruptedCommit(const JournalContent& journal);
    void readThrough(JournalContent journal);
    void refuseAfterFailedUndo() const;
    void readAt(uint64_t offset, std::span<uint8_t> out);
    void readOverJournal(uint64_t offset, std::span<uint8_t> out) const;
    void writeAt(uint64_t offset, std::span<const uint8_t> bytes);
    void writeAt(uint64_t offset, std::span<const std::span<const uint8_t>> pieces);
    // Before the first write of a file opened for writing: a file with a
    // second name gets a content of its own (SystemFile::giveOwnContent).
    // Raises IoError; the file stays shared then, and the next write tries
    // again.
    void takeOwnContent();

    std::string path_;
    OpenMode mode_;
    bool inMemory_ = false;
    bool ownContentPending_ = false;  // opened for writing, not written yet
    std::vector<uint8_t> memory_;
    SystemFile file_;  // on disk
    RollbackJournal journal_;
    // Read-only, through an interrupted commit's journal: the bytes before
    // it at their offsets in the file.
    std::map<uint64_t, std::vector<uint8_t>> readOver_;
    // Why no more writes are taken (an undo left to the next open).
    std::string undoPending_;
    uint64_t size_ = 0;
    uint32_t pageSize_ = 0;

    // Pages of a table are read once each in a scan; what is read again and
    // again (definitions, usage maps, long-value pages, pages being
    // filled) is few pages. 64 Jet 4 pages are 256 KB; with 16, one
    // read-ahead would push out the pages an AddNew / Update session
    // reads each time (measured 5 times slower), 256 gains nothing.
    static constexpr size_t kCachedPages = 64;
    // A page read from disk brings the pages after it along (one read
    // instead of many in a scan).
    static constexpr uint32_t kReadAheadPages = 16;
    PageCache cache_{kCachedPages};
};

}  // namespace jet
