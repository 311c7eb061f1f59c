// The page access that the writing code works through: reading a page,
// changing one, and adding new pages at the end of the file. A new
// database is built in memory behind it; an existing file is changed
// through a write transaction (write_transaction.h).
#pragma once

#include <cstdint>
#include <span>

namespace jet::wr {

class PageAccess {
public:
    virtual ~PageAccess() = default;
    virtual uint32_t pageSize() const = 0;
    virtual uint32_t pageCount() const = 0;
    // The page as it is now (including changes not yet written out). Valid
    // until the next call on this object.
    virtual std::span<const uint8_t> read(uint32_t page) = 0;
    // The page for changing. Valid until the next call on this object.
    virtual std::span<uint8_t> modify(uint32_t page) = 0;
    // A new zero-filled page at the end of the file; returns its number.
    virtual uint32_t allocate() = 0;
};

}  // namespace jet::wr
