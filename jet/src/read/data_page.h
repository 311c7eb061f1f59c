// A data page: the table that owns it and its row slots. Row i runs from
// its slot's offset to the offset of row i - 1 (row 0 to the page's end).
#pragma once

#include <cstdint>

#include "read/byte_view.h"
#include "jet/format.h"
#include "read/page_file.h"

namespace jet {

class DataPage {
public:
    // Raises FormatError unless the page is a data page with a slot table
    // that fits.
    DataPage(Page page, const FormatLayout& layout);

    uint32_t number() const { return page_.number(); }
    const Page& page() const { return page_; }
    // The table definition page of the owning table.
    uint32_t owner() const;
    bool isLongValuePage() const;
    uint16_t slotCount() const { return slotCount_; }
    // The raw offset word of a slot, flags included.
    uint16_t slotWord(uint16_t slot) const;
    // A slot that holds no row of its own: deleted (0xC000) or a pointer to
    // a row moved elsewhere (0x4000).
    static bool isPassedOver(uint16_t word) { return (word & row_slot::kLookupFlag) != 0; }
    // Where the row of that slot lies on the page: [start, end). FormatError
    // when the bounds are impossible (before the slot table's end, past the
    // page, or ending before they start).
    struct RowBounds {
        uint32_t start = 0;
        uint32_t end = 0;
        uint32_t length() const { return end - start; }
    };
    RowBounds rowBounds(uint16_t slot) const;
    // The bytes of the row in that slot (the same checks).
    ByteView row(uint16_t slot) const;
    // The end of the slot table: rows may not start before it.
    uint32_t slotTableEnd() const;
    // The offset of a slot's word in the page.
    uint32_t slotOffset(uint16_t slot) const;

private:
    Page page_;
    const FormatLayout* layout_;
    uint16_t slotCount_ = 0;
};

// Splits a row pointer (page << 8 | slot).
inline uint32_t pointerPage(uint32_t pointer) { return pointer >> 8; }
inline uint16_t pointerSlot(uint32_t pointer) { return static_cast<uint16_t>(pointer & 0xFF); }

}  // namespace jet
