// Changing an existing file safely: pages are changed in memory; new pages
// go to the end of the file, where nothing refers to them yet; at commit
// the changed pages that were already part of the file are written in an
// order that keeps every step readable (data pages first, then the usage
// maps that link new pages, then the table definitions with their row
// counts, then the free-page map). A page whose bytes came back to what
// the file holds is not written; neighbouring pages of the same step go
// out in one write. When the system refuses a write, the pages already
// written get their old bytes back and the file is cut back to its old
// length, so the file keeps all its earlier rows.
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
    WriteTransaction(PageFile& file, const FormatLayout& layout);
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
    uint32_t originalCount_;
    uint32_t nextPage_;
    // Writes the changed pages the file held, in their order; on a refusal
    // puts back what was written and raises IoError.
    void writeChangedPages();

    std::map<uint32_t, Changed> dirty_;
    size_t dirtyNewPages_ = 0;
    std::vector<Bytes> blank_;  // buffers of written pages, for new ones
    bool open_ = true;
};

}  // namespace jet::wr
