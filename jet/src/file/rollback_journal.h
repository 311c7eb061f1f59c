// The rollback journal of a database file: a file beside it under a hidden
// name ("." + its name + ".journal") that holds, while a commit writes, the
// file's length before the commit and the bytes of every page the commit
// overwrites, as they were. A commit writes it whole before its first write
// into the database file and invalidates it (one small write) after its
// last; an interrupted commit is undone from it by the next read-write
// open, and a read-only open reads the database through it.
//
// Layout (little-endian): a header of 32 bytes, then one entry per page.
//   0  8  "QvJetRbJ" (zeros once invalidated)
//   8  4  page size
//  12  4  number of pages
//  16  8  length of the database file before the commit
//  24  8  checksum of bytes 0-23 and of the entries
//  32     entries: the page's number (4 bytes), 4 bytes of zeros, its bytes
// A journal that is shorter than its header says, or whose checksum
// differs, was cut short while it was written: the commit had not touched
// the database yet, and the journal counts for nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "file/system_file.h"

namespace jet {

// A page as the journal records it.
struct JournalPage {
    uint32_t number = 0;
    std::span<const uint8_t> bytes;
};

// What a complete journal holds.
struct JournalContent {
    uint64_t length = 0;
    uint32_t pageSize = 0;
    std::map<uint32_t, std::vector<uint8_t>> pages;
};

class RollbackJournal {
public:
    static std::string pathFor(const std::string& database);

    // The journal at `path` when it is complete and valid; nothing when
    // there is none, or it was invalidated or cut short. Raises IoError
    // when it is there but cannot be read.
    static std::optional<JournalContent> read(const std::string& path);

    explicit RollbackJournal(std::string path) : path_(std::move(path)) {}
    RollbackJournal(const RollbackJournal&) = delete;
    RollbackJournal& operator=(const RollbackJournal&) = delete;

    const std::string& path() const { return path_; }
    bool valid() const { return valid_; }

    // Records the length and the pages' bytes (all of them one page size
    // long), creating the file the first time. When the journal is already
    // valid (for the same commit, with the same length), the entries go
    // first and the header after them, so that a journal cut short keeps
    // the header before. `flushed`: on the disk when this returns. Raises
    // IoError.
    void record(uint64_t length, uint32_t pageSize, std::span<const JournalPage> pages, bool flushed);
    // The commit is complete: the journal no longer counts. Raises IoError.
    void invalidate(bool flushed);
    // Closes and removes the file this object wrote (an invalidated
    // journal); nothing when it wrote none. Raises IoError when closing
    // reports an earlier write's failure.
    void remove();

private:
    // The mapping made (or made again, larger) to hold `size` bytes.
    void mapFor(size_t size);
    void store(size_t offset, std::span<const std::span<const uint8_t>> pieces);
    void flush();

    std::string path_;
    SystemFile file_;
    SystemFile::Mapping view_;
    bool valid_ = false;
    bool folderFlushed_ = false;  // its folder holds its name on the disk
};

}  // namespace jet
