#include "jet/write_data_page.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "jet/format.h"
#include "jet/write_bytes.h"

namespace jet::wr {

namespace {

uint32_t slotOffset(uint16_t slot) { return data_page::kFirstSlotOffset + 2u * slot; }

// Lowest offset used by any row: the start of the free gap's upper end.
uint32_t rowsStart(std::span<const uint8_t> page) {
    uint32_t start = static_cast<uint32_t>(page.size());
    for (uint16_t s = 0, n = rowCount(page); s < n; ++s) {
        start = std::min<uint32_t>(start, slotWord(page, s) & row_slot::kOffsetMask);
    }
    return start;
}

void setFreeSpace(std::span<uint8_t> page, uint32_t freeSpace) {
    put16(page, data_page::kFreeSpaceOffset, static_cast<uint16_t>(freeSpace));
}

}  // namespace

void initDataPage(std::span<uint8_t> page, uint32_t ownerPage) {
    std::fill(page.begin(), page.end(), uint8_t{0});
    page[0] = page_type::kData;
    page[1] = 0x01;
    setFreeSpace(page, static_cast<uint32_t>(page.size()) - data_page::kFirstSlotOffset);
    put32(page, data_page::kOwnerOffset, ownerPage);
}

void initLongValuePage(std::span<uint8_t> page) {
    initDataPage(page, 0);
    std::memcpy(page.data() + data_page::kOwnerOffset, long_value::kPageTag.data(), 4);
}

uint16_t rowCount(std::span<const uint8_t> page) { return get16(page, data_page::kRowCountOffset); }

uint32_t pageOwner(std::span<const uint8_t> page) { return get32(page, data_page::kOwnerOffset); }

uint16_t slotWord(std::span<const uint8_t> page, uint16_t slot) {
    return get16(page, slotOffset(slot));
}

RowSpan rowSpan(std::span<const uint8_t> page, uint16_t slot) {
    uint32_t start = slotWord(page, slot) & row_slot::kOffsetMask;
    uint32_t end = slot == 0 ? static_cast<uint32_t>(page.size())
                             : slotWord(page, slot - 1) & row_slot::kOffsetMask;
    return {start, end > start ? end - start : 0};
}

uint32_t roomForRow(std::span<const uint8_t> page) {
    uint16_t n = rowCount(page);
    if (n >= data_page::kMaxRowsPerPage) return 0;
    uint32_t slotsEnd = slotOffset(n) + 2;  // with the new row's slot
    uint32_t start = rowsStart(page);
    return start > slotsEnd ? start - slotsEnd : 0;
}

std::optional<uint16_t> addRow(std::span<uint8_t> page, std::span<const uint8_t> row) {
    uint16_t slot = rowCount(page);
    if (row.empty() || slot >= data_page::kMaxRowsPerPage) return std::nullopt;
    uint32_t low = rowsStart(page);
    uint32_t slotsEnd = slotOffset(slot) + 2;  // with the new row's slot
    if (low <= slotsEnd || row.size() > low - slotsEnd) return std::nullopt;
    uint32_t start = low - static_cast<uint32_t>(row.size());
    std::memcpy(page.data() + start, row.data(), row.size());
    put16(page, slotOffset(slot), static_cast<uint16_t>(start));
    put16(page, data_page::kRowCountOffset, static_cast<uint16_t>(slot + 1));
    uint32_t freeSpace = get16(page, data_page::kFreeSpaceOffset);
    setFreeSpace(page, freeSpace - static_cast<uint32_t>(row.size()) - 2);
    return slot;
}

uint32_t deleteRow(std::span<uint8_t> page, uint16_t slot) {
    RowSpan row = rowSpan(page, slot);
    uint16_t n = rowCount(page);
    if (row.length > 0) {
        // Rows stored below this one (at lower offsets) move up by its length;
        // so do empty slots that start where it starts.
        uint32_t low = rowsStart(page);
        std::memmove(page.data() + low + row.length, page.data() + low, row.start - low);
        std::memset(page.data() + low, 0, row.length);
        for (uint16_t s = 0; s < n; ++s) {
            uint16_t word = slotWord(page, s);
            uint32_t offset = word & row_slot::kOffsetMask;
            if (s != slot && offset <= row.start) {
                put16(page, slotOffset(s), static_cast<uint16_t>((word & ~row_slot::kOffsetMask) |
                                                                 (offset + row.length)));
            }
        }
    }
    // The empty row now starts where it ends: at the next-higher row.
    put16(page, slotOffset(slot),
          static_cast<uint16_t>(row_slot::kDeleted | (row.start + row.length)));
    uint32_t freeSpace = get16(page, data_page::kFreeSpaceOffset);
    setFreeSpace(page, freeSpace + row.length);
    return row.length;
}

}  // namespace jet::wr

namespace jet::wr {

bool replaceRow(std::span<uint8_t> page, uint16_t slot, std::span<const uint8_t> row) {
    uint16_t n = rowCount(page);
    std::vector<uint8_t> copy(page.begin(), page.end());
    std::span<const uint8_t> old(copy);
    uint32_t total = 0;
    for (uint16_t s = 0; s < n; ++s) total += s == slot ? row.size() : rowSpan(old, s).length;
    if (slotOffset(n) + total > page.size()) return false;
    uint32_t end = static_cast<uint32_t>(page.size());
    for (uint16_t s = 0; s < n; ++s) {
        std::span<const uint8_t> bytes =
            s == slot ? row : old.subspan(rowSpan(old, s).start, rowSpan(old, s).length);
        uint32_t start = end - static_cast<uint32_t>(bytes.size());
        std::memcpy(page.data() + start, bytes.data(), bytes.size());
        uint16_t flags = slotWord(old, s) & ~row_slot::kOffsetMask;
        put16(page, slotOffset(s), static_cast<uint16_t>(flags | start));
        end = start;
    }
    uint32_t slotsEnd = slotOffset(n);
    std::memset(page.data() + slotsEnd, 0, end - slotsEnd);
    setFreeSpace(page, end - slotsEnd);
    return true;
}

}  // namespace jet::wr
