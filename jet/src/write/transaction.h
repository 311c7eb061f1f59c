// Changing an existing file safely: pages are changed in memory; new pages
// go to the end of the file, where nothing refers to them yet. At commit:
// 1. the rollback journal records the file's length and the bytes of every
//    page the file held that the commit overwrites (read/page_file.h);
// 2. the free-page map (page 1), when it only marks pages in use (today's
//    only change to it), so that no reader hands out a page the commit is
//    about to link;
// 3. the new pages, then (EachCommit) a flush, as the pages written next
//    link them;
// 4. the changed pages the file held, step by step: data pages, index
//    pages, usage maps, the table definitions with their row counts and
//    AutoNumber counters, and page 1 when it also marks pages free (they
//    are free only once nothing links them);
// 5. (EachCommit) a flush, and the journal invalidated (flushed too).
// The process may die at any write: the journal puts the file back as it
// was at the next read-write open, and a read-only open reads through it.
// A page whose bytes came back to what the file holds is not written;
// neighbouring pages of the same step go out in one write. When the system
// refuses a write or a flush, the pages already written get their old
// bytes back and the file is cut back to its old length (if that fails
// too, the journal is left for the next open to undo it).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "read/page_file.h"
#include "write/pages.h"

namespace jet::wr {

class WriteTransaction : public PageAccess {
    using Bytes = std::shared_ptr<std::vector<uint8_t>>;
    // A page being changed: its new bytes (shared with the handles given
    // out) and, for a page the file held, its bytes as the file holds them
    // (taken when it was first read for changing; empty after replace()).
    struct Changed {
        Bytes bytes;
        Page before;
    };

public:
    WriteTransaction(PageFile& file, const FormatLayout& layout,
                     CommitFlush flush = CommitFlush::EachCommit);
    ~WriteTransaction() override;  // rolls back what was not committed
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    const FormatLayout& layout() const override { return layout_; }
    uint32_t pageCount() const override { return nextPage_; }
    Page read(uint32_t page) override;
    MutablePage modify(uint32_t page) override;
    MutablePage replace(uint32_t page) override;
    uint32_t allocate() override;

    // Writes everything out. Raises IoError after undoing the changes.
    void commit();
    // Forgets the changes and cuts off the pages written ahead.
    void rollback();

private:
    // A changed page the file held, in its step of the commit.
    struct Pending {
        int step;
        uint32_t number;
        Changed* page;
    };
    // The pages the file held that differ from it now, in the order they
    // are written.
    std::vector<Pending> changedPages();
    // Writes order[first, end) (neighbours of a step in one write), each
    // counted in `written` before its write starts.
    void writeInOrder(const std::vector<Pending>& order, size_t first, size_t end, size_t& written);
    // After a refused write or flush: the written pages' old bytes back,
    // the file cut to its old length, the journal invalidated; or, when
    // that fails as well, the undo left to the next open.
    void undo(const std::vector<Pending>& order, size_t written, const std::string& cause);
    void forget();

    // Writes the new pages out (and lets go of those no handle holds);
    // whether there were any.
    bool spillNewPages();
    // A page of zeros: a buffer a spill let go of when there is one (so a
    // long transfer does not give memory back and fault it in again), else
    // a new one.
    Bytes blankPage();
    void checkPage(uint32_t page) const;

    PageFile& file_;
    const FormatLayout& layout_;
    CommitFlush flush_;
    uint64_t originalLength_;
    uint32_t originalCount_;
    uint32_t nextPage_;
    bool journaled_ = false;  // the journal counts for this transaction

    std::map<uint32_t, Changed> dirty_;
    size_t dirtyNewPages_ = 0;
    std::vector<Bytes> blank_;  // buffers of written pages, for new ones
    bool open_ = true;
};

}  // namespace jet::wr
