#include "write/data_page.h"

#include <algorithm>
#include <vector>

namespace jet::wr {

namespace {

// Lowest offset used by any row: the upper end of the free gap. The slot
// table is read in one checked piece; a slot whose offset lies outside the
// row area raises the reader's message for that row.
uint32_t rowsStart(const DataPage& page) {
    const ByteView& view = page.page().view();
    const uint32_t pageEnd = static_cast<uint32_t>(view.size());
    const uint32_t tableEnd = page.slotTableEnd();
    std::span<const uint8_t> slots = view.bytes(page.slotOffset(0), size_t{page.slotCount()} * 2);
    uint32_t start = pageEnd;
    for (uint16_t s = 0; s < page.slotCount(); ++s) {
        uint32_t offset = (slots[2 * s] | (uint32_t{slots[2 * s + 1]} << 8)) & row_slot::kOffsetMask;
        if (offset < tableEnd || offset > pageEnd) page.rowBounds(s);  // raises
        start = std::min(start, offset);
    }
    return start;
}

void setFreeSpace(MutablePage& page, const FormatLayout& layout, uint32_t freeSpace) {
    page.bytes().setU16(layout.dataFreeSpaceOffset, static_cast<uint16_t>(freeSpace));
}

uint32_t freeSpace(const MutablePage& page, const FormatLayout& layout) {
    return page.view().u16(layout.dataFreeSpaceOffset);
}

}  // namespace

void initDataPage(MutablePage page, const FormatLayout& layout, uint32_t ownerPage) {
    MutableByteView& bytes = page.bytes();
    bytes.fill(0, bytes.size(), 0);
    bytes.setU8(0, page_type::kData);
    bytes.setU8(1, kPageMark);
    setFreeSpace(page, layout, static_cast<uint32_t>(bytes.size()) - layout.dataFirstSlotOffset);
    bytes.setU32(layout.dataOwnerOffset, ownerPage);
}

void initLongValuePage(MutablePage page, const FormatLayout& layout) {
    initDataPage(page, layout, 0);
    page.bytes().write(layout.dataOwnerOffset, long_value::kPageTag);
}

uint32_t roomForRow(const Page& page, const FormatLayout& layout) {
    DataPage rows(page, layout);
    if (rows.slotCount() >= kMaxRowsPerPage) return 0;
    uint32_t slotsEnd = rows.slotOffset(rows.slotCount()) + 2;  // with the new row's slot
    uint32_t start = rowsStart(rows);
    return start > slotsEnd ? start - slotsEnd : 0;
}

std::optional<uint16_t> addRow(MutablePage page, const FormatLayout& layout,
                               std::span<const uint8_t> row) {
    DataPage rows(page.page(), layout);
    uint16_t slot = rows.slotCount();
    if (row.empty() || slot >= kMaxRowsPerPage) return std::nullopt;
    uint32_t low = rowsStart(rows);
    uint32_t slotsEnd = rows.slotOffset(slot) + 2;  // with the new row's slot
    if (low <= slotsEnd || row.size() > low - slotsEnd) return std::nullopt;
    uint32_t start = low - static_cast<uint32_t>(row.size());
    MutableByteView& bytes = page.bytes();
    bytes.write(start, row);
    bytes.setU16(rows.slotOffset(slot), static_cast<uint16_t>(start));
    bytes.setU16(layout.dataRowCountOffset, static_cast<uint16_t>(slot + 1));
    uint32_t used = static_cast<uint32_t>(row.size()) + 2;
    uint32_t free = freeSpace(page, layout);
    setFreeSpace(page, layout, free > used ? free - used : 0);
    return slot;
}

uint32_t deleteRow(MutablePage page, const FormatLayout& layout, uint16_t slot) {
    DataPage rows(page.page(), layout);
    DataPage::RowBounds row = rows.rowBounds(slot);
    MutableByteView& bytes = page.bytes();
    if (row.length() > 0) {
        // Rows stored below this one (at lower offsets) move up by its length;
        // so do empty slots that start where it starts.
        uint32_t low = rowsStart(rows);
        bytes.move(low + row.length(), low, row.start - low);
        bytes.fill(low, row.length(), 0);
        for (uint16_t s = 0; s < rows.slotCount(); ++s) {
            uint16_t word = rows.slotWord(s);
            uint32_t offset = word & row_slot::kOffsetMask;
            if (s != slot && offset <= row.start) {
                bytes.setU16(rows.slotOffset(s),
                             static_cast<uint16_t>((word & ~row_slot::kOffsetMask) |
                                                   (offset + row.length())));
            }
        }
    }
    // The empty row now starts where it ends: at the next-higher row.
    bytes.setU16(rows.slotOffset(slot), static_cast<uint16_t>(row_slot::kDeleted | row.end));
    setFreeSpace(page, layout, freeSpace(page, layout) + row.length());
    return row.length();
}

bool replaceRow(MutablePage page, const FormatLayout& layout, uint16_t slot,
                std::span<const uint8_t> row) {
    // The rows are laid out again from a copy of the page.
    auto copy = std::make_shared<std::vector<uint8_t>>(page.view().all().begin(),
                                                       page.view().all().end());
    DataPage old(Page(page.number(), copy), layout);
    const uint16_t n = old.slotCount();
    if (slot >= n) old.slotWord(slot);  // raises: no such row
    uint32_t total = 0;
    for (uint16_t s = 0; s < n; ++s) total += s == slot ? static_cast<uint32_t>(row.size()) : old.rowBounds(s).length();
    if (old.slotTableEnd() + total > copy->size()) return false;
    MutableByteView& bytes = page.bytes();
    uint32_t end = static_cast<uint32_t>(copy->size());
    for (uint16_t s = 0; s < n; ++s) {
        std::span<const uint8_t> content = s == slot ? row : old.row(s).all();
        uint32_t start = end - static_cast<uint32_t>(content.size());
        bytes.write(start, content);
        uint16_t flags = old.slotWord(s) & ~row_slot::kOffsetMask;
        bytes.setU16(old.slotOffset(s), static_cast<uint16_t>(flags | start));
        end = start;
    }
    uint32_t slotsEnd = old.slotTableEnd();
    bytes.fill(slotsEnd, end - slotsEnd, 0);
    setFreeSpace(page, layout, end - slotsEnd);
    return true;
}

}  // namespace jet::wr
