// The page access that the writing code works through: reading a page,
// changing one, and adding new pages at the end of the file. A new
// database is built in memory behind it; an existing file is changed
// through a write transaction (write/transaction.h).
//
// Pages come as handles that share the page's bytes: a handle stays valid
// while it is held, whatever else is read, changed or added meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jet/format.h"
#include "write/mutable_byte_view.h"
#include "read/page_file.h"

namespace jet::wr {

// A page open for changing; every store goes through its checked view.
class MutablePage {
public:
    MutablePage() = default;
    MutablePage(uint32_t number, std::shared_ptr<std::vector<uint8_t>> data)
        : number_(number), data_(std::move(data)), bytes_(*data_, ViewLabel::page(number)) {}

    uint32_t number() const { return number_; }
    MutableByteView& bytes() { return bytes_; }
    ByteView view() const { return bytes_.view(); }
    uint8_t type() const { return view().u8(0); }
    // The reader's handle over the same bytes (it sees later changes).
    Page page() const { return Page(number_, data_); }

private:
    uint32_t number_ = 0;
    std::shared_ptr<std::vector<uint8_t>> data_;
    MutableByteView bytes_;
};

class PageAccess {
public:
    virtual ~PageAccess() = default;
    virtual const FormatLayout& layout() const = 0;
    uint32_t pageSize() const { return layout().pageSize; }
    virtual uint32_t pageCount() const = 0;
    // The page as it is now (including changes not yet written out). Raises
    // FormatError for a page past the end of the file.
    virtual Page read(uint32_t page) = 0;
    // The page for changing.
    virtual MutablePage modify(uint32_t page) = 0;
    // The page for writing anew, every byte: its bytes as they are need
    // not be read.
    virtual MutablePage replace(uint32_t page) { return modify(page); }
    // A new zero-filled page at the end of the file; returns its number.
    virtual uint32_t allocate() = 0;
};

}  // namespace jet::wr
