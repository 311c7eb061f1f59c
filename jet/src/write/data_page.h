// Changing the rows of a data page: the page header (free space, owner,
// row count), the slot table after it, and the rows packed from the end of
// the page towards the slots, each row ending where the previous slot's
// row begins. Every slot and row is read through the reader's DataPage, so
// a damaged page raises the same FormatError on both sides; every store
// goes through the page's checked view.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "read/data_page.h"
#include "jet/format.h"
#include "write/pages.h"

namespace jet::wr {

inline constexpr uint32_t kMaxRowsPerPage = 255;  // a row pointer keeps the slot in one byte

// Lays out an empty data page owned by the table definition on ownerPage
// (or tagged "LVAL" for long values).
void initDataPage(MutablePage page, const FormatLayout& layout, uint32_t ownerPage);
void initLongValuePage(MutablePage page, const FormatLayout& layout);

// Bytes a new row may still take, counting its slot; 0 when the slot table
// is full.
uint32_t roomForRow(const Page& page, const FormatLayout& layout);

// Adds a row in a new slot and returns the slot; nothing when it does not fit.
std::optional<uint16_t> addRow(MutablePage page, const FormatLayout& layout,
                               std::span<const uint8_t> row);

// Marks the row of that slot deleted (0xC000, as Access does), removes its
// bytes from the page and moves the rows stored after it up, so that the
// other rows keep their slots and the page gets the space back. Returns the
// length of the removed row.
uint32_t deleteRow(MutablePage page, const FormatLayout& layout, uint16_t slot);

// Puts new bytes in place of the row in that slot, laying out all rows of
// the page again in slot order (slot flags kept). False when they do not fit.
bool replaceRow(MutablePage page, const FormatLayout& layout, uint16_t slot,
                std::span<const uint8_t> row);

// Row pointers (usage maps, long values): page number and slot in one word.
inline uint32_t rowPointer(uint32_t page, uint32_t slot) { return (page << 8) | (slot & 0xFF); }

}  // namespace jet::wr
