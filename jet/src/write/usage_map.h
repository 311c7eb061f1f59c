// Usage maps as the writer keeps them: the pages a table owns, the pages
// with free space, the pages of a long-value column, and the file's map of
// free pages on page 1. A map is a row on a data page: either inline
// (type 0: first page, then one bit per page) or indirect (type 1: the
// numbers of bitmap pages of type 0x05, each covering a fixed range).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "write/pages.h"

namespace jet::wr {

// Bytes of a usage map row as Access makes it: type, first page, 64 bytes
// of bitmap (or type and 17 bitmap page numbers).
inline constexpr uint32_t kUsageMapRowLength = 69;

// An empty inline map row.
std::vector<uint8_t> emptyUsageMapRow();

// The pages the map at that row pointer lists, ascending.
std::vector<uint32_t> usageMapPages(PageAccess& pages, uint32_t mapPointer);

// Whether the map lists the page.
bool usageMapHas(PageAccess& pages, uint32_t mapPointer, uint32_t page);

// Sets or clears the page's bit. An inline map that cannot reach the page
// moves its first page or becomes indirect, allocating bitmap pages as
// needed. Raises FormatError when the map row cannot describe the page.
void setUsageMapBit(PageAccess& pages, uint32_t mapPointer, uint32_t page, bool on);

// The file's map of free pages (page 1, row 0; a set bit is a free page):
// clears the bits of the pages in [first, end) and covers pages up to end,
// the pages past the end of the file counting as free.
void markPagesInUse(PageAccess& pages, uint32_t first, uint32_t end);

// The row bytes of page 1 for a new file of pageCount pages.
std::vector<uint8_t> freePageMapRow(uint32_t pageCount);

}  // namespace jet::wr
