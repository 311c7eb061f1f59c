#include "jet/write_usage_map.h"

#include <algorithm>
#include <string>

#include "jet/error.h"
#include "jet/format.h"
#include "jet/write_bytes.h"
#include "jet/write_data_page.h"

namespace jet::wr {

namespace {

constexpr uint32_t kInlineHeader = 5;  // type byte and first page
constexpr uint32_t kFreeMapPage = 1;

struct MapRow {
    uint32_t page;
    uint32_t start;
    uint32_t length;
};

MapRow locate(PageAccess& pages, uint32_t mapPointer) {
    uint32_t page = pointerPage(mapPointer);
    uint16_t slot = pointerSlot(mapPointer);
    if (page == 0 || page >= pages.pageCount()) {
        throw FormatError("usage map: row pointer names page " + std::to_string(page) +
                          " outside the file");
    }
    std::span<const uint8_t> bytes = pages.read(page);
    if (bytes[0] != page_type::kData || slot >= rowCount(bytes)) {
        throw FormatError("usage map: page " + std::to_string(page) + " has no row " +
                          std::to_string(slot));
    }
    RowSpan row = rowSpan(bytes, slot);
    if (row.length < kInlineHeader) {
        throw FormatError("usage map: row " + std::to_string(slot) + " of page " +
                          std::to_string(page) + " is too short");
    }
    return {page, row.start, row.length};
}

uint32_t bitsPerBitmapPage(const PageAccess& pages) {
    return (pages.pageSize() - usage_map::kBitmapPageHeader) * 8;
}

bool testBit(std::span<const uint8_t> bitmap, uint32_t bit) {
    return (bitmap[bit / 8] >> (bit % 8)) & 1;
}

void assignBit(std::span<uint8_t> bitmap, uint32_t bit, bool on) {
    uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    if (on) {
        bitmap[bit / 8] |= mask;
    } else {
        bitmap[bit / 8] &= static_cast<uint8_t>(~mask);
    }
}

void collectBits(std::span<const uint8_t> bitmap, uint32_t firstPage, std::vector<uint32_t>& out) {
    for (uint32_t byte = 0; byte < bitmap.size(); ++byte) {
        if (bitmap[byte] == 0) continue;
        for (uint32_t bit = 0; bit < 8; ++bit) {
            if ((bitmap[byte] >> bit) & 1) out.push_back(firstPage + byte * 8 + bit);
        }
    }
}

// Writes the pages into the row as an inline map if a first page can be
// found from which they all fit; false otherwise.
bool writeInline(std::span<uint8_t> row, const std::vector<uint32_t>& listed) {
    uint32_t capacity = (static_cast<uint32_t>(row.size()) - kInlineHeader) * 8;
    uint32_t start = listed.empty() ? 0 : listed.front() & ~7u;
    if (!listed.empty() && listed.back() - start >= capacity) return false;
    std::fill(row.begin(), row.end(), uint8_t{0});
    row[0] = usage_map::kInline;
    put32(row, 1, start);
    for (uint32_t p : listed) assignBit(row.subspan(kInlineHeader), p - start, true);
    return true;
}

void setIndirectBit(PageAccess& pages, const MapRow& where, uint32_t page, bool on) {
    uint32_t perPage = bitsPerBitmapPage(pages);
    uint32_t index = page / perPage;
    uint32_t slots = (where.length - 1) / 4;
    if (index >= slots) {
        throw FormatError("usage map on page " + std::to_string(where.page) +
                          " cannot describe page " + std::to_string(page));
    }
    uint32_t bitmapPage = get32(pages.read(where.page), where.start + 1 + 4 * index);
    if (bitmapPage == 0) {
        if (!on) return;
        bitmapPage = pages.allocate();
        std::span<uint8_t> fresh = pages.modify(bitmapPage);
        fresh[0] = page_type::kUsageMap;
        fresh[1] = 0x01;
        put32(pages.modify(where.page), where.start + 1 + 4 * index, bitmapPage);
    }
    if (bitmapPage >= pages.pageCount() || pages.read(bitmapPage)[0] != page_type::kUsageMap) {
        throw FormatError("usage map on page " + std::to_string(where.page) +
                          " names page " + std::to_string(bitmapPage) +
                          ", which is not a bitmap page");
    }
    assignBit(pages.modify(bitmapPage).subspan(usage_map::kBitmapPageHeader), page % perPage, on);
}

}  // namespace

std::vector<uint8_t> emptyUsageMapRow() { return std::vector<uint8_t>(kUsageMapRowLength, 0); }

std::vector<uint32_t> usageMapPages(PageAccess& pages, uint32_t mapPointer) {
    MapRow where = locate(pages, mapPointer);
    std::span<const uint8_t> bytes = pages.read(where.page).subspan(where.start, where.length);
    std::vector<uint8_t> row(bytes.begin(), bytes.end());
    std::vector<uint32_t> out;
    if (row[0] == usage_map::kInline) {
        collectBits(std::span<const uint8_t>(row).subspan(kInlineHeader), get32(row, 1), out);
    } else if (row[0] == usage_map::kIndirect) {
        uint32_t perPage = bitsPerBitmapPage(pages);
        for (uint32_t i = 0; 1 + 4 * i + 4 <= row.size(); ++i) {
            uint32_t bitmapPage = get32(row, 1 + 4 * i);
            if (bitmapPage == 0 || bitmapPage >= pages.pageCount()) continue;
            std::span<const uint8_t> bitmap = pages.read(bitmapPage);
            if (bitmap[0] != page_type::kUsageMap) continue;
            collectBits(bitmap.subspan(usage_map::kBitmapPageHeader), i * perPage, out);
        }
    } else {
        throw FormatError("usage map on page " + std::to_string(where.page) +
                          " has the unknown type " + std::to_string(row[0]));
    }
    return out;
}

bool usageMapHas(PageAccess& pages, uint32_t mapPointer, uint32_t page) {
    MapRow where = locate(pages, mapPointer);
    std::span<const uint8_t> row = pages.read(where.page).subspan(where.start, where.length);
    if (row[0] == usage_map::kInline) {
        uint32_t start = get32(row, 1);
        uint32_t capacity = (where.length - kInlineHeader) * 8;
        return page >= start && page - start < capacity &&
               testBit(row.subspan(kInlineHeader), page - start);
    }
    uint32_t perPage = bitsPerBitmapPage(pages);
    uint32_t index = page / perPage;
    if (1 + 4 * index + 4 > where.length) return false;
    uint32_t bitmapPage = get32(row, 1 + 4 * index);
    if (bitmapPage == 0 || bitmapPage >= pages.pageCount()) return false;
    std::span<const uint8_t> bitmap = pages.read(bitmapPage);
    return bitmap[0] == page_type::kUsageMap &&
           testBit(bitmap.subspan(usage_map::kBitmapPageHeader), page % perPage);
}

void setUsageMapBit(PageAccess& pages, uint32_t mapPointer, uint32_t page, bool on) {
    MapRow where = locate(pages, mapPointer);
    uint8_t type = pages.read(where.page)[where.start];
    if (type == usage_map::kIndirect) {
        setIndirectBit(pages, where, page, on);
        return;
    }
    if (type != usage_map::kInline) {
        throw FormatError("usage map on page " + std::to_string(where.page) +
                          " has the unknown type " + std::to_string(type));
    }
    std::span<uint8_t> row = pages.modify(where.page).subspan(where.start, where.length);
    uint32_t start = get32(row, 1);
    uint32_t capacity = (where.length - kInlineHeader) * 8;
    if (page >= start && page - start < capacity) {
        assignBit(row.subspan(kInlineHeader), page - start, on);
        return;
    }
    if (!on) return;
    // Out of reach: move the first page, or turn the map indirect.
    std::vector<uint32_t> listed = usageMapPages(pages, mapPointer);
    listed.push_back(page);
    std::sort(listed.begin(), listed.end());
    row = pages.modify(where.page).subspan(where.start, where.length);
    if (writeInline(row, listed)) return;
    std::fill(row.begin(), row.end(), uint8_t{0});
    row[0] = usage_map::kIndirect;
    for (uint32_t p : listed) setIndirectBit(pages, where, p, true);
}

std::vector<uint8_t> freePageMapRow(uint32_t pageCount) {
    uint32_t bytes = std::max<uint32_t>(64, (pageCount / 8 + 1 + 31) / 32 * 32);
    std::vector<uint8_t> row(kInlineHeader + bytes, 0);
    for (uint32_t p = pageCount; p < bytes * 8; ++p) {
        assignBit(std::span<uint8_t>(row).subspan(kInlineHeader), p, true);
    }
    return row;
}

void markPagesInUse(PageAccess& pages, uint32_t first, uint32_t end) {
    if (first >= end || pages.pageCount() <= kFreeMapPage) return;
    std::span<const uint8_t> page1 = pages.read(kFreeMapPage);
    if (page1[0] != page_type::kData || rowCount(page1) == 0) return;
    MapRow where = locate(pages, rowPointer(kFreeMapPage, 0));
    uint8_t type = pages.read(where.page)[where.start];
    if (type == usage_map::kIndirect) {
        for (uint32_t p = first; p < end; ++p) {
            if (usageMapHas(pages, rowPointer(kFreeMapPage, 0), p)) {
                setIndirectBit(pages, where, p, false);
            }
        }
        return;
    }
    if (type != usage_map::kInline) return;  // a map this engine does not know: left alone
    std::span<const uint8_t> row = pages.read(where.page).subspan(where.start, where.length);
    uint32_t start = get32(row, 1);
    uint32_t capacity = (where.length - kInlineHeader) * 8;
    if (start == 0 && end > capacity) {
        // Grow the map to cover the new end of the file; if the page has no
        // room for that, the pages it cannot reach stay unmapped.
        std::vector<uint8_t> grown = freePageMapRow(end);
        std::copy(row.begin() + kInlineHeader, row.end(), grown.begin() + kInlineHeader);
        for (uint32_t p = capacity; p < (grown.size() - kInlineHeader) * 8; ++p) {
            assignBit(std::span<uint8_t>(grown).subspan(kInlineHeader), p, true);
        }
        if (replaceRow(pages.modify(kFreeMapPage), 0, grown)) {
            where = locate(pages, rowPointer(kFreeMapPage, 0));
            capacity = (where.length - kInlineHeader) * 8;
        }
    }
    std::span<uint8_t> bitmap =
        pages.modify(kFreeMapPage).subspan(where.start + kInlineHeader, where.length - kInlineHeader);
    for (uint32_t p = std::max(first, start); p < end && p - start < capacity; ++p) {
        assignBit(bitmap, p - start, false);
    }
}

}  // namespace jet::wr
