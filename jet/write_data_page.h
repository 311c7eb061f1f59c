// Rows on a Jet 4 data page: the page header (free space, owner, row
// count), the slot table after it, and the rows packed from the end of the
// page towards the slots, each row ending where the previous slot's row
// begins.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace jet::wr {

namespace data_page {
inline constexpr uint32_t kFreeSpaceOffset = 2;
inline constexpr uint32_t kOwnerOffset = 4;
inline constexpr uint32_t kRowCountOffset = 12;
inline constexpr uint32_t kFirstSlotOffset = 14;
inline constexpr uint32_t kMaxRowsPerPage = 255;  // a row pointer keeps the slot in one byte
}  // namespace data_page

// Lays out an empty data page owned by the table definition on ownerPage
// (or tagged "LVAL" for long values).
void initDataPage(std::span<uint8_t> page, uint32_t ownerPage);
void initLongValuePage(std::span<uint8_t> page);

uint16_t rowCount(std::span<const uint8_t> page);
uint32_t pageOwner(std::span<const uint8_t> page);

// Bytes a new row of that length may still take, counting its slot; 0 when
// the slot table is full.
uint32_t roomForRow(std::span<const uint8_t> page);

// Adds a row in a new slot and returns the slot; nothing when it does not fit.
std::optional<uint16_t> addRow(std::span<uint8_t> page, std::span<const uint8_t> row);

// Marks the row of that slot deleted (0xC000, as Access does), removes its
// bytes from the page and moves the rows stored after it up, so that the
// other rows keep their slots and the page gets the space back. Returns the
// length of the removed row.
uint32_t deleteRow(std::span<uint8_t> page, uint16_t slot);

// Start and length of the row in a slot (flags masked off).
struct RowSpan {
    uint32_t start = 0;
    uint32_t length = 0;
};
RowSpan rowSpan(std::span<const uint8_t> page, uint16_t slot);
uint16_t slotWord(std::span<const uint8_t> page, uint16_t slot);

}  // namespace jet::wr

namespace jet::wr {

// Puts new bytes in place of the row in that slot, laying out all rows of
// the page again in slot order (slot flags kept). False when they do not fit.
bool replaceRow(std::span<uint8_t> page, uint16_t slot, std::span<const uint8_t> row);

}  // namespace jet::wr
