// Changing an existing file safely: pages are changed in memory; new pages
// go to the end of the file, where nothing refers to them yet; at commit
// the changed pages that were already part of the file are written in an
// order that keeps every step readable (data pages first, then the usage
// maps that link new pages, then the table definitions with their row
// counts, then the free-page map). When the system refuses a write, the
// pages already written get their old bytes back and the file is cut back
// to its old length, so the file keeps all its earlier rows.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "jet/page_file.h"
#include "jet/write_pages.h"

namespace jet::wr {

class WriteTransaction : public PageAccess {
public:
    explicit WriteTransaction(PageFile& file);
    ~WriteTransaction() override;  // rolls back what was not committed
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    uint32_t pageSize() const override { return file_.pageSize(); }
    uint32_t pageCount() const override { return nextPage_; }
    std::span<const uint8_t> read(uint32_t page) override;
    std::span<uint8_t> modify(uint32_t page) override;
    uint32_t allocate() override;

    // Writes everything out. Raises IoError after undoing the changes.
    void commit();
    // Forgets the changes and cuts off the pages written ahead.
    void rollback();

private:
    void spillNewPages();
    void checkPage(uint32_t page) const;

    PageFile& file_;
    uint32_t originalCount_;
    uint32_t nextPage_;
    std::map<uint32_t, std::vector<uint8_t>> dirty_;
    size_t dirtyNewPages_ = 0;
    Page held_;  // keeps the page last read alive
    bool open_ = true;
};

}  // namespace jet::wr
